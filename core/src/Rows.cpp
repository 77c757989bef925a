/*
 * Builds change rows, checks their form and applies them to a model, giving back the rows that
 * undo them. applyRows reads fields and looks up tables without testing them, so rows of unknown
 * origin must pass checkRows first. Each undo row is taken from the state just before its own row
 * is applied, and the collected list is reversed at the end. Project meta has no table and goes
 * through applyMeta, which follows the same undo scheme.
 */
#include "Rows.h"

#include "CoreError.h"
#include "Words.h"

namespace kestrova {

namespace row {
// The record must carry an id, since at() throws without one. The id is written both in the row
// and in its record, and checkRows insists that the two agree.
Json insert(const std::string& table, const Json& record) {
  return {{"t", table}, {"k", "ins"}, {"id", record.at("id")}, {"row", record}};
}
Json update(const std::string& table, const std::string& id, const Json& set, const Json& unset) {
  Json r = {{"t", table}, {"k", "upd"}, {"id", id}, {"set", set}};
  // Left out when empty, so readers must treat a missing "unset" as nothing to remove.
  if (!unset.empty()) r["unset"] = unset;
  return r;
}
Json remove(const std::string& table, const std::string& id) { return {{"t", table}, {"k", "del"}, {"id", id}}; }
} // namespace row

namespace {

[[noreturn]] void bad(const std::string& why) { throw CoreError(L("변경 내용의 형식이 잘못되었습니다: {0}", {why})); }

// Old values are noted before each write. Setting a to 1 where meta had no a gives an undo that
// unsets a; where a was 5, the undo sets it to 5.
void applyMeta(Model& model, const Json& r, Json* undo) {
  Json oldSet = Json::object(), oldUnset = Json::array();
  // Held here: a range-for over items() of the temporary would read it after it is gone.
  const Json set = r.value("set", Json::object());
  for (const auto& [key, value] : set.items()) {
    if (model.meta.contains(key)) oldSet[key] = model.meta[key];
    else oldUnset.push_back(key);
    model.meta[key] = value;
  }
  for (const Json& key : r.value("unset", Json::array())) {
    const std::string k = key.get<std::string>();
    if (!model.meta.contains(k)) continue;
    oldSet[k] = model.meta[k];
    model.meta.erase(k);
  }
  if (undo) undo->push_back(row::update("meta", "", oldSet, oldUnset));
}

} // namespace

// Looks at form only, never at a model, so a row naming a record that does not exist passes.
void checkRows(const Json& rows) {
  if (!rows.is_array()) bad("rows");
  for (const Json& r : rows) {
    if (!r.is_object() || !r.contains("t") || !r["t"].is_string() || !r.contains("k") || !r["k"].is_string() ||
        !r.contains("id") || !r["id"].is_string())
      bad("row");
    const std::string t = r["t"], k = r["k"];
    if (t != "meta" && !tableByName(t)) bad(t);
    if (k == "ins") {
      // A record without an id yields null here, which cannot equal the row's string id, so it is
      // refused too.
      if (t == "meta" || !r.contains("row") || !r["row"].is_object() || r["row"].value("id", Json()) != r["id"])
        bad("ins");
    } else if (k == "upd") {
      if (!r.contains("set") || !r["set"].is_object() || r["set"].contains("id")) bad("upd");
      if (r.contains("unset")) {
        if (!r["unset"].is_array()) bad("unset");
        // A field both set and removed would read differently to different readers.
        for (const Json& f : r["unset"])
          if (!f.is_string() || f == "id" || r["set"].contains(f.get_ref<const std::string&>())) bad("unset");
      }
    } else if (k != "del" || t == "meta") {
      // Reached by an unknown kind and also by a delete of meta.
      bad(k);
    }
  }
}

void applyRows(Model& model, const Json& rows, Json* inverse) {
  Json undo = Json::array();
  Json* u = inverse ? &undo : nullptr;
  for (const Json& r : rows) {
    const std::string& t = r["t"].get_ref<const std::string&>();
    const std::string& k = r["k"].get_ref<const std::string&>();
    const std::string& id = r["id"].get_ref<const std::string&>();
    if (t == "meta") {
      applyMeta(model, r, u);
      continue;
    }
    // The dereference relies on checkRows having refused unknown table names.
    Table& table = model.table(*tableByName(t));
    const Json* old = table.find(id);
    if (k == "ins") {
      // Inserting over an existing id replaces the record, so its undo puts the old record back
      // instead of deleting.
      if (u) u->push_back(old ? row::insert(t, *old) : row::remove(t, id));
      table.put(r["row"]);
    } else if (k == "del") {
      if (!old) continue;
      // Must come before the erase, because old points into the table.
      if (u) u->push_back(row::insert(t, *old));
      table.erase(id);
    } else {
      if (!old) continue;
      // Edits go into a copy, so that old keeps showing the earlier values while the undo is
      // gathered.
      Json next = *old;
      Json oldSet = Json::object(), oldUnset = Json::array();
      for (const auto& [key, value] : r["set"].items()) {
        if (old->contains(key)) oldSet[key] = (*old)[key];
        else oldUnset.push_back(key);
        next[key] = value;
      }
      if (r.contains("unset")) {
        for (const Json& key : r["unset"]) {
          const std::string f = key.get<std::string>();
          if (!old->contains(f) || oldSet.contains(f)) continue;
          oldSet[f] = (*old)[f];
          next.erase(f);
        }
      }
      if (u) u->push_back(row::update(t, id, oldSet, oldUnset));
      table.put(std::move(next));
    }
  }
  if (inverse) {
    *inverse = Json::array();
    // Two updates taking a field from 1 to 2 to 3 collect "set 1", "set 2"; reversed, they run 3
    // to 2 to 1.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) inverse->push_back(std::move(*it));
  }
}

} // namespace kestrova
