#include "LiveHub.h"

#include "Presence.h"

#include <algorithm>

namespace server {

using nlohmann::json;

namespace {

std::string peerIdOf(SocketId id) { return "c" + std::to_string(id); }

void drop(std::vector<SocketId>& ids, SocketId id) { std::erase(ids, id); }

} // namespace

std::shared_ptr<const OutMessage> OutMessage::of(json message) {
  auto out = std::make_shared<OutMessage>();
  out->bytes = message.dump().size();
  out->message = std::move(message);
  return out;
}

bool LiveHub::reserve(const std::string& memberId, const std::shared_ptr<std::function<void()>>& freed) {
  std::lock_guard lock(mutex_);
  int& held = places_[memberId];
  if (held >= perMember_) {
    if (freed) {
      auto& waiting = placeWaiters_[memberId];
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

void LiveHub::placeFreed(const std::string& memberId) {
  const auto it = placeWaiters_.find(memberId);
  if (it == placeWaiters_.end()) return;
  const auto waiting = std::move(it->second);
  placeWaiters_.erase(it);
  for (const auto& weak : waiting) {
    if (const auto freed = weak.lock()) (*freed)();
  }
}

SocketId LiveHub::joinLive(const Attendee& who, const std::string& projectId, std::int64_t revision,
                           std::shared_ptr<Outlet> outlet) {
  std::lock_guard lock(mutex_);
  const SocketId id = next_++;
  json peers = json::array();
  auto& here = projects_[projectId];
  for (const SocketId other : here) peers.push_back(sockets_.at(other).peer);
  // What the welcome tells counts as published: no change up to it goes out again.
  auto& published = published_[projectId];
  revision = std::max(revision, published);
  published = revision;
  Socket socket{who, projectId, peerObject(peerIdOf(id), who.memberId, who.name), std::move(outlet)};
  // The welcome goes first, so no change published from here on can overtake it.
  socket.outlet->send(OutMessage::of({{"t", "welcome"}, {"peers", std::move(peers)}, {"revision", revision}}));
  sendProject(projectId, OutMessage::of({{"t", "join"}, {"peer", socket.peer}}));
  here.push_back(id);
  sockets_.emplace(id, std::move(socket));
  return id;
}

SocketId LiveHub::joinNotices(const Attendee& who, json welcome, std::shared_ptr<Outlet> outlet) {
  std::lock_guard lock(mutex_);
  const SocketId id = next_++;
  outlet->send(OutMessage::of(std::move(welcome)));
  notices_[who.memberId].push_back(id);
  sockets_.emplace(id, Socket{who, {}, json(), std::move(outlet)});
  return id;
}

void LiveHub::leave(SocketId id) {
  std::lock_guard lock(mutex_);
  const auto it = sockets_.find(id);
  if (it == sockets_.end()) return;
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
    return;
  }
  sendProject(socket.projectId, OutMessage::of({{"t", "leave"}, {"id", peerIdOf(id)}}));
}

void LiveHub::received(SocketId id, const json& message) {
  const auto kind = message.find("t");
  if (kind == message.end() || *kind != "presence") return; // "ping" and anything else
  auto fields = presenceFields(message);
  if (!fields) return;
  std::lock_guard lock(mutex_);
  const auto it = sockets_.find(id);
  if (it == sockets_.end() || it->second.projectId.empty()) return;
  Socket& socket = it->second;
  for (const auto& [key, value] : fields->items()) socket.peer[key] = value;
  json relayed = std::move(*fields);
  relayed["t"] = "presence";
  relayed["id"] = peerIdOf(id);
  sendProject(socket.projectId, OutMessage::of(std::move(relayed)), id);
}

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
  last = revision;
  const auto it = projects_.find(projectId);
  if (it == projects_.end()) return;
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
    if (memberIds.count(socket.who.memberId)) socket.outlet->close(CloseCode::rightsChanged);
  }
}

void LiveHub::forgetProject(const std::string& projectId) {
  std::lock_guard lock(mutex_);
  published_.erase(projectId);
}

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
  return sockets_.size();
}

std::size_t LiveHub::openOn(const std::string& projectId) {
  std::lock_guard lock(mutex_);
  const auto it = projects_.find(projectId);
  return it == projects_.end() ? 0 : it->second.size();
}

void LiveHub::sendProject(const std::string& projectId, const std::shared_ptr<const OutMessage>& message,
                          std::optional<SocketId> except) {
  const auto it = projects_.find(projectId);
  if (it == projects_.end()) return;
  for (const SocketId id : it->second) {
    if (id != except) sockets_.at(id).outlet->send(message);
  }
}

} // namespace server
