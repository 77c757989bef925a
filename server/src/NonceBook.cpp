#include "NonceBook.h"

namespace server {
namespace {

std::int64_t bucketOf(std::int64_t t) { return t >= 0 ? t / 1000 : (t - 999) / 1000; }

} // namespace

bool NonceBook::remember(std::string_view nonce, std::int64_t t, std::int64_t now) {
  std::lock_guard lock(mutex_);
  const std::int64_t oldest = bucketOf(now - window_) - 1;
  while (!buckets_.empty() && buckets_.begin()->first < oldest) buckets_.erase(buckets_.begin());
  return buckets_[bucketOf(t)].emplace(nonce).second;
}

std::size_t NonceBook::size() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& [second, nonces] : buckets_) n += nonces.size();
  return n;
}

} // namespace server
