// kestrova-bench window: one edit and one drag step of a window on the 1,000-table server project
// (the real server on loopback, the real core).
//   window.edit_ms     moving one table: AppModel::run to the new scene painted on a canvas
//                      (a new canvas that takes over the drawn layer of the one before, as the
//                      diagram pane makes it)
//   window.edit_scene_ms   its scene's share: the core drawing the diagram as a change of the
//                          scene shown, merged into it (nothing changed)
//   window.edit_paint_ms   its canvas's share: the new canvas painted
//   window.preview_ms  one drag step: AppModel::previewEdit to the core's preview ready to draw
#include "BenchSupport.h"

#include "Canvas/DiagramCanvas.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"

#include <QCoro/QCoroSignal>

#include <QImage>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {
// Built outside the coroutine: g++ 12 refuses initializer lists inside one.
CoreEngine::EditArgs moveArgs(const QString& diagram, const QString& shape) {
  return {diagram.toStdString(), nlohmann::json::array({shape.toStdString()}), nlohmann::json::array({10, 0})};
}
nlohmann::json previewArgs(const QString& shape, int dx) {
  return nlohmann::json::array({nlohmann::json::array({shape.toStdString()}), nlohmann::json::array({dx, 0})});
}
} // namespace

QCoro::Task<int> windowEditFigures(std::shared_ptr<KestrovaClient> client, QString projectId, QString name) {
  WindowAccount account;
  account.setClient(client);
  AppModel window(account);
  window.liveStarter = nullptr; // nobody else edits: no socket on the clock
  co_await window.open(projectId, name);
  if (!window.opened() || !window.diagramId()) co_return 1;
  // The largest diagram: the one the open figure draws.
  CoreEngine::Opened opened;
  opened.diagrams = window.opened()->diagrams;
  const QString diagram = Bench::largestDiagram(opened);
  window.setDiagramId(diagram);
  co_await window.show(diagram, false);
  if (!window.scene()) co_return 1;
  QString shape;
  for (const auto& s : window.scene()->shapes)
    if (!s.isConnector) {
      shape = s.id;
      break;
    }
  window.setEditing(true);

  QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
  std::unique_ptr<DiagramCanvas> canvas;
  const auto paintNew = [&] {
    auto next = std::make_unique<DiagramCanvas>(window.scene());
    if (canvas) {
      next->preset = canvas->state();
      next->adoptLayer(*canvas);
    }
    next->resize(image.size());
    canvas = std::move(next);
    canvas->render(&image);
  };
  paintNew();
  std::vector<double> edits, paints;
  for (int run = 0; run < 6; ++run) {
    const auto start = Clock::now();
    const auto applied = co_await window.run(QStringLiteral("move"), moveArgs(diagram, shape));
    if (!applied || !window.scene()) {
      qWarning("kestrova-bench: the edit failed: %s", qPrintable(window.error().value_or(QString())));
      co_return 1;
    }
    const auto painting = Clock::now();
    paintNew();
    if (run > 0) { // the first run warms the caches
      edits.push_back(msSince(start));
      paints.push_back(msSince(painting));
    }
  }
  print("window.edit_ms", Bench::median(edits));
  const auto engine = window.engine();
  std::vector<double> scenes;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    auto drawing = engine->scene(diagram, false, window.view(), window.scene());
    const auto drawn = co_await drawing;
    scenes.push_back(msSince(start));
  }
  print("window.edit_scene_ms", Bench::median(scenes));
  print("window.edit_paint_ms", Bench::median(paints));

  std::vector<double> previews;
  for (int step = 1; step <= 11; ++step) {
    const auto start = Clock::now();
    window.previewEdit(QStringLiteral("move"), previewArgs(shape, step * 4));
    co_await qCoro(&window, &AppModel::previewSceneChanged);
    if (step > 1) previews.push_back(msSince(start));
  }
  print("window.preview_ms", Bench::median(previews));
  co_return 0;
}
