#pragma once
// The open sockets of both channels, independent of the network: who is present in which
// project, what goes out to whom, and how many sockets each member holds. The live channel of a
// project carries its changes in revision order, the presence of the members in it and their
// coming and going; the notice channel carries one member's notices and unread count.
//
// Every message to one socket goes through its Outlet, in the order the hub hands them over; the
// outlet seals, numbers and writes them. Messages are handed over under the hub's lock, so that
// changes published from the project's own edit lock reach every socket in revision order.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

// Close codes the server sends.
namespace CloseCode {
inline constexpr int goingAway = 1001;    // the server stops
inline constexpr int refused = 1008;      // no session, no rights: the client stops for good
inline constexpr int tryLater = 1013;     // too slow a reader: the client reconnects and catches up
inline constexpr int rightsChanged = 4001; // the member's rights on the project were withdrawn
inline constexpr int unreadable = 4002;   // a frame that does not open at its position
} // namespace CloseCode

// One message on its way to sockets: built and measured once, however many sockets it goes to.
struct OutMessage {
  nlohmann::json message;
  std::size_t bytes = 0; // its compact JSON size

  static std::shared_ptr<const OutMessage> of(nlohmann::json message);
};

// One open socket as the hub sees it.
class Outlet {
public:
  virtual ~Outlet() = default;
  // Queues one message behind the others; a socket that falls too far behind closes itself.
  virtual void send(std::shared_ptr<const OutMessage> message) = 0;
  // Starts the closing handshake with the code; later messages are dropped.
  virtual void close(int code) = 0;
};

using SocketId = std::uint64_t;

// Who opens a socket: the checked session and member.
struct Attendee {
  std::string memberId;
  std::string name;
  std::string token; // the session's, to check it again while the socket stays open
  // Live: the diagrams of a member who sees only those of the project; empty for the whole.
  std::set<std::string> part;
};

// A change of presence on one of this process's sockets, told to the other processes of a
// shared store: "join" and "presence" carry the socket's whole peer object (and "presence" the
// relayed fields alone as `fields`), "leave" only its id.
struct PresenceEvent {
  std::string kind;
  std::string projectId;
  nlohmann::json peer;
  nlohmann::json fields;
};

// A peer whose socket is on another process: `process` names that process.
struct RemotePeer {
  std::string projectId;
  std::string process;
  nlohmann::json peer;
};

class LiveHub {
public:
  // `peerPrefix` begins every peer id of this process, so that ids stay apart across processes.
  LiveHub(int socketsPerMember, std::string peerPrefix) : perMember_(socketsPerMember), peerPrefix_(std::move(peerPrefix)) {}

  // Told of every join, presence and leave on this process's live sockets, outside the hub's lock
  // and in each socket's own order. Set once, before sockets join; it must not throw.
  void onPresence(std::function<void(const PresenceEvent&)> told) { told_ = std::move(told); }

  // The presence of other processes' sockets, as they announce it: each is passed on to this
  // process's sockets of the project and listed in the welcomes of those that join later.
  void remoteJoin(const RemotePeer& peer);
  // `fields` holds the peer's id and the fields that changed.
  void remotePresence(const std::string& projectId, const nlohmann::json& fields);
  void remoteLeave(const std::string& projectId, const std::string& peerId);
  // Every peer of a process that is gone leaves.
  void remoteGone(const std::string& process);
  // All of the other processes' peers, read again from the store: the sockets here are told of
  // the difference.
  void remoteReplace(const std::vector<RemotePeer>& all);
  // A "join" of every live socket of this process, as the other processes should know them.
  std::vector<PresenceEvent> localPresence();

  // A place for one more socket of the member; false when the member holds the most already.
  // Every reserved place is given back by leave() or release(). When full, `freed` (if given) is
  // armed to run once, on the thread that gives back one of the member's places: a socket the
  // client has just let go is seen to end only a moment later, and the new one may wait for it.
  bool reserve(const std::string& memberId, const std::shared_ptr<std::function<void()>>& freed = nullptr);
  void release(const std::string& memberId);

  // A socket joins a project's live channel on a reserved place: it gets "welcome" with the
  // others present and the revision (the later of `revision` and the last one published), the
  // others get "join". Answers the socket's id, which is also its peer id.
  SocketId joinLive(const Attendee& who, const std::string& projectId, std::int64_t revision,
                    std::shared_ptr<Outlet> outlet);
  // A socket joins the member's notice channel on a reserved place; `welcome` is its first message.
  SocketId joinNotices(const Attendee& who, nlohmann::json welcome, std::shared_ptr<Outlet> outlet);
  // The socket is gone: its place is free and the others of its project get "leave".
  void leave(SocketId id);

  // A message that opened on a socket: presence is checked and relayed, the rest is ignored.
  void received(SocketId id, const nlohmann::json& message);

  // What one change does to each part of the project that some socket follows, by its diagrams.
  using PartRows = std::map<std::set<std::string>, nlohmann::json>;
  // A committed revision as the catch-up lists it, sent as "change" to every socket of the
  // project, the editor's too. A socket that follows a part gets a change of that revision with
  // the part's rows alone, and without who made it or what it was when the part's rows are empty
  // (it keeps the revisions in step); a part missing from `parts` is told to read it again.
  void publishChange(const std::string& projectId, nlohmann::json item, const PartRows& parts = {});
  // The parts of the project that its sockets follow.
  std::vector<std::set<std::string>> partsOn(const std::string& projectId);
  // The project moved to a revision that its change rows do not lead to: every socket of it gets
  // "revision", and its members reload.
  void publishRevision(const std::string& projectId, std::int64_t revision);
  // The last revision the project's sockets were told of (by a change, a revision or a welcome);
  // 0 when none.
  std::int64_t lastPublished(const std::string& projectId);
  // The projects that live sockets follow.
  std::vector<std::string> projectsFollowed();
  // The members with live sockets on the project.
  std::vector<std::string> membersOn(const std::string& projectId);
  // Closes with 4001 the project's sockets of the members who may no longer read it.
  void withdraw(const std::string& projectId, const std::set<std::string>& memberIds);
  // Forgets what the hub remembers of a deleted project (its sockets are withdrawn first).
  void forgetProject(const std::string& projectId);

  // A message to every notice socket of the member.
  void toMember(const std::string& memberId, const nlohmann::json& message);

  // Closes every socket whose session `stillValid` refuses, with 1008.
  void sweep(const std::function<bool(const Attendee&)>& stillValid);
  // The same for the sockets of one member.
  void sweepMember(const std::string& memberId, const std::function<bool(const Attendee&)>& stillValid);
  // Closes every socket with the code (a graceful stop).
  void closeAll(int code);

  std::size_t open();
  std::size_t openOn(const std::string& projectId);

private:
  struct Socket {
    Attendee who;
    std::string projectId; // empty on the notice channel
    nlohmann::json peer;   // live: the peer object the others see
    std::shared_ptr<Outlet> outlet;
  };
  void sendProject(const std::string& projectId, const std::shared_ptr<const OutMessage>& message,
                   std::optional<SocketId> except = std::nullopt);
  void sweepWhere(const std::function<bool(const Attendee&)>& which, const std::function<bool(const Attendee&)>& stillValid);
  // Under mutex_: one of the member's places went back.
  void placeFreed(const std::string& memberId);

  // Under mutex_: sends the join or the presence that takes `was` to `now` (no message when equal).
  void tellRemote(const std::string& projectId, const nlohmann::json* was, const nlohmann::json& now);
  void tell(const PresenceEvent& event);
  std::string peerIdOf(SocketId id) const { return peerPrefix_ + std::to_string(id); }

  const int perMember_;
  const std::string peerPrefix_;
  std::function<void(const PresenceEvent&)> told_;
  std::mutex mutex_;
  SocketId next_ = 1;
  std::unordered_map<SocketId, Socket> sockets_;
  std::unordered_map<std::string, std::vector<SocketId>> projects_; // live sockets by project, in joining order
  std::unordered_map<std::string, std::vector<SocketId>> notices_;  // notice sockets by member
  std::unordered_map<std::string, int> places_;                     // reserved places by member
  // Sockets waiting for one of the member's places, by member.
  std::unordered_map<std::string, std::vector<std::weak_ptr<std::function<void()>>>> placeWaiters_;
  std::unordered_map<std::string, std::int64_t> published_;         // last revision published by project
  std::unordered_map<std::string, std::vector<RemotePeer>> remote_; // other processes' peers by project, in joining order
};

} // namespace server
