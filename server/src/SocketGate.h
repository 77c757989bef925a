#pragma once
// Who may open a socket. An upgrade request names its channel by its path, outside the REST
// prefix: GET /api/live/<projectId>?client=<clientId> for a project's live channel, GET
// /api/notices?lang=<code> for the member's notice channel. It is authenticated by the session
// cookie "kv_session" alone (no bearer, no seal): the frames are sealed with that session's key,
// so nobody without the key can read or send anything on it.
#include "LiveHub.h"
#include "Routes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class App;

inline constexpr std::string_view liveChannel = "live";
inline constexpr std::string_view noticeChannel = "notice";

struct SocketPath {
  std::string channel;
  std::string projectId; // live: percent-decoded
};
// The socket a request target names; none for any other target.
std::optional<SocketPath> socketPath(std::string_view target);

// The session token of a Cookie header: the value of its first "kv_session"; empty when none.
std::string_view sessionCookie(std::string_view cookie);

struct SocketAdmission {
  // refused: accepted and closed at once with 1008, which tells the client not to come back.
  enum class Verdict { refused, open } verdict = Verdict::refused;
  SocketPath path;
  Attendee who;
  std::string key;           // the session's sealing key
  std::int64_t revision = 0; // live: the project's revision as admitted
};
// Checks the session of the cookie (known, live, member active) and, for a live channel, that the
// member may follow the project.
SocketAdmission admitSocket(App& app, const HttpRequest& request, const SocketPath& path);

} // namespace server
