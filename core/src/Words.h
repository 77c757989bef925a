#pragma once
// The core's own user-visible texts are Korean source texts translated with the word table the
// host hands over at start-up (the same table the application uses).
#include "Json.h"

#include <string>
#include <vector>

namespace kestrova {

// Installs the word table (a JSON object of Korean source text -> translation) of the language
// lang ("en", "fr", ...; its plural rule picks word forms); anything else leaves the source texts
// as they are.
void setWordTable(const Json& table, const std::string& lang = "ko");

// Looks `text` up in the word table (a "@@context" suffix is never shown) and fills {0}, {1}, ...
// and the word forms {0|one|other} of the counts they name.
std::string L(const std::string& text, const std::vector<std::string>& args = {});

} // namespace kestrova
