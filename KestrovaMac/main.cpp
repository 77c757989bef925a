// kestrova: the application. For now it runs the headless self-test when asked
// (kestrova -coreCheck FILE ...), or opens a project file in the modelling core and prints what it
// holds (kestrova -vpp FILE).
#include "Bridge/CoreCheck.h"
#include "Bridge/ProjectReport.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
  QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
  if (const auto status = CoreCheck::runIfAsked(app.arguments())) return *status;
  return runProjectReport(app);
}
