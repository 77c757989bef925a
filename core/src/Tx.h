#pragma once
// One running edit: reads see the model with the edit's own changes on top, writes are recorded as
// change rows. The model itself is not touched until the change is applied.
#include "Model.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

class Tx {
public:
  Tx(const Model& base, const Json& body);

  const Json& body() const { return body_; }
  const std::string& op() const { return op_; }
  const Json& args() const { return args_; }

  // Positional arguments, checked: a missing or mistyped one is refused with a clear text.
  std::string text(size_t i) const;
  double number(size_t i) const;
  bool flag(size_t i) const;
  const Json& list(size_t i) const;
  const Json& object(size_t i) const;
  bool has(size_t i) const { return i < args_.size() && !args_[i].is_null(); }

  const Json* get(TableId table, const std::string& id) const;
  // The record, or a refusal saying that it no longer exists.
  const Json& need(TableId table, const std::string& id) const;
  // Ids of the records whose indexed `field` is `value`, with this edit's changes.
  std::vector<std::string> with(TableId table, const std::string& field, const std::string& value) const;
  // Records of `ids`, by "ord" then id.
  std::vector<const Json*> ordered(TableId table, const std::vector<std::string>& ids) const;
  const Json& meta() const { return meta_; }
  const Model& base() const { return base_; }
  // The records this edit has written, as they now stand (none for removed ones).
  const std::map<std::pair<TableId, std::string>, std::optional<Json>>& touched() const { return overlay_; }

  void insert(TableId table, Json record);
  void update(TableId table, const std::string& id, const Json& set, const Json& unset = Json::array());
  void remove(TableId table, const std::string& id);
  void setMeta(const std::string& key, const Json& value);

  // A new record id, derived from the body's id prefix.
  std::string newId();

  void setLabel(std::string label) { label_ = std::move(label); }
  void setFocus(const std::string& shapeId, const std::string& nodeId);
  void setRest(Json rest) { rest_ = std::move(rest); }

  // The change: rows, label, rest, focus, client, seq.
  Json change() const;

private:
  const Json& arg(size_t i, const char* what) const;
  const Model& base_;
  const Json& body_;
  std::string op_;
  Json args_;
  Json meta_;
  std::map<std::pair<TableId, std::string>, std::optional<Json>> overlay_;
  Json rows_ = Json::array();
  std::string idPrefix_;
  int nextId_ = 0;
  std::string label_;
  Json rest_;
  Json focus_;
};

// Refuses an edit with a text for the user.
[[noreturn]] void refuse(const std::string& text);

} // namespace kestrova
