// The member's server projects as a whole (delete, trash, restore, empty the trash, tags), the
// member's server settings and the server health shown in the toolbar.
#include "Account/AccountActions.h"

#include "Window/WindowError.h"

#include "KestrovaServer/Words.h"

namespace AccountActions {
namespace {

// An empty id would make a path such as "/projects//trash", which names another resource.
bool usableId(AppModel& model, const QString& id) {
  if (!id.isEmpty()) return true;
  // The error is shown here, so callers only have to return when the answer is false.
  model.setError(L(QStringLiteral("처리하지 못했습니다.")));
  return false;
}

bool isOpen(const AppModel& model, const QString& id) { return model.opened() && model.opened()->id == id; }

// Works on lists of any item type with projectId and tags; a list without the id comes out
// unchanged, so setTags can run it over all three lists without knowing which one holds the
// project.
template <typename Item>
void retag(std::vector<Item>& items, const QString& id, const QStringList& tags) {
  for (Item& item : items)
    if (item.projectId == id) item.tags = tags;
}

} // namespace

// No answer gives "down". An answer gives "up" only when its db text is exactly "up"; any other
// text gives "partial" and is shown as it came, so db "slow" with build "7" fills {0} with slow
// and {1} with 7.
AccountState::Health healthOf(const std::optional<KestrovaClient::Health>& answer, const QString& server) {
  if (!answer) return {QStringLiteral("down"), L(QStringLiteral("서버에 닿지 못했습니다 — {0}"), server)};
  if (answer->db == QLatin1String("up"))
    return {QStringLiteral("up"), L(QStringLiteral("서버 연결됨 — 빌드 {0}, DB 정상"), answer->build)};
  return {QStringLiteral("partial"), L(QStringLiteral("서버는 답하지만 DB 가 {0} — 빌드 {1}"), answer->db, answer->build)};
}

QCoro::Task<void> checkHealth(AccountState& account) {
  QPointer<AccountState> self(&account);
  // Read before the wait, so the text names the address that was really asked.
  const QString server = account.server();
  const std::optional<KestrovaClient::Health> answer = co_await KestrovaClient::health(server, account.network());
  if (!self) co_return;
  const AccountState::Health next = healthOf(answer, server);
  // A check that finds the same state again sets nothing.
  if (next != self->health()) self->setHealth(next);
}

QCoro::Task<void> deleteServerProject(AppModel& model, QString id, QString name) {
  const std::shared_ptr<KestrovaClient> client = AccountState::of(model).client();
  if (!client || !usableId(model, id)) co_return;
  QPointer<AppModel> self(&model);
  // Only the open project has to be closed first. When closeProject answers false, the whole
  // action ends before the server is asked to delete anything.
  if (isOpen(model, id) && !co_await model.closeProject()) co_return;
  try {
    co_await client->deleteProject(id);
  } catch (...) {
    if (self) self->setError(AppModel::words(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  // Forgotten only after the server has deleted the project; a refused call leaves the entry in
  // place.
  self->forget(id);
  co_await refresh(*self);
  // Said after refresh whatever that ended with, since the deletion itself is already done.
  if (self) self->say(L(QStringLiteral("「{0}」을(를) 서버에서 지웠습니다"), name));
}

// Unlike a deletion, this does not forget the project and says nothing itself: the caller gets the
// number of days the server answered with. No value means the project was not put in the trash by
// this call.
QCoro::Task<std::optional<qint64>> trashServerProject(AppModel& model, ProjectItem item) {
  const std::shared_ptr<KestrovaClient> client = AccountState::of(model).client();
  if (!client || !usableId(model, item.projectId)) co_return std::nullopt;
  QPointer<AppModel> self(&model);
  if (isOpen(model, item.projectId) && !co_await model.closeProject()) co_return std::nullopt;
  qint64 days = 0;
  try {
    days = co_await client->trashProject(item.projectId);
  } catch (...) {
    if (self) self->setError(AppModel::words(std::current_exception()));
    co_return std::nullopt;
  }
  // A window closed meanwhile skips only the refresh; the days are still returned, as the server
  // has done its part.
  if (self) co_await refresh(*self);
  co_return days;
}

QCoro::Task<void> restoreServerProject(AppModel& model, QString id, QString name) {
  const std::shared_ptr<KestrovaClient> client = AccountState::of(model).client();
  if (!client || !usableId(model, id)) co_return;
  QPointer<AppModel> self(&model);
  try {
    co_await client->restoreProject(id);
  } catch (...) {
    if (self) self->setError(AppModel::words(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  co_await refresh(*self);
  if (self) self->say(L(QStringLiteral("「{0}」을(를) 되돌렸습니다"), name));
}

QCoro::Task<void> emptyServerTrash(AppModel& model) {
  AccountState& account = AccountState::of(model);
  const std::shared_ptr<KestrovaClient> client = account.client();
  if (!client) co_return;
  QPointer<AppModel> self(&model);
  // The items as they were asked to go: only once the server emptied the trash do they leave the
  // recent list, so a refused call loses no entry.
  const std::vector<TrashItem> gone = account.trash();
  qint64 deleted = 0;
  try {
    deleted = co_await client->emptyTrash();
  } catch (...) {
    if (self) self->setError(AppModel::words(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  // Goes through the copy taken before the call, because account.trash() may have been replaced
  // during the wait.
  for (const TrashItem& item : gone) self->forget(item.projectId);
  co_await refresh(*self);
  // The number is the server's own count, not the size of the local copy.
  if (self) self->say(L(QStringLiteral("휴지통을 비웠습니다({0}개)"), deleted));
}

QCoro::Task<void> setTags(AppModel& model, QString id, QStringList tags) {
  AccountState& account = AccountState::of(model);
  const std::shared_ptr<KestrovaClient> client = account.client();
  if (!client) co_return;
  QPointer<AccountState> self(&account);
  // Not caught here: a failure goes on to the awaiting caller, and the lists keep their old tags.
  const QStringList stored = co_await client->setTags(id, tags);
  if (!self) co_return;
  // Copied after the call, not before it: a refresh that finished meanwhile would otherwise be
  // overwritten with older lists.
  std::vector<ProjectItem> projects = self->projects;
  std::vector<SharedItem> shared = self->shared;
  std::vector<TrashItem> trash = self->trash();
  retag(projects, id, stored);
  retag(shared, id, stored);
  retag(trash, id, stored);
  // The lists were not read again, only retagged, so their time is handed back unchanged.
  self->setLists(std::move(projects), std::move(shared), self->listedAt);
  self->setTrashItems(std::move(trash));
}

QCoro::Task<void> loadSettings(AppModel& model) {
  AccountState& account = AccountState::of(model);
  const std::shared_ptr<KestrovaClient> client = account.client();
  if (!client) co_return;
  QPointer<AppModel> self(&model);
  try {
    MemberSettings settings = co_await client->settings();
    if (self) account.setMemberSettings(std::move(settings));
  } catch (...) {
    // On failure the settings already held stay as they were.
    if (self) self->setError(AppModel::words(std::current_exception()));
  }
}

// True means the server stored the change and the account shows it. False covers no client, a
// refused call and a window that closed during the wait, when the server may already have stored
// it.
QCoro::Task<bool> saveSettings(AppModel& model, std::optional<qint64> trashDays, std::optional<bool> notifyMail) {
  AccountState& account = AccountState::of(model);
  const std::shared_ptr<KestrovaClient> client = account.client();
  if (!client) co_return false;
  QPointer<AppModel> self(&model);
  MemberSettings stored;
  try {
    stored = co_await client->putSettings(trashDays, notifyMail, std::nullopt);
  } catch (...) {
    if (self) self->setError(AppModel::words(std::current_exception()));
    co_return false;
  }
  if (!self) co_return false;
  account.setMemberSettings(stored);
  // The account keeps the mail switch separately as well, where switchNoticeMail also sets it, so
  // both are brought to the stored value even when only the days were changed.
  account.setNoticeMail(stored.notifyMail);
  // The argument only decides whether to update; the value comes from the server's answer. If 30
  // is sent and 14 is stored, the account gets 14.
  if (trashDays) account.setTrashDays(stored.trashDays);
  self->setError(std::nullopt);
  co_return true;
}

} // namespace AccountActions
