#pragma once
// What the window models share of the account: the signed-in client, the recent-files list per
// member and server, the drawing options and the windows open. The account subsystem builds its
// sign-in and lists around this; the window models read and change it on the main thread.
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
  // Reloads the server lists; the account's sign-in installs it. None does nothing.
  std::function<QCoro::Task<void>()> refreshLists;

  const QList<RecentFile>& recent() const { return recent_; }
  const QString& recentKey() const { return recentKey_; }
  void setRecent(QList<RecentFile> list); // stores it
  RecentRules::Lists lists() const { return {&projects, &shared}; }
  // Server calls about the recent list run one after the other; their failures are dropped.
  void queueRecentCall(std::function<QCoro::Task<void>(KestrovaClient&)> call);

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
  void recentChanged();
  void colorsChanged();
  void commentsChanged();
  void themeChanged();

private:
  QCoro::Task<void> drainRecentCalls();

  std::shared_ptr<KestrovaClient> client_;
  QList<RecentFile> recent_;
  QString recentKey_;
  std::deque<std::function<QCoro::Task<void>(KestrovaClient&)>> recentCalls_;
  bool draining_ = false;
  DiagramColors colors_;
  bool comments_ = true;
  QString theme_;
};
