#include "NonceBook.h"

#include "Database.h"
#include "ProcessLife.h"

#include "KestrovaWire/Cipher.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace server {
namespace {

// The second that ends at or after t.
std::int64_t secondAfter(std::int64_t t) { return t >= 0 ? (t + 999) / 1000 : t / 1000; }

} // namespace

bool NonceBook::rememberShared(const std::string& digest, std::int64_t t, std::int64_t now) {
  const std::string key = std::string(std::string_view(digest).substr(0, 16));
  {
    auto lock = shared_->lock();
    if (now >= nextSweep_) {
      shared_->prepare("DELETE FROM seen_nonces WHERE book = ? AND ends_at <= ?").bind(1, book_).bind(2, now).run();
      nextSweep_ = now + 1000;
    }
    // New, or known once but run out (not yet swept): known from now on.
    shared_
        ->prepare("INSERT INTO seen_nonces (book, digest, ends_at, process) VALUES (?, ?, ?, ?) ON CONFLICT (book, digest) "
                  "DO UPDATE SET ends_at = excluded.ends_at, process = excluded.process WHERE seen_nonces.ends_at <= ?")
        .bind(1, book_)
        .bindBlob(2, key)
        .bind(3, secondAfter(std::max(t, now) + window_) * 1000)
        .bind(4, shared_->origin())
        .bind(5, now)
        .run();
    if (shared_->changes() == 1) return true;
  }
  return takeOver(key);
}

bool NonceBook::takeOver(const std::string& key) {
  std::optional<std::string> owner;
  {
    auto s = shared_->prepare("SELECT process FROM seen_nonces WHERE book = ? AND digest = ?");
    s.bind(1, book_).bindBlob(2, key);
    if (s.step()) owner = s.maybeText(0);
  }
  if (!owner || *owner == shared_->origin()) return false;
  // The process went with the connection the balancer saw close; the database may let its lock
  // go a moment after the retry arrives. The store is not held while waiting.
  for (int probe = 0;; ++probe) {
    {
      auto lock = shared_->lock();
      if (processGone(*shared_, *owner)) break;
    }
    if (probe == 4) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  auto lock = shared_->lock();
  shared_->prepare("UPDATE seen_nonces SET process = ? WHERE book = ? AND digest = ? AND process = ?")
      .bind(1, shared_->origin())
      .bind(2, book_)
      .bindBlob(3, key)
      .bind(4, *owner)
      .run();
  // Of two retries, one takes it.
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
