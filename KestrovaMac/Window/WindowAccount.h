#pragma once
// What the window models share of the account: the signed-in client, the recent-files list per
// member and server, the drawing options, the launch switches and the registry of the document
// windows (which model belongs to which window, which one is in front). AccountState (Account/)
// is the one application-wide instance and adds the server address, the sign-in, the server lists
// beyond these and the notice channel; the window models read and change it on the main thread.
#include "Window/AccountSwitches.h"
#include "Window/DiagramColors.h"
#include "Window/RecentFile.h"
#include "Window/RecentRules.h"

#include "KestrovaServer/KestrovaClient.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppModel;
class QWidget;

class WindowAccount : public QObject {
  Q_OBJECT
public:
  explicit WindowAccount(AccountSwitches switches = {}, QObject* parent = nullptr);
  ~WindowAccount() override;

  const AccountSwitches& switches() const { return switches_; }
  bool memoryOnly() const { return switches_.memoryOnly; }

  const std::shared_ptr<KestrovaClient>& client() const { return client_; }
  // A new client (or none) switches to that member's recent list when its key differs.
  void setClient(std::shared_ptr<KestrovaClient> client);

  // The member's own and shared projects, and when they were fetched.
  std::vector<ProjectItem> projects;
  std::vector<SharedItem> shared;
  std::optional<QDateTime> listedAt;
  // Reloads the server lists for the window (its busy flag and error line); AccountState installs
  // it. None does nothing.
  std::function<QCoro::Task<void>(AppModel&)> refreshLists;

  const QList<RecentFile>& recent() const { return recent_; }
  // Whether `recent` was last filled from the server's list; false again after an account switch.
  bool recentFromServer() const { return recentFromServer_; }
  void setRecentFromServer(bool value);
  const QString& recentKey() const { return recentKey_; }
  void setRecent(QList<RecentFile> list); // stores it
  RecentRules::Lists lists() const { return {&projects, &shared}; }
  // Server calls about the recent list run one after the other, each with the client signed in
  // when it was queued (a change of one member never reaches another's list); failures are dropped.
  void queueRecentCall(std::function<QCoro::Task<void>(KestrovaClient&)> call);
  // Ends once every queued recent-list call has reached the server.
  QCoro::Task<void> recentCallsDone();

  DiagramColors colors() const { return colors_; }
  void setColors(const DiagramColors& colors);
  bool comments() const { return comments_; }
  void setComments(bool on);
  QString theme() const { return theme_; }
  void setTheme(const QString& theme);

  // The window models alive, for the read-only-copy rule.
  QList<QPointer<AppModel>> windows;

  // ---- The window registry (the one the application and the menu commands use) ----
  // The models of the open document windows, in the order they were attached.
  QList<AppModel*> attached() const;
  // The model of the active document window; none when no document window is open.
  AppModel* front() const;
  // Registers a shown window's model; the first one becomes the front one when there is none.
  void attach(AppModel& model);
  // Ties the model to its window: the window becoming active makes the model the front one; a
  // window that closed (or went) detaches its model.
  void found(AppModel& model, QWidget* window);
  QWidget* windowOf(const AppModel& model) const;
  // The window's model becomes the front one (a new window opens in front).
  void bringToFront(AppModel& model);
  // Forgets the model; when it was in front, the last one attached becomes the front one.
  void detach(AppModel& model);
  // A model tied to no window, for menu commands and the settings while no document window is in
  // front; never attached, never the front one.
  AppModel& spare();
  // The model commands act on: the front one, else the spare one.
  AppModel& target();

signals:
  void clientChanged();
  // projects, shared or listedAt changed: the shown recent list may have changed with them.
  void listsChanged();
  void recentChanged();
  void recentFromServerChanged();
  void recentCallsDrained();
  void colorsChanged();
  void commentsChanged();
  void themeChanged();
  void frontChanged();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QCoro::Task<void> drainRecentCalls();
  void setFront(AppModel* model);

  std::shared_ptr<KestrovaClient> client_;
  QList<RecentFile> recent_;
  QString recentKey_;
  bool recentFromServer_ = false;
  struct RecentCall {
    std::shared_ptr<KestrovaClient> client;
    std::function<QCoro::Task<void>(KestrovaClient&)> call;
  };
  std::deque<RecentCall> recentCalls_;
  bool draining_ = false;
  DiagramColors colors_;
  bool comments_ = false;
  QString theme_;
  AccountSwitches switches_;
  QList<QPointer<AppModel>> attached_;
  QHash<const AppModel*, QPointer<QWidget>> windowOf_;
  QPointer<AppModel> front_;
  std::unique_ptr<AppModel> spare_;
};
