#pragma once
// The model: typed records kept in tables by string id. Every record is a JSON object holding its
// fields (with "id"); the kind-specific fields live beside the common ones, so later element kinds
// need no schema change. Edits work on these rows uniformly.
#include "Json.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The record tables of a project. The order is the order of writing and of change rows.
enum class TableId { Elements, Diagrams, Shapes, Documents, Pictures };
inline constexpr TableId kAllTables[] = {TableId::Elements, TableId::Diagrams, TableId::Shapes,
                                         TableId::Documents, TableId::Pictures};
const char* tableName(TableId table);
std::optional<TableId> tableByName(const std::string& name);

class Table {
public:
  // `indexed` names the fields whose values are indexed, so that "all rows whose parent is X" is
  // cheap; a row without the field is found under the empty text. `ends` are indexed alike, but
  // only in the rows that hold them: a relationship's ends, which most rows lack and which are
  // only ever asked for by the id they point at.
  explicit Table(std::vector<std::string> indexed = {}, const std::vector<std::string>& ends = {});
  ~Table();
  Table(const Table&) = default;
  Table(Table&&) = default;
  Table& operator=(const Table&) = default;
  Table& operator=(Table&& other) noexcept;

  const Json* find(const std::string& id) const;
  bool has(const std::string& id) const { return rows_.count(id) != 0; }
  // Inserts or replaces the record under its "id".
  void put(Json record);
  // As put for each record in turn, each given with its "id" (the reader has it already). Into an
  // empty table it indexes the rows once, in id order, so that each id joins its index sets at
  // their end instead of being searched into them.
  void putAll(std::vector<std::pair<std::string, Json>> records);
  bool erase(const std::string& id);
  size_t size() const { return rows_.size(); }
  const std::map<std::string, Json>& rows() const { return rows_; }
  // Records in their stable order: by "ord", then by id.
  std::vector<const Json*> ordered() const;
  // Ids of the rows whose indexed `field` holds the text `value`, in id order (for an end, the
  // empty text finds none).
  const std::set<std::string>& with(const std::string& field, const std::string& value) const;

private:
  void unindex(const Json& row);
  void reindex(const Json& row);
  // The value under which the row is indexed by field i; none for an end the row lacks.
  const std::string* indexValue(const Json& row, size_t i) const;
  std::map<std::string, Json> rows_;
  std::vector<std::string> indexed_; // the fields indexed, the ends last
  size_t firstEnd_ = 0;
  std::vector<std::map<std::string, std::set<std::string>>> index_;
};

struct Model {
  Json meta = Json::object(); // project settings: "name", "database", ...
  // models (packages), tables, columns, views, relationships, notes, ...; relationships are found
  // by their ends, so "from" and "to" are indexed too.
  Table elements{{"parent", "type"}, {"from", "to"}};
  Table diagrams{{"parent"}};           // diagrams of the sixteen kinds
  Table shapes{{"diagram", "element"}, {"from", "to"}}; // an element placed on a diagram, with its frame; lines are shapes too
  Table documents;            // a diagram's markdown description, by diagram id
  Table pictures;             // pictures used by documents and scenes

  Table& table(TableId id);
  const Table& table(TableId id) const;
  bool operator==(const Model& other) const;
};

// A record's field, none when the record is not an object or lacks it. By a view of the name, so
// that each step down the record's map is one comparison of lengths and bytes, not a strlen too.
inline const Json* fieldOf(const Json& record, std::string_view name) {
  if (!record.is_object()) return nullptr;
  const auto& fields = record.get_ref<const Json::object_t&>();
  const auto it = fields.find(name);
  return it == fields.end() ? nullptr : &it->second;
}

// Field access with defaults for records whose fields may be absent.
std::string text(const Json& record, const char* field, const std::string& fallback = {});
double number(const Json& record, const char* field, double fallback = 0);
bool flag(const Json& record, const char* field, bool fallback = false);

} // namespace kestrova
