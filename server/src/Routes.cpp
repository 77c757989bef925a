/*
 * Holds the table that ties a method and path to a handler, and the helpers that turn the raw text
 * of a request into checked values. matchRoute walks the table from the top, and matchPattern
 * compares the path with one pattern and decodes the segments it captures. Captured segments and
 * query values pass the same percent decoding and UTF-8 check, but a bad segment raises a flag
 * while a bad query value throws ApiError. The table is built once and then only read.
 */
#include "Routes.h"

#include "AiChatRoutes.h"
#include "AiProviderRoutes.h"
#include "AiRoutes.h"
#include "AdminRoutes.h"
#include "ApiKeyRoutes.h"
#include "ApiError.h"
#include "AuthRoutes.h"
#include "DbConnections.h"
#include "DbFetch.h"
#include "ListRoutes.h"
#include "NoticeRoutes.h"
#include "ProjectRoutes.h"
#include "ShareRoutes.h"

#include "KestrovaWire/SealHeader.h"

#include <charconv>

namespace server {

// The table is built on the first call and lives until the program ends, so the Route pointer that
// matchRoute hands out stays valid. The handlers that deal with passwords run as Work::hashing.
const std::vector<Route>& routes() {
  constexpr auto net = Work::network;
  constexpr auto proj = Work::projects;
  // Literal paths come before patterns that could take the same segment.
  static const std::vector<Route> table{
      {"GET", "/health", Access::open, net, health},
      {"GET", "/auth/status", Access::open, net, authStatus},
      {"POST", "/auth/signup/code", Access::open, net, signupCode},
      {"POST", "/auth/signup", Access::open, Work::hashing, signUp},
      {"POST", "/auth/login", Access::open, Work::hashing, logIn},
      {"GET", "/auth/me", Access::member, net, me},
      {"POST", "/auth/logout", Access::member, net, logOut},
      {"POST", "/auth/password", Access::member, Work::hashing, changePassword},
      {"POST", "/auth/key", Access::open, net, keyLogIn},
      {"POST", "/admin/invites", Access::admin, net, issueInvite},
      {"GET", "/admin/invites", Access::admin, net, adminInvites},
      {"GET", "/admin/members", Access::admin, net, adminMembers},
      {"PATCH", "/admin/members/{id}", Access::admin, net, adminSetMember},
      {"POST", "/admin/members/{id}/password", Access::admin, Work::hashing, adminResetPassword},
      {"GET", "/admin/ai/providers", Access::admin, net, adminProviders},
      {"POST", "/admin/ai/providers", Access::admin, net, adminAddProvider},
      {"PUT", "/admin/ai/providers/{id}", Access::admin, net, adminPutProvider},
      {"DELETE", "/admin/ai/providers/{id}", Access::admin, net, adminDeleteProvider},
      {"PUT", "/admin/ai/providers/{id}/grants", Access::admin, net, adminGrantProvider},
      {"GET", "/apikeys", Access::member, net, listApiKeys},
      {"POST", "/apikeys", Access::member, net, addApiKey},
      {"PUT", "/apikeys/{keyId}", Access::member, net, renameApiKey},
      {"DELETE", "/apikeys/{keyId}", Access::member, net, revokeApiKey},
      {"GET", "/kest/public-key", Access::open, net, kestPublicKey},

      {"GET", "/projects", Access::member, net, listProjects},
      {"POST", "/projects", Access::member, proj, uploadProject},
      {"POST", "/projects/kest", Access::member, proj, uploadKest},
      {"POST", "/projects/new", Access::member, proj, newProject},
      {"DELETE", "/projects/{id}", Access::member, proj, deleteProject},
      {"GET", "/projects/{id}/vpp", Access::member, proj, projectFile},
      {"GET", "/projects/{id}/kest", Access::member, proj, kestFile},
      {"POST", "/projects/{id}/keep", Access::member, net, keepProject},
      {"POST", "/projects/{id}/ops", Access::member, proj, runOp},
      {"GET", "/projects/{id}/changes", Access::member, proj, changesSince},
      {"POST", "/projects/{id}/changes", Access::member, proj, runStep},
      {"GET", "/projects/{id}/history", Access::member, proj, history},
      {"GET", "/projects/{id}/history/{revision}/vpp", Access::member, proj, revisionFile},
      {"POST", "/projects/{id}/versions", Access::member, net, addVersion},
      {"DELETE", "/projects/{id}/versions/{versionId}", Access::member, net, deleteVersion},
      {"PUT", "/projects/{id}/tags", Access::member, net, setTags},
      {"POST", "/projects/{id}/trash", Access::member, net, trashProject},
      {"POST", "/projects/{id}/restore", Access::member, net, restoreProject},
      {"GET", "/projects/{id}/shares", Access::member, net, listShares},
      {"PUT", "/projects/{id}/shares", Access::member, proj, putShare},
      {"DELETE", "/projects/{id}/shares/{shareId}", Access::member, net, deleteShare},
      {"GET", "/members", Access::member, net, searchMembersRoute},

      {"GET", "/notices", Access::member, net, listNotices},
      {"PUT", "/notices/read", Access::member, net, readAllNotices},
      {"PUT", "/notices/settings", Access::member, net, noticeSettings},
      {"PUT", "/notices/{id}/read", Access::member, net, readNotice},
      {"POST", "/push/subscriptions", Access::member, net, addPushSubscription},

      {"GET", "/shared", Access::member, net, listShared},
      {"GET", "/trash", Access::member, proj, listTrash},
      {"DELETE", "/trash", Access::member, proj, emptyTrash},
      {"GET", "/recent", Access::member, net, listRecent},
      {"DELETE", "/recent", Access::member, net, clearRecent},
      {"POST", "/recent/{id}", Access::member, net, openedProject},
      {"PUT", "/recent/{id}", Access::member, net, pinRecent},
      {"DELETE", "/recent/{id}", Access::member, net, forgetRecent},
      {"GET", "/settings", Access::member, net, getSettings},
      {"PUT", "/settings", Access::member, net, putSettings},
      {"GET", "/connections", Access::member, net, listConnections},
      {"POST", "/connections", Access::member, net, saveConnection},
      {"PUT", "/connections/{id}", Access::member, net, updateConnection},
      {"POST", "/db/ddl", Access::member, net, fetchDdl},

      {"POST", "/ai/chat/jobs", Access::member, net, startAiJob},
      {"GET", "/ai/chat/jobs/{id}", Access::member, net, pollAiJob},
      {"GET", "/ai/providers", Access::member, net, listAiProviders},
      {"POST", "/ai/providers", Access::member, net, addAiProvider},
      {"PUT", "/ai/providers/{id}", Access::member, net, putAiProvider},
      {"DELETE", "/ai/providers/{id}", Access::member, net, deleteAiProvider},
      {"GET", "/ai/federation", Access::member, net, aiFederation},
      {"GET", "/ai/chats", Access::member, net, listAiChats},
      {"GET", "/ai/chats/{id}", Access::member, net, getAiChat},
      {"DELETE", "/ai/chats/{id}", Access::member, net, deleteAiChat},
      {"PUT", "/ai/chats/{id}/turns/{n}", Access::member, net, putAiTurn},
  };
  return table;
}

// Walks both texts one segment at a time, with p and q each standing at a slash or at the end.
// Pattern "/projects/{id}/ops" and path "/projects/a%20b/ops" give {"a b"}. The path is split
// before it is decoded, so an encoded slash stays inside its segment.
std::optional<std::vector<std::string>> matchPattern(std::string_view pattern, std::string_view path, bool& badEscape) {
  std::vector<std::string> params;
  std::size_t p = 0, q = 0;
  while (p < pattern.size() || q < path.size()) {
    // Both texts must have another segment: "/projects/" does not fit "/projects", because the
    // path still has a slash when the pattern has ended.
    if (p >= pattern.size() || q >= path.size() || pattern[p] != '/' || path[q] != '/') return std::nullopt;
    ++p;
    ++q;
    // find gives npos in the last segment; min turns that into the end of the text.
    const std::size_t pe = std::min(pattern.find('/', p), pattern.size());
    const std::size_t qe = std::min(path.find('/', q), path.size());
    const std::string_view want = pattern.substr(p, pe - p);
    const std::string_view got = path.substr(q, qe - q);
    if (want.size() > 2 && want.front() == '{' && want.back() == '}') {
      if (got.empty()) return std::nullopt;
      auto decoded = Wire::percentDecode(got);
      if (!decoded || !validUtf8(*decoded)) {
        // The flag is raised here and not cleared, so matchRoute still reports it after trying the
        // remaining patterns.
        badEscape = true;
        return std::nullopt;
      }
      params.push_back(std::move(*decoded));
    } else if (want != got) {
      return std::nullopt;
    }
    p = pe;
    q = qe;
  }
  return params;
}

// A path that fits under another method only sets pathKnown, and the search goes on. DELETE on
// "/projects/new" passes the POST entry of that name and ends at "/projects/{id}" with "new" as
// the id. Without a match, route stays null and params empty.
RouteMatch matchRoute(std::string_view method, std::string_view path) {
  RouteMatch match;
  for (const Route& route : routes()) {
    auto params = matchPattern(route.path, path, match.badEscape);
    if (!params) continue;
    match.pathKnown = true;
    if (route.method == method) {
      match.route = &route;
      match.params = std::move(*params);
      return match;
    }
  }
  return match;
}

// Keys are compared as they were sent, without decoding, and the first match decides even when the
// key is repeated. In "q=a=b&q=c" the value of q is "a=b", since only the first equals sign splits
// a pair.
std::optional<std::string> queryValue(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const std::size_t amp = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, amp);
    // The last pair has no "&" after it, so amp + 1 would lie past the end; min keeps
    // remove_prefix within the text and leaves it empty, which ends the loop.
    query.remove_prefix(std::min(amp + 1, query.size()));
    const std::size_t eq = pair.find('=');
    const std::string_view key = pair.substr(0, eq);
    if (key != name) continue;
    // A key without an equals sign counts as present with an empty value, which differs from the
    // none of an absent key.
    const std::string_view raw = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    auto decoded = Wire::percentDecode(raw);
    if (!decoded || !validUtf8(*decoded) || hasControl(*decoded)) throw ApiError(400, "BAD_REQUEST");
    return decoded;
  }
  return std::nullopt;
}

// Reads one sequence per round: the first byte gives the length, the second is held to a range
// that depends on the first, and later ones need only be continuation bytes. E2 82 AC passes with
// length 3; ED A0 80 fails, as A0 lies above the 9F allowed after ED.
bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The sequence length and the range its second byte must fall in (which rules out overlong
    // forms, surrogates and code points past U+10FFFF).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are missing from the cases because they could only begin overlong forms; like
    // stray continuation bytes and F5 upwards they end in the final else.
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c == 0xE0) length = 3, low = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) length = 3;
    else if (c == 0xED) length = 3, high = 0x9F;
    else if (c >= 0xEE && c <= 0xEF) length = 3;
    else if (c == 0xF0) length = 4, low = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) length = 4;
    else if (c == 0xF4) length = 4, high = 0x8F;
    else return false;
    // Must come before the reads below, which would otherwise run past the end of a sequence cut
    // short.
    if (text.size() - i < length) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Expects text that has passed validUtf8: there C2 occurs only as a first byte, so looking at the
// byte after it is enough. C2 85 is a control character, C2 A0 is not.
bool hasControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080 to U+009F, the C1 controls.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// from_chars skips no blanks and stops at the first character that is not a digit, so the check of
// end is what refuses "12a". A number beyond 64 bits comes back as an error, not as a clipped
// value. "-5" gives -5, and "007" gives 7.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The server:: prefix is needed: inside the member function the plain name would find the member
// itself.
std::optional<std::string> Call::queryValue(std::string_view name) const { return server::queryValue(query, name); }

// An empty string is accepted; handlers that need text must check for it themselves.
std::string requireString(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) throw ApiError(400, "BAD_REQUEST");
  return it->get<std::string>();
}

// An explicit null counts the same as a missing key; only a value of another type is refused.
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw ApiError(400, "BAD_REQUEST");
  return it->get<std::string>();
}

} // namespace server
