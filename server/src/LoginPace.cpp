/*
 * Slows down repeated failed logins by counting failures under several keys and turning each count
 * into a delay. A caller asks wait() before a try and reports the outcome with failed() or
 * succeeded(). With a device, the counts of that device and of the account's devices apply;
 * without one, those of the address with the account, the address alone and the account alone. A
 * success makes the address known for that account, which frees it from the last two.
 */
#include "LoginPace.h"

#include <algorithm>
#include <vector>

namespace server {
namespace {

// Kept keys beyond which those quiet long enough are swept out: made-up keys must not pile up.
constexpr std::size_t sweepAbove = 10000;
// Known addresses kept at most; past them the oldest go.
constexpr std::size_t knownMost = 100000;

// The leading letter keeps the kinds of key apart, as they share counts_.
std::string sourceKey(std::string_view source) { return "s\n" + std::string(source); }
std::string accountKey(std::string_view source, std::string_view account) {
  return "a\n" + std::string(source) + "\n" + std::string(account);
}
std::string strangersKey(std::string_view account) { return "u\n" + std::string(account); }
std::string deviceKey(std::string_view device) { return "d\n" + std::string(device); }
std::string devicesKey(std::string_view account) { return "v\n" + std::string(account); }

// With 3 free, 1000 ms first and 5000 ms longest, 3 failures give 0, 4 give 1000, 5 give 2000 and
// 7 give 5000. Doubling stops at the longest delay, however high the count.
std::int64_t delayOf(int failures, const LoginPace::Rule& rule) {
  const int past = failures - rule.free;
  if (past <= 0) return 0;
  std::int64_t delay = rule.firstMs;
  for (int i = 1; i < past && delay < rule.longestMs; ++i) delay *= 2;
  return std::min(delay, rule.longestMs);
}

} // namespace

std::int64_t LoginPace::waitOf(const std::string& key, const Rule& rule, std::int64_t now) {
  const auto c = counts_.get(key);
  if (!c) return 0;
  if (now - c->at >= forgetAfter_) {
    counts_.erase(key);
    return 0;
  }
  // What is left of the delay: counted from 1000 with a delay of 4000, at 3000 it is 2000.
  return std::max<std::int64_t>(0, c->at + delayOf(c->count, rule) - now);
}

bool LoginPace::knownAt(const std::string& key, std::int64_t now) {
  const auto at = known_.get(key);
  return at && now - at->at < knownForMs;
}

bool LoginPace::known(std::string_view source, std::string_view account, std::int64_t now) {
  return knownAt(accountKey(source, account), now);
}

std::int64_t LoginPace::wait(std::string_view source, std::string_view account, std::int64_t now, std::string_view device) {
  if (!device.empty()) return std::max(waitOf(deviceKey(device), byAccount_, now), waitOf(devicesKey(account), byStrangers_, now));
  const std::string key = accountKey(source, account);
  const std::int64_t own = waitOf(key, byAccount_, now);
  // Failures from other addresses on the same account do not hold up a known one.
  if (knownAt(key, now)) return own;
  return std::max({own, waitOf(sourceKey(source), bySource_, now), waitOf(strangersKey(account), byStrangers_, now)});
}

void LoginPace::add(const std::string& key, std::int64_t now) { counts_.bump(key, now, now - forgetAfter_, true); }

void LoginPace::failed(std::string_view source, std::string_view account, std::int64_t now, std::string_view device) {
  counts_.sweep(now, now - forgetAfter_, sweepAbove);
  if (!device.empty()) {
    add(deviceKey(device), now);
    add(devicesKey(account), now);
    return;
  }
  const std::string key = accountKey(source, account);
  add(key, now);
  // A known address adds only to its own count, just as wait() reads only that one for it.
  if (knownAt(key, now)) return;
  add(sourceKey(source), now);
  add(strangersKey(account), now);
}

void LoginPace::succeeded(std::string_view source, std::string_view account, std::int64_t now, std::string_view device) {
  const std::string key = accountKey(source, account);
  // The counts shared with others, by address and by account, stay and run out with time.
  counts_.erase(key);
  if (!device.empty()) counts_.erase(deviceKey(device));
  known_.put(key, {0, now});
  known_.sweep(now, now - knownForMs, knownMost);
  known_.keepAtMost(knownMost);
}

} // namespace server
