// The export figures:
//   window.export_png_ms    a generated diagram of 120 tables (three rows of forty) drawn at
//                           scale 2 and encoded as PNG, as the export menu's PNG item makes it; the
//                           1,000-table diagram (some 10,400 × 6,500 points) is past the picture
//                           limit even at scale 1, so the largest that stays under it at scale 2
//                           is measured
//   window.export_sheet_ms  one option change of the export sheet (the dialect) to the whole
//                           project's DDL shown with the core's colours
#include "BenchSupport.h"

#include "Exports/ExportSheet.h"
#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneImage.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTimer>

namespace {
// Which step could not be measured, on the error stream; the figures' failure status.
int failed(int step) {
  qWarning("export figures: step %d failed", step);
  return 1;
}
} // namespace

QCoro::Task<int> exportFigures() {
  {
    auto starting = CoreEngine::start();
    const std::shared_ptr<CoreEngine> engine = co_await starting;
    const auto raw = kestrova::projectBytes(kestrova::generatedProject(120));
    const QByteArray bytes(reinterpret_cast<const char*>(raw.data()), static_cast<qsizetype>(raw.size()));
    auto opening = engine->open(bytes, QStringLiteral("generated-120.vpp"));
    const CoreEngine::Opened small = co_await opening;
    const QString diagram = Bench::largestDiagram(small);
    auto making = engine->scene(diagram, false, JSONValue::Object{});
    const auto scene = co_await making;
    if (!scene) co_return failed(1);
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
      const auto start = Bench::Clock::now();
      const auto png = SceneImage::png(*scene, 2);
      if (!png) break;
      times.push_back(Bench::msSince(start));
    }
    // A diagram past the picture limit at scale 2 has no such PNG to time.
    if (times.empty())
      qWarning("export figures: the measured diagram (%.0f x %.0f) is past the PNG limit", scene->box.width(), scene->box.height());
    else
      Bench::print("window.export_png_ms", Bench::median(times));
  }

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("generated.vpp"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(Bench::generated().file) != Bench::generated().file.size()) co_return failed(3);
  file.close();
  WindowAccount account;
  AppModel window(account);
  co_await window.openLocal(path);
  if (!window.opened()) co_return failed(4);
  ExportSheet sheet(window, ExportSheet::Kind::sql);
  sheet.show();
  const auto settle = [&]() -> QCoro::Task<bool> {
    for (int i = 0; i < 60'000 && sheet.shown() != sheet.generations(); ++i) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return sheet.shown() == sheet.generations();
  };
  if (!co_await settle()) co_return failed(5);
  auto* whole = sheet.findChild<QAbstractButton*>(QStringLiteral("export.scope.true"));
  if (!whole) co_return failed(6);
  whole->click();
  if (!co_await settle()) co_return failed(7);
  std::vector<double> times;
  const QString dialects[] = {QStringLiteral("oracle"), QStringLiteral("mysql"), QStringLiteral("postgresql")};
  for (int i = 0; i < 5; ++i) {
    auto* dialect = sheet.findChild<QAbstractButton*>(QStringLiteral("export.dialect.") + dialects[i % 3]);
    if (!dialect) co_return failed(8);
    const auto start = Bench::Clock::now();
    dialect->click();
    if (!co_await settle()) co_return failed(9);
    QApplication::processEvents(); // drawn
    times.push_back(Bench::msSince(start));
  }
  Bench::print("window.export_sheet_ms", Bench::median(times));
  co_return 0;
}
