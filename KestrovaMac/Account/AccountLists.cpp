// The member's server lists and the recent list kept in step with the server's.
#include "Account/AccountActions.h"

#include "Window/WindowError.h"

#include "KestrovaServer/SessionStore.h"
#include "KestrovaServer/Words.h"

#include <QTimeZone>

#include <algorithm>

namespace AccountActions {
namespace {

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
};

// Runs the call to its end and keeps its value or its failure, so that several calls started at
// once can be awaited one after another.
template <typename T>
QCoro::Task<Outcome<T>> outcome(QCoro::Task<T> call) {
  Outcome<T> out;
  try {
    out.value.emplace(co_await std::move(call));
  } catch (...) {
    out.error = std::current_exception();
  }
  co_return out;
}

} // namespace

QCoro::Task<void> refresh(AppModel& model) {
  AccountState& account = AccountState::of(model);
  const std::shared_ptr<KestrovaClient> client = account.client();
  if (!client) co_return;
  QPointer<AppModel> self(&model);
  model.setBusy(true);
  // The three lists are asked for at once; the answers are taken in a fixed order.
  auto projects = outcome(client->projects());
  auto shared = outcome(client->shared());
  auto trash = outcome(client->trash());
  Outcome<std::vector<ProjectItem>> ownList = co_await std::move(projects);
  Outcome<std::vector<SharedItem>> sharedList = co_await std::move(shared);
  if (ownList.error || sharedList.error) {
    co_await std::move(trash);
    if (!self) co_return;
    const std::exception_ptr error = ownList.error ? ownList.error : sharedList.error;
    const QString code = WindowErrors::serverCode(error);
    if (code == QLatin1String("AUTH_REQUIRED") || code == QLatin1String("TAMPERED")) {
      // The server no longer knows this session: back to the sign-in view with its word.
      if (!account.memoryOnly()) SessionStore::remove();
      account.stopNotices();
      account.setClient(nullptr);
      self->setError(L(QStringLiteral("다시 로그인해 주세요 — {0}"), AppModel::words(error)));
    } else {
      self->setError(AppModel::words(error));
    }
    self->setBusy(false);
    co_return;
  }
  if (!self) co_return;
  account.setLists(std::move(*ownList.value), std::move(*sharedList.value), QDateTime::currentDateTimeUtc());
  co_await syncRecent(account);
  Outcome<std::optional<TrashList>> trashList = co_await std::move(trash);
  if (!self) co_return;
  if (trashList.value && *trashList.value) {
    account.setTrash((*trashList.value)->items, (*trashList.value)->days);
  } else {
    account.setTrash({}, std::nullopt);
  }
  self->setError(std::nullopt);
  account.startNotices();
  self->setBusy(false);
}

QDateTime serverTime(const QString& text) {
  QDateTime at = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
  if (!at.isValid()) return QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
  at.setTimeZone(QTimeZone::utc());
  return at;
}

RecentFile recentEntry(const RecentProject& item) {
  RecentFile entry;
  entry.id = item.projectId;
  entry.name = item.name;
  if (item.shared()) {
    entry.kind = RecentFile::Kind::shared;
    QStringList who;
    if (item.ownerName) who << *item.ownerName;
    if (item.ownerEmail) who << *item.ownerEmail;
    entry.detail = who.join(QLatin1Char(' '));
  } else {
    entry.kind = RecentFile::Kind::server;
    entry.detail = item.sourceFile;
  }
  entry.at = serverTime(item.openedOn);
  if (item.pinned) entry.pinned = true;
  return entry;
}

QList<RecentFile> mergeRecent(const QList<RecentFile>& local, const std::vector<RecentProject>& server,
                              const QDateTime& start) {
  QSet<QString> known;
  for (const RecentProject& item : server) known.insert(item.projectId);
  QList<RecentFile> out;
  for (const RecentFile& entry : local)
    if (entry.kind != RecentFile::Kind::local && entry.at >= start && !known.contains(entry.id)) out << entry;
  for (const RecentProject& item : server) out << recentEntry(item);
  for (const RecentFile& entry : local)
    if (entry.kind == RecentFile::Kind::local) out << entry;
  std::stable_sort(out.begin(), out.end(), [](const RecentFile& a, const RecentFile& b) { return a.at > b.at; });
  return out;
}

QCoro::Task<void> syncRecent(AccountState& account) {
  const std::shared_ptr<KestrovaClient> client = account.client();
  if (!client) co_return;
  QPointer<AccountState> self(&account);
  // Every change queued here reaches the server before its list is read.
  co_await account.recentCallsDone();
  if (!self) co_return;
  const QDateTime start = QDateTime::currentDateTimeUtc();
  std::optional<std::vector<RecentProject>> server;
  try {
    server = co_await client->recent();
  } catch (...) {
    co_return; // the local list stays as it is
  }
  if (!self || !server) co_return;
  // Signed out or in as someone else meanwhile: the answer belongs to no one here.
  if (!self->client() || self->client()->session().token != client->session().token) co_return;
  self->setRecent(mergeRecent(self->recent(), *server, start));
  self->setRecentFromServer(true);
}

} // namespace AccountActions
