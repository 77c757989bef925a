/*
 * Makes and reads back sealed tokens without a table: the issue time and a random id travel inside
 * the token. issue() seals them under a context naming the account, and idOf() undoes the same
 * steps in reverse, giving none at the first that fails.
 */
#include "DeviceToken.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <charconv>

namespace server::DeviceToken {
namespace {

// Far longer than any token we issue (about 100 characters).
constexpr std::size_t longest = 256;

std::string context(std::string_view account) { return "kestrova-device\n" + std::string(account); }

} // namespace

std::string issue(const SecretBox& box, std::string_view account, std::int64_t now) {
  const std::string inside = std::to_string(now) + "\n" + Wire::hex(Wire::randomBytes(16));
  return Wire::base64(box.seal(inside, context(account)));
}

std::optional<std::string> idOf(const SecretBox& box, std::string_view token, std::string_view account, std::int64_t now) {
  if (token.empty() || token.size() > longest) return std::nullopt;
  const auto sealed = Wire::unbase64(token);
  if (!sealed) return std::nullopt;
  const auto inside = box.open(*sealed, context(account));
  if (!inside) return std::nullopt;
  const auto line = inside->find('\n');
  if (line == std::string::npos) return std::nullopt;
  std::int64_t issued = 0;
  const auto [end, error] = std::from_chars(inside->data(), inside->data() + line, issued);
  // Digits must fill the whole line: "12x" stops early and an empty line is an error.
  if (error != std::errc() || end != inside->data() + line) return std::nullopt;
  // A time ahead of now is refused; an age of exactly lifetimeMs is already too old.
  if (issued > now || now - issued >= lifetimeMs) return std::nullopt;
  return inside->substr(line + 1);
}

} // namespace server::DeviceToken
