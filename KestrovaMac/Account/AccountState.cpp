/*
 * Brings the account to its start-up state, hands it to callers and passes server project actions
 * on to AccountActions. The constructor settles the server address before it looks for a stored
 * session, because that session may replace the address. The setters assign first and signal
 * afterwards, so a slot that reads the account sees the new values.
 */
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
    : ServerAccount(std::move(switches), parent), notifier_(std::make_unique<DesktopNotifier>()) {
  // A fixed server wins over the last server signed in to.
  const std::optional<QString>& fixed = this->switches().server;
  // `fixed` refers to the switches held by the base: the parameter hides the accessor and has
  // already been moved from. The built-in address counts only when the settings hold no
  // "lastServer".
  setServer(fixed ? *fixed : QSettings().value(QStringLiteral("lastServer"), defaultServer()).toString());
  health_ = {QStringLiteral("checking"), L(QStringLiteral("서버 확인 중…"))};
  isActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  noticePinger_.setSingleShot(false);
  refreshLists = [](AppModel& model) { return AccountActions::refresh(model); };
  notifier_->clicked = [this](const DesktopNotifier::Clicked& clicked) { noticeClicked(clicked); };

  if (memoryOnly()) {
    // Nothing of a memory-only run reaches the secret service: the device tokens of its sign-ins
    // stay in memory too.
    SessionStore::setMode(SessionStore::Mode::memory);
    // Leaves before load(), so a session kept by an earlier run is not picked up.
    return;
  }
  const std::optional<Session> stored = SessionStore::load();
  // With a fixed server, only a session of exactly that server is used.
  if (!stored || (fixed && stored->server != server())) return;
  // With a fixed server this changes nothing, as both addresses are equal by now. Without one it
  // makes the address follow the session the client is built from.
  setServer(stored->server);
  setClient(std::make_shared<KestrovaClient>(*stored, network()));
}

AccountState::~AccountState() {
  // Members are destroyed in reverse order, so without these two lines the socket would outlive
  // noticePinger_ and notifier_.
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

void AccountState::setLists(std::vector<ProjectItem> projectList, std::vector<SharedItem> sharedList,
                            std::optional<QDateTime> at) {
  // Compared before the moves below empty the arguments. One signal follows all three assignments,
  // so no listener sees new projects beside old shared ones.
  const bool changed = projectList != projects || sharedList != shared || at != listedAt;
  projects = std::move(projectList);
  shared = std::move(sharedList);
  listedAt = std::move(at);
  if (changed) emit listsChanged();
}

void AccountState::setHealth(Health value) {
  health_ = std::move(value);
  emit healthChanged();
}

QCoro::Task<std::optional<qint64>> AccountState::trashServerProject(AppModel& model, ProjectItem item) {
  return AccountActions::trashServerProject(model, std::move(item));
}

QCoro::Task<void> AccountState::restoreServerProject(AppModel& model, QString id, QString name) {
  return AccountActions::restoreServerProject(model, std::move(id), std::move(name));
}

QCoro::Task<void> AccountState::deleteServerProject(AppModel& model, QString id, QString name) {
  return AccountActions::deleteServerProject(model, std::move(id), std::move(name));
}

QCoro::Task<void> AccountState::emptyServerTrash(AppModel& model) { return AccountActions::emptyServerTrash(model); }

QCoro::Task<void> AccountState::setTags(AppModel& model, QString id, QStringList tags) {
  return AccountActions::setTags(model, std::move(id), std::move(tags));
}
