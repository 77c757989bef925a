#pragma once
// Standard base64 (RFC 4648 section 4) with padding, as both ends write keys and tags.
#include <optional>
#include <string>
#include <string_view>

namespace Wire {

std::string base64(std::string_view bytes);
// Strict: the standard alphabet, full padding, no whitespace; none for anything else.
std::optional<std::string> unbase64(std::string_view text);

} // namespace Wire
