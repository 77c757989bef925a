#pragma once
// The model check: references that lead nowhere and records that cannot be what they claim.
#include "Model.h"

namespace kestrova {

// {"ok", "counts": {elements, diagrams, shapes, documents, pictures},
//  "problems": [{"table", "id", "text"}, ...]} with the problems in table order, then by id.
Json checkModel(const Model& model);

} // namespace kestrova
