// The headless self-test on the generated 1,000-table project, as `kestrova -coreCheck FILE
// -coreOut DIR -coreDump FILE` runs it (every pass: check, tree, scenes, every shape inspected,
// find, the assistant's context, pictures, SQL, OpenAPI):
//   core.self_test_ms       the whole process, from its start to its exit (median of three)
//   core.self_test_peak_mb  the highest peak memory of those processes
// Each run is a process of its own (this bench again, as `core selftest FILE DIR`), so that its
// time holds the start of a process and its peak nobody else's.
#include "BenchSupport.h"

#include "Bridge/CoreCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

int selfTestRun(const QString& project, const QString& folder) {
  const QDir dir(folder);
  const CoreCheck::Request request{project, dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("dump.txt")), false, {}};
  QByteArray failure;
  const int status = CoreCheck::run(request, [&failure](const QByteArray& line) {
    if (line.startsWith("{\"error\"") || (line.contains("\"failed\":") && !line.contains("\"failed\":0"))) failure = line;
  });
  if (status != 0) QTextStream(stderr) << "self-test: " << failure << Qt::endl;
  print("core.self_test_peak_mb", Bench::peakRssMb());
  return status;
}

int selfTestFigures() {
  QTemporaryDir dir;
  const QString project = QDir(dir.path()).filePath(QStringLiteral("generated.vpp"));
  QFile file(project);
  if (!file.open(QIODevice::WriteOnly) || file.write(Bench::generated().file) != Bench::generated().file.size()) return 1;
  file.close();
  std::vector<double> times;
  double peak = 0;
  for (int i = 0; i < 3; ++i) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = Clock::now();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("core"), QStringLiteral("selftest"), project, dir.path()});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return 1;
    times.push_back(msSince(start));
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
      if (line.startsWith("core.self_test_peak_mb ")) peak = std::max(peak, line.mid(23).toDouble());
  }
  print("core.self_test_ms", Bench::median(times));
  print("core.self_test_peak_mb", peak);
  return 0;
}
