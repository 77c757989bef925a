#pragma once
// Nonces of sealed requests. A nonce stays known for a whole time window after the later of its
// request time and its arrival, so it is refused again whatever time a second request carries;
// after that every request with it fails the time check or comes a window later. Nonces are
// dropped by the second in which they run out. A busy server knows a window's worth of them, so
// each is kept as 16 bytes of its SHA-256, in place, rather than as its text.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace server {

class Database;

class NonceBook {
public:
  // shared: the store that the server processes share, where the book named `book` is kept
  // instead of in memory, so that a nonce one process saw is refused by every other that lives.
  explicit NonceBook(std::int64_t windowMs, Database* shared = nullptr, std::string book = {})
      : window_(windowMs), shared_(shared), book_(std::move(book)) {}
  // Records the nonce with its request time; false when it is known already.
  bool remember(std::string_view nonce, std::int64_t t, std::int64_t now);
  std::size_t size() const;

private:
  struct Key {
    std::uint64_t high = 0, low = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept { return std::size_t(k.low); }
  };
  bool rememberShared(const std::string& digest, std::int64_t t, std::int64_t now);
  // A known nonce whose process is gone: a balancer retries a request that process took and never
  // answered, and the first process to see the retry takes the nonce over.
  bool takeOver(const std::string& key);
  std::int64_t window_;
  Database* shared_;
  std::string book_;
  std::int64_t nextSweep_ = 0;
  mutable std::mutex mutex_;
  std::unordered_set<Key, KeyHash> known_;
  std::map<std::int64_t, std::vector<Key>> endings_; // by the second in which they run out
};

} // namespace server
