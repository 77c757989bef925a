// kestrova-bench window: one edit and one drag step of a window on the 1,000-table server project
// (the real server on loopback, the real core).
//   window.edit_ms     moving one table: AppModel::run to the new scene painted on a canvas
//                      (a new canvas that takes over the drawn layer of the one before, as the
//                      diagram pane makes it)
//   window.edit_scene_ms   its scene's share: the core drawing the diagram as a change of the
//                          scene shown, merged into it (nothing changed)
//   window.edit_paint_ms   its canvas's share: the new canvas painted
//   window.preview_ms  one drag step of a table on the diagram pane's canvas: the pointer's move
//                      to the core's preview painted on that canvas
//   window.preview_paint_ms    its canvas's share: the canvas painted with the preview
//   canvas.tool_place_ms   the table tool chosen, a click on the pane's canvas to the new table
//                          painted on the canvas the pane makes for the new scene
//   canvas.tool_place_paint_ms   its canvas's share: the new canvas painted
#include "BenchSupport.h"

#include "Canvas/DiagramCanvas.h"
#include "Main/DiagramPane.h"
#include "Main/MainWiring.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"

#include <QCoro/QCoroSignal>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {
// Built outside the coroutine: g++ 12 refuses initializer lists inside one.
CoreEngine::EditArgs moveArgs(const QString& diagram, const QString& shape) {
  return {diagram.toStdString(), nlohmann::json::array({shape.toStdString()}), nlohmann::json::array({10, 0})};
}
// A left-button event on the canvas at a view point, as the window system delivers it.
void mouse(DiagramCanvas& canvas, QEvent::Type type, QPointF at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, at, canvas.mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(&canvas, &e);
}

// Waits, a turn of the event loop at a time, until `done` holds; false after a minute.
QCoro::Task<bool> until(std::function<bool()> done) {
  const auto start = Clock::now();
  while (!done()) {
    if (msSince(start) > 60000) co_return false;
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(1);
    co_await qCoro(&tick, &QTimer::timeout);
  }
  co_return true;
}

// Waits until the pane shows a canvas other than `old` (the pane makes it a turn after the scene);
// null when none came.
QCoro::Task<DiagramCanvas*> nextCanvas(DiagramPane& pane, DiagramCanvas* old) {
  // Named: g++ 12 may destroy temporaries of a co_await expression twice.
  auto waiting = until([&] { return pane.canvas() && pane.canvas() != old; });
  const bool came = co_await waiting;
  co_return came ? pane.canvas() : nullptr;
}

// The diagram pane's figures: a drag step's preview and a placement with the table tool, each on
// the canvas the pane wires to the window model.
QCoro::Task<int> paneFigures(AppModel& window, QString shape) {
  MainHooks hooks;
  hooks.wireCanvas = &MainWiring::wireCanvas;
  DiagramPane pane(window, hooks);
  pane.resize(1280, 800);
  pane.show();
  auto first = nextCanvas(pane, nullptr);
  DiagramCanvas* canvas = co_await first;
  canvas->repaint();

  // A drag of the table from its centre to the right, step by step.
  QPointF at = canvas->toView(canvas->shapeById(shape)->frame.center());
  mouse(*canvas, QEvent::MouseButtonPress, at);
  at.rx() += 6; // past the drag threshold
  std::vector<double> previews, previewPaints;
  for (int step = 0; step <= 10; ++step) {
    at.rx() += 4;
    const auto start = Clock::now();
    mouse(*canvas, QEvent::MouseMove, at);
    co_await qCoro(&window, &AppModel::previewSceneChanged); // the pane has handed it to the canvas
    const auto painting = Clock::now();
    canvas->repaint();
    if (step > 0) { // the first step makes the layer without the dragged table
      previews.push_back(msSince(start));
      previewPaints.push_back(msSince(painting));
    }
  }
  print("window.preview_ms", Bench::median(previews));
  print("window.preview_paint_ms", Bench::median(previewPaints));
  mouse(*canvas, QEvent::MouseButtonRelease, at);
  auto dropped = nextCanvas(pane, canvas);
  canvas = co_await dropped;
  if (!canvas) {
    qWarning("kestrova-bench: the dragged table was not put down: %s", qPrintable(window.error().value_or(QString())));
    co_return 1;
  }

  co_await window.loadPalette();
  std::vector<double> places, placePaints;
  for (int run = 0; run < 6; ++run) {
    window.chooseTool(QStringLiteral("table"), false);
    if (!window.tool()) {
      qWarning("kestrova-bench: the diagram has no table tool");
      co_return 1;
    }
    const std::size_t before = canvas->scene().shapes.size();
    const QPointF spot = canvas->seen().center() + QPointF(20 * run, 15 * run);
    const auto start = Clock::now();
    mouse(*canvas, QEvent::MouseButtonPress, spot);
    mouse(*canvas, QEvent::MouseButtonRelease, spot);
    while (canvas && canvas->scene().shapes.size() <= before) {
      auto next = nextCanvas(pane, canvas);
      canvas = co_await next;
    }
    if (!canvas) {
      qWarning("kestrova-bench: the table tool placed nothing: %s", qPrintable(window.error().value_or(QString())));
      co_return 1;
    }
    const auto painting = Clock::now();
    canvas->repaint();
    if (run > 0) { // the first run warms the caches
      places.push_back(msSince(start));
      placePaints.push_back(msSince(painting));
    }
    // The tool goes once the new table's name field is open; the field is closed unchanged.
    auto naming = until([&] { return !window.tool() && pane.canvas() && pane.canvas()->renaming(); });
    co_await naming;
    canvas = pane.canvas();
    canvas->endRename();
  }
  print("canvas.tool_place_ms", Bench::median(places));
  print("canvas.tool_place_paint_ms", Bench::median(placePaints));
  co_return 0;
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
      DiagramState kept = canvas->state();
      const Viewport v = CanvasViewport::carried({kept.scale, kept.tx, kept.ty}, canvas->scene().box, next->scene().box);
      kept.tx = v.tx;
      kept.ty = v.ty;
      next->preset = kept;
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

  canvas.reset();
  co_return co_await paneFigures(window, shape);
}
