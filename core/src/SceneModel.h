#pragma once
// The model as a scene reads it: the open model, optionally with the rows of an edit laid over it.
// A preview shows an edit as it would look without touching the model, so the edit's rows live
// only here.
#include "Model.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::scene {

class SceneModel {
public:
  explicit SceneModel(const Model& base) : base_(base) {}

  // Lays change rows over the model, in order, as applyRows would apply them.
  void overlay(const Json& rows);

  const Json* find(TableId table, const std::string& id) const;
  // Records whose indexed `field` is `value`, by "ord" then id.
  std::vector<const Json*> with(TableId table, const std::string& field, const std::string& value) const;
  // Every record of the table, in id order.
  template <class F>
  void each(TableId table, F&& f) const {
    for (const auto& [id, row] : base_.table(table).rows())
      if (!over_.count({table, id})) f(row);
    for (const auto& [key, row] : over_)
      if (key.first == table && row) f(*row);
  }

  // The records the overlay changed, inserted or removed.
  std::vector<std::pair<TableId, std::string>> touched() const;
  const Model& base() const { return base_; }
  const Json& meta() const { return base_.meta; }

private:
  const Model& base_;
  std::map<std::pair<TableId, std::string>, std::optional<Json>> over_;
};

} // namespace kestrova::scene
