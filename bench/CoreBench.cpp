// kestrova-bench core: the modelling core's figures on a generated 1,000-table project, through
// the real bridge in JavaScriptCore, and the native executor alone.
#include "CoreEngine.h"
#include "EditServer.h"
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

  // The round trip of one edit through the bridge: the body from the core in JavaScriptCore, the
  // server's executor (the change stored, as a server does), and the answer applied by the core.
  co_await engine->open(bytes, QStringLiteral("generated.vpp"));
  kestrova::EditServer server(model);
  const int trips = 200;
  double total = 0;
  for (int i = 0; i < trips; ++i) {
    const double dx = i % 2 == 0 ? 10 : -10; // back and forth, so the table stays in place
    CoreEngine::EditArgs args = {diagram, kestrova::Json::array({shape}), kestrova::Json::array({dx, 0})};
    start = Clock::now();
    auto made = engine->opBody(QStringLiteral("move"), std::move(args));
    const QByteArray body = co_await made;
    const kestrova::Json answer = server.post(body.toStdString());
    auto applying = engine->applyAnswer(QByteArray::fromStdString(answer.dump()));
    co_await applying;
    total += msSince(start);
  }
  print("core.op_roundtrip_us", total * 1000.0 / trips);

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
