/*
 * Fills in the updater's settings and the callbacks through which it closes windows, starts a
 * program, ends the run or reports an error, then connects its signals. The callbacks hold a
 * reference to the application object, which must therefore outlive their use. Requests for the
 * update window pass through one handler that weighs two counters.
 */
#include "App/UpdaterWiring.h"

#include "Account/AccountState.h"
#include "App/KestrovaMacApp.h"
#include "Bridge/LaunchSwitches.h"
#include "Updater/UpdateView.h"
#include "Updater/Updater.h"

#include "KestrovaServer/Words.h"

#include <QCoreApplication>
#include <QProcess>

namespace UpdaterWiring {

void install(KestrovaMacApp& app, AccountState& account, const LaunchSwitches& switches) {
  Updater::Config config;
  config.test = switches.value(QStringLiteral("debugUpdate"));
  config.log = switches.value(QStringLiteral("updateLog"));
  config.memoryOnly = accountSwitches(switches).memoryOnly;
  config.executable = QCoreApplication::applicationFilePath();
  Updater::configure(config);
  Updater& updater = Updater::shared();

  updater.app.closeWindows = [&app] { return app.closeWindows(); };
  updater.app.reopenWindows = [&app] { app.reopenWindows(); };
  updater.app.startDetached = [](const QString& program, const QStringList& arguments, QString* error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The new run outlives this one and whatever read this one's output.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const bool started = process.startDetached();
    if (!started && error) *error = process.errorString();
    return started;
  };
  updater.app.quit = [&app] {
    // With no window left there is no unsaved edit to ask about, so the run ends directly;
    // otherwise the application's own quit closes the windows first.
    if (app.windows().isEmpty()) {
      QCoreApplication::quit();
    } else {
      app.quit();
    }
  };
  updater.app.exit = [](int code) { QCoreApplication::exit(code); };
  updater.app.showError = [&app](const QString& text) { app.showFailure(L(QStringLiteral("소프트웨어 업데이트")), text); };

  app.dialogs.update = [&app]() -> QWidget* {
    return new UpdateView(Updater::shared(), [&app] {
      if (QDialog* window = app.updateWindow()) window->close();
    });
  };
  // A request opens the update window once, as soon as a document window is there to honour it.
  const auto honour = [&app] {
    Updater& u = Updater::shared();
    // Requests made in the meantime collapse into one: with 3 wanted and 1 opened, the mark moves
    // to 3 and the window is shown once. Marking before showing makes a signal raised during
    // showUpdate() return here.
    if (u.windowOpened() >= u.windowWanted() || !app.front()) return;
    u.setWindowOpened(u.windowWanted());
    app.showUpdate();
  };
  // Either condition may be met last, the request or the front window, so both signals run the
  // same test.
  QObject::connect(&updater, &Updater::changed, &app, honour);
  QObject::connect(&app, &KestrovaMacApp::frontChanged, &app, honour);
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &updater, [] { Updater::shared().quitting(); });
  updater.attach(account);
}

} // namespace UpdaterWiring
