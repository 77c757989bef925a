/*
 * Keeps the tables of open sockets and decides which of them gets which message. A socket takes a
 * place with reserve(), then joins a project or a member's notices, and leave() takes it out and
 * gives the place back. One mutex guards the tables, and messages are handed to the outlets while
 * it is held, so the sockets of a project get them in the same order. An id in projects_ or
 * notices_ must have its entry in sockets_, as sockets_.at() throws otherwise. Peers of other
 * processes are kept in remote_, and their news reaches the local sockets through the same
 * sendProject().
 */
#include "LiveHub.h"

#include "Presence.h"

#include <algorithm>

namespace server {

using nlohmann::json;

namespace {

void drop(std::vector<SocketId>& ids, SocketId id) { std::erase(ids, id); }

} // namespace

std::shared_ptr<const OutMessage> OutMessage::of(json message) {
  auto out = std::make_shared<OutMessage>();
  // The size is taken before the move below empties the source. dump() throws on text that is not
  // valid UTF-8, so such a message reaches no socket.
  out->bytes = message.dump().size();
  out->message = std::move(message);
  return out;
}

// With perMember_ at 2, a member's third call finds held at 2 and is refused without being
// counted. Only a weak pointer to `freed` is kept, so the caller must hold on to it while it
// waits; letting it go cancels the wait.
bool LiveHub::reserve(const std::string& memberId, const std::shared_ptr<std::function<void()>>& freed) {
  std::lock_guard lock(mutex_);
  int& held = places_[memberId];
  if (held >= perMember_) {
    if (freed) {
      auto& waiting = placeWaiters_[memberId];
      // Waiters that gave up are cleared here, so that repeated refusals do not pile them up.
      std::erase_if(waiting, [](const auto& weak) { return weak.expired(); });
      waiting.push_back(freed);
    }
    return false;
  }
  ++held;
  return true;
}

void LiveHub::release(const std::string& memberId) {
  std::lock_guard lock(mutex_);
  const auto it = places_.find(memberId);
  if (it != places_.end() && --it->second <= 0) places_.erase(it);
  placeFreed(memberId);
}

// Wakes all of the member's waiters for one free place. The place is not handed over, so each has
// to call reserve() again and may be refused. The callbacks run with mutex_ held, which is not
// recursive: they must not call the hub themselves, only arrange for the new try.
void LiveHub::placeFreed(const std::string& memberId) {
  const auto it = placeWaiters_.find(memberId);
  if (it == placeWaiters_.end()) return;
  // Taken out of the map before the calls, so a waiter that wants another turn has to be armed
  // again.
  const auto waiting = std::move(it->second);
  placeWaiters_.erase(it);
  for (const auto& weak : waiting) {
    if (const auto freed = weak.lock()) (*freed)();
  }
}

SocketId LiveHub::joinLive(const Attendee& who, const std::string& projectId, std::int64_t revision,
                           std::shared_ptr<Outlet> outlet) {
  std::unique_lock lock(mutex_);
  const SocketId id = next_++;
  json peers = json::array();
  auto& here = projects_[projectId];
  for (const SocketId other : here) peers.push_back(sockets_.at(other).peer);
  if (const auto remote = remote_.find(projectId); remote != remote_.end()) {
    for (const RemotePeer& other : remote->second) peers.push_back(other.peer);
  }
  // What the welcome tells counts as published: no change up to it goes out again.
  auto& published = published_[projectId];
  // A change may go out between the caller's reading of the revision and this lock: given 5 when 7
  // is already published, the welcome says 7.
  revision = std::max(revision, published);
  published = revision;
  Socket socket{who, projectId, peerObject(peerIdOf(id), who.memberId, who.name), std::move(outlet)};
  // The welcome goes first, so no change published from here on can overtake it.
  socket.outlet->send(OutMessage::of({{"t", "welcome"}, {"peers", std::move(peers)}, {"revision", revision}}));
  // Sent before the id enters the project's list, so the newcomer gets no "join" for itself.
  sendProject(projectId, OutMessage::of({{"t", "join"}, {"peer", socket.peer}}));
  here.push_back(id);
  // Holds its own copy of the peer, because the socket is moved into the table next and the event
  // is told after the unlock.
  PresenceEvent event{"join", projectId, socket.peer, json()};
  sockets_.emplace(id, std::move(socket));
  lock.unlock();
  tell(event);
  return id;
}

// The empty project id marks a notice socket; leave() and received() go by it, and no presence is
// told for it. The welcome is sent under the lock, so no toMember() message can get ahead of it.
SocketId LiveHub::joinNotices(const Attendee& who, json welcome, std::shared_ptr<Outlet> outlet) {
  std::lock_guard lock(mutex_);
  const SocketId id = next_++;
  outlet->send(OutMessage::of(std::move(welcome)));
  notices_[who.memberId].push_back(id);
  sockets_.emplace(id, Socket{who, {}, json(), std::move(outlet)});
  return id;
}

// An unknown id is ignored, so a second call for the same socket frees no second place. The place
// is counted down here rather than through release(), which would lock mutex_ again.
void LiveHub::leave(SocketId id) {
  std::unique_lock lock(mutex_);
  const auto it = sockets_.find(id);
  if (it == sockets_.end()) return;
  // Moved out first, since the member and the project are still needed once the entry is erased.
  const Socket socket = std::move(it->second);
  sockets_.erase(it);
  if (const auto place = places_.find(socket.who.memberId); place != places_.end() && --place->second <= 0) {
    places_.erase(place);
  }
  placeFreed(socket.who.memberId);
  if (socket.projectId.empty()) {
    auto& mine = notices_[socket.who.memberId];
    drop(mine, id);
    if (mine.empty()) notices_.erase(socket.who.memberId);
    return;
  }
  auto& here = projects_[socket.projectId];
  drop(here, id);
  if (here.empty()) {
    projects_.erase(socket.projectId);
  } else {
    sendProject(socket.projectId, OutMessage::of({{"t", "leave"}, {"id", peerIdOf(id)}}));
  }
  lock.unlock();
  tell({"leave", socket.projectId, {{"id", peerIdOf(id)}}, json()});
}

// The fields that presenceFields() yields are merged into the socket's peer object, which later
// welcomes list in full. The others now on the project get the fields alone, and the sender gets
// nothing back. A notice socket has no project, so its presence is ignored.
void LiveHub::received(SocketId id, const json& message) {
  const auto kind = message.find("t");
  if (kind == message.end() || *kind != "presence") return; // "ping" and anything else
  auto fields = presenceFields(message);
  if (!fields) return;
  std::unique_lock lock(mutex_);
  const auto it = sockets_.find(id);
  if (it == sockets_.end() || it->second.projectId.empty()) return;
  Socket& socket = it->second;
  for (const auto& [key, value] : fields->items()) socket.peer[key] = value;
  PresenceEvent event{"presence", socket.projectId, socket.peer, *fields};
  event.fields["id"] = peerIdOf(id);
  // The type and the id are set after the client's fields, so the relayed message names the socket
  // it came from.
  json relayed = std::move(*fields);
  relayed["t"] = "presence";
  relayed["id"] = peerIdOf(id);
  sendProject(socket.projectId, OutMessage::of(std::move(relayed)), id);
  lock.unlock();
  tell(event);
}

void LiveHub::tell(const PresenceEvent& event) {
  if (told_) told_(event);
}

// Without `was` the peer is new and a join goes out. Otherwise the four presence fields are
// compared, and if one differs all four are sent, a missing one as null. A difference in another
// field, such as the name, sends nothing.
void LiveHub::tellRemote(const std::string& projectId, const json* was, const json& now) {
  if (!was) {
    sendProject(projectId, OutMessage::of({{"t", "join"}, {"peer", now}}));
    return;
  }
  // What a presence message carries, as this process relays its own.
  json changed = {{"t", "presence"}, {"id", now.value("id", std::string())}};
  bool any = false;
  for (const char* key : {"diagramId", "selection", "cursor", "editing"}) {
    const json value = now.value(key, json());
    if (was->value(key, json()) != value) any = true;
    changed[key] = value;
  }
  if (any) sendProject(projectId, OutMessage::of(std::move(changed)));
}

// A join for an id already listed replaces the stored peer and goes out as presence at most, so
// the sockets here do not see the same peer join twice.
void LiveHub::remoteJoin(const RemotePeer& peer) {
  std::lock_guard lock(mutex_);
  auto& here = remote_[peer.projectId];
  const std::string id = peer.peer.value("id", std::string());
  const auto known = std::find_if(here.begin(), here.end(), [&](const RemotePeer& p) { return p.peer.value("id", std::string()) == id; });
  if (known != here.end()) {
    // A copy, since the next line overwrites what tellRemote() has to compare with.
    const json was = known->peer;
    known->peer = peer.peer;
    tellRemote(peer.projectId, &was, peer.peer);
    return;
  }
  here.push_back(peer);
  tellRemote(peer.projectId, nullptr, peer.peer);
}

// Lays the fields over the stored peer and leaves its other keys as they were. A peer that has not
// joined is ignored, as the changed fields alone do not make a whole peer object.
void LiveHub::remotePresence(const std::string& projectId, const json& fields) {
  std::lock_guard lock(mutex_);
  const auto it = remote_.find(projectId);
  if (it == remote_.end()) return;
  const std::string id = fields.value("id", std::string());
  for (RemotePeer& p : it->second) {
    if (p.peer.value("id", std::string()) != id) continue;
    const json was = p.peer;
    for (const auto& [key, value] : fields.items()) p.peer[key] = value;
    tellRemote(projectId, &was, p.peer);
    return;
  }
}

void LiveHub::remoteLeave(const std::string& projectId, const std::string& peerId) {
  std::lock_guard lock(mutex_);
  const auto it = remote_.find(projectId);
  if (it == remote_.end()) return;
  // The count tells whether the peer was listed: a repeated leave removes nothing and sends
  // nothing.
  const auto n = std::erase_if(it->second, [&](const RemotePeer& p) { return p.peer.value("id", std::string()) == peerId; });
  if (it->second.empty()) remote_.erase(it);
  if (n) sendProject(projectId, OutMessage::of({{"t", "leave"}, {"id", peerId}}));
}

void LiveHub::remoteGone(const std::string& process) {
  std::lock_guard lock(mutex_);
  for (auto it = remote_.begin(); it != remote_.end();) {
    for (auto p = it->second.begin(); p != it->second.end();) {
      if (p->process != process) {
        ++p;
        continue;
      }
      // Built before the erase, which destroys the peer whose id it carries.
      sendProject(it->first, OutMessage::of({{"t", "leave"}, {"id", p->peer.value("id", std::string())}}));
      p = it->second.erase(p);
    }
    it = it->second.empty() ? remote_.erase(it) : std::next(it);
  }
}

std::vector<PresenceEvent> LiveHub::localPresence() {
  std::lock_guard lock(mutex_);
  std::vector<PresenceEvent> out;
  for (const auto& [projectId, ids] : projects_) {
    for (const SocketId id : ids) out.push_back({"join", projectId, sockets_.at(id).peer, json()});
  }
  return out;
}

// Compares the old and new lists project by project. With A and B before and B and C now, A
// leaves, C joins, and B sends presence only if its fields differ. A peer that moved to another
// project leaves the one and joins the other.
void LiveHub::remoteReplace(const std::vector<RemotePeer>& all) {
  std::lock_guard lock(mutex_);
  std::unordered_map<std::string, std::vector<RemotePeer>> fresh;
  for (const RemotePeer& p : all) fresh[p.projectId].push_back(p);
  const auto idOf = [](const RemotePeer& p) { return p.peer.value("id", std::string()); };
  for (const auto& [projectId, peers] : remote_) {
    const auto now = fresh.find(projectId);
    for (const RemotePeer& p : peers) {
      const bool stays = now != fresh.end() && std::any_of(now->second.begin(), now->second.end(),
                                                           [&](const RemotePeer& q) { return idOf(q) == idOf(p); });
      if (!stays) sendProject(projectId, OutMessage::of({{"t", "leave"}, {"id", idOf(p)}}));
    }
  }
  for (const auto& [projectId, peers] : fresh) {
    const auto before = remote_.find(projectId);
    for (const RemotePeer& p : peers) {
      const RemotePeer* was = nullptr;
      if (before != remote_.end()) {
        for (const RemotePeer& q : before->second)
          if (idOf(q) == idOf(p)) was = &q;
      }
      tellRemote(projectId, was ? &was->peer : nullptr, p.peer);
    }
  }
  // Replaced last, because `was` points into the old lists.
  remote_ = std::move(fresh);
}

// The messages are built and measured before the lock is taken, so the hub is held only to hand
// them over. Each socket then gets one of three: the whole change, the change cut to its part, or
// the bare revision when `parts` lacks its part. An item without a revision counts as 0 and is not
// sent.
void LiveHub::publishChange(const std::string& projectId, json item, const PartRows& parts) {
  const std::int64_t revision = item.value("revision", std::int64_t(0));
  item["t"] = "change";
  std::map<std::set<std::string>, std::shared_ptr<const OutMessage>> partMessages;
  for (const auto& [diagrams, rows] : parts) {
    json part = {{"t", "change"}, {"revision", revision}, {"rows", rows}};
    if (!rows.empty()) {
      for (const char* key : {"by", "name", "label", "step", "client"})
        if (item.contains(key)) part[key] = item[key];
    }
    partMessages[diagrams] = OutMessage::of(std::move(part));
  }
  auto message = OutMessage::of(std::move(item));
  std::lock_guard lock(mutex_);
  auto& last = published_[projectId];
  // Each revision goes out once, in order: one that a welcome or another process's announcement
  // already carried is not sent again.
  if (revision <= last) return;
  // Recorded even when no socket is on the project, so that the next welcome starts from it. After
  // 7, a second 7 or a late 6 has stopped above, while 8 gets here.
  last = revision;
  const auto it = projects_.find(projectId);
  if (it == projects_.end()) return;
  // Built when the first socket needs it, then shared by the others.
  std::shared_ptr<const OutMessage> reread;
  for (const SocketId id : it->second) {
    const Socket& socket = sockets_.at(id);
    if (socket.who.part.empty()) {
      socket.outlet->send(message);
      continue;
    }
    if (const auto part = partMessages.find(socket.who.part); part != partMessages.end()) {
      socket.outlet->send(part->second);
      continue;
    }
    if (!reread) reread = OutMessage::of({{"t", "revision"}, {"revision", revision}});
    socket.outlet->send(reread);
  }
}

// Lists each part once, however many sockets follow it; sockets that see the whole project add
// nothing. One that joins with a new part after this answer gets the bare revision from
// publishChange().
std::vector<std::set<std::string>> LiveHub::partsOn(const std::string& projectId) {
  std::lock_guard lock(mutex_);
  std::vector<std::set<std::string>> out;
  const auto it = projects_.find(projectId);
  if (it == projects_.end()) return out;
  for (const SocketId id : it->second) {
    const auto& part = sockets_.at(id).who.part;
    if (!part.empty() && std::find(out.begin(), out.end(), part) == out.end()) out.push_back(part);
  }
  return out;
}

// Sends whatever the last revision was, unlike publishChange(), but the record does not go back:
// with 9 published, a call with 8 sends 8 and keeps 9.
void LiveHub::publishRevision(const std::string& projectId, std::int64_t revision) {
  auto message = OutMessage::of({{"t", "revision"}, {"revision", revision}});
  std::lock_guard lock(mutex_);
  auto& last = published_[projectId];
  last = std::max(last, revision);
  sendProject(projectId, message);
}

std::vector<std::string> LiveHub::projectsFollowed() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [projectId, ids] : projects_) {
    if (!ids.empty()) out.push_back(projectId);
  }
  return out;
}

std::int64_t LiveHub::lastPublished(const std::string& projectId) {
  std::lock_guard lock(mutex_);
  // Looked up without operator[], so that asking about a project adds no entry.
  const auto it = published_.find(projectId);
  return it == published_.end() ? 0 : it->second;
}

std::vector<std::string> LiveHub::membersOn(const std::string& projectId) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  const auto it = projects_.find(projectId);
  if (it == projects_.end()) return out;
  for (const SocketId id : it->second) {
    const std::string& member = sockets_.at(id).who.memberId;
    if (std::find(out.begin(), out.end(), member) == out.end()) out.push_back(member);
  }
  return out;
}

void LiveHub::withdraw(const std::string& projectId, const std::set<std::string>& memberIds) {
  std::lock_guard lock(mutex_);
  const auto it = projects_.find(projectId);
  if (it == projects_.end()) return;
  // The sockets leave the hub when their connections end.
  for (const SocketId id : it->second) {
    const Socket& socket = sockets_.at(id);
    // Called with mutex_ held, so an outlet must not call leave() from within close().
    if (memberIds.count(socket.who.memberId)) socket.outlet->close(CloseCode::rightsChanged);
  }
}

// leave() keeps the revision when the last socket goes, so this is where the entry is removed. A
// later publish for the same id is compared with 0 again.
void LiveHub::forgetProject(const std::string& projectId) {
  std::lock_guard lock(mutex_);
  published_.erase(projectId);
}

// A member without an open notice socket misses the message; nothing is kept for later.
void LiveHub::toMember(const std::string& memberId, const json& message) {
  auto out = OutMessage::of(message);
  std::lock_guard lock(mutex_);
  const auto it = notices_.find(memberId);
  if (it == notices_.end()) return;
  for (const SocketId id : it->second) sockets_.at(id).outlet->send(out);
}

void LiveHub::sweep(const std::function<bool(const Attendee&)>& stillValid) {
  sweepWhere([](const Attendee&) { return true; }, stillValid);
}

void LiveHub::sweepMember(const std::string& memberId, const std::function<bool(const Attendee&)>& stillValid) {
  sweepWhere([&memberId](const Attendee& who) { return who.memberId == memberId; }, stillValid);
}

// The copied pointers keep the outlets alive even if their sockets leave during the checks. A
// socket that joins after the copy is not checked in this round.
void LiveHub::sweepWhere(const std::function<bool(const Attendee&)>& which,
                         const std::function<bool(const Attendee&)>& stillValid) {
  std::vector<std::pair<Attendee, std::shared_ptr<Outlet>>> all;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, socket] : sockets_) {
      if (which(socket.who)) all.emplace_back(socket.who, socket.outlet);
    }
  }
  // Checked outside the lock: the check reads the database.
  for (const auto& [who, outlet] : all) {
    if (!stillValid(who)) outlet->close(CloseCode::refused);
  }
}

void LiveHub::closeAll(int code) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, socket] : sockets_) socket.outlet->close(code);
}

std::size_t LiveHub::open() {
  std::lock_guard lock(mutex_);
  // Covers both channels, and counts a closing socket until leave() is called for it.
  return sockets_.size();
}

std::size_t LiveHub::openOn(const std::string& projectId) {
  std::lock_guard lock(mutex_);
  const auto it = projects_.find(projectId);
  return it == projects_.end() ? 0 : it->second.size();
}

// The caller must hold mutex_. An empty `except` differs from every id, so without it nobody is
// skipped.
void LiveHub::sendProject(const std::string& projectId, const std::shared_ptr<const OutMessage>& message,
                          std::optional<SocketId> except) {
  const auto it = projects_.find(projectId);
  if (it == projects_.end()) return;
  for (const SocketId id : it->second) {
    if (id != except) sockets_.at(id).outlet->send(message);
  }
}

} // namespace server
