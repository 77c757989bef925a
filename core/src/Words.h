#pragma once
// The core's own user-visible texts are Korean source texts translated with the word table the
// host hands over at start-up (the same table the application uses).
#include "Json.h"

#include <string>
#include <vector>

namespace kestrova {

// Installs the word table (a JSON object of Korean source text -> translation); anything else
// leaves the source texts as they are.
void setWordTable(const Json& table);

// Looks `text` up in the word table (a "@@context" suffix is never shown) and fills {0}, {1}, ...
std::string L(const std::string& text, const std::vector<std::string>& args = {});

} // namespace kestrova
