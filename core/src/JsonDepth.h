#pragma once
// Bounded reading of JSON that comes from outside (edit bodies, project files, requests): nesting
// deeper than any record or edit needs is refused before anything walks it recursively.
#include "Json.h"

#include <optional>
#include <string_view>

namespace kestrova {

// Deepest nesting of arrays and objects that edits, records and requests may have.
constexpr int kMaxJsonDepth = 64;

// True when no array or object in `text` nests deeper than `limit`.
bool jsonDepthWithin(std::string_view text, int limit = kMaxJsonDepth);

// Parses `text` as the library's parser does, faster (JsonRead.cpp); nothing when it is not JSON
// or nests deeper than `limit`.
std::optional<Json> parseBoundedJson(std::string_view text, int limit = kMaxJsonDepth);

} // namespace kestrova
