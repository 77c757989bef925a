#pragma once
// Finding elements and diagrams by name:
// {elements: [{id, label, type, path, appearances, first?: {diagramId, shapeId}}], diagrams:
//  [{id, name, type}], more}
// Every word of the query must occur in the name (the rules of SearchText.h). Best matches come
// first: the whole name, then names that start with the first word, then the rest, each by name.
// A blank query finds nothing.
#include "Model.h"

#include <string>

namespace kestrova::browse {

// At most this many elements are answered; `more` tells that there were more.
inline constexpr size_t kFindLimit = 200;

Json findByName(const Model& model, const std::string& query, size_t limit = kFindLimit);

} // namespace kestrova::browse
