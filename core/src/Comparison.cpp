/*
 * Compares two models one diagram at a time and passes the held past revision to and from the
 * session. Shapes are matched by id: an id on one side alone is an addition or a removal, and an
 * id on both is compared by its record, its element and the element's direct parts.
 */
#include "Comparison.h"

#include "Session.h"

#include <map>

namespace kestrova {
namespace {

// The element's direct parts (columns of a table, members of a class), by id.
std::map<std::string, Json> partsOf(const Model& model, const std::string& element) {
  std::map<std::string, Json> parts;
  for (const std::string& id : model.elements.with("parent", element)) parts.emplace(id, *model.elements.find(id));
  return parts;
}

bool elementDiffers(const Model& past, const Model& now, const std::string& element) {
  if (element.empty()) return false;
  const Json* before = past.elements.find(element);
  const Json* after = now.elements.find(element);
  // A missing record gives a null pointer, so two missing ones count as equal and a single missing
  // one as a difference.
  if (!before || !after) return before != after;
  return *before != *after || partsOf(past, element) != partsOf(now, element);
}

} // namespace

// The model is copied because the caller's may be a local, as in CoreApi::compare.
void holdComparison(const Session& session, const Model* pastModel) {
  session.holdPast(pastModel ? std::make_shared<const Model>(*pastModel) : nullptr);
}

std::shared_ptr<const Model> heldComparison(const Session& session) { return session.heldPast(); }

DiagramDifferences diagramDifferences(const Model& past, const Model& now, const std::string& diagramId) {
  DiagramDifferences out;
  const auto& then = past.shapes.with("diagram", diagramId);
  for (const std::string& id : now.shapes.with("diagram", diagramId)) {
    const Json& shape = *now.shapes.find(id);
    if (!then.count(id)) {
      out.added.insert(id);
      continue;
    }
    const Json& before = *past.shapes.find(id);
    const std::string element = text(shape, "element");
    // An unmoved box still counts as changed when, say, a column of its table was edited.
    if (before != shape || text(before, "element") != element || elementDiffers(past, now, element))
      out.changed.insert(id);
  }
  const auto& current = now.shapes.with("diagram", diagramId);
  for (const std::string& id : then)
    if (!current.count(id)) out.removed.push_back(*past.shapes.find(id));
  return out;
}

Json differenceCounts(const DiagramDifferences& d) {
  return {{"added", d.added.size()}, {"changed", d.changed.size()}, {"removed", d.removed.size()}};
}

} // namespace kestrova
