#pragma once
// JSON values written as block-style YAML. Strings stay plain only where no YAML reader could
// take them for anything else (numbers, booleans, nulls, dates, indicators); all others are
// written double-quoted with JSON escapes, which YAML reads the same way.
#include "Json.h"

#include <string>

namespace kestrova {

std::string yamlText(const Json& value);
std::string yamlText(const nlohmann::ordered_json& value); // keys in insertion order

// Whether `text` can stand as a plain YAML scalar and still read back as the same string.
bool yamlPlainSafe(const std::string& text);

} // namespace kestrova
