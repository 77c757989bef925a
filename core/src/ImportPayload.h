#pragma once
// Reading what an import hands the core (the parsed DDL's tables, an API document's resources):
// the shape is checked as it is read, and anything out of place refuses the whole import with
// the path of what was wrong.
#include "Json.h"

#include <cstddef>
#include <string>

namespace kestrova::payload {

// Characters (code points) of UTF-8 text.
std::size_t chars(const std::string& s);

// Refuses the import: the payload is malformed at `where` ("tables[3].columns").
[[noreturn]] void bad(const std::string& where);

// The list under key, or an empty one when the key is absent; a value that is no list refuses.
const Json& listAt(const Json& o, const char* key, const std::string& where);

} // namespace kestrova::payload
