#pragma once
// Whether the other server processes of a shared store still live: each holds a session-level
// advisory lock of its own on its listening connection for as long as it lives, so a process
// whose lock another can take is gone.
#include <cstdint>
#include <string>

namespace server {

class Database;

// The advisory lock that a process named `process` (its origin) holds while it lives.
std::int64_t processLockKey(const std::string& process);

// True when the process is gone. Hold the database's lock around it.
bool processGone(Database& db, const std::string& process);

} // namespace server
