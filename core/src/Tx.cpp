/*
 * Runs one edit against a model it does not change. Reads go through get, which prefers the edit's
 * overlay to the base, so later steps see earlier ones. Each insert, update or remove both records
 * a row and changes the overlay, and the two must stay in step. change finally packs the rows with
 * the label and the optional parts.
 */
#include "Tx.h"

#include "CoreError.h"
#include "Rows.h"
#include "Words.h"

#include <algorithm>

namespace kestrova {

void refuse(const std::string& text) { throw CoreError(text); }

// base and body are kept by reference and must outlive the Tx; meta_ is a copy, so setMeta leaves
// the model alone.
Tx::Tx(const Model& base, const Json& body) : base_(base), body_(body), meta_(base.meta) {
  op_ = body.value("op", std::string());
  // Missing or malformed args become an empty list, so the accessors refuse with their own
  // message.
  args_ = body.contains("args") && body["args"].is_array() ? body["args"] : Json::array();
  if (body.contains("ids") && body["ids"].is_string()) idPrefix_ = body["ids"].get<std::string>();
}

const Json& Tx::arg(size_t i, const char* what) const {
  // A null counts as missing, as in has. The index is zero-based, but the message counts from 1.
  if (i >= args_.size() || args_[i].is_null())
    refuse(L("'{0}' 에 {1}번째 값({2})이 없습니다", {op_, std::to_string(i + 1), what}));
  return args_[i];
}

std::string Tx::text(size_t i) const {
  const Json& v = arg(i, "text");
  if (!v.is_string()) refuse(L("'{0}' 의 {1}번째 값은 글이어야 합니다", {op_, std::to_string(i + 1)}));
  return v.get<std::string>();
}

double Tx::number(size_t i) const {
  const Json& v = arg(i, "number");
  if (!v.is_number()) refuse(L("'{0}' 의 {1}번째 값은 수여야 합니다", {op_, std::to_string(i + 1)}));
  return v.get<double>();
}

bool Tx::flag(size_t i) const {
  const Json& v = arg(i, "boolean");
  if (!v.is_boolean()) refuse(L("'{0}' 의 {1}번째 값은 참/거짓이어야 합니다", {op_, std::to_string(i + 1)}));
  return v.get<bool>();
}

const Json& Tx::list(size_t i) const {
  const Json& v = arg(i, "list");
  if (!v.is_array()) refuse(L("'{0}' 의 {1}번째 값은 목록이어야 합니다", {op_, std::to_string(i + 1)}));
  return v;
}

const Json& Tx::object(size_t i) const {
  const Json& v = arg(i, "object");
  if (!v.is_object()) refuse(L("'{0}' 의 {1}번째 값은 항목 묶음이어야 합니다", {op_, std::to_string(i + 1)}));
  return v;
}

const Json* Tx::get(TableId table, const std::string& id) const {
  const auto it = overlay_.find({table, id});
  // An entry without a value marks a removed record and hides the one in the base. A returned
  // pointer into the overlay is no longer valid once that record is removed.
  if (it != overlay_.end()) return it->second ? &*it->second : nullptr;
  return base_.table(table).find(id);
}

const Json& Tx::need(TableId table, const std::string& id) const {
  const Json* r = get(table, id);
  if (!r) refuse(L("대상이 더 이상 없습니다: {0}", {id}));
  return *r;
}

std::vector<std::string> Tx::with(TableId table, const std::string& field, const std::string& value) const {
  std::set<std::string> ids = base_.table(table).with(field, value);
  // The base index knows nothing of this edit, so each touched record is tested again: one moved
  // from value A to B is erased from the answer for A and added to that for B.
  for (const auto& [key, row] : overlay_) {
    if (key.first != table) continue;
    if (row && kestrova::text(*row, field.c_str()) == value) ids.insert(key.second);
    else ids.erase(key.second);
  }
  return {ids.begin(), ids.end()};
}

std::vector<const Json*> Tx::ordered(TableId table, const std::vector<std::string>& ids) const {
  std::vector<const Json*> out;
  for (const auto& id : ids)
    if (const Json* r = get(table, id)) out.push_back(r);
  // Equal "ord" values keep the order of ids, so they come out by id only when ids is sorted, as
  // with returns it.
  std::stable_sort(out.begin(), out.end(), [](const Json* a, const Json* b) {
    return kestrova::number(*a, "ord") < kestrova::number(*b, "ord");
  });
  return out;
}

void Tx::insert(TableId table, Json record) {
  const std::string id = record.at("id").get<std::string>();
  // The row is made before record is moved into the overlay, which leaves it empty.
  rows_.push_back(row::insert(tableName(table), record));
  overlay_[{table, id}] = std::move(record);
}

void Tx::update(TableId table, const std::string& id, const Json& set, const Json& unset) {
  // Works on a copy, and refuses before anything is recorded when the record is gone. Unset is
  // applied after set, so a key in both ends up absent.
  Json next = need(table, id);
  for (const auto& [key, value] : set.items()) next[key] = value;
  for (const Json& key : unset) next.erase(key.get<std::string>());
  rows_.push_back(row::update(tableName(table), id, set, unset));
  overlay_[{table, id}] = std::move(next);
}

void Tx::remove(TableId table, const std::string& id) {
  if (!get(table, id)) return;
  rows_.push_back(row::remove(tableName(table), id));
  // Kept as an empty entry rather than erased, or get would find the base record again.
  overlay_[{table, id}] = std::nullopt;
}

void Tx::setMeta(const std::string& key, const Json& value) {
  meta_[key] = value;
  rows_.push_back(row::update("meta", "", {{key, value}}));
}

std::string Tx::newId() {
  if (idPrefix_.empty()) refuse(L("새 항목의 id 를 만들 수 없습니다: 요청에 ids 가 없습니다"));
  // With the prefix "k7" the ids are k7-1, k7-2 and so on.
  return idPrefix_ + "-" + std::to_string(++nextId_);
}

void Tx::setFocus(const std::string& shapeId, const std::string& nodeId) {
  focus_ = {{"shapeId", shapeId}, {"nodeId", nodeId}};
}

Json Tx::change() const {
  Json c = {{"rows", rows_}, {"label", label_}};
  if (!rest_.is_null()) c["rest"] = rest_;
  if (!focus_.is_null()) c["focus"] = focus_;
  // Handed back as the request sent them.
  if (body_.contains("client")) c["client"] = body_["client"];
  if (body_.contains("seq")) c["seq"] = body_["seq"];
  return c;
}

} // namespace kestrova
