/*
 * Reads and writes a project's rows in the shares table, partly with SQL here and partly through
 * ProjectStore. A put first reduces the asked rights, then looks for a share of the same member
 * and diagram, and stores the result as new or as a change of that one. Its flags tell the caller
 * whether the grantee's access really moved.
 */
#include "ShareBook.h"

#include "ApiError.h"
#include "Database.h"

namespace server {

namespace {

// Leaves out the time and the id, so storing the same rights again does not count as a change.
bool sameRights(const ShareRow& a, const ShareRow& b) {
  return a.view == b.view && a.edit == b.edit && a.saveOwner == b.saveOwner && a.saveOwn == b.saveOwn &&
         a.print == b.print;
}

} // namespace

ShareRow grantable(ShareRow asked) {
  asked.view = true;
  if (!asked.diagramId.empty()) asked.edit = false;
  // Must come after edit is settled: a diagram share asked with edit and saveOwner loses edit
  // first, and so saveOwner too.
  asked.saveOwner = asked.saveOwner && asked.edit;
  return asked;
}

std::vector<Grant> ShareBook::list(std::string_view projectId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT s.member_id, s.diagram_id, s.can_view, s.can_edit, s.save_owner, s.save_own, "
                       "s.can_print, s.shared_at, s.share_id, m.email, m.name FROM shares s "
                       "JOIN members m ON m.id = s.member_id WHERE s.project_id = ? "
                       "ORDER BY s.shared_at, s.share_id");
  s.bind(1, projectId);
  std::vector<Grant> out;
  while (s.step()) {
    out.push_back({ShareRow{s.text(0), s.text(1), s.integer(2) != 0, s.integer(3) != 0, s.integer(4) != 0,
                            s.integer(5) != 0, s.integer(6) != 0, s.integer(7), s.text(8)},
                   s.text(9), s.text(10)});
  }
  return out;
}

ShareBook::Put ShareBook::put(std::string_view projectId, const ShareRow& asked) {
  auto lock = db_.lock();
  Transaction t(db_);
  Put out;
  out.stored = grantable(asked);
  std::optional<ShareRow> before;
  for (const ShareRow& s : projects_.shares(projectId, out.stored.memberId)) {
    // Member and diagram together identify a share, so one member can hold a whole-project share
    // beside shares of single diagrams.
    if (s.diagramId == out.stored.diagramId) before = s;
  }
  if (!before) {
    auto count = db_.prepare("SELECT COUNT(*) FROM shares WHERE project_id = ?");
    count.bind(1, projectId);
    // Only a new share is counted: with 199 rows it goes in, with 200 it throws before the commit,
    // while existing shares can still change.
    if (count.step() && std::size_t(count.integer(0)) >= mostPerProject) throw ApiError(400, "SHARES_TOO_MANY");
  } else {
    // Keeps the first time, so a change of rights does not move the share in the list.
    out.stored.sharedAt = before->sharedAt;
  }
  out.made = !before;
  out.changed = !before || !sameRights(*before, out.stored);
  out.stored.shareId = projects_.share(projectId, out.stored);
  t.commit();
  return out;
}

std::optional<ShareRow> ShareBook::find(std::string_view projectId, std::string_view shareId) {
  for (const ShareRow& s : projects_.shares(projectId)) {
    if (s.shareId == shareId) return s;
  }
  return std::nullopt;
}

void ShareBook::remove(std::string_view projectId, std::string_view shareId) {
  auto lock = db_.lock();
  db_.prepare("DELETE FROM shares WHERE project_id = ? AND share_id = ?").bind(1, projectId).bind(2, shareId).run();
}

} // namespace server
