// kestrova: the application. It runs the headless self-test when asked (kestrova -coreCheck
// FILE ...); otherwise it brings back the document windows of the last run, the first of them
// opening FILE when given -vpp FILE. With -scene FILE (or KESTROVA_SCENE) every window shows that
// prepared scene (in 3D with -space; -bench3d N measures its frames, -shot FILE saves a picture).
// -server URL fixes the server; -memorySession YES keeps the session out of the
// secret service.
#include "Account/AccountState.h"
#include "App/AppViews.h"
#include "App/KestrovaMacApp.h"
#include "App/PushCheck.h"
#include "App/UpdaterWiring.h"
#include "Bridge/LaunchSwitches.h"
#include "Bridge/CoreCheck.h"
#include "Canvas/SceneViewer.h"
#include "Bridge/CoreQueue.h"
#include "Window/AppModel.h"
#include "Window/ThumbPool.h"

#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QIcon>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv) {
  QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
  QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // The self-test keeps to a GUI application without widgets.
  if (CoreCheck::asked(arguments)) {
    QGuiApplication app(argc, argv);
    return CoreCheck::runIfAsked(app.arguments()).value_or(1);
  }

  const LaunchSwitches switches(arguments);
  const auto scene = SceneViewer::scenePath(switches);
  QApplication app(argc, argv);
  // The installed desktop entry and icon (install.sh): window managers match windows to the entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("kestrova"));
  app.setWindowIcon(QIcon::fromTheme(QStringLiteral("kestrova")));
  // Qt's own panels (open and save, standard buttons) speak the language of the other texts.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(Words::spoken()), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTexts);
  // The account follows the switches it is given (server, memory-only session, UI test).
  KestrovaMacApp kestrova(AccountState::instance(accountSwitches(switches)), switches);
  AppViews::install(kestrova);
  UpdaterWiring::install(kestrova, AccountState::instance(), switches);
  const auto sceneOptions = SceneViewer::options(switches);
  kestrova.views.scene = [scene, sceneOptions](AppModel&) -> QWidget* {
    auto* viewer = new SceneViewer(SceneViewer::load(scene), sceneOptions);
    viewer->setWindowFlags(Qt::Widget);
    return viewer;
  };
  kestrova.start(switches.documents());
  PushCheck::startIfAsked(switches);
  const int code = app.exec();
  ThumbPool::finish();
  CoreQueue::finishAll();
  return code;
}
