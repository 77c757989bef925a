/*
 * Makes and checks salted scrypt password hashes. hashPassword draws a fresh 16-byte salt, so
 * equal passwords get different texts, and joins cost, salt and hash with '$', a character base64
 * never produces. verifyPassword splits such a text and derives again with the cost and salt found
 * in it.
 */
#include "PasswordHash.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"
#include "KestrovaWire/Wire.h"

#include <openssl/evp.h>

#include <charconv>
#include <vector>

namespace server {
namespace {

constexpr std::size_t hashSize = 32;

std::string derive(std::string_view password, std::string_view salt, int logN, int r, int p) {
  std::string out(hashSize, '\0');
  const std::uint64_t n = std::uint64_t(1) << logN;
  // OpenSSL refuses to run when scrypt's need exceeds maxmem. The need is slightly over 128 * N *
  // r bytes, 32 MiB at the default cost, so 4 MiB are added as headroom.
  const std::uint64_t maxmem = 128 * n * std::uint64_t(r) * std::uint64_t(p) + (std::uint64_t(1) << 20) * 4;
  if (EVP_PBE_scrypt(password.data(), password.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                     salt.size(), n, std::uint64_t(r), std::uint64_t(p), maxmem,
                     reinterpret_cast<unsigned char*>(out.data()), out.size()) != 1) {
    throw Wire::CryptoError("scrypt failed");
  }
  return out;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto at = text.find(sep, start);
    // For the last part, at is npos and the oversized count is clamped to the text's end. The
    // parts are views into text, which must outlive them.
    parts.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool number(std::string_view text, int& out, int low, int high) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

} // namespace

std::string hashPassword(std::string_view password, ScryptCost cost) {
  const std::string salt = Wire::randomBytes(16);
  return "scrypt$" + std::to_string(cost.logN) + "$" + std::to_string(cost.r) + "$" + std::to_string(cost.p) + "$" +
         Wire::base64(salt) + "$" + Wire::base64(derive(password, salt, cost.logN, cost.r, cost.p));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  const auto parts = split(stored, '$');
  if (parts.size() != 6 || parts[0] != "scrypt") return false;
  int logN = 0, r = 0, p = 0;
  // Checked before derive, where logN is a shift count and the three set the memory and time
  // spent. A cost given to hashPassword must lie within these ranges too, or its text will not
  // verify.
  if (!number(parts[1], logN, 1, 20) || !number(parts[2], r, 1, 32) || !number(parts[3], p, 1, 16)) return false;
  const auto salt = Wire::unbase64(parts[4]);
  const auto hash = Wire::unbase64(parts[5]);
  if (!salt || !hash || hash->size() != hashSize) return false;
  return Wire::sameBytes(derive(password, *salt, logN, r, p), *hash);
}

bool passwordAcceptable(std::string_view password) {
  if (password.size() > 4096) return false;
  std::size_t points = 0;
  for (unsigned char c : password) {
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte "é" counts once.
    if ((c & 0xC0) != 0x80) ++points;
  }
  return points >= 10 && points <= 128 * 8;
}

} // namespace server
