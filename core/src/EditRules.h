#pragma once
// What an edit may carry before it runs: the text it comes as, and the ids it names new records by.
#include "Json.h"

#include <string_view>

namespace kestrova {

// Longest record id an edit may make.
inline constexpr std::size_t kMaxIdLength = 128;
// Longest `ids` prefix of a body: room is left for the numbers the executor adds.
inline constexpr std::size_t kMaxIdPrefixLength = 96;

// An id of the form the core makes: words of ASCII letters, digits and "_" joined by single "-"
// ("e1", "m1k9x-7-2"). Client ids and the body's `ids` prefix have this form too, so every id made
// from them has it as well.
bool isMadeId(std::string_view id, std::size_t maxLength = kMaxIdLength);

// Reads an edit body, a change or an argument list that comes as JSON text. Refused with a text
// for the user when it is not UTF-8, not JSON, nests deeper than any edit needs, or carries a text
// the model may not hold (TextRules).
Json parseEditText(std::string_view text);
// A text handed beside an argument list as a string of its own: refused as it would be inside it.
void checkArgText(std::string_view text);

} // namespace kestrova
