#pragma once
// AES-256-GCM in the combined form both ends send: 12-byte nonce, ciphertext, 16-byte tag.
#include <optional>
#include <string>
#include <string_view>

namespace Wire {

// Seals plaintext under a 32-byte key with a fresh random nonce, authenticating aad.
// Throws CryptoError for a key of another length or a failing cipher or random source.
std::string seal(std::string_view key, std::string_view plaintext, std::string_view aad);
// The plaintext, or none for a form shorter than 28 bytes, a wrong tag, a wrong key or any
// other failure.
std::optional<std::string> open(std::string_view key, std::string_view combined, std::string_view aad);

// SHA-256 of bytes (32 raw bytes).
std::string sha256(std::string_view bytes);
// Lower-case hex of bytes.
std::string hex(std::string_view bytes);
// Constant-time comparison of two byte strings of any length.
bool sameBytes(std::string_view a, std::string_view b);

} // namespace Wire
