/*
 * Keeps a row per peer in live_presence and announces changes to it, so that other processes need
 * not poll the table. tell writes the row and its announcement in one transaction, and find reads
 * the row when an announcement came without the fields. dropGone clears what a vanished process
 * left behind.
 */
#include "PresenceBook.h"

#include "Database.h"

#include "ProcessLife.h"

namespace server {

using nlohmann::json;

namespace {

// Announced state is carried when it is this small; larger state (a long selection) is read from
// the row, as a payload may hold at most 8000 bytes.
constexpr std::size_t carriedMost = 2000;

RemotePeer rowOf(Database::Statement& s) {
  return {s.text(0), s.text(1), json::parse(s.text(2), nullptr, false)};
}

} // namespace

void PresenceBook::tell(const PresenceEvent& event) {
  const std::string peerId = event.peer.value("id", std::string());
  json said = {{"o", process_}, {"k", event.kind}, {"p", event.projectId}, {"i", peerId}};
  auto lock = db_.lock();
  Transaction t(db_);
  if (event.kind == "leave") {
    db_.prepare("DELETE FROM live_presence WHERE peer_id = ?").bind(1, peerId).run();
  } else {
    // On conflict only the peer is replaced; project_id and process stay as first inserted.
    db_.prepare("INSERT INTO live_presence (peer_id, project_id, process, peer) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (peer_id) DO UPDATE SET peer = excluded.peer")
        .bind(1, peerId)
        .bind(2, event.projectId)
        .bind(3, process_)
        .bind(4, event.peer.dump())
        .run();
    if (event.kind == "presence") {
      if (std::string fields = event.fields.dump(); fields.size() <= carriedMost) said["f"] = event.fields;
    }
  }
  // Sent inside the transaction: PostgreSQL delivers a notification at commit, when the row's
  // change can be read.
  db_.notify(presenceAnnouncements, said.dump());
  t.commit();
}

std::vector<RemotePeer> PresenceBook::others() {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT project_id, process, peer FROM live_presence WHERE process <> ? ORDER BY project_id, peer_id");
  s.bind(1, process_);
  std::vector<RemotePeer> out;
  while (s.step()) out.push_back(rowOf(s));
  return out;
}

std::optional<RemotePeer> PresenceBook::find(const std::string& peerId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT project_id, process, peer FROM live_presence WHERE peer_id = ?");
  s.bind(1, peerId);
  if (!s.step()) return std::nullopt;
  return rowOf(s);
}

std::vector<std::string> PresenceBook::dropGone() {
  auto lock = db_.lock();
  std::vector<std::string> owners;
  {
    // The owners are collected first, so this statement is finished before processGone and the
    // deletes use the same connection.
    auto s = db_.prepare("SELECT DISTINCT process FROM live_presence WHERE process <> ?");
    s.bind(1, process_);
    while (s.step()) owners.push_back(s.text(0));
  }
  std::vector<std::string> gone;
  for (const std::string& owner : owners) {
    if (!processGone(db_, owner)) continue;
    Transaction t(db_);
    db_.prepare("DELETE FROM live_presence WHERE process = ?").bind(1, owner).run();
    // "o" is the process that speaks, "x" the one that went.
    db_.notify(presenceAnnouncements, json{{"o", process_}, {"k", "gone"}, {"x", owner}}.dump());
    t.commit();
    gone.push_back(owner);
  }
  return gone;
}

} // namespace server
