#pragma once
// One JSON type for the whole core: records, change rows, answers.
#include <nlohmann/json.hpp>

namespace kestrova {
using Json = nlohmann::json;
} // namespace kestrova
