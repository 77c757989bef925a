/*
 * Draws bytes from OpenSSL's generator and, on top of them, even integers below a bound. A failed
 * draw throws out of both functions.
 */
#include "KestrovaWire/Random.h"

#include "KestrovaWire/Wire.h"

#include <openssl/rand.h>

#include <limits>

namespace Wire {

std::string randomBytes(std::size_t count) {
  std::string out(count, '\0');
  if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(count)) != 1) {
    throw CryptoError("the random source failed");
  }
  return out;
}

std::uint32_t randomBelow(std::uint32_t bound) {
  if (bound == 0) throw std::invalid_argument("randomBelow: bound 0");
  // Reject the top slice that does not divide evenly.
  const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() - std::numeric_limits<std::uint32_t>::max() % bound;
  for (;;) {
    const std::string b = randomBytes(4);
    const std::uint32_t v = std::uint32_t((unsigned char)b[0]) << 24 | std::uint32_t((unsigned char)b[1]) << 16 |
                            std::uint32_t((unsigned char)b[2]) << 8 | std::uint32_t((unsigned char)b[3]);
    if (v < limit) return v % bound;
  }
}

} // namespace Wire
