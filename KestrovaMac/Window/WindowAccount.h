#pragma once
// What the window models share of the account: the signed-in client, the recent-files list per
// member and server, the drawing options and the windows open. AccountState (Account/) is the one
// application-wide instance and adds the server address, the sign-in, the server lists beyond
// these and the notice channel; the window models read and change it on the main thread.
#include "Window/DiagramColors.h"
#include "Window/RecentFile.h"
#include "Window/RecentRules.h"

#include "KestrovaServer/KestrovaClient.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppModel;

class WindowAccount : public QObject {
  Q_OBJECT
public:
  explicit WindowAccount(QObject* parent = nullptr);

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

private:
  QCoro::Task<void> drainRecentCalls();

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
};
