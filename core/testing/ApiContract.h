#pragma once
// What an OpenAPI 3 document promises its callers, as plain JSON that two documents can be
// compared by: the title and version; per operation ("get /path") its id, its parameters and its
// responses; per schema its properties. Each type is told by what it holds (type, format, enum
// values, items) with references followed, so that an enum written in place and the same enum
// as a schema of its own read alike.
#include "Model.h"

namespace kestrova {

Json apiContract(const Json& document);

} // namespace kestrova
