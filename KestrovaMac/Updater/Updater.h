#pragma once
// Folder Updater/: the self-updater, its rules and its settings page. It may include Views, Bridge,
// Canvas, Edit and Window (the window model AppModel and the shared ServerAccount, for the server
// address), Kit and the core; no other subsystem.
//
// The self-updater: one object on the main thread (Updater::shared()) that asks the connected
// server's release feed for a newer build, fetches and checks it, and installs it now (with a
// relaunch) or when the application quits. Every field is observed through changed().
//
// Only a copy that runs inside the installed layout (…/versions/<build>/bin) with a twelve-digit
// build updates itself; a build signed with a throwaway key updates in test modes only.
//
// Methods by concern: Updater.cpp (state, schedule, checks, log), UpdaterInstall.cpp (download,
// offer, installation, relaunch, skip).
#include "KestrovaServer/Updates.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <set>

#include "Window/ServerAccount.h"

class Updater : public QObject {
  Q_OBJECT
public:
  enum class Phase { idle, checking, upToDate, available, downloading, ready, installing, failed };

  // How the run was started: the test mode (-debugUpdate), the log copy (-updateLog), whether the
  // run is memory-only, and the running executable.
  struct Config {
    std::optional<QString> test;
    std::optional<QString> log;
    bool memoryOnly = false;
    QString executable;
    QByteArray key = Updates::publicKey();
    bool throwawayKey = Updates::throwawayKey();
    QString staging; // empty: the user's cache folder + "com.kestrova.app/Updates"
  };
  // What an installation asks of the application: close every window through the save path
  // (false when the person kept one open), open them again, start a program (false when it could
  // not be started), end the run normally, end it with a code (test modes), show a failure.
  struct AppHooks {
    std::function<QCoro::Task<bool>()> closeWindows;
    std::function<void()> reopenWindows;
    std::function<bool(const QString& program, const QStringList& arguments, QString* error)> startDetached;
    std::function<void()> quit;
    std::function<void(int code)> exit;
    std::function<void(const QString& text)> showError;
  };
  // The schedule; tests shorten it and set the clock.
  struct Times {
    std::chrono::milliseconds first{12000};
    std::chrono::milliseconds every{3600000};
    qint64 gapSeconds = 6 * 3600;
  };

  // The application's one updater, made on first use with the config given to configure() (or
  // a plain one).
  static Updater& shared();
  static void configure(Config config);
  explicit Updater(Config config, QObject* parent = nullptr);

  AppHooks app;
  Times times;
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };

  // ---- Fields ----
  Phase phase() const { return phase_; }
  // The release of available, downloading, ready and installing.
  const std::optional<Updates::Release>& release() const { return release_; }
  double fraction() const { return fraction_; }
  const QString& failure() const { return failure_; }
  const std::optional<QDateTime>& lastCheck() const { return lastCheck_; }
  const std::optional<QString>& quietTrouble() const { return quietTrouble_; }
  const std::optional<QString>& blocked() const { return blocked_; }
  bool installOnQuit() const { return installOnQuit_; }
  void setInstallOnQuit(bool on);
  int windowWanted() const { return windowWanted_; }
  int windowOpened() const { return windowOpened_; }
  void setWindowOpened(int value);
  bool autoCheck() const { return auto_; }
  void setAutoCheck(bool on); // stored on every assignment
  bool autoDownload() const { return autoDownload_; }
  void setAutoDownload(bool on);
  const QString& version() const { return version_; }
  const QString& build() const { return build_; }
  const std::optional<QString>& test() const { return config_.test; }
  ServerAccount* account() const { return account_; }
  // Whether this run updates at all.
  bool enabled() const;
  // Whether any open project has unsaved changes or edits under way.
  bool unsavedChanges() const;

  // ---- Operations ----
  void attach(ServerAccount& account);
  void checkNow();
  QCoro::Task<void> check(bool person);
  void tick();
  void download();
  // The window's cancel: the fetch stops, the phase goes back to idle, nothing is shown.
  void cancel();
  void installNow();
  void skip();
  void openImage();
  void quitting();

  // Where fetched builds are kept, one folder per build.
  QString stagingRoot() const;
  void note(const QString& text) const;

signals:
  void changed();

private:
  void start();
  void clean();
  void finish(bool person, const QString& text);
  void quit(int code);
  void setPhase(Phase phase, std::optional<Updates::Release> release = std::nullopt, double fraction = 0, QString failure = {});
  QCoro::Task<void> fetch(Updates::Release release, bool person);
  void offer(const Updates::Release& release, bool person);
  QCoro::Task<void> installing();
  // Starts the new copy once this process has ended; the reason when it could not.
  std::optional<QString> relaunch();
  void bump() { emit changed(); }

  Config config_;
  Phase phase_ = Phase::idle;
  std::optional<Updates::Release> release_;
  double fraction_ = 0;
  QString failure_;
  std::optional<QDateTime> lastCheck_;
  std::optional<QString> quietTrouble_;
  std::optional<QString> blocked_;
  bool installOnQuit_ = false;
  int windowWanted_ = 0;
  int windowOpened_ = 0;
  bool auto_ = true;
  bool autoDownload_ = true;
  QString version_ = QStringLiteral("-");
  QString build_ = QStringLiteral("-");
  QPointer<ServerAccount> account_;
  QTimer timer_;
  std::optional<QString> staged_;  // the checked, unpacked copy
  std::optional<QString> archive_; // the fetched archive
  QPointer<QObject> work_;         // the person's fetch: deleting it stops the transfer
  std::set<QString> shown_;
};
