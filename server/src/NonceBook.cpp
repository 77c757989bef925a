#include "NonceBook.h"

#include "Database.h"

#include "KestrovaWire/Cipher.h"

#include <algorithm>
#include <cstring>

namespace server {
namespace {

// The second that ends at or after t.
std::int64_t secondAfter(std::int64_t t) { return t >= 0 ? (t + 999) / 1000 : t / 1000; }

} // namespace

bool NonceBook::rememberShared(const std::string& digest, std::int64_t t, std::int64_t now) {
  auto lock = shared_->lock();
  if (now >= nextSweep_) {
    shared_->prepare("DELETE FROM seen_nonces WHERE book = ? AND ends_at <= ?").bind(1, book_).bind(2, now).run();
    nextSweep_ = now + 1000;
  }
  // New, or known once but run out (not yet swept): known from now on.
  shared_->prepare("INSERT INTO seen_nonces (book, digest, ends_at) VALUES (?, ?, ?) ON CONFLICT (book, digest) "
                   "DO UPDATE SET ends_at = excluded.ends_at WHERE seen_nonces.ends_at <= ?")
      .bind(1, book_)
      .bindBlob(2, std::string_view(digest).substr(0, 16))
      .bind(3, secondAfter(std::max(t, now) + window_) * 1000)
      .bind(4, now)
      .run();
  return shared_->changes() == 1;
}

bool NonceBook::remember(std::string_view nonce, std::int64_t t, std::int64_t now) {
  const std::string digest = Wire::sha256(nonce);
  if (shared_) return rememberShared(digest, t, now);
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
  if (shared_) {
    auto lock = shared_->lock();
    auto s = shared_->prepare("SELECT COUNT(*) FROM seen_nonces WHERE book = ?");
    return s.bind(1, book_).step() ? std::size_t(s.integer(0)) : 0;
  }
  std::lock_guard lock(mutex_);
  return known_.size();
}

} // namespace server
