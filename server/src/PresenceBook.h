#pragma once
// The presence of the live sockets of every server process on a shared store, so that members on
// different processes see each other: one row per peer, owned by the process that holds its
// socket; the rows of a process that is gone (ProcessLife) go with it.
#include "LiveHub.h"
#include "ProcessLife.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

class Database;

inline constexpr const char* presenceAnnouncements = "kestrova_presence";

class PresenceBook {
public:
  PresenceBook(Database& db, std::string process) : db_(db), process_(std::move(process)) {}

  // Writes the row of one of this process's peers and tells the other processes.
  void tell(const PresenceEvent& event);
  // The rows of the other processes' peers.
  std::vector<RemotePeer> others();
  // The peer's row, when it is still there.
  std::optional<RemotePeer> find(const std::string& peerId);
  // Drops the rows of every other process that is gone and tells the processes still here;
  // answers the processes that went.
  std::vector<std::string> dropGone();

private:
  Database& db_;
  std::string process_;
};

} // namespace server
