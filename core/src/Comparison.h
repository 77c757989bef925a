#pragma once
// A past revision held beside the open project, and what differs between the two on a diagram.
// Scenes mark the differences while a revision is held; the comparison banner counts them.
#include "Model.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

class Session;

// Holds `past` (a copy) beside `session` until the next call; none lets it go.
void holdComparison(const Session& session, const Model* past);
// The past revision held beside `session`, or null.
std::shared_ptr<const Model> heldComparison(const Session& session);

// The differences of one diagram between the past and the present model.
struct DiagramDifferences {
  std::set<std::string> added;   // shapes now on the diagram that were not on it then
  std::set<std::string> changed; // shapes on it then and now whose shape, element or element's parts differ
  std::vector<Json> removed;     // shapes on it then that are gone now, as they were
};
DiagramDifferences diagramDifferences(const Model& past, const Model& now, const std::string& diagramId);

// {"added", "changed", "removed"} with the counts of `differences`.
Json differenceCounts(const DiagramDifferences& differences);

} // namespace kestrova
