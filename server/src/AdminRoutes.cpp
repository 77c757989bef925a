/*
 * Turns the administrators' HTTP calls into store operations. Handlers that take a query or a body
 * check it first and throw ApiError on bad input, so a refused call changes nothing. Locking a
 * member and resetting a password store the change first and end the member's sessions after. The
 * provider handlers work on shared providers and answer 404 when the store reports that it changed
 * none.
 */
#include "AdminRoutes.h"

#include "AiProviderRoutes.h"
#include "ApiError.h"
#include "App.h"
#include "InviteList.h"
#include "MemberAdmin.h"
#include "PasswordHash.h"

#include <limits>

namespace server {
namespace {

constexpr std::int64_t pageMost = 100;
constexpr std::size_t queryChars = 100;
constexpr std::size_t grantMost = 1'000;

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "é" is the bytes C3 A9 and
// counts as 1. The search limit is thus in characters, not bytes.
std::size_t points(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Every sign-in of the member ends, and their sockets close.
void endSessions(App& app, const std::string& memberId) {
  app.sessions().revokeOthers(memberId, "");
  app.sessionsEnded(memberId);
}

} // namespace

std::int64_t queryNumber(const Call& call, std::string_view name, std::int64_t fallback, std::int64_t least,
                         std::int64_t most) {
  const auto text = call.queryValue(name);
  if (!text) return fallback;
  const auto value = parseInteger(*text);
  // Only an absent value falls back. One that is present but unreadable or out of range is
  // refused, not clamped: with a range of 1 to 100, 0 and 101 both give 400.
  if (!value || *value < least || *value > most) throw ApiError(400, "BAD_REQUEST");
  return *value;
}

Result adminMembers(App& app, Call& call) {
  MemberQuery query;
  query.q = call.queryValue("q").value_or("");
  if (points(query.q) > queryChars) throw ApiError(400, "BAD_REQUEST");
  query.status = call.queryValue("status").value_or("");
  if (!query.status.empty() && query.status != "ACTIVE" && query.status != "LOCKED" && query.status != "LEFT") {
    throw ApiError(400, "BAD_REQUEST");
  }
  query.limit = queryNumber(call, "limit", 20, 1, pageMost);
  query.offset = queryNumber(call, "offset", 0, 0, std::numeric_limits<std::int32_t>::max());
  return {200, listMembers(app.db(), query)};
}

Result adminSetMember(App& app, Call& call) {
  const nlohmann::json body = call.object();
  const std::string status = requireString(body, "status");
  // LEFT can be filtered for in adminMembers but not set here.
  if (status != "ACTIVE" && status != "LOCKED") throw ApiError(400, "BAD_REQUEST");
  const std::string& memberId = call.params[0];
  setMemberStatus(app.db(), call.member->id, memberId, status);
  if (status == "LOCKED") endSessions(app, memberId);
  return {200, {{"memberId", memberId}, {"status", status}}};
}

Result adminResetPassword(App& app, Call& call) {
  const std::string& memberId = call.params[0];
  // The result is not looked at, so a refusal can only arrive as an exception, before a password
  // is made or stored.
  checkResettable(app.db(), call.member->id, memberId);
  // Shown once to the administrator; only its hash is kept and it is never logged.
  const std::string password = temporaryPassword();
  // The new hash goes in before the sessions end. The other way round, the old password could
  // still open a session in between.
  app.members().setPassword(memberId, hashPassword(password));
  endSessions(app, memberId);
  return {200, {{"temporaryPassword", password}}};
}

Result adminInvites(App& app, Call& call) {
  const std::int64_t limit = queryNumber(call, "limit", 20, 1, pageMost);
  const std::int64_t offset = queryNumber(call, "offset", 0, 0, std::numeric_limits<std::int32_t>::max());
  return {200, listInvites(app.db(), limit, offset)};
}

Result adminProviders(App& app, Call&) { return {200, app.aiProviders().listShared()}; }

Result adminAddProvider(App& app, Call& call) {
  const ProviderInput in = ownProviderInput(call.object(), app.options());
  return {200, {{"providerId", app.aiProviders().createShared(in)}}};
}

Result adminPutProvider(App& app, Call& call) {
  const ProviderInput in = ownProviderInput(call.object(), app.options());
  if (!app.aiProviders().updateShared(call.params[0], in)) throw ApiError(404, "NOT_FOUND");
  return {200, {{"providerId", call.params[0]}}};
}

Result adminDeleteProvider(App& app, Call& call) {
  if (!app.aiProviders().removeShared(call.params[0])) throw ApiError(404, "NOT_FOUND");
  return {200, nlohmann::json::object()};
}

Result adminGrantProvider(App& app, Call& call) {
  const nlohmann::json body = call.object();
  const auto ids = body.find("memberIds");
  if (ids == body.end() || !ids->is_array() || ids->size() > grantMost) throw ApiError(400, "BAD_REQUEST");
  std::vector<std::string> memberIds;
  for (const auto& id : *ids) {
    if (!id.is_string()) throw ApiError(400, "BAD_REQUEST");
    memberIds.push_back(id);
  }
  // Reached only when every id has proved to be a string, so one bad entry leaves the grants as
  // they were. An empty array is accepted and passed on as an empty list.
  if (!app.aiProviders().setGrants(call.params[0], memberIds)) throw ApiError(404, "NOT_FOUND");
  return {200, {{"providerId", call.params[0]}, {"memberIds", memberIds}}};
}

} // namespace server
