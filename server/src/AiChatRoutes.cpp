/*
 * Serves a member's saved chats over HTTP. Each handler passes the caller's own id to AiChats,
 * which decides ownership, so a foreign chat and a missing one look the same.
 */
#include "AiChatRoutes.h"

#include "AiRoutes.h"
#include "ApiError.h"
#include "App.h"

namespace server {

Result listAiChats(App& app, Call& call) {
  const auto project = call.queryValue("project");
  const auto diagram = call.queryValue("diagram");
  if (!project || !diagram || project->size() > aiPlaceLimit || diagram->size() > aiPlaceLimit) {
    throw ApiError(400, "BAD_REQUEST");
  }
  return {200, app.aiChats().list(call.member->id, *project, *diagram)};
}

Result getAiChat(App& app, Call& call) {
  auto turns = app.aiChats().turns(call.member->id, call.params[0]);
  if (!turns) throw ApiError(404, "NOT_FOUND");
  return {200, std::move(*turns)};
}

Result deleteAiChat(App& app, Call& call) {
  if (!app.aiChats().remove(call.member->id, call.params[0])) throw ApiError(404, "NOT_FOUND");
  return {200, nlohmann::json::object()};
}

Result putAiTurn(App& app, Call& call) {
  // Turns count from 1, so a number that is unreadable or below 1 names no turn and gets 404, not
  // 400.
  const auto n = parseInteger(call.params[1]);
  if (!n || *n < 1) throw ApiError(404, "NOT_FOUND");
  const nlohmann::json body = call.object();
  const std::string applied = requireString(body, "applied");
  // size() counts bytes, and UTF-8 needs at most 4 for a code point, so aiContentLimit characters
  // fit in any script.
  if (applied.size() > 4 * aiContentLimit) throw ApiError(400, "BAD_REQUEST");
  if (!app.aiChats().setApplied(call.member->id, call.params[0], *n, applied)) throw ApiError(404, "NOT_FOUND");
  return {200, nlohmann::json::object()};
}

} // namespace server
