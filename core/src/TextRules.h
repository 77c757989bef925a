#pragma once
// What a text of the model may hold: well-formed UTF-8 without NUL (U+0000). Project files,
// edit bodies and the file writer all hold texts to this one rule, so that a text is either kept
// exactly or refused, never cut or changed on the way.
#include "Json.h"

#include <string>
#include <string_view>

namespace kestrova {

// True when `text` is well-formed UTF-8: no overlong forms, surrogates or code points past
// U+10FFFF (NUL allowed: JSON text, where a NUL inside a string comes escaped).
bool wellFormedUtf8(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF) and holds no NUL.
bool textAllowed(std::string_view text);

// True when every string and every object key in `value` is allowed.
bool textsAllowed(const Json& value);

// Takes every NUL out of the strings and object keys of `value`; true when there was one. Texts
// stored before NUL was refused are mended this way when they are read, rather than refused.
bool removeNul(Json& value);

} // namespace kestrova
