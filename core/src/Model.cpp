#include "Model.h"

#include <algorithm>

namespace kestrova {

const char* tableName(TableId table) {
  switch (table) {
  case TableId::Elements: return "elements";
  case TableId::Diagrams: return "diagrams";
  case TableId::Shapes: return "shapes";
  case TableId::Documents: return "documents";
  case TableId::Pictures: return "pictures";
  }
  return "";
}

std::optional<TableId> tableByName(const std::string& name) {
  for (TableId t : kAllTables)
    if (name == tableName(t)) return t;
  return std::nullopt;
}

namespace {
// A text field by reference, the empty text when it is absent or not a text: the index copies
// only what it keeps.
const std::string& textOrEmpty(const Json& row, std::string_view field) {
  static const std::string none;
  const Json* value = fieldOf(row, field);
  return value && value->is_string() ? value->get_ref<const std::string&>() : none;
}

// The library frees an object by first moving its fields onto a stack of its own (an allocation
// and a move for each record); a record's fields are freed in place here, so that only what nests
// deeper takes that road.
void release(std::map<std::string, Json>& rows) {
  for (auto& [id, row] : rows)
    if (row.is_object()) row.get_ref<Json::object_t&>().clear();
  rows.clear();
}

} // namespace

Table::Table(std::vector<std::string> indexed, const std::vector<std::string>& ends)
    : indexed_(std::move(indexed)), firstEnd_(indexed_.size()) {
  indexed_.insert(indexed_.end(), ends.begin(), ends.end());
  index_.resize(indexed_.size());
}

Table::~Table() { release(rows_); }

Table& Table::operator=(Table&& other) noexcept {
  if (this == &other) return *this;
  release(rows_);
  rows_ = std::move(other.rows_);
  indexed_ = std::move(other.indexed_);
  firstEnd_ = other.firstEnd_;
  index_ = std::move(other.index_);
  return *this;
}

const Json* Table::find(const std::string& id) const {
  const auto it = rows_.find(id);
  return it == rows_.end() ? nullptr : &it->second;
}

void Table::put(Json record) {
  const std::string id = record.at("id").get<std::string>();
  auto it = rows_.find(id);
  if (it != rows_.end()) {
    unindex(it->second);
    it->second = std::move(record);
  } else {
    it = rows_.emplace(id, std::move(record)).first;
  }
  reindex(it->second);
}

void Table::putAll(std::vector<std::pair<std::string, Json>> records) {
  if (!rows_.empty()) {
    for (auto& [id, record] : records) put(std::move(record));
    return;
  }
  for (auto& [id, record] : records) {
    // Files keep their rows in id order: then each row goes in at the end without a search.
    if (rows_.empty() || rows_.rbegin()->first < id) rows_.emplace_hint(rows_.end(), std::move(id), std::move(record));
    else rows_[std::move(id)] = std::move(record);
  }
  // Rows that follow each other mostly share their indexed values (the columns of one table, the
  // shapes of one diagram): the set of the row before is tried before the index is searched.
  std::vector<std::pair<const std::string*, std::set<std::string>*>> last(indexed_.size(), {nullptr, nullptr});
  for (const auto& [id, row] : rows_) {
    for (size_t i = 0; i < indexed_.size(); ++i) {
      const std::string* value = indexValue(row, i);
      if (!value) continue;
      auto& [lastValue, ids] = last[i];
      if (!lastValue || *lastValue != *value) {
        ids = &index_[i][*value];
        lastValue = value;
      }
      ids->emplace_hint(ids->end(), id);
    }
  }
}

bool Table::erase(const std::string& id) {
  const auto it = rows_.find(id);
  if (it == rows_.end()) return false;
  unindex(it->second);
  rows_.erase(it);
  return true;
}

const std::set<std::string>& Table::with(const std::string& field, const std::string& value) const {
  static const std::set<std::string> none;
  for (size_t i = 0; i < indexed_.size(); ++i) {
    if (indexed_[i] != field) continue;
    const auto hit = index_[i].find(value);
    return hit == index_[i].end() ? none : hit->second;
  }
  return none;
}

const std::string* Table::indexValue(const Json& row, size_t i) const {
  const std::string& value = textOrEmpty(row, indexed_[i]);
  return value.empty() && i >= firstEnd_ ? nullptr : &value;
}

void Table::unindex(const Json& row) {
  const std::string& id = textOrEmpty(row, "id");
  for (size_t i = 0; i < indexed_.size(); ++i) {
    const std::string* value = indexValue(row, i);
    if (!value) continue;
    const auto hit = index_[i].find(*value);
    if (hit == index_[i].end()) continue;
    hit->second.erase(id);
    if (hit->second.empty()) index_[i].erase(hit);
  }
}

void Table::reindex(const Json& row) {
  const std::string& id = textOrEmpty(row, "id");
  for (size_t i = 0; i < indexed_.size(); ++i)
    if (const std::string* value = indexValue(row, i)) index_[i][*value].insert(id);
}

std::vector<const Json*> Table::ordered() const {
  std::vector<const Json*> out;
  out.reserve(rows_.size());
  for (const auto& [id, row] : rows_) out.push_back(&row);
  // rows_ is already sorted by id, so a stable sort by "ord" keeps id order among equals.
  std::stable_sort(out.begin(), out.end(),
                   [](const Json* a, const Json* b) { return number(*a, "ord") < number(*b, "ord"); });
  return out;
}

Table& Model::table(TableId id) {
  switch (id) {
  case TableId::Elements: return elements;
  case TableId::Diagrams: return diagrams;
  case TableId::Shapes: return shapes;
  case TableId::Documents: return documents;
  case TableId::Pictures: return pictures;
  }
  return elements;
}

const Table& Model::table(TableId id) const { return const_cast<Model*>(this)->table(id); }

bool Model::operator==(const Model& other) const {
  if (meta != other.meta) return false;
  for (TableId t : kAllTables)
    if (table(t).rows() != other.table(t).rows()) return false;
  return true;
}

std::string text(const Json& record, const char* field, const std::string& fallback) {
  const Json* value = fieldOf(record, field);
  return value && value->is_string() ? value->get<std::string>() : fallback;
}

double number(const Json& record, const char* field, double fallback) {
  const Json* value = fieldOf(record, field);
  return value && value->is_number() ? value->get<double>() : fallback;
}

bool flag(const Json& record, const char* field, bool fallback) {
  const Json* value = fieldOf(record, field);
  return value && value->is_boolean() ? value->get<bool>() : fallback;
}

} // namespace kestrova
