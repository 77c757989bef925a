#pragma once
// The part of a model that a member who may see only some diagrams receives: nothing of the other
// diagrams may travel with it.
#include "Model.h"

#include <set>
#include <string>

namespace kestrova {

// Those diagrams (unknown ids are skipped) with their shapes; the elements the shapes show, with
// their parts (columns, members: owned elements drawn by nobody else); the owners of every kept
// element and diagram up to the top model; those diagrams' descriptions; and the pictures the kept
// shapes, elements and descriptions use. Relationships are kept only where a kept shape shows
// them. The project settings are kept as they are.
Model modelSubset(const Model& model, const std::set<std::string>& diagramIds);

// The rows that take the part of `before` seen through those diagrams to the part of the model
// that `rows` make of it: what a member who sees only those diagrams receives of one change.
// Records come whole (an insert replaces), removals last; empty when the change does not touch
// the part.
Json subsetRows(const Model& before, const Json& rows, const std::set<std::string>& diagramIds);

} // namespace kestrova
