#pragma once
// The contract an API operation keeps on its REST resource beyond the URI, as an import or an
// edited document hands it in: parameters, the request body and the responses, each type written
// as an attribute's. The server runs these edits on bodies a client built, so each part is
// checked and bounded; a bad one refuses the edit.
#include "Model.h"

#include <string>

namespace kestrova {

// r.params: [{name, in, type, required, description?, enum?}] (an empty list when absent).
Json apiParamsAt(const Json& r, const std::string& where);
// r.request: {type, required, description?}, or null when absent.
Json apiRequestAt(const Json& r, const std::string& where);
// r.responses: [{code, description?, type?}] (an empty list when absent).
Json apiResponsesAt(const Json& r, const std::string& where);

} // namespace kestrova
