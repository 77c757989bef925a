#include "Attempts.h"

namespace server {
namespace {

// Kept keys beyond which those whose period is over are swept out: made-up keys must not pile
// up for ever.
constexpr std::size_t sweepAbove = 10000;

} // namespace

bool Attempts::reached(const std::string& key, int most, std::int64_t now) {
  const auto c = counts_.get(key);
  if (!c) return false;
  if (c->at + period_ <= now) {
    counts_.erase(key);
    return false;
  }
  return c->count >= most;
}

void Attempts::add(const std::string& key, std::int64_t now) {
  counts_.sweep(now, now - period_, sweepAbove);
  // The period starts with the first attempt: later ones leave its time as it is.
  counts_.bump(key, now, now - period_, false);
}

void Attempts::clear(const std::string& key) { counts_.erase(key); }

} // namespace server
