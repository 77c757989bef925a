/*
 * Keeps the history of each project in the database: one row per revision with its change, an
 * index of the diagrams each revision touched, and the versions members have named. commit writes
 * the revision, the index rows and the project's new revision number in one transaction, and the
 * reading methods depend on these agreeing. since and partSince bring a client up to date or tell
 * it to reload, page lists the history backwards, and sameEdit finds an edit that was already
 * stored. Every method takes the database lock for its own queries.
 */
#include "RevisionLog.h"

#include "Clock.h"
#include "Database.h"

#include "Log.h"
#include "TextRules.h"

#include <cstdio>

namespace server {

using nlohmann::json;

namespace {

// A stored change. One stored before edits refused NUL may hold one: it is taken out, as the
// project file reader does, so that the project can be written and downloaded again.
json storedChange(const std::string& text, std::string_view projectId, std::int64_t revision) {
  // The text search that follows is only a cheap filter: an escaped backslash before u0000 matches
  // it too, and removeNul then decides. The row itself is left as it was; only the returned copy
  // is changed.
  json change = json::parse(text);
  // Every NUL is stored escaped, so a change without that escape holds none.
  if (text.find("\\u0000") != std::string::npos && kestrova::removeNul(change)) {
    logLine("project %.*s, revision %lld: NUL taken out of the stored change",
                 int(projectId.size()), projectId.data(), static_cast<long long>(revision));
  }
  return change;
}

} // namespace

RevisionLog::Commit RevisionLog::commit(const RevisionRecord& r) {
  auto lock = db_.lock();
  // Declared after the lock, so it is destroyed first and the transaction ends while the lock is
  // still held.
  Transaction t(db_);
  // The project's row is the lock: a second writer of the same revision waits here, then finds
  // the project moved on.
  db_.prepare("UPDATE projects SET revision = ?, modified_at = ? WHERE id = ? AND revision = ?")
      .bind(1, r.revision)
      .bind(2, r.at)
      .bind(3, r.projectId)
      .bind(4, r.revision - 1)
      .run();
  // Read straight after the update, before another statement can alter the count. Example: two
  // writers both bring revision 8 to a project at 7. The first moves it to 8; the second finds no
  // row at 7, changes nothing and gets `behind`. When the project's row does not exist at all, the
  // answer is `gone`.
  if (db_.changes() != 1) {
    auto exists = db_.prepare("SELECT 1 FROM projects WHERE id = ?");
    return exists.bind(1, r.projectId).step() ? Commit::behind : Commit::gone;
  }
  // The diagrams are stored twice: as a JSON array in the revision's row, which page shows, and as
  // one row per diagram below, by which page and partSince search.
  json diagrams = r.diagrams;
  auto insert = db_.prepare("INSERT INTO revisions (project_id, revision, member_id, at, label, row_count, diagrams, "
                            "change, client, seq, body_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, r.projectId).bind(2, r.revision).bind(3, r.memberId).bind(4, r.at).bind(5, r.label);
  insert.bind(6, r.rowCount).bind(7, diagrams.dump()).bind(8, r.change).bind(9, r.client);
  // An edit without a sequence number stores NULL, which never equals a value in SQL, so sameEdit
  // cannot match it.
  if (r.seq) insert.bind(10, *r.seq);
  else insert.bindNull(10);
  insert.bindBlob(11, r.bodyHash).run();
  for (const std::string& d : r.diagrams) {
    db_.prepare("INSERT INTO revision_diagrams (project_id, diagram_id, revision) VALUES (?, ?, ?) "
                "ON CONFLICT DO NOTHING")
        .bind(1, r.projectId)
        .bind(2, d)
        .bind(3, r.revision)
        .run();
  }
  // Other server processes on the store push the revision to their own sockets; told when the
  // revision commits, never before.
  if (db_.shared()) db_.notify(liveAnnouncements, json{{"o", db_.origin()}, {"p", r.projectId}, {"r", r.revision}}.dump());
  t.commit();
  return Commit::done;
}

// Finds the stored result of an edit that is sent again, so that the caller can answer with the
// first revision instead of committing a second one.
std::optional<json> RevisionLog::sameEdit(std::string_view projectId, std::string_view client, std::int64_t seq,
                                          std::string_view bodyHash) {
  auto lock = db_.lock();
  // Named, since the planner would otherwise walk the project's whole history by its key.
  auto s = db_.prepare("SELECT revision, change, body_hash FROM revisions INDEXED BY revisions_edit "
                       "WHERE project_id = ? AND client = ? AND seq = ?");
  s.bind(1, projectId).bind(2, client).bind(3, seq);
  while (s.step()) {
    // The same client and number with another body is a different edit, so the search goes on
    // through the remaining rows.
    if (s.text(2) != bodyHash) continue;
    return json{{"revision", s.integer(0)}, {"change", storedChange(s.text(1), projectId, s.integer(0))}};
  }
  return std::nullopt;
}

// Excludes `after` and includes `upTo`, in ascending order, as needed to replay changes on a
// snapshot: from 40 up to 43 gives 41, 42 and 43.
std::vector<std::pair<std::int64_t, json>> RevisionLog::changes(std::string_view projectId, std::int64_t after,
                                                                std::int64_t upTo) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT revision, change FROM revisions WHERE project_id = ? AND revision > ? AND revision <= ? "
                       "ORDER BY revision");
  s.bind(1, projectId).bind(2, after).bind(3, upTo);
  std::vector<std::pair<std::int64_t, json>> out;
  while (s.step()) out.emplace_back(s.integer(0), storedChange(s.text(1), projectId, s.integer(0)));
  return out;
}

json RevisionLog::since(std::string_view projectId, std::int64_t since, std::int64_t current, std::int64_t most) {
  json out = {{"reload", false}, {"revision", current}, {"items", json::array()}};
  // Testing the bounds first also keeps the subtraction from overflowing. With `most` 200 and
  // `current` 500, a client at 300 gets 200 items and one at 299 must reload; a client at 500 gets
  // an empty list.
  if (since < 1 || since > current || current - since > most) {
    out["reload"] = true;
    return out;
  }
  auto lock = db_.lock();
  // The left join keeps revisions whose member no longer has a row; such items carry `by` but no
  // `name`.
  auto s = db_.prepare("SELECT r.revision, r.member_id, m.name, r.change FROM revisions r "
                       "LEFT JOIN members m ON m.id = r.member_id "
                       "WHERE r.project_id = ? AND r.revision > ? AND r.revision <= ? ORDER BY r.revision");
  s.bind(1, projectId).bind(2, since).bind(3, current);
  while (s.step()) {
    json item = storedChange(s.text(3), projectId, s.integer(0));
    item["revision"] = s.integer(0);
    item["by"] = s.text(1);
    if (const auto name = s.maybeText(2)) item["name"] = *name;
    out["items"].push_back(std::move(item));
  }
  return out;
}

json RevisionLog::partSince(std::string_view projectId, std::int64_t since, std::int64_t current, std::int64_t most,
                             const std::set<std::string>& diagrams) {
  json out = {{"reload", false}, {"revision", current}, {"items", json::array()}};
  if (since < 1 || since > current || current - since > most) {
    out["reload"] = true;
    return out;
  }
  auto lock = db_.lock();
  // One touched diagram is enough to ask for a reload, since this answer never carries rows of a
  // change. For a client at 10 with the project at 13, a revision 12 that touched one of its
  // diagrams means reload.
  for (const std::string& d : diagrams) {
    auto touched = db_.prepare("SELECT 1 FROM revision_diagrams WHERE project_id = ? AND diagram_id = ? AND revision > ? "
                               "AND revision <= ? LIMIT 1");
    touched.bind(1, projectId).bind(2, d).bind(3, since).bind(4, current);
    if (touched.step()) {
      out["reload"] = true;
      return out;
    }
  }
  // None of the client's diagrams changed, so it gets each revision number with empty rows and can
  // move on to `current` without seeing what was edited elsewhere.
  auto s = db_.prepare("SELECT revision FROM revisions WHERE project_id = ? AND revision > ? AND revision <= ? ORDER BY revision");
  s.bind(1, projectId).bind(2, since).bind(3, current);
  while (s.step()) out["items"].push_back({{"revision", s.integer(0)}, {"rows", json::array()}});
  return out;
}

json RevisionLog::page(std::string_view projectId, std::optional<std::int64_t> before, std::int64_t limit,
                       const std::optional<std::string>& diagram) {
  auto lock = db_.lock();
  const std::int64_t under = before.value_or(INT64_MAX);
  // Both queries return the same columns in the same order, since one loop reads them. The
  // numbered parameters let them share the binds; ?3 exists only in the diagram query.
  auto s = diagram ? db_.prepare("SELECT r.revision, r.member_id, m.name, r.label, r.at, r.row_count, r.diagrams "
                                 "FROM revision_diagrams d JOIN revisions r ON r.project_id = d.project_id AND "
                                 "r.revision = d.revision LEFT JOIN members m ON m.id = r.member_id "
                                 "WHERE d.project_id = ?1 AND d.diagram_id = ?3 AND d.revision < ?2 "
                                 "ORDER BY d.revision DESC LIMIT ?4")
                   : db_.prepare("SELECT r.revision, r.member_id, m.name, r.label, r.at, r.row_count, r.diagrams "
                                 "FROM revisions r LEFT JOIN members m ON m.id = r.member_id "
                                 "WHERE r.project_id = ?1 AND r.revision < ?2 ORDER BY r.revision DESC LIMIT ?4");
  // One row more than asked for shows whether another page follows. With `limit` 50 and revisions
  // up to 120, the page holds 120 to 71, row 70 sets `more`, and `next` is 71; passed back as
  // `before`, which is exclusive, it starts the next page at 70.
  s.bind(1, projectId).bind(2, under).bind(4, limit + 1);
  if (diagram) s.bind(3, *diagram);
  json items = json::array();
  bool more = false;
  while (s.step()) {
    if (std::int64_t(items.size()) == limit) {
      more = true;
      break;
    }
    json item = {{"revision", s.integer(0)}, {"by", s.text(1)}, {"at", isoTime(s.integer(4))}, {"rows", s.integer(5)}};
    if (const auto name = s.maybeText(2)) item["byName"] = *name;
    if (const auto label = s.maybeText(3)) item["label"] = *label;
    item["diagrams"] = json::parse(s.text(6));
    items.push_back(std::move(item));
  }
  // Copied, not moved, because `next` is still read from the last item.
  json out = {{"items", items}};
  if (more) out["next"] = items.back()["revision"];
  return out;
}

json RevisionLog::versions(std::string_view projectId) {
  auto lock = db_.lock();
  // Several versions may name the same revision; the id then settles their order.
  auto s = db_.prepare("SELECT v.id, v.revision, v.name, v.note, v.member_id, m.name, v.at FROM versions v "
                       "LEFT JOIN members m ON m.id = v.member_id WHERE v.project_id = ? ORDER BY v.revision, v.id");
  s.bind(1, projectId);
  json out = json::array();
  while (s.step()) {
    json v = {{"versionId", s.integer(0)}, {"revision", s.integer(1)}, {"name", s.text(2)}, {"by", s.text(4)},
              {"at", isoTime(s.integer(6))}};
    if (const auto note = s.maybeText(3)) v["note"] = *note;
    if (const auto name = s.maybeText(5)) v["byName"] = *name;
    out.push_back(std::move(v));
  }
  return out;
}

void RevisionLog::addVersion(std::string_view projectId, std::int64_t revision, std::string_view name,
                             const std::optional<std::string>& note, std::string_view memberId, std::int64_t at) {
  auto lock = db_.lock();
  db_.prepare("INSERT INTO versions (project_id, revision, name, note, member_id, at) VALUES (?, ?, ?, ?, ?, ?)")
      .bind(1, projectId)
      .bind(2, revision)
      .bind(3, name)
      .bind(4, note)
      .bind(5, memberId)
      .bind(6, at)
      .run();
}

// The project is part of the condition, so the id of another project's version finds nothing.
std::optional<std::string> RevisionLog::versionAuthor(std::string_view projectId, std::int64_t versionId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT member_id FROM versions WHERE project_id = ? AND id = ?");
  s.bind(1, projectId).bind(2, versionId);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

// Removes only the name given to the revision; the revision's own row stays. An unknown id deletes
// nothing and is not reported.
void RevisionLog::deleteVersion(std::string_view projectId, std::int64_t versionId) {
  auto lock = db_.lock();
  db_.prepare("DELETE FROM versions WHERE project_id = ? AND id = ?").bind(1, projectId).bind(2, versionId).run();
}

} // namespace server
