/*
 * Answers lookups as if an edit's rows had been applied, while the base model stays as it is.
 * overlay records changes in over_ by table and id, an empty value marking a deleted record, and
 * the readers let over_ win over the base tables. The pointers they return lead into the base or
 * into over_, so a later overlay call can change or destroy what they point at.
 */
#include "SceneModel.h"

#include <algorithm>

namespace kestrova::scene {

void SceneModel::overlay(const Json& rows) {
  if (!rows.is_array()) return;
  for (const Json& r : rows) {
    const std::string t = r.value("t", std::string()), k = r.value("k", std::string()), id = r.value("id", std::string());
    const auto table = tableByName(t);
    if (!table) continue; // project settings do not show in scenes
    const std::pair<TableId, std::string> key{*table, id};
    if (k == "ins") {
      over_[key] = r.value("row", Json::object());
    } else if (k == "del") {
      over_[key] = std::nullopt;
    } else if (k == "upd") {
      // Reads through the overlay, so a second update of a record builds on the first, and an
      // update of a deleted or unknown record is dropped.
      const Json* old = find(*table, id);
      if (!old) continue;
      // Works on a copy because old may point into the base model. Fields are set before others
      // are unset, so a field named in both ends up removed.
      Json next = *old;
      const Json set = r.value("set", Json::object()), unset = r.value("unset", Json::array());
      for (const auto& [field, value] : set.items()) next[field] = value;
      for (const Json& field : unset)
        if (field.is_string()) next.erase(field.get<std::string>());
      over_[key] = std::move(next);
    }
  }
}

const Json* SceneModel::find(TableId table, const std::string& id) const {
  if (!over_.empty()) {
    const auto it = over_.find({table, id});
    if (it != over_.end()) return it->second ? &*it->second : nullptr;
  }
  return base_.table(table).find(id);
}

// The index knows only base values, so overlaid ids are taken out of its answer and overlaid rows
// are tested by their own value. A record whose field changes from A to B thus leaves the result
// for A and joins the one for B.
std::vector<const Json*> SceneModel::with(TableId table, const std::string& field, const std::string& value) const {
  std::vector<const Json*> out;
  const Table& t = base_.table(table);
  const auto& ids = t.with(field, value);
  out.reserve(ids.size());
  for (const std::string& id : ids)
    if (over_.empty() || !over_.count({table, id})) out.push_back(t.find(id));
  for (const auto& [key, row] : over_)
    if (key.first == table && row && text(*row, field.c_str()) == value) out.push_back(&*row);
  // Each record's order read once: the comparisons would otherwise look it up again and again.
  struct Keyed {
    double ord;
    const std::string* id;
    const Json* row;
  };
  static const std::string none;
  std::vector<Keyed> keyed;
  keyed.reserve(out.size());
  for (const Json* r : out) {
    const auto id = r->find("id");
    keyed.push_back({number(*r, "ord"), id != r->end() && id->is_string() ? &id->get_ref<const std::string&>() : &none, r});
  }
  std::sort(keyed.begin(), keyed.end(),
            [](const Keyed& a, const Keyed& b) { return a.ord != b.ord ? a.ord < b.ord : *a.id < *b.id; });
  for (size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].row;
  return out;
}

// Deleted records are included, and the order is by table, then id, as over_ is a sorted map.
std::vector<std::pair<TableId, std::string>> SceneModel::touched() const {
  std::vector<std::pair<TableId, std::string>> out;
  for (const auto& [key, row] : over_) out.push_back(key);
  return out;
}

} // namespace kestrova::scene
