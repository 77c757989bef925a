// kestrova: the application. For now it runs the headless self-test when asked
// (kestrova -coreCheck FILE ...), shows a prepared scene file (kestrova -scene FILE, or
// KESTROVA_SCENE), or opens a project file in the modelling core and prints what it holds
// (kestrova -vpp FILE).
#include "App/LaunchSwitches.h"
#include "Bridge/CoreCheck.h"
#include "Bridge/ProjectReport.h"
#include "Canvas/SceneViewer.h"

#include <QApplication>
#include <QGuiApplication>

int main(int argc, char** argv) {
  QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
  QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Only the viewer needs widgets; the headless modes keep to a GUI application without them.
  if (const auto scene = SceneViewer::scenePath(LaunchSwitches(arguments))) {
    QApplication app(argc, argv);
    SceneViewer viewer(SceneViewer::load(scene));
    viewer.show();
    return app.exec();
  }
  QGuiApplication app(argc, argv);
  if (const auto status = CoreCheck::runIfAsked(app.arguments())) return *status;
  return runProjectReport(app);
}
