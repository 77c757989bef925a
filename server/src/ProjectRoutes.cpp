/*
 * Answers the project routes: a handler checks the call, works through the stores and the
 * workspace, and returns a Result, while refusals leave as ApiError. Routes on one project begin
 * with reach, which loads the row and the member's rights; the handler then asks for the further
 * right it needs. Uploaded and new projects pass through the core's model, and stored writes them
 * with a first snapshot. A member who holds only some diagrams gets files and changes cut down to
 * those.
 */
#include "ProjectRoutes.h"

#include "ApiError.h"
#include "App.h"
#include "ChangeFacts.h"
#include "KestFile.h"

#include "CoreError.h"
#include "ModelSubset.h"
#include "NewProject.h"

#include "KestrovaWire/Base64.h"

#include <algorithm>
#include <set>

namespace server {

using nlohmann::json;

namespace {

// 86,400,000 milliseconds; trashProject multiplies it by the member's number of days.
constexpr std::int64_t day = 24LL * 3600 * 1000;
constexpr std::string_view projectType = "application/octet-stream";

// Trimmed of spaces and tabs, control characters dropped, at most `most` code points; the empty
// text when nothing is left.
std::string cleanText(std::string_view text, std::size_t most) {
  std::string out;
  std::size_t points = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) continue;
    // Counts code points, not bytes: UTF-8 continuation bytes (10xxxxxx) are not counted, so the
    // cut falls between characters. With a limit of 2, "aéb" keeps "aé", which is three bytes.
    // Trimming comes after the cut, so leading spaces use up part of the limit.
    if ((c & 0xC0) != 0x80 && ++points > most) break;
    out += char(c);
  }
  const auto first = out.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

// The last part of a file name as a client gave it; it names the source and is never a path here.
std::string fileNameOf(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return cleanText(name, 255);
}

// The name without its last extension: "a.b.vpp" gives "a.b". A name with no dot, or with its only
// dot in front as in ".vpp", stays whole.
std::string stem(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

const std::string& projectIdParam(const Call& call) { return call.params.at(0); }

// A project's model with its file as the core writes it.
struct Written {
  kestrova::Model model;
  std::string file;
};

// Creates the project and answers its new id. The record count and the snapshot both come from the
// same Written, so the first revision's count fits its file.
std::string stored(App& app, const std::string& ownerId, const std::string& name,
                   const std::optional<std::string>& sourceFile, bool scratch, const Written& project) {
  NewProject p;
  p.ownerId = ownerId;
  p.name = name;
  p.sourceFile = sourceFile;
  p.scratch = scratch;
  p.snapshot = project.file;
  p.records = recordCount(project.model);
  return app.projects().create(p);
}

// The uploaded file read by the core and written afresh, so that only what the core reads is
// kept, nothing else the upload held. BAD_PROJECT when the core cannot read it, or cannot write
// what it read (text that is not UTF-8 cannot go into a project's JSON).
Written readUpload(const std::string& bytes, const std::string& fileName) {
  if (bytes.empty()) throw ApiError(400, "BAD_PROJECT");
  try {
    Written out;
    out.model = modelOfFile(bytes, fileName.empty() ? "project.vpp" : fileName);
    out.file = projectFileBytes(out.model);
    return out;
  } catch (const kestrova::CoreError& e) {
    throw ApiError(400, "BAD_PROJECT", e.what());
  } catch (const nlohmann::json::exception&) {
    throw ApiError(400, "BAD_PROJECT");
  }
}

// Answers 403 and not 404, because the caller has been through reach and the member is known to
// see the project.
void requireOwner(const Reached& r) {
  if (!r.rights.owner) throw ApiError(403, "FORBIDDEN");
}

// For routes whose answer is not cut down to single diagrams, such as the history and past
// revisions.
void requireWhole(const Reached& r) {
  if (!r.rights.whole) throw ApiError(403, "FORBIDDEN");
}

// A part of the path that is not a number names nothing that exists, hence 404; a bad number in
// the query is answered with 400 by the handlers.
std::int64_t integerParam(const std::string& text) {
  const auto value = parseInteger(text);
  if (!value) throw ApiError(404, "NOT_FOUND");
  return *value;
}

Result fileResult(std::string bytes, std::int64_t revision, const Rights& rights) {
  Result r;
  r.file = FileReply{std::move(bytes), std::string(projectType), revision, rights.header()};
  return r;
}

// Shared by runOp and runStep, which differ only in the flag they pass on. The write right is
// settled here, before the workspace gets the body.
Result edit(App& app, Call& call, bool step) {
  const Reached r = reach(app, call, projectIdParam(call));
  if (!r.rights.write) throw ApiError(403, "FORBIDDEN");
  return {200, app.workspace().edit(r.project.id, call.member->id, call.body, step)};
}

json versionsReply(App& app, const std::string& projectId) { return {{"versions", app.revisions().versions(projectId)}}; }

} // namespace

// Runs before an id is looked up. The ids that ProjectStore::create makes, "p" and 20 hex digits,
// fit these rules; a change to either has to keep that so.
bool idAcceptable(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// The call must have a member, as the rights are worked out for that member's id.
Reached reach(App& app, const Call& call, const std::string& id, bool trashedToo) {
  return reachFor(app, call.member->id, id, trashedToo);
}

Reached reachFor(App& app, const std::string& memberId, const std::string& id, bool trashedToo) {
  if (!idAcceptable(id)) throw ApiError(404, "NOT_FOUND");
  auto project = app.projects().find(id);
  if (!project) throw ApiError(404, "NOT_FOUND");
  const Rights rights = rightsOf(*project, memberId, app.projects().shares(id, memberId));
  // The same answer as for an id that does not exist, so a reply does not reveal a project the
  // member may not see.
  if (!rights.see || (project->trashedAt && !trashedToo)) throw ApiError(404, "NOT_FOUND");
  return {std::move(*project), rights};
}

// A refusal from reachFor becomes false, while other exceptions pass through to the caller. A
// trashed project is refused too, as trashedToo keeps its default.
bool mayFollow(App& app, const std::string& memberId, const std::string& id) {
  try {
    const Reached r = reachFor(app, memberId, id);
    return r.rights.whole || !sharedDiagrams(app, id, memberId).empty();
  } catch (const ApiError&) {
    return false;
  }
}

// A share without a diagram id is passed over, as is one that allows neither view nor edit. Rows
// for "" with view, "d1" with view and "d2" with print alone give {"d1"}.
std::set<std::string> sharedDiagrams(App& app, const std::string& projectId, const std::string& memberId) {
  std::set<std::string> diagrams;
  for (const ShareRow& s : app.projects().shares(projectId, memberId)) {
    if (!s.diagramId.empty() && (s.view || s.edit)) diagrams.insert(s.diagramId);
  }
  return diagrams;
}

Result kestPublicKey(App& app, Call&) {
  return {200,
          {{"algorithm", "ES256"},
           {"publicKey", Wire::base64(app.signingKey().publicKey())},
           {"pem", app.signingKey().publicKeyPem()}}};
}

Result listProjects(App& app, Call& call) {
  json items = json::array();
  // Scratch projects are missing here as well as trashed ones, since owned filters both out.
  for (const ProjectRow& p : app.projects().owned(call.member->id, false)) {
    json item = {{"projectId", p.id},
                 {"name", p.name},
                 {"revision", p.revision},
                 {"registeredOn", isoTime(p.createdAt)},
                 {"modifiedOn", isoTime(p.modifiedAt)}};
    if (p.sourceFile) item["sourceFile"] = *p.sourceFile;
    json people = json::array();
    std::vector<std::string> seen;
    std::int64_t lastShared = 0;
    for (const ShareRow& s : app.projects().shares(p.id)) {
      // Taken before the duplicate check, because a member has one row per shared diagram. Rows
      // for one member at times 10 and 30 list that member once and give 30 as the last time.
      lastShared = std::max(lastShared, s.sharedAt);
      if (std::find(seen.begin(), seen.end(), s.memberId) != seen.end()) continue;
      seen.push_back(s.memberId);
      if (const auto m = app.members().byId(s.memberId)) people.push_back({{"loginId", m->loginId}, {"name", m->name}});
    }
    // Members that could not be found are not in the list; when nobody is left, both sharing
    // fields are absent.
    if (!people.empty()) {
      item["sharedWith"] = people;
      item["lastSharedOn"] = isoTime(lastShared);
    }
    // Tags are kept per project and member, so these are the caller's own.
    item["tags"] = app.lists().tags(p.id, call.member->id).value_or(std::vector<std::string>{});
    items.push_back(std::move(item));
  }
  return {200, {{"items", items}}};
}

Result uploadProject(App& app, Call& call) {
  const auto fileParam = call.queryValue("fileName");
  if (!fileParam) throw ApiError(400, "BAD_REQUEST");
  const std::string fileName = fileNameOf(*fileParam);
  const bool scratch = call.queryValue("scratch") == "1";
  // Read before anything is stored, so a file that the core refuses leaves no project behind.
  const Written upload = readUpload(call.body, fileName);
  // The first of four sources that is not empty gives the name: the query, the project's own
  // metadata, the file name without its extension, and at last "project". The query and the
  // metadata are cleaned first, so a name of spaces alone counts as empty.
  std::string name = cleanText(call.queryValue("name").value_or(""), 200);
  if (name.empty()) name = cleanText(kestrova::text(upload.model.meta, "name"), 200);
  if (name.empty()) name = stem(fileName);
  if (name.empty()) name = "project";
  // A file name can be empty after cleaning, as for "folder/", and then no source file is
  // recorded.
  const std::string id = stored(app, call.member->id, name, fileName.empty() ? std::nullopt : std::optional(fileName),
                                scratch, upload);
  return {200, {{"projectId", id}, {"name", name}, {"revision", ProjectStore::kFirstRevision}}};
}

Result uploadKest(App& app, Call& call) {
  const auto kest = openKest(call.body, app.signingKey());
  // A signed file opens only for the member it was made for.
  if (!kest || kest->header.value("member", std::string()) != call.member->id) throw ApiError(400, "KEST_INVALID");
  const std::string fileName = fileNameOf(call.queryValue("fileName").value_or(""));
  // The file from the signed container goes through the core like a plain upload. The project gets
  // an id of its own and starts at the first revision; the header's projectId and revision are not
  // taken over.
  const Written upload = readUpload(kest->file, fileName);
  std::string name = cleanText(kest->header.value("name", std::string()), 200);
  if (name.empty()) name = stem(fileName);
  if (name.empty()) name = "project";
  const std::string id = stored(app, call.member->id, name, fileName.empty() ? std::nullopt : std::optional(fileName),
                                false, upload);
  return {200, {{"projectId", id}, {"name", name}, {"revision", ProjectStore::kFirstRevision}}};
}

Result newProject(App& app, Call& call) {
  const json body = call.object();
  const std::string name = cleanText(requireString(body, "name"), 200);
  const auto database = body.find("database");
  if (database == body.end() || !database->is_number_integer()) throw ApiError(400, "BAD_REQUEST");
  const auto dialect = kestrova::dialectOfFlag(database->get<long long>());
  if (!dialect) throw ApiError(400, "BAD_REQUEST");
  if (name.empty()) throw ApiError(400, "NAME_INVALID");
  kestrova::Model model;
  // The core's refusal of these values is turned into a 400 that carries its message, so the
  // client learns the reason.
  try {
    model = kestrova::newProject({name, *dialect, cleanText(optionalString(body, "model").value_or(""), 200),
                                  cleanText(optionalString(body, "diagram").value_or(""), 200)});
  } catch (const kestrova::CoreError& e) {
    throw ApiError(400, "BAD_REQUEST", e.what());
  }
  // The window edits it as its working copy until it is saved as a project of its own.
  std::string file = projectFileBytes(model);
  // The flag for scratch is true, so listProjects leaves the project out until keepProject clears
  // it. The file has to be written before this line, which moves the model away.
  const std::string id = stored(app, call.member->id, name, std::nullopt, true, {std::move(model), std::move(file)});
  return {200, {{"projectId", id}, {"name", name}, {"revision", ProjectStore::kFirstRevision}}};
}

Result deleteProject(App& app, Call& call) {
  // Reaches into the trash too: the owner may delete a trashed project, and a live one without
  // trashing it first.
  const Reached r = reach(app, call, projectIdParam(call), true);
  requireOwner(r);
  app.removeProject(r.project.id);
  return {};
}

namespace {

// The project file the member may have: the whole project, or for a member who sees only some
// diagrams a file of those diagrams alone.
Workspace::File fileFor(App& app, const Reached& r, const std::string& memberId) {
  if (r.rights.whole) return app.workspace().current(r.project.id);
  const std::set<std::string> diagrams = sharedDiagrams(app, r.project.id, memberId);
  kestrova::Model part;
  Workspace::File file;
  // The part and its revision come from one read, so no later edit can slip in between them. The
  // subset is built inside the callback, where the model is handed over.
  file.revision = app.workspace().read(r.project.id, [&](const kestrova::Model& m) { part = kestrova::modelSubset(m, diagrams); });
  file.bytes = projectFileBytes(part);
  return file;
}

} // namespace

Result projectFile(App& app, Call& call) {
  const Reached r = reach(app, call, projectIdParam(call));
  Workspace::File file = fileFor(app, r, call.member->id);
  return fileResult(std::move(file.bytes), file.revision, r.rights);
}

Result kestFile(App& app, Call& call) {
  const Reached r = reach(app, call, projectIdParam(call));
  // Seeing the project is not enough for a signed copy; the member needs the right to save one of
  // their own.
  if (!r.rights.saveOwn) throw ApiError(403, "FORBIDDEN");
  Workspace::File file = fileFor(app, r, call.member->id);
  Kest kest;
  // The member's id ties the file to the caller: uploadKest refuses it when another member sends
  // it. The revision is that of the file just read, which may be newer than the row that reach
  // loaded.
  kest.header = {{"projectId", r.project.id},
                 {"name", r.project.name},
                 {"revision", file.revision},
                 {"member", call.member->id},
                 {"at", isoTime(app.now())}};
  kest.file = std::move(file.bytes);
  return fileResult(packKest(kest, app.signingKey()), file.revision, r.rights);
}

Result keepProject(App& app, Call& call) {
  // The trash is not searched, so a trashed project has to be restored before it can be kept.
  const Reached r = reach(app, call, projectIdParam(call));
  requireOwner(r);
  const std::string name = cleanText(requireString(call.object(), "name"), 200);
  if (name.empty()) throw ApiError(400, "NAME_INVALID");
  // Keeping a project that is kept already only renames it, so a repeated request does no harm.
  app.projects().keep(r.project.id, name);
  return {200, {{"projectId", r.project.id}}};
}

Result runOp(App& app, Call& call) { return edit(app, call, false); }

Result runStep(App& app, Call& call) { return edit(app, call, true); }

Result changesSince(App& app, Call& call) {
  const Reached r = reach(app, call, projectIdParam(call));
  const auto since = parseInteger(call.queryValue("since").value_or(""));
  if (!since) throw ApiError(400, "BAD_REQUEST");
  const std::int64_t most = app.workspace().options().catchUpMost;
  if (r.rights.whole) return {200, app.revisions().since(r.project.id, *since, r.project.revision, most)};
  // Nothing of the other diagrams' changes: a part that changed is read again.
  const std::set<std::string> diagrams = sharedDiagrams(app, r.project.id, call.member->id);
  // A member can see the project and still hold no diagram with view or edit; then there is no
  // part whose changes could be told.
  if (diagrams.empty()) throw ApiError(403, "FORBIDDEN");
  return {200, app.revisions().partSince(r.project.id, *since, r.project.revision, most, diagrams)};
}

Result history(App& app, Call& call) {
  const Reached r = reach(app, call, projectIdParam(call));
  requireWhole(r);
  std::int64_t limit = 100;
  if (const auto text = call.queryValue("limit")) {
    const auto value = parseInteger(*text);
    if (!value) throw ApiError(400, "BAD_REQUEST");
    // Numbers out of range are moved to the nearest bound: 0 becomes 1 and 9999 becomes 500. Only
    // text that is no number is refused.
    limit = std::clamp<std::int64_t>(*value, 1, 500);
  }
  std::optional<std::int64_t> before;
  if (const auto text = call.queryValue("before")) {
    before = parseInteger(*text);
    if (!before) throw ApiError(400, "BAD_REQUEST");
  }
  const json page = app.revisions().page(r.project.id, before, limit, call.queryValue("diagram"));
  // The floor is the lowest revision that still has a snapshot. The versions are asked for without
  // the page's limit or diagram, so they do not follow the paging.
  json out = {{"projectId", r.project.id},
              {"revision", r.project.revision},
              {"floor", app.projects().floor(r.project.id)},
              {"items", page["items"]},
              {"versions", app.revisions().versions(r.project.id)}};
  if (page.contains("next")) out["next"] = page["next"];
  return {200, out};
}

Result revisionFile(App& app, Call& call) {
  const Reached r = reach(app, call, projectIdParam(call));
  requireWhole(r);
  const std::int64_t revision = integerParam(call.params.at(1));
  Workspace::File file = app.workspace().at(r.project.id, revision);
  return fileResult(std::move(file.bytes), file.revision, r.rights);
}

Result addVersion(App& app, Call& call) {
  const Reached r = reach(app, call, projectIdParam(call));
  if (!r.rights.write) throw ApiError(403, "FORBIDDEN");
  const json body = call.object();
  const auto revision = body.find("revision");
  if (revision == body.end() || !revision->is_number_integer()) throw ApiError(400, "BAD_REQUEST");
  const std::int64_t at = revision->get<std::int64_t>();
  // Only a revision from the floor up to the current one can be named. With floor 5 and current
  // revision 12, both 5 and 12 pass, while 4 and 13 are refused.
  if (at < app.projects().floor(r.project.id) || at > r.project.revision) throw ApiError(400, "BAD_REQUEST");
  const std::string name = cleanText(requireString(body, "name"), 100);
  if (name.empty()) throw ApiError(400, "NAME_INVALID");
  std::optional<std::string> note = optionalString(body, "note");
  // Cleaning drops control characters, line breaks among them, so a note is stored as a single
  // line.
  if (note) note = cleanText(*note, 1000);
  // A note with nothing left after cleaning is stored as no note, not as an empty one.
  if (note && note->empty()) note.reset();
  app.revisions().addVersion(r.project.id, at, name, note, call.member->id, app.now());
  return {200, versionsReply(app, r.project.id)};
}

Result deleteVersion(App& app, Call& call) {
  const Reached r = reach(app, call, projectIdParam(call));
  requireWhole(r);
  const std::int64_t versionId = integerParam(call.params.at(1));
  const auto author = app.revisions().versionAuthor(r.project.id, versionId);
  if (!author) throw ApiError(404, "NOT_FOUND");
  // The owner may delete any version, another member only those they added. The write right is not
  // asked for here.
  if (!r.rights.owner && *author != call.member->id) throw ApiError(403, "FORBIDDEN");
  app.revisions().deleteVersion(r.project.id, versionId);
  return {200, versionsReply(app, r.project.id)};
}

Result setTags(App& app, Call& call) {
  // Tags are the member's own, so seeing the project is enough to set them, even while it lies in
  // the trash.
  const Reached r = reach(app, call, projectIdParam(call), true);
  const json body = call.object();
  const auto tags = body.find("tags");
  if (tags == body.end()) throw ApiError(400, "BAD_REQUEST");
  const std::vector<std::string> kept = normalizeTags(*tags);
  app.lists().setTags(r.project.id, call.member->id, kept);
  // Answers the tags as normalized, which can differ from those sent.
  return {200, {{"tags", kept}}};
}

Result trashProject(App& app, Call& call) {
  const Reached r = reach(app, call, projectIdParam(call));
  requireOwner(r);
  const std::int64_t days = app.lists().settings(call.member->id).trashDays;
  const std::int64_t now = app.now();
  // The date is fixed now and stored with the project. With 30 days it lies 30 * 86,400,000 =
  // 2,592,000,000 milliseconds ahead.
  const std::int64_t purgeAt = now + days * day;
  // The row is marked before the workspace and the rights are told, so a check made in answer to
  // them already finds the project in the trash.
  app.projects().trash(r.project.id, now, purgeAt);
  app.workspace().forget(r.project.id);
  app.rightsChanged(r.project.id);
  return {200, {{"days", days}, {"purgeOn", isoTime(purgeAt)}}};
}

Result restoreProject(App& app, Call& call) {
  // Without the true, reach would answer NOT_FOUND for the very projects that this route restores.
  const Reached r = reach(app, call, projectIdParam(call), true);
  requireOwner(r);
  app.projects().restore(r.project.id);
  return {};
}

} // namespace server
