#include "Attempts.h"

namespace server {
namespace {

// Kept keys beyond which those whose period is over are swept out: made-up keys must not pile
// up for ever.
constexpr std::size_t sweepAbove = 10000;

} // namespace

bool Attempts::reached(const std::string& key, int most, std::int64_t now) {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(key);
  if (it == counts_.end()) return false;
  if (it->second.since + period_ <= now) {
    counts_.erase(it);
    return false;
  }
  return it->second.count >= most;
}

void Attempts::add(const std::string& key, std::int64_t now) {
  std::lock_guard lock(mutex_);
  if (counts_.size() > sweepAbove) {
    std::erase_if(counts_, [&](const auto& entry) { return entry.second.since + period_ <= now; });
  }
  Count& c = counts_[key];
  if (c.count > 0 && c.since + period_ <= now) c = Count{};
  if (c.count == 0) c.since = now;
  ++c.count;
}

void Attempts::clear(const std::string& key) {
  std::lock_guard lock(mutex_);
  counts_.erase(key);
}

} // namespace server
