/*
 * Answers the requests for a member's shared projects, trash, recent list and settings. Handlers
 * take the member from the call, read rows through the app's stores and build the reply as JSON.
 * The lists look up project and rights anew on each request, so stored entries that no longer lead
 * to a visible project are left out rather than reported as errors.
 */
#include "ListRoutes.h"

#include "ApiError.h"
#include "App.h"
#include "ProjectRoutes.h"

#include <algorithm>

namespace server {

using nlohmann::json;

namespace {

constexpr int recentMost = 50;

json settingsJson(const MemberSettings& s) {
  json out = {{"trashDays", s.trashDays}, {"notifyMail", s.notifyMail}};
  if (s.lang) out["lang"] = *s.lang;
  return out;
}

// Editing implies viewing, so a share stored with edit but not view still reports both. saveOwner
// counts only together with edit; saveOwn and print pass through as stored.
json rightsJson(const ShareRow& s) {
  return {{"view", s.view || s.edit}, {"edit", s.edit}, {"saveOwner", s.edit && s.saveOwner}, {"saveOwn", s.saveOwn},
          {"print", s.print}};
}

} // namespace

Result listShared(App& app, Call& call) {
  json items = json::array();
  for (const std::string& id : app.projects().sharedWith(call.member->id)) {
    const auto project = app.projects().find(id);
    const auto owner = project ? app.members().byId(project->ownerId) : std::nullopt;
    // A share can outlive what it points to; without the project or its owner there is nothing to
    // show.
    if (!project || !owner) continue;
    json item = {{"projectId", id},
                 {"name", project->name},
                 {"ownerEmail", owner->email},
                 {"ownerName", owner->name},
                 {"diagrams", json::array()},
                 {"registeredOn", isoTime(project->createdAt)},
                 {"modifiedOn", isoTime(project->modifiedAt)}};
    std::int64_t sharedAt = 0;
    for (const ShareRow& s : app.projects().shares(id, call.member->id)) {
      sharedAt = std::max(sharedAt, s.sharedAt);
      // An empty diagramId marks a share of the whole project, which goes under "project"; the
      // others are collected in "diagrams". A member with one of each gets both keys, and without
      // a whole-project share "project" is absent.
      if (s.diagramId.empty()) {
        item["project"] = rightsJson(s);
      } else {
        json d = rightsJson(s);
        d["diagramId"] = s.diagramId;
        item["diagrams"].push_back(std::move(d));
      }
    }
    // The newest of the member's shares on this project: shares made at 100 and 250 give 250.
    item["sharedOn"] = isoTime(sharedAt);
    item["tags"] = app.lists().tags(id, call.member->id).value_or(std::vector<std::string>{});
    items.push_back(std::move(item));
  }
  return {200, {{"items", items}}};
}

Result listTrash(App& app, Call& call) {
  // Runs before the list is read, so projects whose time is up are cleared first.
  app.purgeDue();
  json items = json::array();
  for (const ProjectRow& p : app.projects().owned(call.member->id, true)) {
    json item = {{"projectId", p.id},
                 {"name", p.name},
                 {"revision", p.revision},
                 {"registeredOn", isoTime(p.createdAt)},
                 {"modifiedOn", isoTime(p.modifiedAt)},
                 {"trashedOn", isoTime(p.trashedAt.value_or(0))},
                 {"purgeOn", isoTime(p.purgeAt.value_or(0))}};
    if (p.sourceFile) item["sourceFile"] = *p.sourceFile;
    item["tags"] = app.lists().tags(p.id, call.member->id).value_or(std::vector<std::string>{});
    items.push_back(std::move(item));
  }
  return {200, {{"days", app.lists().settings(call.member->id).trashDays}, {"items", items}}};
}

Result emptyTrash(App& app, Call& call) {
  std::int64_t deleted = 0;
  // Walks the same selection as listTrash, the member's own trashed projects, and removes each for
  // good through the app; the count covers the removals made.
  for (const ProjectRow& p : app.projects().owned(call.member->id, true)) {
    app.removeProject(p.id);
    ++deleted;
  }
  return {200, {{"deleted", deleted}}};
}

Result listRecent(App& app, Call& call) {
  json items = json::array();
  // The limit applies to stored entries before the filter below, so the reply can hold fewer than
  // 50 items even when older entries exist.
  for (const RecentRow& row : app.lists().recent(call.member->id, recentMost)) {
    const auto project = app.projects().find(row.projectId);
    if (!project || project->scratch || project->trashedAt) continue;
    // Rights are worked out from the current shares, so a project whose share was withdrawn
    // disappears from the list although its entry is still stored.
    const Rights rights = rightsOf(*project, call.member->id, app.projects().shares(project->id, call.member->id));
    if (!rights.see) continue;
    json item = {{"projectId", project->id},
                 {"name", project->name},
                 {"kind", rights.owner ? "own" : "shared"},
                 {"openedOn", isoTime(row.openedAt)},
                 {"pinned", row.pinned}};
    // The source file name is told only to the owner; others get the owner's mail and name
    // instead, or neither if the owner is not found.
    if (rights.owner) {
      if (project->sourceFile) item["sourceFile"] = *project->sourceFile;
    } else if (const auto owner = app.members().byId(project->ownerId)) {
      item["ownerEmail"] = owner->email;
      item["ownerName"] = owner->name;
    }
    items.push_back(std::move(item));
  }
  return {200, {{"items", items}}};
}

Result clearRecent(App& app, Call& call) {
  app.lists().clear(call.member->id);
  return {};
}

Result openedProject(App& app, Call& call) {
  // Resolves the project for this member before anything is recorded; the entry uses the id of the
  // project found.
  const Reached r = reach(app, call, call.params.at(0));
  // Working copies are no entries of their own.
  if (!r.project.scratch) app.lists().opened(call.member->id, r.project.id, app.now());
  return {};
}

Result pinRecent(App& app, Call& call) {
  const Reached r = reach(app, call, call.params.at(0));
  const json body = call.object();
  const auto pinned = body.find("pinned");
  // The wanted state must be stated outright: a missing value, null or the text "true" is refused,
  // and nothing is toggled.
  if (pinned == body.end() || !pinned->is_boolean()) throw ApiError(400, "BAD_REQUEST");
  if (!r.project.scratch) app.lists().pin(call.member->id, r.project.id, pinned->get<bool>(), app.now());
  return {};
}

Result forgetRecent(App& app, Call& call) {
  // Only the member's own entry goes, so even a project that is gone can be forgotten.
  if (!idAcceptable(call.params.at(0))) throw ApiError(404, "NOT_FOUND");
  app.lists().forget(call.member->id, call.params.at(0));
  return {};
}

Result getSettings(App& app, Call& call) { return {200, settingsJson(app.lists().settings(call.member->id))}; }

// A partial update: it starts from the stored settings, and absent or null trashDays and
// notifyMail keep their values. The single write comes after all checks, so one bad field leaves
// every setting unchanged. The reply shows the merged result.
Result putSettings(App& app, Call& call) {
  const json body = call.object();
  MemberSettings s = app.lists().settings(call.member->id);
  if (const auto it = body.find("trashDays"); it != body.end() && !it->is_null()) {
    // The type is tested first because get would throw on a text. 1 and 365 pass; 0, 366 and 30.5
    // are refused.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 1 || it->get<std::int64_t>() > 365) {
      throw ApiError(400, "BAD_REQUEST");
    }
    s.trashDays = it->get<std::int64_t>();
  }
  if (const auto it = body.find("notifyMail"); it != body.end() && !it->is_null()) {
    if (!it->is_boolean()) throw ApiError(400, "BAD_REQUEST");
    s.notifyMail = it->get<bool>();
  }
  if (const auto lang = optionalString(body, "lang")) {
    if (!langAcceptable(*lang)) throw ApiError(400, "BAD_REQUEST");
    s.lang = *lang;
  }
  app.lists().putSettings(call.member->id, s);
  return {200, settingsJson(s)};
}

} // namespace server
