#pragma once
// Counts by key with the time that goes with each (failed logins, sign-ups, searches): in memory,
// or in the store that several server processes share, so that every process counts against
// the same budget. A count whose time is at or before a cut-off is over: it starts again.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

class Database;

class CountBook {
public:
  struct Count {
    int count = 0;
    std::int64_t at = 0;
  };

  // shared: the store the book named `book` is kept in; none keeps it in memory.
  explicit CountBook(Database* shared = nullptr, std::string book = {}) : shared_(shared), book_(std::move(book)) {}

  std::optional<Count> get(const std::string& key);
  // One more for the key, in one step: a count that is over (at <= overAtOrBefore) or none starts
  // at 1 with `now`; otherwise it grows by one and its time becomes `now` when moveTime is set.
  void bump(const std::string& key, std::int64_t now, std::int64_t overAtOrBefore, bool moveTime);
  void put(const std::string& key, Count count);
  void erase(const std::string& key);
  std::size_t size();
  // Forgets every key whose time is at or before the cut-off.
  void forgetUpTo(std::int64_t cutoff);
  // Now and then forgets the keys whose time is at or before the cut-off: in memory once there
  // are more than `above` of them, in the store once a minute.
  void sweep(std::int64_t now, std::int64_t cutoff, std::size_t above);
  // In memory only: past `most` keys, the oldest quarter goes (the store keeps them all).
  void keepAtMost(std::size_t most);

private:
  Database* shared_;
  std::string book_;
  std::int64_t nextSweep_ = 0;
  std::mutex mutex_;
  std::unordered_map<std::string, Count> counts_;
};

} // namespace server
