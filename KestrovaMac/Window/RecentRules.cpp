/*
 * Builds the recent-files list and applies its rules to a QList the caller owns; only load and
 * store touch QSettings. New entries go in at the front, so list order doubles as age, and trim
 * relies on that by cutting from the back. remember rebuilds an entry and ends with trim, while
 * shown and menu leave their input alone and return a filtered or reordered copy.
 */
#include "Window/RecentRules.h"

#include <QSettings>
#include <QUrl>

namespace RecentRules {

QString key(const std::optional<Session>& session) {
  if (!session) return QStringLiteral("kestrova.recent.signed-out");
  const QUrl url(session->server);
  // Scheme, port and path stay out of the key, so a changed path on the same host keeps the same
  // list.
  const QString host = url.isValid() && !url.host().isEmpty() ? url.host() : session->server;
  return QStringLiteral("kestrova.recent.") + session->member.memberId + QLatin1Char('@') + host;
}

QList<RecentFile> load(const QString& key) {
  return RecentFiles::decode(QSettings().value(key).toByteArray());
}

void store(const QString& key, const QList<RecentFile>& list) { QSettings().setValue(key, RecentFiles::encode(list)); }

namespace {
template <class Item>
const Item* firstWith(const QList<Item>& list, const QString& id) {
  for (const auto& e : list)
    if (e.id == id) return &e;
  return nullptr;
}
template <class Item>
const Item* listed(const std::vector<Item>* list, const QString& id) {
  if (list)
    for (const auto& item : *list)
      if (item.projectId == id) return &item;
  return nullptr;
}
} // namespace

bool remember(QList<RecentFile>& list, const QString& id, const QString& name, std::optional<std::int64_t> revision,
              const Lists& lists, const QDateTime& now) {
  if (id.startsWith(QLatin1String("new:")) || id.startsWith(QLatin1String("past:"))) return false;
  // Points into list, so it must be read before removeIf below; the new entry copies its bookmark,
  // detail or pin from it.
  const RecentFile* earlier = firstWith(list, id);
  RecentFile entry;
  entry.id = id;
  entry.name = name;
  entry.at = now;
  if (!revision) {
    entry.kind = RecentFile::Kind::local;
    entry.detail = id;
    if (earlier) entry.bookmark = earlier->bookmark;
  } else {
    if (const SharedItem* shared = listed(lists.shared, id)) {
      entry.kind = RecentFile::Kind::shared;
      entry.detail = shared->ownerName ? *shared->ownerName + QLatin1Char(' ') + shared->ownerEmail : shared->ownerEmail;
    } else {
      entry.kind = RecentFile::Kind::server;
      const ProjectItem* own = listed(lists.projects, id);
      // The source file from the member's own list wins; without one the detail already stored is
      // carried over rather than lost.
      if (own && own->sourceFile) entry.detail = own->sourceFile;
      else if (earlier) entry.detail = earlier->detail;
    }
  }
  if (earlier) entry.pinned = earlier->pinned;
  list.removeIf([&](const RecentFile& e) { return e.id == id; });
  list.prepend(entry);
  trim(list);
  return true;
}

void trim(QList<RecentFile>& list) {
  qsizetype unpinned = 0;
  for (const auto& e : list)
    if (!e.isPinned()) ++unpinned;
  // With 32 unpinned entries and keep at 30, the walk from the back removes two and steps over
  // pinned ones. Going backwards keeps the lower indexes right after removeAt.
  for (qsizetype i = list.size() - 1; i >= 0 && unpinned > keep; --i)
    if (!list[i].isPinned()) {
      list.removeAt(i);
      --unpinned;
    }
}

std::optional<RecentFile> forget(QList<RecentFile>& list, const QString& id) {
  const RecentFile* first = firstWith(list, id);
  if (!first) return std::nullopt;
  // Copied first, because the pointer leads into the list that removeIf changes.
  RecentFile found = *first;
  list.removeIf([&](const RecentFile& e) { return e.id == id; });
  return found;
}

void clearUnpinned(QList<RecentFile>& list) {
  list.removeIf([](const RecentFile& e) { return !e.isPinned(); });
}

bool togglePin(QList<RecentFile>& list, const QString& id) {
  for (auto& e : list)
    if (e.id == id) {
      // Unpinned is stored as absent, not as false, since operator== tells the two apart.
      if (e.isPinned()) e.pinned.reset();
      else e.pinned = true;
      return true;
    }
  return false;
}

QList<RecentFile> shown(const QList<RecentFile>& list, const std::optional<QDateTime>& listedAt, const Lists& lists) {
  if (!listedAt) return list;
  QList<RecentFile> out;
  for (const auto& e : list)
    if (e.kind == RecentFile::Kind::local || e.at > *listedAt || listed(lists.projects, e.id) || listed(lists.shared, e.id))
      out.push_back(e);
  return out;
}

QList<RecentFile> menu(const QList<RecentFile>& shown) {
  QList<RecentFile> out;
  for (const auto& e : shown)
    if (e.isPinned()) out.push_back(e);
  // Two passes keep the order within each group: with 4 pinned and 20 others, the menu holds the 4
  // and then the first 11 others.
  for (const auto& e : shown)
    if (!e.isPinned()) out.push_back(e);
  if (out.size() > menuSize) out.resize(menuSize);
  return out;
}

} // namespace RecentRules
