#pragma once
// The recent-files list's rules as plain functions over the list, and its storage in QSettings
// under a key per member and server.
#include "Window/RecentFile.h"

#include "KestrovaServer/ProjectItem.h"
#include "KestrovaServer/Session.h"
#include "KestrovaServer/SharedItem.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace RecentRules {

// Unpinned entries kept at most; pinned ones never count.
inline constexpr int keep = 30;
// Entries of the recent-files menu.
inline constexpr int menuSize = 15;

// "kestrova.recent.signed-out", or "kestrova.recent.<memberId>@<host>" (the whole server text
// when it has no host).
QString key(const std::optional<Session>& session);
QList<RecentFile> load(const QString& key);
void store(const QString& key, const QList<RecentFile>& list);

// The member's server lists, for an entry's kind and detail.
struct Lists {
  const std::vector<ProjectItem>* projects = nullptr;
  const std::vector<SharedItem>* shared = nullptr;
};

// Puts the project at the front (kind, detail, pin and bookmark as the list and the server lists
// say) and trims the list. "new:" and "past:" ids are not remembered: answers false.
bool remember(QList<RecentFile>& list, const QString& id, const QString& name, std::optional<std::int64_t> revision,
              const Lists& lists, const QDateTime& now);
// Drops the oldest unpinned entries past `keep`.
void trim(QList<RecentFile>& list);
// Removes every entry with the id; the first such entry, if there was one.
std::optional<RecentFile> forget(QList<RecentFile>& list, const QString& id);
// Keeps the pinned entries only.
void clearUnpinned(QList<RecentFile>& list);
// Pinned becomes unpinned (absent), anything else pinned; false when no entry has the id.
bool togglePin(QList<RecentFile>& list, const QString& id);

// What is shown: everything until the server lists were fetched; then local entries, entries
// opened after the fetch, and those whose project is still in one of the lists.
QList<RecentFile> shown(const QList<RecentFile>& list, const std::optional<QDateTime>& listedAt, const Lists& lists);
// The menu's entries: pinned ones first, then the others, at most menuSize.
QList<RecentFile> menu(const QList<RecentFile>& shown);

} // namespace RecentRules
