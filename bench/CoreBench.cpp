// kestrova-bench core|render|window: the figures of `scripts/bench`, one "name value" line each.
//   core    the modelling core on a generated 1,000-table project, through the real bridge in
//           JavaScriptCore, and the native executor alone; open_raw is the same file read
//           natively with plain SQLite queries, the floor that open is measured against; the
//           DDL reader and the placement of what it read. `core open` gives the start, open and
//           export figures alone, for profiling the open. The ERwin reads (`core erwin`), the
//           memory of an open project (`core memory`) and each run of the headless self-test
//           (`core selftest`) run in a process of their own.
//   render  a 1,000-table diagram drawn by the core through the bridge, prepared and drawn
//   window  the diagram canvas showing that diagram: painting, panning, zooming, hits, drags
#include "BenchSupport.h"
#include "EditServer.h"
#include "Executor.h"
#include "Kinds.h"
#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QApplication>
#include <QProcess>
#include <QTextStream>

#include <sqlite3.h>

#include <cstring>
#include <exception>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {

// The same file read natively with plain SQLite queries: every value of every row of the project's
// tables fetched as the engine holds it. What open costs beyond this is the core's own work.
double rawReadMs(const QByteArray& bytes) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(bytes.size())));
  std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
  sqlite3_deserialize(db, "main", buffer, bytes.size(), bytes.size(), SQLITE_DESERIALIZE_FREEONCLOSE);
  for (const char* table : {"meta", "elements", "diagrams", "shapes", "documents", "pictures"}) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: sqlite3_column_int64(stmt, i); break;
        case SQLITE_FLOAT: sqlite3_column_double(stmt, i); break;
        case SQLITE_TEXT:
          sqlite3_column_text(stmt, i);
          sqlite3_column_bytes(stmt, i);
          break;
        default: break;
        }
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return msSince(start);
}

} // namespace

void tidyFigures(); // TidyFigures.cpp
QCoro::Task<void> ddlFigures(CoreEngine& engine); // DdlFigures.cpp
QCoro::Task<void> docsCoreFigures(CoreEngine& engine); // DocsFigures.cpp
QCoro::Task<void> mermaidFigures(CoreEngine& engine); // MermaidFigures.cpp
QCoro::Task<void> apiFigures(CoreEngine& engine); // ApiFigures.cpp
int spaceFigures(); // SpaceFigures.cpp
int selfTestFigures(); // SelfTestFigures.cpp
int selfTestRun(const QString& project, const QString& folder); // SelfTestFigures.cpp

// Runs this bench again as `core PART` and hands on its figures: a memory figure is the peak of a
// process that did nothing else, so no figure carries another's peak.
int figuresInOwnProcess(const char* part) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("core"), QString::fromLatin1(part)});
  if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) return 1;
  const QByteArray out = child.readAllStandardOutput();
  std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
  std::fflush(stdout);
  return child.exitCode();
}

// What the application holds with a 1,000-table project open: an engine, the project opened and
// its diagram's scene prepared.
QCoro::Task<int> openMemoryFigure() {
  auto engine = co_await CoreEngine::start();
  co_await engine->open(Bench::generated().file, QStringLiteral("generated.vpp"));
  for (const auto& [id, d] : Bench::generated().model.diagrams.rows())
    co_await engine->scene(QString::fromStdString(id), false, {});
  print("core.peak_rss_mb", Bench::peakRssMb());
  co_return 0;
}

QCoro::Task<int> coreFigures(QString only) {
  if (only == QLatin1String("erwin")) {
    co_await erwinCoreFigures();
    co_return 0;
  }
  if (only == QLatin1String("memory")) co_return co_await openMemoryFigure();
  const kestrova::Model& model = Bench::generated().model;
  const QByteArray& bytes = Bench::generated().file;

  const bool openOnly = only == QLatin1String("open");
  if (!openOnly)
    if (const int failed = figuresInOwnProcess("erwin")) co_return failed;

  auto start = Clock::now();
  auto engine = co_await CoreEngine::start();
  print("core.start_ms", msSince(start));

  std::vector<double> opens, exports;
  for (int i = 0; i < 5; ++i) {
    start = Clock::now();
    co_await engine->open(bytes, QStringLiteral("generated.vpp"));
    opens.push_back(msSince(start));
    start = Clock::now();
    std::exception_ptr failed;
    try {
      co_await engine->exportVpp();
    } catch (const CoreEngine::Failure&) {
      failed = std::current_exception();
    }
    if (failed) {
      // A failed export leaves the script's own exception to the next call, which logs it: make
      // that call, so that a failed run says why.
      co_await engine->editState();
      std::rethrow_exception(failed);
    }
    exports.push_back(msSince(start));
  }
  print("core.open_ms", Bench::median(opens));
  std::vector<double> raws;
  for (int i = 0; i < 5; ++i) raws.push_back(rawReadMs(bytes));
  print("core.open_raw_ms", Bench::median(raws));
  print("core.export_ms", Bench::median(exports));
  if (openOnly) co_return 0;

  // SQL of the whole project through the bridge (PostgreSQL, as the export sheet opens), and the
  // colouring of that DDL.
  const auto sql = [&engine](bool crud) {
    return engine->sql(std::nullopt, QStringLiteral("postgresql"), false, crud, QStringLiteral("colon"));
  };
  auto ddls = Bench::medianOf(5, [&] { return sql(false); });
  print("core.ddl_ms", co_await ddls);
  auto cruds = Bench::medianOf(5, [&] { return sql(true); });
  print("core.crud_ms", co_await cruds);
  auto once = sql(false);
  const QString ddl = co_await once;
  auto tokens = Bench::medianOf(5, [&] { return engine->sqlTokens(ddl); });
  print("core.sqltokens_ms", co_await tokens);
  co_await ddlFigures(*engine);
  co_await docsCoreFigures(*engine);
  co_await mermaidFigures(*engine);
  co_await apiFigures(*engine);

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

  // The 3D view's layer scene of the whole project: every ER diagram as a floor.
  const CoreArgs everyFloor = {std::nullopt, QString::fromLatin1("all")};
  const QString spaceGroup = QString::fromLatin1("space"), layersOp = QString::fromLatin1("layers");
  auto spaceLayers = Bench::medianOf(5, [&]() -> QCoro::Task<void> {
    co_await engine->group(spaceGroup, layersOp, everyFloor);
  });
  print("space.layers_ms", co_await spaceLayers);

  // The scenes of the sample's sixteen kinds of diagram, one diagram of each, through the bridge.
  const kestrova::Model sample = kestrova::sampleProject();
  const std::vector<uint8_t> sampleBytes = kestrova::projectBytes(sample);
  co_await engine->open(QByteArray(reinterpret_cast<const char*>(sampleBytes.data()), static_cast<qsizetype>(sampleBytes.size())),
                        QStringLiteral("sample.vpp"));
  std::vector<QString> kinds;
  for (const char* type : kestrova::kDiagramTypes)
    for (const auto& [id, d] : sample.diagrams.rows())
      if (kestrova::text(d, "type") == type) {
        kinds.push_back(QString::fromStdString(id));
        break;
      }
  auto allKinds = Bench::medianOf(5, [&]() -> QCoro::Task<void> {
    for (const QString& id : kinds) co_await engine->scene(id, false, {});
  });
  print("core.scene_all_kinds_ms", co_await allKinds);
  tidyFigures();

  if (const int failed = selfTestFigures()) co_return failed;

  // Last, as the stress runs expect: the memory of an open project, measured apart.
  co_return figuresInOwnProcess("memory");
}

// The window figures: the canvas on a large diagram, opening a large server project, and the
// server projects sheet over long lists. `kestrova-bench window ai` gives the assistant's alone.
QCoro::Task<int> windowFigures(QString only) {
  if (only == QLatin1String("ai")) co_return co_await aiFigures();
  const int canvas = co_await canvasFigures();
  const int opening = co_await windowOpenFigures();
  const int projects = co_await projectsFigures();
  const int history = historyFigures();
  const int sql = co_await sqlFigures();
  const int docs = co_await docsFigures();
  const int exports = co_await exportFigures();
  const int erwin = co_await erwinImportFigures();
  const int chatFiles = chatFileFigures();
  const int ai = co_await aiFigures();
  for (const int failed : {canvas, opening, projects, history, sql, docs, exports, erwin, chatFiles, ai})
    if (failed != 0) co_return failed;
  co_return 0;
}

int main(int argc, char** argv) {
  QApplication app(argc, argv); // the window figures need widgets
  const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("core");
  // The 3D view's figures need no core (SpaceFigures.cpp).
  if (what == QLatin1String("space")) return spaceFigures();
  if (what != QLatin1String("core") && what != QLatin1String("render") && what != QLatin1String("window")) {
    QTextStream(stderr) << "usage: kestrova-bench core|render|window|space" << Qt::endl;
    return 2;
  }
  // The figures catch their own failures: waitFor does not hand on a task's exception.
  const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  // One run of the headless self-test, started by the self-test figures (SelfTestFigures.cpp).
  if (what == QLatin1String("core") && only == QLatin1String("selftest") && argc > 4)
    return selfTestRun(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
  const auto guarded = [](QString mode, QString only) -> QCoro::Task<int> {
    try {
      auto figures = mode == QLatin1String("core")     ? coreFigures(only)
                     : mode == QLatin1String("render") ? renderFigures()
                                                       : windowFigures(only);
      co_return co_await figures;
    } catch (const CoreEngine::Failure& f) {
      QTextStream(stderr) << "kestrova-bench: " << f.description() << Qt::endl;
    } catch (const std::exception& e) {
      QTextStream(stderr) << "kestrova-bench: " << e.what() << Qt::endl;
    }
    co_return 1;
  };
  return QCoro::waitFor(guarded(what, only));
}
