// kestrova-bench core: the modelling core's figures on a generated 1,000-table project, through
// the real bridge in JavaScriptCore, and the native executor alone.
#include "CoreEngine.h"
#include "Executor.h"
#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void print(const char* name, double value) { std::printf("%s %.3f\n", name, value); }

QCoro::Task<int> core() {
  const kestrova::Model model = kestrova::generatedProject(1000);
  const auto raw = kestrova::projectBytes(model);
  const QByteArray bytes(reinterpret_cast<const char*>(raw.data()), static_cast<qsizetype>(raw.size()));

  auto start = Clock::now();
  auto engine = co_await CoreEngine::start();
  print("core.start_ms", msSince(start));

  std::vector<double> opens, exports;
  for (int i = 0; i < 5; ++i) {
    start = Clock::now();
    co_await engine->open(bytes, QStringLiteral("generated.vpp"));
    opens.push_back(msSince(start));
    start = Clock::now();
    co_await engine->exportVpp();
    exports.push_back(msSince(start));
  }
  print("core.open_ms", median(opens));
  print("core.export_ms", median(exports));

  // The native executor alone: a "move" of one table on the 1,000-table diagram.
  std::string diagram, shape;
  for (const auto& [id, d] : model.diagrams.rows()) diagram = id;
  shape = *model.shapes.with("diagram", diagram).begin();
  const kestrova::Json body = {{"op", "move"}, {"args", {diagram, {shape}, {10, 0}}}, {"client", "mbench"},
                               {"seq", 1}, {"ids", "mbench-1"}};
  const int runs = 2000;
  start = Clock::now();
  for (int i = 0; i < runs; ++i) kestrova::execute(model, body);
  print("core.execute_us", msSince(start) * 1000.0 / runs);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  print("core.peak_rss_mb", static_cast<double>(usage.ru_maxrss) / 1024.0);
  co_return 0;
}

} // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("core");
  if (what != QLatin1String("core")) {
    QTextStream(stderr) << "usage: kestrova-bench core" << Qt::endl;
    return 2;
  }
  try {
    return QCoro::waitFor(core());
  } catch (const std::exception& e) {
    QTextStream(stderr) << "kestrova-bench: " << e.what() << Qt::endl;
    return 1;
  }
}
