#include "ShareRoutes.h"

#include "ApiError.h"
#include "App.h"
#include "Log.h"
#include "MemberSearch.h"
#include "Messages.h"
#include "Model.h"
#include "Particles.h"
#include "ProjectRoutes.h"
#include "ShareBook.h"
#include "WordBook.h"

#include <cstdio>

namespace server {

using nlohmann::json;

namespace {

constexpr int searchesPerMinute = 60;
constexpr int shareChangesPerMinute = 30;
constexpr int foundMost = 10;
constexpr std::size_t queryMost = 100;
constexpr std::size_t queryLeast = 2;

std::size_t codePoints(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Only the owner manages shares; a grantee is told that a share cannot be passed on.
Reached ownersProject(App& app, const Call& call) {
  Reached r = reach(app, call, call.params.at(0));
  if (!r.rights.owner) throw ApiError(403, "RESHARE_FORBIDDEN");
  return r;
}

json grantJson(const Grant& g) {
  const ShareRow& s = g.share;
  return {{"shareId", s.shareId},
          {"granteeEmail", g.granteeEmail},
          {"granteeName", g.granteeName},
          {"diagramId", s.diagramId.empty() ? json(nullptr) : json(s.diagramId)},
          {"registeredOn", isoTime(s.sharedAt)},
          {"view", s.view},
          {"edit", s.edit},
          {"saveOwner", s.saveOwner},
          {"saveOwn", s.saveOwn},
          {"print", s.print}};
}

json listing(App& app, const std::string& projectId) {
  json items = json::array();
  for (const Grant& g : ShareBook(app.db(), app.projects()).list(projectId)) items.push_back(grantJson(g));
  return {{"items", items}};
}

bool flagOf(const json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return false;
  if (!it->is_boolean()) throw ApiError(400, "BAD_REQUEST");
  return it->get<bool>();
}

// The rights as the notice lists them, in the sheet's order: codes the application translates.
json permissionWords(const ShareRow& s) {
  json out = json::array();
  if (s.view) out.push_back("VIEW");
  if (s.edit) out.push_back("EDIT");
  if (s.saveOwner) out.push_back("SAVE_OWNER");
  if (s.saveOwn) out.push_back("SAVE_OWN");
  if (s.print) out.push_back("PRINT");
  return out;
}

// The same rights as a person reads them in a mail, in the reader's language.
std::string permissionText(const ShareRow& s, std::string_view lang) {
  const std::pair<bool, const char*> rights[] = {{s.view, "보기"},
                                                 {s.edit, "편집"},
                                                 {s.saveOwner, "공유자 저장소에 저장"},
                                                 {s.saveOwn, "본인 저장소에 저장"},
                                                 {s.print, "인쇄"}};
  std::string out;
  for (const auto& [on, word] : rights)
    if (on) out += (out.empty() ? "" : " · ") + inLanguage(lang, word, {});
  return out;
}

// The name of the shared diagram as the project holds it now; its id when it has none.
std::string diagramName(App& app, const std::string& projectId, const std::string& diagramId) {
  std::string name;
  app.workspace().read(projectId, [&](const kestrova::Model& m) {
    if (const auto* d = m.diagrams.find(diagramId)) name = kestrova::text(*d, "name");
  });
  return name.empty() ? diagramId : name;
}

// Tells the grantee of a new share or of new rights: a notice, and a mail when they want one.
// Both name the project, and the diagram when one diagram is shared. A failed mail does not undo
// the share.
void tellGrantee(App& app, const ProjectRow& project, const Member& owner, const Member& grantee, const ShareBook::Put& put) {
  const std::string who = owner.name.empty() ? owner.email : owner.name;
  // The grantee reads the notice and the mail in the language of their own settings; Korean
  // settles its particles once the names are in.
  const MemberSettings settings = app.lists().settings(grantee.id);
  const std::string lang(langId(langOf(settings.lang.value_or("ko"))));
  const auto say = [&lang](const std::string& korean, std::initializer_list<std::string> args) {
    const std::string text = inLanguage(lang, korean, args);
    return lang == "ko" ? kestrova::withParticles(text) : text;
  };
  const std::string& diagramId = put.stored.diagramId;
  const std::string diagram = diagramId.empty() ? std::string() : diagramName(app, project.id, diagramId);
  NoticeDraft draft;
  if (diagramId.empty()) {
    draft.title = put.made ? say("{0}님이 「{1}」 프로젝트를 공유했습니다", {who, project.name})
                           : say("{0}님이 「{1}」 프로젝트의 공유 권한을 바꾸었습니다", {who, project.name});
  } else {
    draft.title = put.made ? say("{0}님이 「{1}」의 다이어그램 「{2}」을(를) 공유했습니다", {who, project.name, diagram})
                           : say("{0}님이 「{1}」의 다이어그램 「{2}」 공유 권한을 바꾸었습니다", {who, project.name, diagram});
  }
  draft.projectId = project.id;
  draft.body = {{"projectName", project.name}, {"permissions", permissionWords(put.stored)}, {"ownerEmail", owner.email}};
  if (!diagramId.empty()) {
    draft.body["diagramId"] = diagramId;
    draft.body["diagramName"] = diagram;
  }
  if (!app.notices().postMerging(grantee.id, "share", draft)) return;
  if (!settings.notifyMail) return;
  std::string text = draft.title + "\n\n" + say("권한: {0}", {permissionText(put.stored, lang)}) + "\n" +
                     say("프로젝트: 「{0}」", {project.name}) + "\n";
  if (!diagramId.empty()) text += say("다이어그램: 「{0}」", {diagram}) + "\n";
  try {
    app.mailer().send({grantee.email, draft.title, text});
  } catch (const std::exception& e) {
    logLine("share mail: %s", e.what());
  }
}

// Each change of a share may tell its grantee: an owner changes only so many a minute, and is
// told so in words of its own.
void paceShareChanges(App& app, const Member& owner) {
  if (app.shareChanges().reached(owner.id, shareChangesPerMinute, app.now())) {
    ApiError refusal(429, "SHARE_TOO_OFTEN");
    refusal.retryAfter = 60;
    throw refusal;
  }
  app.shareChanges().add(owner.id, app.now());
}

// A grantee whose share changed reopens with the new access: its live sockets on the project close.
void reopenGrantee(App& app, const std::string& projectId, const std::string& memberId) {
  app.hub().withdraw(projectId, {memberId});
}

} // namespace

Result listShares(App& app, Call& call) {
  const Reached r = ownersProject(app, call);
  return {200, listing(app, r.project.id)};
}

Result putShare(App& app, Call& call) {
  const Reached r = ownersProject(app, call);
  paceShareChanges(app, *call.member);
  // A working copy exists for its owner alone until it is kept as a project.
  if (r.project.scratch) throw ApiError(400, "SHARE_SCRATCH");
  const json body = call.object();
  const std::string email(trimmed(requireString(body, "email")));
  if (email.empty() || email.size() > 254) throw ApiError(400, "EMAIL_INVALID");
  ShareRow asked;
  asked.diagramId = optionalString(body, "diagramId").value_or("");
  asked.view = flagOf(body, "view");
  asked.edit = flagOf(body, "edit");
  asked.saveOwner = flagOf(body, "saveOwner");
  asked.saveOwn = flagOf(body, "saveOwn");
  asked.print = flagOf(body, "print");
  const auto grantee = app.members().byEmail(email);
  // A locked member cannot use a share, and is as unknown to the owner as one that never was.
  if (!grantee || grantee->status != "ACTIVE") throw ApiError(404, "MEMBER_UNKNOWN");
  if (grantee->id == call.member->id) throw ApiError(400, "SHARE_SELF");
  if (!asked.diagramId.empty()) {
    bool known = false;
    app.workspace().read(r.project.id, [&](const kestrova::Model& m) { known = m.diagrams.has(asked.diagramId); });
    if (!known) throw ApiError(400, "DIAGRAM_UNKNOWN");
  }
  asked.memberId = grantee->id;
  asked.sharedAt = app.now();
  const ShareBook::Put put = ShareBook(app.db(), app.projects()).put(r.project.id, asked);
  if (put.changed) {
    reopenGrantee(app, r.project.id, grantee->id);
    tellGrantee(app, r.project, *call.member, *grantee, put);
  }
  return {200, listing(app, r.project.id)};
}

Result deleteShare(App& app, Call& call) {
  const Reached r = ownersProject(app, call);
  paceShareChanges(app, *call.member);
  ShareBook book(app.db(), app.projects());
  const auto share = book.find(r.project.id, call.params.at(1));
  if (!share) throw ApiError(404, "SHARE_NOT_FOUND");
  book.remove(r.project.id, share->shareId);
  reopenGrantee(app, r.project.id, share->memberId);
  return {};
}

Result searchMembersRoute(App& app, Call& call) {
  const std::string key = call.member->id;
  if (app.memberSearches().reached(key, searchesPerMinute, app.now())) {
    ApiError refusal(429, "SEARCH_TOO_MANY");
    refusal.retryAfter = 60;
    throw refusal;
  }
  app.memberSearches().add(key, app.now());
  const std::string raw = call.queryValue("q").value_or("");
  if (codePoints(raw) > queryMost) throw ApiError(400, "QUERY_TOO_LONG");
  const std::string_view text = trimmed(raw);
  json items = json::array();
  if (codePoints(text) >= queryLeast) {
    for (const FoundMember& m : searchMembers(app.db(), text, call.member->id, foundMost))
      items.push_back({{"loginId", m.loginId}, {"name", m.name}});
  }
  return {200, {{"items", items}}};
}

} // namespace server
