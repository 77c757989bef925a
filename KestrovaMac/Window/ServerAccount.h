#pragma once
// What the subsystems beside Account/ (the server projects sheet, the settings pages, the
// updater) read of the application-wide account and ask of it: the server address and the network
// access to it, the trash, the member's settings and the notice mail switch, with their change
// signals, and the server project actions of a window. AccountState (Account/) is the one
// implementation; those folders reach it only through this class, so none of them includes
// Account/.
#include "Window/WindowAccount.h"

#include "KestrovaServer/MemberSettings.h"
#include "KestrovaServer/ProjectItem.h"
#include "KestrovaServer/TrashItem.h"

#include <QCoro/QCoroTask>

#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class AppModel;

class ServerAccount : public WindowAccount {
  Q_OBJECT
public:
  using WindowAccount::WindowAccount;

  // The account of a window model: every window model of the application is made over one.
  static ServerAccount& of(const AppModel& model);

  QNetworkAccessManager* network() { return &network_; }

  const QString& server() const { return server_; }
  void setServer(QString value);

  const std::vector<TrashItem>& trash() const { return trash_; }
  const std::optional<qint64>& trashDays() const { return trashDays_; }
  void setTrash(std::vector<TrashItem> items, std::optional<qint64> days);
  void setTrashItems(std::vector<TrashItem> items);
  void setTrashDays(std::optional<qint64> days);
  const std::optional<MemberSettings>& memberSettings() const { return memberSettings_; }
  void setMemberSettings(std::optional<MemberSettings> value);
  bool noticeMail() const { return noticeMail_; }
  void setNoticeMail(bool value);

  // ---- The server project actions of a window (its busy flag, error line and notice) ----
  // The days the project stays in the trash, or none with the error shown.
  virtual QCoro::Task<std::optional<qint64>> trashServerProject(AppModel& model, ProjectItem item) = 0;
  virtual QCoro::Task<void> restoreServerProject(AppModel& model, QString id, QString name) = 0;
  virtual QCoro::Task<void> deleteServerProject(AppModel& model, QString id, QString name) = 0;
  virtual QCoro::Task<void> emptyServerTrash(AppModel& model) = 0;
  // Throws the server's error; the lists get the tags as the server stored them.
  virtual QCoro::Task<void> setTags(AppModel& model, QString id, QStringList tags) = 0;

signals:
  void serverChanged();
  void trashChanged();
  void trashDaysChanged();
  void memberSettingsChanged();
  void noticeMailChanged();

private:
  QNetworkAccessManager network_;
  QString server_;
  std::vector<TrashItem> trash_;
  std::optional<qint64> trashDays_;
  std::optional<MemberSettings> memberSettings_;
  bool noticeMail_ = true;
};
