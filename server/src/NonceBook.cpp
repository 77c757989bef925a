#include "NonceBook.h"

#include "KestrovaWire/Cipher.h"

#include <algorithm>
#include <cstring>

namespace server {
namespace {

// The second that ends at or after t.
std::int64_t secondAfter(std::int64_t t) { return t >= 0 ? (t + 999) / 1000 : t / 1000; }

} // namespace

bool NonceBook::remember(std::string_view nonce, std::int64_t t, std::int64_t now) {
  const std::string digest = Wire::sha256(nonce);
  Key key;
  std::memcpy(&key.high, digest.data(), 8);
  std::memcpy(&key.low, digest.data() + 8, 8);
  std::lock_guard lock(mutex_);
  while (!endings_.empty() && endings_.begin()->first * 1000 <= now) {
    for (const Key& old : endings_.begin()->second) known_.erase(old);
    endings_.erase(endings_.begin());
  }
  if (!known_.insert(key).second) return false;
  endings_[secondAfter(std::max(t, now) + window_)].push_back(key);
  return true;
}

std::size_t NonceBook::size() const {
  std::lock_guard lock(mutex_);
  return known_.size();
}

} // namespace server
