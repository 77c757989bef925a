// kestrova: the application. For now it opens a project file in the modelling core and prints
// what it holds:  kestrova -vpp FILE
#include "ProjectReport.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
  QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
  return runProjectReport(app);
}
