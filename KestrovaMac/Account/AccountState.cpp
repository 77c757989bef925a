#include "Account/AccountState.h"

#include "Account/AccountActions.h"
#include "Account/DesktopNotifier.h"
#include "Window/AppModel.h"

#include "KestrovaServer/LiveSocket.h"
#include "KestrovaServer/SessionStore.h"
#include "KestrovaServer/Words.h"

#include <QGuiApplication>
#include <QSettings>

#ifndef KESTROVA_DEFAULT_SERVER
#define KESTROVA_DEFAULT_SERVER "https://server.kestrova.invalid"
#endif

AccountState::AccountState(AccountSwitches switches, QObject* parent)
    : WindowAccount(std::move(switches), parent), notifier_(std::make_unique<DesktopNotifier>()) {
  // A fixed server wins over the last server signed in to.
  const std::optional<QString>& fixed = this->switches().server;
  server_ = fixed ? *fixed : QSettings().value(QStringLiteral("lastServer"), defaultServer()).toString();
  health_ = {QStringLiteral("checking"), L(QStringLiteral("서버 확인 중…"))};
  isActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  noticePinger_.setSingleShot(false);
  refreshLists = [](AppModel& model) { return AccountActions::refresh(model); };
  notifier_->clicked = [this](const DesktopNotifier::Clicked& clicked) { noticeClicked(clicked); };

  if (memoryOnly()) {
    // Nothing of a memory-only run reaches the secret service: the device tokens of its sign-ins
    // stay in memory too.
    SessionStore::setMode(SessionStore::Mode::memory);
    return;
  }
  const std::optional<Session> stored = SessionStore::load();
  // With a fixed server, only a session of exactly that server is used.
  if (!stored || (fixed && stored->server != server_)) return;
  server_ = stored->server;
  setClient(std::make_shared<KestrovaClient>(*stored, &network_));
}

AccountState::~AccountState() {
  noticePinger_.stop();
  noticeSocket_.reset();
}

AccountState& AccountState::instance(AccountSwitches switches) {
  static AccountState* one = new AccountState(std::move(switches)); // lives as long as the process
  return *one;
}

AccountState& AccountState::of(const AppModel& model) {
  auto* account = qobject_cast<AccountState*>(&model.account());
  Q_ASSERT(account);
  return *account;
}

QString AccountState::defaultServer() { return QStringLiteral(KESTROVA_DEFAULT_SERVER); }

void AccountState::setServer(QString value) {
  if (value == server_) return;
  server_ = std::move(value);
  emit serverChanged();
}

void AccountState::setLists(std::vector<ProjectItem> projectList, std::vector<SharedItem> sharedList,
                            std::optional<QDateTime> at) {
  const bool changed = projectList != projects || sharedList != shared || at != listedAt;
  projects = std::move(projectList);
  shared = std::move(sharedList);
  listedAt = std::move(at);
  if (changed) emit listsChanged();
}

void AccountState::setTrash(std::vector<TrashItem> items, std::optional<qint64> days) {
  setTrashItems(std::move(items));
  setTrashDays(days);
}

void AccountState::setTrashItems(std::vector<TrashItem> items) {
  if (items == trash_) return;
  trash_ = std::move(items);
  emit trashChanged();
}

void AccountState::setTrashDays(std::optional<qint64> days) {
  if (days == trashDays_) return;
  trashDays_ = days;
  emit trashDaysChanged();
}

void AccountState::setMemberSettings(std::optional<MemberSettings> value) {
  if (value == memberSettings_) return;
  memberSettings_ = std::move(value);
  emit memberSettingsChanged();
}

void AccountState::setHealth(Health value) {
  health_ = std::move(value);
  emit healthChanged();
}
