#pragma once
// Failed attempts counted by key (a source address, an address and an account, ...) over a
// period that starts with the first of them. A key that reached its most is refused until the
// period is over; keys whose period is over are forgotten. Kept in the shared store when several
// server processes share one, so that they count together.
#include "CountBook.h"

#include <cstdint>
#include <string>

namespace server {

class Attempts {
public:
  explicit Attempts(std::int64_t periodMs, Database* shared = nullptr, std::string book = {})
      : period_(periodMs), counts_(shared, std::move(book)) {}

  bool reached(const std::string& key, int most, std::int64_t now);
  void add(const std::string& key, std::int64_t now);
  void clear(const std::string& key);

private:
  const std::int64_t period_;
  CountBook counts_;
};

} // namespace server
