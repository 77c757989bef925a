#pragma once
// The database part of the model as plain values, read once for a generation: tables with their
// columns and indexes, foreign keys, views and sequences, in model order. Generators work from
// this and never read records themselves.
//
// Besides the fields of core/docs/model.md it reads, where present: a column's "default" (the
// default as SQL text), indexes as "DBIndex" children of a table ({name, kind: "index" | "unique"
// | "constraint", columns: [column ids]}), CHECK constraints as "DBConstraint" children of a table
// ({name, expression}) with the table's "dialect", and sequences as "DBSequence" elements (optional
// integers "start", "increment", "minValue", "maxValue", "cache"; "cycle" and "order" 0, 1, 2).
#include "Model.h"

#include <map>
#include <string_view>
#include <unordered_map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

struct SqlColumn {
  std::string id, name, doc;
  int type = 0; // code of DataTypes.h, 0 when the column has none
  std::optional<long long> length, scale;
  bool pk = false;
  bool nullable = true;
  bool unsignedNumber = false; // "unsigned": holds no value below 0 (MySQL's UNSIGNED)
  std::vector<std::string> values; // "values": the only texts it takes (MySQL's ENUM and SET)
  bool multiple = false;           // "multiple": any of them, joined by commas (SET)
  std::string onUpdate;            // "onUpdate": the time every update writes (MySQL's ON UPDATE), empty for none
  std::string charset, collation;  // "charset", "collation": as the table's dialect names them
  bool binary = false;             // "binary": its character set's binary collation (MySQL's BINARY)
  std::optional<std::string> defaultValue;
};

struct SqlIndex {
  std::string id, name;
  std::string kind; // "index", "unique" or "constraint"
  std::vector<std::string> columns; // names
};

// A CHECK constraint: a "DBConstraint" child of its table.
struct SqlCheck {
  std::string id, name, expression;
};

struct SqlTable {
  std::string id, name, doc;
  std::string dialect; // the dialect its DDL was read in (its CHECKs' words): "postgresql", …, or ""
  std::string charset, collation; // the table's defaults, as that dialect names them
  std::vector<SqlColumn> columns;
  std::vector<SqlIndex> indexes;
  std::vector<SqlCheck> checks;
  std::vector<const SqlColumn*> keyColumns() const;
};

struct SqlForeignKey {
  std::string id, name;
  std::string child, parent;             // table ids
  std::string childName, parentName;     // table names
  std::vector<std::string> childColumns, parentColumns; // names, pairwise, in the referenced key's order
  std::string onDelete, onUpdate;        // "CASCADE", ...; empty when none
  bool single = false;                   // at most one child row per parent row (1:1, 1:0..1)
};

struct SqlView {
  std::string id, name, query, doc;
};

struct SqlSequence {
  std::string id, name;
  std::optional<long long> start, increment, minValue, maxValue, cache;
  int cycle = 0, order = 0; // 0 not given, 1 yes, 2 no
};

struct SqlSchema {
  std::vector<SqlTable> tables;
  std::vector<SqlForeignKey> foreignKeys; // those held by a table in scope
  std::vector<SqlView> views;
  std::vector<SqlSequence> sequences;
  const SqlTable* table(const std::string& id) const;
};

// Which elements a generation covers: all of the project, those placed on one diagram, or the
// given elements (tables chosen on a sheet).
struct SqlScope {
  std::optional<std::set<std::string>> elements; // none: the whole project
  static SqlScope project() { return {}; }
  // A CoreError when the diagram does not exist.
  static SqlScope diagram(const Model& model, const std::string& diagramId);
  static SqlScope only(std::set<std::string> ids) { return {std::move(ids)}; }
  bool covers(const std::string& id) const { return !elements || elements->count(id) != 0; }
};

SqlSchema readSchema(const Model& model, const SqlScope& scope);

// The elements' ownership read once: each element's children by "ord" then id, and all elements
// in tree order (each owner before what it owns). Cheaper than asking the parent index per element
// on large projects.
class ElementTree {
public:
  explicit ElementTree(const Model& model);
  const std::vector<const Json*>& children(const std::string& id) const;
  const std::vector<const Json*>& inOrder() const { return order_; }

private:
  std::unordered_map<std::string_view, std::vector<const Json*>> children_; // views into the records' ids
  std::vector<const Json*> order_;
};

// Elements of the model in tree order: each owner before what it owns, siblings by "ord".
std::vector<const Json*> elementsInTreeOrder(const Model& model);

} // namespace kestrova
