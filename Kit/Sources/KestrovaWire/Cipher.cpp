/*
 * Encrypts and authenticates messages with AES-256-GCM through OpenSSL, and adds hashing, hex and
 * comparison helpers. Sealing lays nonce, ciphertext and tag end to end in one string, and opening
 * cuts that string at the same offsets, so the two must change together. Sealing and hashing throw
 * on failure, while opening returns nothing, whatever the cause.
 */
#include "KestrovaWire/Cipher.h"

#include "KestrovaWire/Random.h"
#include "KestrovaWire/Wire.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace Wire {
namespace {

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* u(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* u(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

} // namespace

std::string seal(std::string_view key, std::string_view plaintext, std::string_view aad) {
  if (key.size() != keySize) throw CryptoError("the sealing key must be 32 bytes");
  // GCM loses its protection if a nonce repeats under one key, so each call draws its own.
  const std::string iv = randomBytes(ivSize);
  Context ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw CryptoError("the cipher could not start");
  std::string out(ivSize + plaintext.size() + tagSize, '\0');
  out.replace(0, ivSize, iv);
  int len = 0;
  // The order matters: the cipher before key and nonce, the aad (null output) before the
  // plaintext, and the tag only after the final step. The chain stops at the first failure.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(std::string_view(iv))) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, u(aad), int(aad.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), u(out) + ivSize, &len, u(plaintext), int(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), u(out) + ivSize + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(tagSize), u(out) + ivSize + plaintext.size()) != 1) {
    throw CryptoError("the cipher failed while sealing");
  }
  return out;
}

std::optional<std::string> open(std::string_view key, std::string_view combined, std::string_view aad) {
  // The length check also keeps the unsigned subtractions below from wrapping.
  if (key.size() != keySize || combined.size() < sealOverhead) return std::nullopt;
  const std::string_view iv = combined.substr(0, ivSize);
  const std::string_view body = combined.substr(ivSize, combined.size() - sealOverhead);
  std::string tag(combined.substr(combined.size() - tagSize));
  Context ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  std::string out(body.size(), '\0');
  int len = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(iv)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, u(aad), int(aad.size())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), u(out), &len, u(body), int(body.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(tagSize), tag.data()) != 1) {
    return std::nullopt;
  }
  int tail = 0;
  // The tag is verified here, over both aad and ciphertext; until it passes, out holds
  // unauthenticated plaintext that must not be returned.
  if (EVP_DecryptFinal_ex(ctx.get(), u(out) + len, &tail) != 1) return std::nullopt;
  return out;
}

std::string sha256(std::string_view bytes) {
  std::string out(32, '\0');
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), u(out), &len, EVP_sha256(), nullptr) != 1 || len != 32) {
    throw CryptoError("SHA-256 failed");
  }
  return out;
}

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // An unsigned c keeps both digit indexes within 0 to 15: 0xAF gives "af".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool sameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The time taken does not reveal where the bytes first differ.
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace Wire
