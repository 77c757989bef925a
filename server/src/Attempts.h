#pragma once
// Failed attempts counted by key (a source address, an address and an account, ...) over a
// period that starts with the first of them. A key that reached its most is refused until the
// period is over; keys whose period is over are forgotten.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class Attempts {
public:
  explicit Attempts(std::int64_t periodMs) : period_(periodMs) {}

  bool reached(const std::string& key, int most, std::int64_t now);
  void add(const std::string& key, std::int64_t now);
  void clear(const std::string& key);

private:
  struct Count {
    int count = 0;
    std::int64_t since = 0;
  };
  const std::int64_t period_;
  std::mutex mutex_;
  std::unordered_map<std::string, Count> counts_;
};

} // namespace server
