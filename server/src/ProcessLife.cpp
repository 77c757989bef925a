#include "ProcessLife.h"

#include "Database.h"

#include <cstring>

namespace server {

std::int64_t processLockKey(const std::string& process) {
  // The origin is 16 hex digits: its 64 bits are the key.
  const std::uint64_t bits = std::stoull(process.substr(0, 16), nullptr, 16);
  std::int64_t key = 0;
  std::memcpy(&key, &bits, sizeof key);
  return key;
}

bool processGone(Database& db, const std::string& process) {
  const std::int64_t key = processLockKey(process);
  {
    auto s = db.prepare("SELECT pg_try_advisory_lock(?)");
    s.bind(1, key);
    // Held: the process lives.
    if (!s.step() || s.integer(0) == 0) return false;
  }
  // A gone process does not come back (a new one has a new origin), so the lock is let go at once.
  auto s = db.prepare("SELECT pg_advisory_unlock(?)");
  s.bind(1, key);
  s.run();
  return true;
}

} // namespace server
