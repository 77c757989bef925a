// The recent-files list as the window sees it: remembering what it opened, forgetting, clearing,
// pinning, the shown list, and the target that opens an entry in a new window. The list belongs to
// the account and is stored under the member's key after every change.
#include "Window/AppModel.h"

#include "Window/RecentRules.h"

// Keeps the account's recent list and builds the targets that open a project in another window.
// Each change follows one path: copy the list, let RecentRules alter the copy, hand it back with
// setRecent, then queue the matching server call. Entries that exist only locally cause no such
// call when they are remembered, forgotten or pinned.
void AppModel::remember(const QString& id, const QString& name, std::optional<std::int64_t> revision) {
  QList<RecentFile> list = account_.recent();
  if (!RecentRules::remember(list, id, name, revision, account_.lists(), QDateTime::currentDateTimeUtc())) return;
  account_.setRecent(std::move(list));
  // A revision marks a server project. The lambda copies id because the queued call may run after
  // the reference is gone.
  if (revision) account_.queueRecentCall([id](KestrovaClient& c) { return c.openedProject(id); });
}

void AppModel::forget(const QString& id) {
  QList<RecentFile> list = account_.recent();
  const auto found = RecentRules::forget(list, id);
  if (!found) return;
  account_.setRecent(std::move(list));
  // The kind comes from the removed entry that forget returned, since the list no longer holds it.
  if (found->kind != RecentFile::Kind::local)
    account_.queueRecentCall([id](KestrovaClient& c) { return c.forgetRecent(id); });
}

void AppModel::clearRecent() {
  QList<RecentFile> list = account_.recent();
  RecentRules::clearUnpinned(list);
  account_.setRecent(std::move(list));
  account_.queueRecentCall([](KestrovaClient& c) { return c.clearRecent(); });
}

void AppModel::togglePin(const QString& id) {
  QList<RecentFile> list = account_.recent();
  if (!RecentRules::togglePin(list, id)) return;
  // Copied, not moved: the loop below still reads the list.
  account_.setRecent(list);
  for (const auto& e : list)
    if (e.id == id && e.kind != RecentFile::Kind::local) {
      // Read after the toggle, so the server is told the resulting state and not merely to flip
      // its own.
      const bool pinned = e.isPinned();
      account_.queueRecentCall([id, pinned](KestrovaClient& c) { return c.pinRecent(id, pinned); });
      break;
    }
}

QList<RecentFile> AppModel::shownRecent() const {
  return RecentRules::shown(account_.recent(), account_.listedAt, account_.lists());
}

WindowTarget AppModel::newWindowTarget(const RecentFile& entry) {
  WindowTarget target;
  if (entry.kind == RecentFile::Kind::local) {
    target.local = entry.id;
  } else {
    target.project = entry.id;
    target.name = entry.name;
  }
  return target;
}

std::optional<WindowTarget> AppModel::newWindowTarget(std::optional<QString> diagram) const {
  // A new project has nothing stored that a second window could open.
  if (!opened_ || opened_->isNew()) return std::nullopt;
  WindowTarget target;
  target.diagram = std::move(diagram);
  // Tested before opened_->revision, so a window showing a past revision passes on that revision
  // and its project id, not the id it is opened under.
  if (past_) {
    target.project = past_->projectId;
    target.name = past_->name;
    target.revision = past_->revision;
  } else if (opened_->revision) {
    target.project = opened_->id;
    target.name = opened_->name;
  } else {
    target.local = opened_->id;
  }
  return target;
}
