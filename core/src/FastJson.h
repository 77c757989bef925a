#pragma once
// A quick reader for the JSON the core reads in bulk (the rows of a project file). The library's
// reader takes every byte through several calls, which the script engine's baseline tier, where
// the core runs, does not inline; this one walks the text in plain loops. It reads the common
// forms only and gives up on the rest, so that what it answers is always what the library's
// reader would answer: callers fall back on that one when it gives up.
#include "Json.h"

#include <optional>
#include <string_view>

namespace kestrova {

// The value of `text`, exactly as Json::parse reads it; nothing when the text is not JSON, nests
// deeper than `limit`, or holds a form this reader leaves to the library (a byte order mark, a
// surrogate escape, a number out of range, text after the value).
std::optional<Json> parseFastJson(std::string_view text, int limit);

} // namespace kestrova
