#include "LoginPace.h"

#include <algorithm>
#include <vector>

namespace server {
namespace {

// Kept keys beyond which those quiet long enough are swept out: made-up keys must not pile up.
constexpr std::size_t sweepAbove = 10000;
// Known addresses kept at most; past them the oldest go.
constexpr std::size_t knownMost = 100000;

std::string sourceKey(std::string_view source) { return "s\n" + std::string(source); }
std::string accountKey(std::string_view source, std::string_view account) {
  return "a\n" + std::string(source) + "\n" + std::string(account);
}
std::string strangersKey(std::string_view account) { return "u\n" + std::string(account); }
std::string deviceKey(std::string_view device) { return "d\n" + std::string(device); }
std::string devicesKey(std::string_view account) { return "v\n" + std::string(account); }

std::int64_t delayOf(int failures, const LoginPace::Rule& rule) {
  const int past = failures - rule.free;
  if (past <= 0) return 0;
  std::int64_t delay = rule.firstMs;
  for (int i = 1; i < past && delay < rule.longestMs; ++i) delay *= 2;
  return std::min(delay, rule.longestMs);
}

} // namespace

std::int64_t LoginPace::waitOf(const std::string& key, const Rule& rule, std::int64_t now) {
  const auto it = counts_.find(key);
  if (it == counts_.end()) return 0;
  if (now - it->second.last >= forgetAfter_) {
    counts_.erase(it);
    return 0;
  }
  return std::max<std::int64_t>(0, it->second.last + delayOf(it->second.failures, rule) - now);
}

bool LoginPace::knownLocked(const std::string& key, std::int64_t now) const {
  const auto it = known_.find(key);
  return it != known_.end() && now - it->second < knownForMs;
}

bool LoginPace::known(std::string_view source, std::string_view account, std::int64_t now) {
  std::lock_guard lock(mutex_);
  return knownLocked(accountKey(source, account), now);
}

std::int64_t LoginPace::wait(std::string_view source, std::string_view account, std::int64_t now, std::string_view device) {
  std::lock_guard lock(mutex_);
  if (!device.empty()) return std::max(waitOf(deviceKey(device), byAccount_, now), waitOf(devicesKey(account), byStrangers_, now));
  const std::string key = accountKey(source, account);
  const std::int64_t own = waitOf(key, byAccount_, now);
  if (knownLocked(key, now)) return own;
  return std::max({own, waitOf(sourceKey(source), bySource_, now), waitOf(strangersKey(account), byStrangers_, now)});
}

void LoginPace::add(const std::string& key, std::int64_t now) {
  Count& c = counts_[key];
  if (c.failures > 0 && now - c.last >= forgetAfter_) c = Count{};
  ++c.failures;
  c.last = now;
}

void LoginPace::failed(std::string_view source, std::string_view account, std::int64_t now, std::string_view device) {
  std::lock_guard lock(mutex_);
  if (counts_.size() > sweepAbove) {
    std::erase_if(counts_, [&](const auto& entry) { return now - entry.second.last >= forgetAfter_; });
  }
  if (!device.empty()) {
    add(deviceKey(device), now);
    add(devicesKey(account), now);
    return;
  }
  const std::string key = accountKey(source, account);
  add(key, now);
  if (knownLocked(key, now)) return;
  add(sourceKey(source), now);
  add(strangersKey(account), now);
}

void LoginPace::succeeded(std::string_view source, std::string_view account, std::int64_t now, std::string_view device) {
  std::lock_guard lock(mutex_);
  const std::string key = accountKey(source, account);
  counts_.erase(key);
  if (!device.empty()) counts_.erase(deviceKey(device));
  known_[key] = now;
  if (known_.size() > knownMost) {
    std::erase_if(known_, [&](const auto& entry) { return now - entry.second >= knownForMs; });
    if (known_.size() > knownMost) {
      // The oldest quarter goes.
      std::vector<std::int64_t> times;
      times.reserve(known_.size());
      for (const auto& [k, at] : known_) times.push_back(at);
      std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 4), times.end());
      const std::int64_t cut = times[times.size() / 4];
      std::erase_if(known_, [&](const auto& entry) { return entry.second < cut; });
    }
  }
}

} // namespace server
