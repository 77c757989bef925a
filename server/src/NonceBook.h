#pragma once
// Nonces of sealed requests seen within the time window. The request time is authenticated with
// its nonce, so a replay always carries the same time: nonces are kept in one-second buckets of
// that time, and whole buckets older than the window are dropped, since such requests fail the
// time check anyway.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace server {

class NonceBook {
public:
  explicit NonceBook(std::int64_t windowMs) : window_(windowMs) {}
  // Records the nonce with its request time; false when it was seen already.
  bool remember(std::string_view nonce, std::int64_t t, std::int64_t now);
  std::size_t size() const;

private:
  std::int64_t window_;
  mutable std::mutex mutex_;
  std::map<std::int64_t, std::unordered_set<std::string>> buckets_;
};

} // namespace server
