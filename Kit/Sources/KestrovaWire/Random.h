#pragma once
// Secure random bytes from OpenSSL's generator. A failure of the source is an error, never a
// weaker fallback.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Wire {

// Throws CryptoError when the generator fails.
std::string randomBytes(std::size_t count);
// A uniform value in [0, bound), bound > 0, without modulo bias.
std::uint32_t randomBelow(std::uint32_t bound);

} // namespace Wire
