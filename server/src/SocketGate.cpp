#include "SocketGate.h"

#include "ApiError.h"
#include "App.h"
#include "ProjectRoutes.h"

#include "KestrovaWire/SealHeader.h"

namespace server {

namespace {

constexpr std::string_view livePrefix = "/api/live/";
constexpr std::string_view noticePath = "/api/notices";

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

} // namespace

std::optional<SocketPath> socketPath(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  if (path == noticePath) return SocketPath{std::string(noticeChannel), {}};
  if (path.substr(0, livePrefix.size()) != livePrefix) return std::nullopt;
  const std::string_view segment = path.substr(livePrefix.size());
  if (segment.empty() || segment.find('/') != std::string_view::npos) return std::nullopt;
  auto id = Wire::percentDecode(segment);
  if (!id || id->empty()) return std::nullopt;
  return SocketPath{std::string(liveChannel), std::move(*id)};
}

std::string_view sessionCookie(std::string_view cookie) {
  while (!cookie.empty()) {
    const std::size_t end = std::min(cookie.find(';'), cookie.size());
    const std::string_view pair = trimmed(cookie.substr(0, end));
    cookie.remove_prefix(std::min(end + 1, cookie.size()));
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && trimmed(pair.substr(0, eq)) == "kv_session") return trimmed(pair.substr(eq + 1));
  }
  return {};
}

SocketAdmission admitSocket(App& app, const HttpRequest& request, const SocketPath& path) {
  SocketAdmission out;
  out.path = path;
  const auto cookie = request.find(boost::beast::http::field::cookie);
  if (cookie == request.end()) return out;
  const std::string_view token = sessionCookie({cookie->value().data(), cookie->value().size()});
  const auto session = app.sessions().find(token);
  if (!session || !session->live(app.now())) return out;
  const auto member = app.members().byId(session->memberId);
  if (!member || member->status != "ACTIVE") return out;
  if (!app.keySessionLive(*session)) return out;
  if (!session->keyId.empty()) {
    const auto key = app.apiKeys().find(session->keyId);
    if (!key) return out;
    // The notice channel carries the whole account's notices: a key limited to some projects
    // reads its notices by request only, where they are filtered.
    if (path.channel == liveChannel ? !key->reaches(path.projectId) : key->projects.has_value()) return out;
  }
  std::set<std::string> part;
  if (path.channel == liveChannel) {
    try {
      const Reached r = reachFor(app, member->id, path.projectId);
      // A member who sees only some diagrams follows those.
      if (!r.rights.whole) part = sharedDiagrams(app, path.projectId, member->id);
      if (!r.rights.whole && part.empty()) return out;
      out.revision = r.project.revision;
      // The rows of the part are worked out from the model in memory as it takes on the other
      // processes' revisions: it is loaded from the start, not at the first of them.
      if (!part.empty() && app.db().shared()) app.workspace().load(path.projectId);
    } catch (const ApiError&) {
      return out;
    }
  }
  out.verdict = SocketAdmission::Verdict::open;
  out.who = {member->id, member->name, std::string(token), std::move(part)};
  out.key = session->key;
  return out;
}

} // namespace server
