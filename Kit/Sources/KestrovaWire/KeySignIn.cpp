/*
 * Writes and reads the text form of a personal API key and builds the bytes signed at key sign-in.
 * formatKeyToken and parseKeyToken are inverses for a 32-byte scalar and a non-empty id without a
 * dot.
 */
#include "KestrovaWire/KeySignIn.h"

#include "KestrovaWire/Base64.h"

#include <algorithm>

namespace Wire {

std::string formatKeyToken(std::string_view keyId, std::string_view scalar) {
  // 32 bytes give 44 base64 characters, the last one "=". Without it 43 remain, the length
  // parseKeyToken insists on.
  std::string text = base64(scalar);
  while (!text.empty() && text.back() == '=') text.pop_back();
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
  return std::string(tokenPrefix) + std::string(keyId) + "." + text;
}

std::optional<KeyToken> parseKeyToken(std::string_view token) {
  if (token.substr(0, tokenPrefix.size()) != tokenPrefix) return std::nullopt;
  token.remove_prefix(tokenPrefix.size());
  const auto dot = token.find('.');
  if (dot == 0 || dot == std::string_view::npos) return std::nullopt;
  std::string text(token.substr(dot + 1));
  // The standard alphabet's own characters are refused before the swap below; otherwise "+" and
  // "-" would both be read as the same digit.
  if (text.size() != 43 || text.find_first_of("+/=") != std::string::npos) return std::nullopt;
  std::replace(text.begin(), text.end(), '-', '+');
  std::replace(text.begin(), text.end(), '_', '/');
  auto scalar = unbase64(text + "=");
  if (!scalar || scalar->size() != 32) return std::nullopt;
  return KeyToken{std::string(token.substr(0, dot)), std::move(*scalar)};
}

std::string keySignInMessage(std::string_view keyId, std::string_view clientKey, std::string_view time,
                             std::string_view nonce) {
  std::string out(keySignInLabel);
  for (const std::string_view part : {keyId, clientKey, time, nonce}) {
    // The parts go in unescaped, so none may hold a line feed: "a\nb", "c" and "a", "b\nc" would
    // give the same bytes.
    out += '\n';
    out += part;
  }
  return out;
}

} // namespace Wire
