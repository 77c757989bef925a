/*
 * Prints a summary of one project to standard output and reports failures on standard error. The
 * entry point resolves the path, then blocks on a coroutine that reads the file, starts an engine
 * and opens the bytes in it. The exit code is 0 on success, 1 when reading or opening fails and 2
 * when no path was given.
 */
#include "ProjectReport.h"

#include "CoreEngine.h"
#include "App/LaunchSwitches.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The path is taken by value so that the coroutine's frame owns it across each co_await.
QCoro::Task<int> report(QString path) {
  QTextStream out(stdout), err(stderr);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    err << "kestrova: cannot read " << path << ": " << file.errorString() << Qt::endl;
    co_return 1;
  }
  const QByteArray bytes = file.readAll();
  try {
    auto engine = co_await CoreEngine::start();
    const CoreEngine::Opened opened = co_await engine->open(bytes, QFileInfo(path).fileName());
    out << "project  " << opened.name << Qt::endl;
    out << "database " << opened.database.value_or(QStringLiteral("-")) << Qt::endl;
    out << "models   " << opened.models << Qt::endl;
    out << "warnings " << opened.warnings << Qt::endl;
    out << "diagrams " << opened.diagrams.size() << Qt::endl;
    for (const auto& d : opened.diagrams) {
      // The separator belongs to the path, so a diagram without one prints its bare name instead
      // of "/name".
      const QString place = d.path.isEmpty() ? QString() : d.path + QLatin1Char('/');
      out << "  " << d.type.leftJustified(32) << " " << QString::number(d.shapes).rightJustified(5) << " shapes  "
          << place << d.name << Qt::endl;
    }
    co_return 0;
  } catch (const CoreEngine::Failure& failure) {
    err << "kestrova: " << failure.description() << Qt::endl;
  } catch (const std::exception& e) {
    err << "kestrova: " << e.what() << Qt::endl;
  }
  co_return 1;
}

} // namespace

int runProjectReport(QGuiApplication& app) {
  const LaunchSwitches switches(app.arguments());
  const auto path = switches.value(QStringLiteral("vpp"));
  if (!path || path->isEmpty()) {
    QTextStream(stderr) << "usage: kestrova -vpp FILE.vpp" << Qt::endl;
    return 2;
  }
  // waitFor runs an event loop until the coroutine ends, so the application object must already
  // exist.
  return QCoro::waitFor(report(*path));
}
