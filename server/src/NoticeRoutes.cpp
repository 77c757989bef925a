/*
 * Request handlers that check the input, then read or change the notices and settings of the
 * member in the call. They use call.member unchecked, so a route must have settled the member
 * first. Marking read answers with the fresh unread count, so the caller needs no second request.
 */
#include "NoticeRoutes.h"

#include "ApiError.h"
#include "App.h"

#include <algorithm>

namespace server {

using nlohmann::json;

namespace {

// Printable ASCII without spaces, 1 to `most` characters: service names and device tokens.
std::string plainWord(const json& body, const char* key, std::size_t most) {
  const std::string value = requireString(body, key);
  // Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above
  // 0x7F).
  if (value.empty() || value.size() > most ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c > 0x20 && c < 0x7F; })) {
    throw ApiError(400, "BAD_REQUEST");
  }
  return value;
}

} // namespace

Result listNotices(App& app, Call& call) {
  const std::string& member = call.member->id;
  return {200,
          {{"items", app.notices().list(member)},
           {"unread", app.notices().unread(member)},
           {"mail", app.lists().settings(member).notifyMail}}};
}

Result readNotice(App& app, Call& call) {
  // Looked up together with the member's id, so another member's notice gives the same 404 as a
  // missing one.
  const auto unread = app.notices().markRead(call.member->id, call.params.at(0));
  if (!unread) throw ApiError(404, "NOT_FOUND");
  return {200, {{"unread", *unread}}};
}

Result readAllNotices(App& app, Call& call) { return {200, {{"unread", app.notices().markAllRead(call.member->id)}}}; }

Result noticeSettings(App& app, Call& call) {
  const json body = call.object();
  const auto mail = body.find("mail");
  if (mail == body.end() || !mail->is_boolean()) throw ApiError(400, "BAD_REQUEST");
  // The settings are written back whole, so they are read first and the others stay as they were.
  MemberSettings s = app.lists().settings(call.member->id);
  s.notifyMail = mail->get<bool>();
  app.lists().putSettings(call.member->id, s);
  return {200, {{"mail", s.notifyMail}}};
}

Result addPushSubscription(App& app, Call& call) {
  const json body = call.object();
  app.notices().subscribe({call.member->id, plainWord(body, "kind", 32), plainWord(body, "token", 4096),
                           plainWord(body, "env", 32)});
  return {};
}

} // namespace server
