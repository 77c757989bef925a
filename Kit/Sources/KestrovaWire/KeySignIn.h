#pragma once
// Personal API keys: the token a member is shown once, and what a key sign-in signs.
//
// Token: "kst_" + key id + "." + the key's raw scalar in unpadded base64url. Key ids never hold a
// ".", so the first one ends the id.
#include <optional>
#include <string>
#include <string_view>

namespace Wire {

inline constexpr std::string_view tokenPrefix = "kst_";
inline constexpr std::string_view keySignInLabel = "kestrova-key-v1";

std::string formatKeyToken(std::string_view keyId, std::string_view scalar);

struct KeyToken {
  std::string keyId;
  std::string scalar; // 32 bytes
};
// None for a text that is not a token.
std::optional<KeyToken> parseKeyToken(std::string_view token);

// The bytes a key sign-in signs: the label and the four fields, each on a line of its own.
std::string keySignInMessage(std::string_view keyId, std::string_view clientKey, std::string_view time,
                             std::string_view nonce);

} // namespace Wire
