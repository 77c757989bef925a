/*
 * Keeps projects, their shares and their snapshots in the database, taking its lock around the
 * statements and a transaction where several changes belong together. A project starts in create
 * with a row, a first revision and a snapshot. Later snapshots come through storeSnapshot, and
 * thinSnapshots removes some, though not the lowest, which is the project's floor. due only names
 * the projects whose time has come; remove is what deletes one.
 */
#include "ProjectStore.h"

#include "Database.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <algorithm>
#include <set>

namespace server {
namespace {

// readProject reads these columns by position, so a change to the list or its order has to be made
// in both. The space at the end separates the condition that callers append.
constexpr auto projectColumns = "SELECT id, owner_id, name, source_file, scratch, revision, created_at, modified_at, "
                                "trashed_at, purge_at FROM projects ";

ProjectRow readProject(const Database::Statement& s) {
  return ProjectRow{s.text(0),    s.text(1),    s.text(2),         s.maybeText(3),    s.integer(4) != 0,
                    s.integer(5), s.integer(6), s.integer(7),      s.maybeInteger(8), s.maybeInteger(9)};
}

} // namespace

std::string ProjectStore::create(const NewProject& p) {
  const std::string id = "p" + Wire::hex(Wire::randomBytes(10));
  // Read once, so that the project's two times and its first revision's time are equal.
  const std::int64_t now = now_();
  auto lock = db_.lock();
  // The three inserts are committed together, so no project is left without the first snapshot
  // that floor and snapshot look for.
  Transaction t(db_);
  db_.prepare("INSERT INTO projects (id, owner_id, name, source_file, scratch, revision, created_at, modified_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, p.ownerId)
      .bind(3, p.name)
      .bind(4, p.sourceFile)
      .bind(5, std::int64_t(p.scratch))
      .bind(6, kFirstRevision)
      .bind(7, now)
      .bind(8, now)
      .run();
  // The first revision has no change rows and no diagrams: its whole content is the snapshot
  // stored next.
  db_.prepare("INSERT INTO revisions (project_id, revision, member_id, at, label, row_count, diagrams, change) "
              "VALUES (?, ?, ?, ?, NULL, ?, '[]', '{\"rows\":[]}')")
      .bind(1, id)
      .bind(2, kFirstRevision)
      .bind(3, p.ownerId)
      .bind(4, now)
      .bind(5, p.records)
      .run();
  db_.prepare("INSERT INTO snapshots (project_id, revision, bytes) VALUES (?, ?, ?)")
      .bind(1, id)
      .bind(2, kFirstRevision)
      .bindBlob(3, p.snapshot)
      .run();
  t.commit();
  return id;
}

// Trashed and scratch projects are found as well; the caller has to look at trashedAt and scratch.
std::optional<ProjectRow> ProjectStore::find(std::string_view id) {
  auto lock = db_.lock();
  auto s = db_.prepare(std::string(projectColumns) + "WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return readProject(s);
}

std::vector<ProjectRow> ProjectStore::owned(std::string_view memberId, bool trashed) {
  auto lock = db_.lock();
  // One query serves both lists: the null test is compared with the bound 0 or 1. The id settles
  // the order of projects modified at the same time.
  auto s = db_.prepare(std::string(projectColumns) + "WHERE owner_id = ? AND scratch = 0 AND (trashed_at IS NOT NULL) = ? "
                                                     "ORDER BY modified_at DESC, id");
  s.bind(1, memberId).bind(2, std::int64_t(trashed));
  std::vector<ProjectRow> out;
  while (s.step()) out.push_back(readProject(s));
  return out;
}

// Leaves modified_at alone, unlike keep, so a new name does not move the project up in the lists.
void ProjectStore::rename(std::string_view id, std::string_view name) {
  auto lock = db_.lock();
  db_.prepare("UPDATE projects SET name = ? WHERE id = ?").bind(1, name).bind(2, id).run();
}

void ProjectStore::keep(std::string_view id, std::string_view name) {
  auto lock = db_.lock();
  db_.prepare("UPDATE projects SET name = ?, scratch = 0, modified_at = ? WHERE id = ?")
      .bind(1, name)
      .bind(2, now_())
      .bind(3, id)
      .run();
}

void ProjectStore::trash(std::string_view id, std::int64_t at, std::int64_t purgeAt) {
  auto lock = db_.lock();
  db_.prepare("UPDATE projects SET trashed_at = ?, purge_at = ? WHERE id = ?").bind(1, at).bind(2, purgeAt).bind(3, id).run();
}

void ProjectStore::restore(std::string_view id) {
  auto lock = db_.lock();
  db_.prepare("UPDATE projects SET trashed_at = NULL, purge_at = NULL WHERE id = ?").bind(1, id).run();
}

void ProjectStore::remove(std::string_view id) {
  auto lock = db_.lock();
  Transaction t(db_);
  // Rows that name the project without a foreign key go first; the rest cascade.
  db_.prepare("DELETE FROM revision_diagrams WHERE project_id = ?").bind(1, id).run();
  db_.prepare("DELETE FROM revisions WHERE project_id = ?").bind(1, id).run();
  db_.prepare("DELETE FROM projects WHERE id = ?").bind(1, id).run();
  t.commit();
}

// The purge time is included and the scratch limit is not: with now = 1000 and scratchBefore =
// 400, a purge_at of 1000 is due, but a scratch project modified at 400 is not yet.
std::vector<std::string> ProjectStore::due(std::int64_t now, std::int64_t scratchBefore) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT id FROM projects WHERE (purge_at IS NOT NULL AND purge_at <= ?) "
                       "OR (scratch = 1 AND modified_at < ?)");
  s.bind(1, now).bind(2, scratchBefore);
  std::vector<std::string> out;
  while (s.step()) out.push_back(s.text(0));
  return out;
}

std::vector<ShareRow> ProjectStore::shares(std::string_view projectId, std::optional<std::string_view> memberId) {
  auto lock = db_.lock();
  // The second parameter is bound once and used twice: a null makes the condition true for every
  // member, so the same query lists all shares of the project.
  auto s = db_.prepare("SELECT member_id, diagram_id, can_view, can_edit, save_owner, save_own, can_print, shared_at, "
                       "share_id FROM shares WHERE project_id = ?1 AND (member_id = ?2 OR ?2 IS NULL) "
                       "ORDER BY shared_at, member_id, diagram_id");
  s.bind(1, projectId);
  if (memberId) s.bind(2, *memberId);
  else s.bindNull(2);
  std::vector<ShareRow> out;
  while (s.step()) {
    out.push_back(ShareRow{s.text(0), s.text(1), s.integer(2) != 0, s.integer(3) != 0, s.integer(4) != 0,
                           s.integer(5) != 0, s.integer(6) != 0, s.integer(7), s.text(8)});
  }
  return out;
}

std::vector<std::string> ProjectStore::sharedWith(std::string_view memberId) {
  auto lock = db_.lock();
  // EXISTS yields a project once, however many of its diagrams are shared with the member; a join
  // would repeat it for each share.
  auto s = db_.prepare("SELECT p.id FROM projects p WHERE p.trashed_at IS NULL AND p.scratch = 0 AND p.owner_id <> ?1 "
                       "AND EXISTS (SELECT 1 FROM shares s WHERE s.project_id = p.id AND s.member_id = ?1) "
                       "ORDER BY p.modified_at DESC, p.id");
  s.bind(1, memberId);
  std::vector<std::string> out;
  while (s.step()) out.push_back(s.text(0));
  return out;
}

std::string ProjectStore::share(std::string_view projectId, const ShareRow& r) {
  auto lock = db_.lock();
  const std::string fresh = "s" + Wire::hex(Wire::randomBytes(12));
  // On conflict only the rights are replaced. share_id and shared_at are not in the update, so
  // sharing the same diagram again keeps the first id and time.
  db_.prepare("INSERT INTO shares (project_id, member_id, diagram_id, can_view, can_edit, save_owner, save_own, "
              "can_print, shared_at, share_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
              "ON CONFLICT (project_id, member_id, diagram_id) DO UPDATE SET can_view = excluded.can_view, "
              "can_edit = excluded.can_edit, save_owner = excluded.save_owner, save_own = excluded.save_own, "
              "can_print = excluded.can_print")
      .bind(1, projectId)
      .bind(2, r.memberId)
      .bind(3, r.diagramId)
      .bind(4, std::int64_t(r.view))
      .bind(5, std::int64_t(r.edit))
      .bind(6, std::int64_t(r.saveOwner))
      .bind(7, std::int64_t(r.saveOwn))
      .bind(8, std::int64_t(r.print))
      .bind(9, r.sharedAt)
      .bind(10, fresh)
      .run();
  // Read back because an existing row kept its earlier id, and then the fresh one was never
  // stored.
  auto s = db_.prepare("SELECT share_id FROM shares WHERE project_id = ? AND member_id = ? AND diagram_id = ?");
  s.bind(1, projectId).bind(2, r.memberId).bind(3, r.diagramId);
  return s.step() ? s.text(0) : fresh;
}

std::optional<ProjectStore::Snapshot> ProjectStore::snapshot(std::string_view projectId, std::int64_t atOrBefore) {
  auto lock = db_.lock();
  // The nearest snapshot at or below the revision: with snapshots at 1, 50 and 100, asking for 70
  // gives the one at 50.
  auto s = db_.prepare("SELECT revision, bytes FROM snapshots WHERE project_id = ? AND revision <= ? "
                       "ORDER BY revision DESC LIMIT 1");
  s.bind(1, projectId).bind(2, atOrBefore);
  if (!s.step()) return std::nullopt;
  return Snapshot{s.integer(0), s.text(1)};
}

std::optional<std::int64_t> ProjectStore::latestSnapshot(std::string_view projectId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT MAX(revision) FROM snapshots WHERE project_id = ?");
  s.bind(1, projectId);
  // MAX over no rows still returns one row, holding null, so it is maybeInteger that tells when
  // there is no snapshot.
  return s.step() ? s.maybeInteger(0) : std::nullopt;
}

std::int64_t ProjectStore::floor(std::string_view projectId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT MIN(revision) FROM snapshots WHERE project_id = ?");
  s.bind(1, projectId);
  return s.step() ? s.maybeInteger(0).value_or(1) : 1;
}

bool ProjectStore::storeSnapshot(std::string_view projectId, std::int64_t revision, std::string_view bytes) {
  auto lock = db_.lock();
  auto exists = db_.prepare("SELECT 1 FROM projects WHERE id = ?");
  exists.bind(1, projectId);
  // Checked under the same lock as the insert, so a snapshot that arrives after its project was
  // removed adds no row.
  if (!exists.step()) return false;
  // A snapshot already stored for this revision stays as it is, and the answer is still true.
  db_.prepare("INSERT INTO snapshots (project_id, revision, bytes) VALUES (?, ?, ?) ON CONFLICT DO NOTHING")
      .bind(1, projectId)
      .bind(2, revision)
      .bindBlob(3, bytes)
      .run();
  return true;
}

std::vector<std::int64_t> ProjectStore::snapshotRevisions(std::string_view projectId) {
  auto lock = db_.lock();
  // snapshotsToKeep relies on this ascending order.
  auto s = db_.prepare("SELECT revision FROM snapshots WHERE project_id = ? ORDER BY revision");
  s.bind(1, projectId);
  std::vector<std::int64_t> out;
  while (s.step()) out.push_back(s.integer(0));
  return out;
}

// Chooses the oldest snapshot, the keepNewest latest ones and the first in each stretch of
// `spacing` revisions; the input must be ascending. For 1, 20, 60, 80, 110, 130, 140 with
// keepNewest 2 and spacing 50, the stretches begin at 1, 60 and 110, and 130 and 140 are the
// newest, so only 20 and 80 fall out.
std::vector<std::int64_t> snapshotsToKeep(const std::vector<std::int64_t>& revisions, int keepNewest,
                                          std::int64_t spacing) {
  std::set<std::int64_t> keep;
  if (revisions.empty()) return {};
  keep.insert(revisions.front());
  // Sizes are compared before subtracting, as an unsigned difference would wrap when there are
  // fewer revisions than keepNewest.
  for (std::size_t i = revisions.size() > std::size_t(keepNewest) ? revisions.size() - std::size_t(keepNewest) : 0;
       i < revisions.size(); ++i) {
    keep.insert(revisions[i]);
  }
  std::optional<std::int64_t> stretch;
  for (const std::int64_t r : revisions) {
    // A spacing of 0 or less makes each revision a stretch of its own, so all are kept.
    const std::int64_t s = spacing > 0 ? r / spacing : r;
    if (stretch != s) keep.insert(r);
    stretch = s;
  }
  // The set hands the revisions out ascending and without duplicates, as the binary search in
  // thinSnapshots requires.
  return {keep.begin(), keep.end()};
}

void ProjectStore::thinSnapshots(std::string_view projectId, int keepNewest, std::int64_t spacing) {
  const std::vector<std::int64_t> all = snapshotRevisions(projectId);
  const std::vector<std::int64_t> keep = snapshotsToKeep(all, keepNewest, spacing);
  // The kept revisions all come from the full list, so equal sizes mean that nothing is to be
  // deleted.
  if (keep.size() == all.size()) return;
  auto lock = db_.lock();
  Transaction t(db_);
  // The lock was released after the list was read. Deleting only revisions on that list leaves
  // alone a snapshot of a new revision stored in the meantime.
  for (const std::int64_t r : all) {
    if (std::binary_search(keep.begin(), keep.end(), r)) continue;
    db_.prepare("DELETE FROM snapshots WHERE project_id = ? AND revision = ?").bind(1, projectId).bind(2, r).run();
  }
  t.commit();
}

} // namespace server
