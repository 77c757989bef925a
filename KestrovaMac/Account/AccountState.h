#pragma once
// Folder Account/: the shared account (session, server lists, member settings, notices) and its
// sheets (sign-in, password, admin, API keys, the member's own AI providers). It may include Views,
// Bridge, Canvas, Edit and Window (the window model AppModel), Kit and the core; no other
// subsystem.
//
// The application-wide account: one instance, AccountState::instance(), made on first use and kept
// for the life of the process. It is the ServerAccount every window model shares (client, recent
// list, drawing settings, server address, trash, member's settings) plus the sign-in, the server
// health and the notice channel. It lives on the main thread and signals every observed change;
// the notice socket's callbacks hop to the main thread first.
//
// Methods by concern: AccountState.cpp (start-up, fields), AccountNotices.cpp (the notice
// channel). The sign-in, list and project actions of a window live in AccountActions; the window
// registry (front window, spare model) is WindowAccount's.
#include "Window/ServerAccount.h"

#include "KestrovaServer/ListReplies.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Account/DesktopNotifier.h"

class LiveSocket;

class AccountState final : public ServerAccount {
  Q_OBJECT
public:
  struct Health {
    QString level; // "checking", "up", "partial" or "down"
    QString text;
    bool operator==(const Health&) const = default;
  };

  // How long the notice banner stays, when a dropped notice socket is opened again, and how often
  // an open one is pinged. Tests shorten them.
  struct NoticeTimes {
    std::chrono::milliseconds toast{8000};
    std::chrono::milliseconds reconnect{5000};
    std::chrono::milliseconds ping{25000};
  };

  // Starts as the application does: the server address (the fixed "-server" switch, else the last
  // server signed in to, else the built-in one), the stored session (unless the session is kept in
  // memory only), the drawing settings.
  explicit AccountState(AccountSwitches switches = {}, QObject* parent = nullptr);
  ~AccountState() override;

  // (Named instance(): `shared` is the field of the projects shared with the member.) Made on the
  // first call, with the switches given then.
  static AccountState& instance(AccountSwitches switches = {});
  // The account of a window model: every window model of the application is made over one.
  static AccountState& of(const class AppModel& model);

  static QString defaultServer();

  // Projects, shared projects and when they were listed, at once.
  void setLists(std::vector<ProjectItem> projects, std::vector<SharedItem> shared, std::optional<QDateTime> at);
  const Health& health() const { return health_; }
  void setHealth(Health value); // signals on every assignment

  // ---- The notice channel (AccountNotices.cpp) ----
  const std::vector<nlohmann::json>& notices() const { return notices_; }
  void setNotices(std::vector<nlohmann::json> value); // signals on every assignment
  qint64 noticesUnread() const { return noticesUnread_; }
  void setNoticesUnread(qint64 value);
  const std::optional<nlohmann::json>& noticeToast() const { return noticeToast_; }
  void setNoticeToast(std::optional<nlohmann::json> value); // signals on every assignment
  bool noticesOpen() const { return noticeSocket_ != nullptr; }

  // Opens the channel when signed in and not open yet.
  void startNotices();
  // Closes it for good and clears the notice state.
  void stopNotices();
  QCoro::Task<void> loadNotices();
  QCoro::Task<void> markRead(nlohmann::json notice);
  QCoro::Task<void> readAllNotices();
  // A chosen notice: marked read, then its project opened in the window of `model` unless that
  // window already shows it. Never fails; an opening's failure shows in that window.
  QCoro::Task<void> openNotice(QPointer<AppModel> model, nlohmann::json notice);
  QCoro::Task<void> switchNoticeMail(bool on);
  // One message of the channel.
  void noticeMessage(const nlohmann::json& message);

  // ---- Clicked desktop notifications (AccountNoticeClicks.cpp) ----
  // A click on a desktop notification: the application comes forward, the notice waits as the
  // pending one (a newer click replaces it) and opens when it can.
  void noticeClicked(const DesktopNotifier::Clicked& clicked);
  // Opens the pending notice in the front window when someone is signed in and a document window
  // is in front; otherwise it keeps waiting (tried again each time the notice channel starts).
  void openPending();
  const std::optional<nlohmann::json>& pendingNotice() const { return pending_; }
  // Brings the application's front window forward (the application sets it).
  std::function<void()> raiseFront;

  NoticeTimes noticeTimes;
  // Whether the application is the active one; a notice that arrives while it is not also goes to
  // the desktop's notification service.
  std::function<bool()> isActive;
  DesktopNotifier& notifier() { return *notifier_; }

  // A session the secret service could not keep lives in this run's memory only: the person is
  // told once per run.
  bool sessionOnlyInMemoryTold = false;

  // The server project actions (AccountActions).
  QCoro::Task<std::optional<qint64>> trashServerProject(AppModel& model, ProjectItem item) override;
  QCoro::Task<void> restoreServerProject(AppModel& model, QString id, QString name) override;
  QCoro::Task<void> deleteServerProject(AppModel& model, QString id, QString name) override;
  QCoro::Task<void> emptyServerTrash(AppModel& model) override;
  QCoro::Task<void> setTags(AppModel& model, QString id, QStringList tags) override;

signals:
  void healthChanged();
  void noticesChanged();
  void noticesUnreadChanged();
  void noticeToastChanged();
  // The notice socket opened (again) and the server welcomed it: notices posted from now on reach it.
  void noticesOpened();

private:
  void noticeClosed(LiveSocket* socket, int code);
  void noticePing(LiveSocket* socket);
  void noticeLoaded(std::uint64_t ticket, const nlohmann::json& data);
  // System notifications are skipped for memory-only runs and UI tests.
  bool quietDesktop() const;

  Health health_;
  std::vector<nlohmann::json> notices_;
  qint64 noticesUnread_ = 0;
  std::optional<nlohmann::json> noticeToast_;
  // Notices the socket brought while a list load was out, each with the newest load started
  // before it: the list and its count answer for the moment the server read them, so a notice
  // pushed later must not be lost when that answer lands after it.
  struct PushedNotice {
    std::uint64_t afterLoad;
    nlohmann::json notice;
  };
  std::vector<PushedNotice> noticesPushed_;
  std::uint64_t noticeLoadsStarted_ = 0, noticeLoadShown_ = 0;
  int noticeLoadsOut_ = 0;
  std::optional<nlohmann::json> pending_;
  std::unique_ptr<LiveSocket> noticeSocket_;
  QTimer noticePinger_;
  std::unique_ptr<DesktopNotifier> notifier_;
};
