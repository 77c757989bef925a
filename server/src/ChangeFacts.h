#pragma once
// What the history tells about a change: the diagrams it touched and its size.
#include "Model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace server {

// The diagrams (sorted ids) that the rows change, judged against the model before them: a
// diagram's own record or description, a shape on it, or an element that it shows (a column
// counts for the diagrams that show its table).
std::vector<std::string> diagramsTouched(const kestrova::Model& before, const kestrova::Json& rows);

// Every record of the model, the size of a project as first stored.
std::int64_t recordCount(const kestrova::Model& model);

} // namespace server
