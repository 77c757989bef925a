/*
 * Keeps a count and a time under a key, either as rows of counted_attempts, told apart by book, or
 * in a map guarded by mutex_. The choice is made once, by whether a store was given: the methods
 * test shared_ first and return from that branch, so counts_ stays empty beside a store. Both
 * branches of bump must keep to one rule for when a count starts again.
 */
#include "CountBook.h"

#include "Database.h"

#include <algorithm>
#include <vector>

namespace server {

std::optional<CountBook::Count> CountBook::get(const std::string& key) {
  if (shared_) {
    auto lock = shared_->lock();
    auto s = shared_->prepare("SELECT count, at FROM counted_attempts WHERE book = ? AND key = ?");
    s.bind(1, book_).bind(2, key);
    if (!s.step()) return std::nullopt;
    return Count{int(s.integer(0)), s.integer(1)};
  }
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(key);
  if (it == counts_.end()) return std::nullopt;
  return it->second;
}

// With overAtOrBefore 1000, a count of 4 timed 1000 is over and becomes 1 at `now`; timed 1001 it
// becomes 5 and keeps its time unless moveTime is set.
void CountBook::bump(const std::string& key, std::int64_t now, std::int64_t overAtOrBefore, bool moveTime) {
  if (shared_) {
    auto lock = shared_->lock();
    // One statement, so that processes counting the same key at once both count.
    shared_->prepare("INSERT INTO counted_attempts (book, key, count, at) VALUES (?1, ?2, 1, ?3) "
                     "ON CONFLICT (book, key) DO UPDATE SET "
                     "count = CASE WHEN counted_attempts.at <= ?4 THEN 1 ELSE counted_attempts.count + 1 END, "
                     "at = CASE WHEN counted_attempts.at <= ?4 OR ?5 = 1 THEN excluded.at ELSE counted_attempts.at END")
        .bind(1, book_)
        .bind(2, key)
        .bind(3, now)
        .bind(4, overAtOrBefore)
        .bind(5, std::int64_t(moveTime ? 1 : 0))
        .run();
    return;
  }
  std::lock_guard lock(mutex_);
  // A new key gets a zero Count here and an over one is reset to zero below, so count == 0 stands
  // for both and makes the time start at `now`.
  Count& c = counts_[key];
  if (c.count > 0 && c.at <= overAtOrBefore) c = Count{};
  if (c.count == 0 || moveTime) c.at = now;
  ++c.count;
}

void CountBook::put(const std::string& key, Count count) {
  if (shared_) {
    auto lock = shared_->lock();
    shared_->prepare("INSERT INTO counted_attempts (book, key, count, at) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT (book, key) DO UPDATE SET count = excluded.count, at = excluded.at")
        .bind(1, book_)
        .bind(2, key)
        .bind(3, std::int64_t(count.count))
        .bind(4, count.at)
        .run();
    return;
  }
  std::lock_guard lock(mutex_);
  counts_[key] = count;
}

void CountBook::erase(const std::string& key) {
  if (shared_) {
    auto lock = shared_->lock();
    shared_->prepare("DELETE FROM counted_attempts WHERE book = ? AND key = ?").bind(1, book_).bind(2, key).run();
    return;
  }
  std::lock_guard lock(mutex_);
  counts_.erase(key);
}

std::size_t CountBook::size() {
  if (shared_) {
    auto lock = shared_->lock();
    auto s = shared_->prepare("SELECT COUNT(*) FROM counted_attempts WHERE book = ?");
    return s.bind(1, book_).step() ? std::size_t(s.integer(0)) : 0;
  }
  std::lock_guard lock(mutex_);
  return counts_.size();
}

void CountBook::forgetUpTo(std::int64_t cutoff) {
  if (shared_) {
    auto lock = shared_->lock();
    shared_->prepare("DELETE FROM counted_attempts WHERE book = ? AND at <= ?").bind(1, book_).bind(2, cutoff).run();
    return;
  }
  std::lock_guard lock(mutex_);
  std::erase_if(counts_, [&](const auto& entry) { return entry.second.at <= cutoff; });
}

void CountBook::sweep(std::int64_t now, std::int64_t cutoff, std::size_t above) {
  if (shared_) {
    {
      // mutex_ guards just nextSweep_ here and is let go before the store's lock is taken.
      std::lock_guard lock(mutex_);
      if (now < nextSweep_) return;
      nextSweep_ = now + 60'000;
    }
    forgetUpTo(cutoff);
    return;
  }
  // size() and forgetUpTo() each lock mutex_, which is not recursive, so it must not be held here.
  if (size() > above) forgetUpTo(cutoff);
}

void CountBook::keepAtMost(std::size_t most) {
  if (shared_) return;
  std::lock_guard lock(mutex_);
  if (counts_.size() <= most) return;
  std::vector<std::int64_t> times;
  times.reserve(counts_.size());
  for (const auto& [k, c] : counts_) times.push_back(c.at);
  // Puts the value at the quarter mark in place without a full sort: of the times 10 to 80 in
  // tens, index 2 holds 30, so 10 and 20 go. Entries timed exactly at the cut stay.
  std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 4), times.end());
  const std::int64_t cut = times[times.size() / 4];
  std::erase_if(counts_, [&](const auto& entry) { return entry.second.at < cut; });
}

} // namespace server
