#include "LoginPace.h"

#include <algorithm>

namespace server {
namespace {

// Kept keys beyond which those quiet long enough are swept out: made-up keys must not pile up.
constexpr std::size_t sweepAbove = 10000;

std::string sourceKey(std::string_view source) { return "s\n" + std::string(source); }
std::string accountKey(std::string_view source, std::string_view account) {
  return "a\n" + std::string(source) + "\n" + std::string(account);
}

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

std::int64_t LoginPace::wait(std::string_view source, std::string_view account, std::int64_t now) {
  std::lock_guard lock(mutex_);
  return std::max(waitOf(sourceKey(source), bySource_, now), waitOf(accountKey(source, account), byAccount_, now));
}

void LoginPace::add(const std::string& key, std::int64_t now) {
  Count& c = counts_[key];
  if (c.failures > 0 && now - c.last >= forgetAfter_) c = Count{};
  ++c.failures;
  c.last = now;
}

void LoginPace::failed(std::string_view source, std::string_view account, std::int64_t now) {
  std::lock_guard lock(mutex_);
  if (counts_.size() > sweepAbove) {
    std::erase_if(counts_, [&](const auto& entry) { return now - entry.second.last >= forgetAfter_; });
  }
  add(sourceKey(source), now);
  add(accountKey(source, account), now);
}

void LoginPace::succeeded(std::string_view source, std::string_view account) {
  std::lock_guard lock(mutex_);
  counts_.erase(accountKey(source, account));
}

} // namespace server
