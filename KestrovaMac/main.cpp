// kestrova: the application. It runs the headless self-test when asked (kestrova -coreCheck
// FILE ...) and prints what a project file holds (kestrova -vpp FILE); otherwise it brings back
// the document windows of the last run. With -scene FILE (or KESTROVA_SCENE) every window shows
// that prepared scene.
#include "App/KestrovaMacApp.h"
#include "App/LaunchSwitches.h"
#include "Bridge/CoreCheck.h"
#include "Bridge/ProjectReport.h"
#include "Canvas/SceneViewer.h"
#include "Window/WindowAccount.h"

#include <QApplication>
#include <QGuiApplication>

int main(int argc, char** argv) {
  QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
  QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const LaunchSwitches switches(arguments);
  const auto scene = SceneViewer::scenePath(switches);
  // The headless modes keep to a GUI application without widgets; the self-test comes first.
  if (CoreCheck::asked(arguments) || (!scene && switches.value(QStringLiteral("vpp")))) {
    QGuiApplication app(argc, argv);
    if (const auto status = CoreCheck::runIfAsked(app.arguments())) return *status;
    return runProjectReport(app);
  }

  QApplication app(argc, argv);
  WindowAccount account;
  KestrovaMacApp kestrova(account, switches);
  kestrova.views.scene = [scene](AppModel&) -> QWidget* {
    auto* viewer = new SceneViewer(SceneViewer::load(scene));
    viewer->setWindowFlags(Qt::Widget);
    return viewer;
  };
  kestrova.start();
  return app.exec();
}
