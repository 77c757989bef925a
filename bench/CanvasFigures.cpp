// kestrova-bench window: the diagram canvas on a 1,000-table ER diagram of the generated project,
// 1,400 × 900 points, each frame painted into a bitmap as the window would show it.
//   canvas.first_paint_ms       prepared scene → canvas made, fitted and its first frame painted
//                               (first_paint_cold_ms: the same for the process's first canvas)
//   canvas.pan_frame_ms         one step of a background pan at scale 1, painted (median, p95)
//   canvas.zoom_settle_ms       the frame after a zoom settles, its layer rendered anew (median)
//   canvas.hit_us               the shape under a point (mean of 2,000 points)
//   canvas.drag_frame_ms        one drag step of a table: the preview from the core, then the
//                               frame with it painted (median); drag_preview_ms is the core's share
#include "BenchSupport.h"

#include "Canvas/DiagramCanvas.h"
#include "KestrovaRender/PreparedScene.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRandomGenerator>

#include <algorithm>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {

double percentile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(double(values.size() - 1) * q / 100))];
}

void frame(DiagramCanvas& canvas, QImage& image) { canvas.render(&image); }

void mouse(QWidget* w, QEvent::Type type, QPointF p) {
  QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

} // namespace

QCoro::Task<int> canvasFigures() {
  auto opening = Bench::openGenerated();
  const auto [engine, diagram] = co_await opening;
  auto drawing = engine->scene(diagram, false, {});
  const std::shared_ptr<const PreparedScene> scene = co_await drawing;
  auto lining = engine->lines(diagram);
  const QMap<QString, CoreEngine::Line> lines = co_await lining;

  const QSize size(1400, 900);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // The first canvas of the process also pays for the toolkit's own first use (style, window
  // system, pools); each canvas after it is what a new scene costs in a running window.
  auto start = Clock::now();
  {
    DiagramCanvas cold(scene);
    cold.resize(size);
    cold.show();
    frame(cold, image);
    print("canvas.first_paint_cold_ms", msSince(start));
  }
  start = Clock::now();
  DiagramCanvas canvas(scene);
  canvas.lines = lines;
  canvas.editable = true;
  canvas.resize(size);
  canvas.show();
  frame(canvas, image);
  print("canvas.first_paint_ms", msSince(start));

  // Work at scale 1 about a table in the middle of the diagram.
  const SceneShape* middle = nullptr;
  for (const SceneShape& s : scene->shapes)
    if (!s.isConnector && (!middle || (s.frame.center() - scene->box.center()).manhattanLength() <
                                          (middle->frame.center() - scene->box.center()).manhattanLength()))
      middle = &s;
  canvas.reveal(middle->id, true);
  canvas.settleZoom();
  frame(canvas, image);

  std::vector<double> pans;
  for (int i = 0; i < 300; ++i) {
    start = Clock::now();
    const double dx = (i / 100) % 2 == 0 ? -7 : 7;
    canvas.set({.tx = canvas.state().tx + dx, .ty = canvas.state().ty - 3});
    frame(canvas, image);
    pans.push_back(msSince(start));
  }
  print("canvas.pan_frame_ms", Bench::median(pans));
  print("canvas.pan_frame_p95_ms", percentile(pans, 95));

  std::vector<double> settles;
  for (int i = 0; i < 6; ++i) {
    canvas.zoom(i % 2 == 0 ? 1.25 : 0.8, QPointF(700, 450));
    frame(canvas, image); // the quick frame from the old layer
    start = Clock::now();
    canvas.settleZoom();
    frame(canvas, image);
    settles.push_back(msSince(start));
  }
  print("canvas.zoom_settle_ms", Bench::median(settles));

  QRandomGenerator random(7);
  const int hits = 2000;
  int found = 0;
  start = Clock::now();
  for (int i = 0; i < hits; ++i)
    found += canvas.shapeAt(QPointF(random.bounded(1400.0), random.bounded(900.0))) ? 1 : 0;
  print("canvas.hit_us", msSince(start) * 1000.0 / hits);

  // A table dragged: every step asks the core for the preview and paints it.
  canvas.reveal(middle->id, true);
  canvas.settleZoom();
  frame(canvas, image);
  std::optional<CanvasEdit> asked;
  canvas.callbacks.onPreview = [&asked](const QString& op, const nlohmann::json& args) { asked = CanvasEdit{op, args}; };
  const QPointF at = canvas.toView(middle->frame).center();
  mouse(&canvas, QEvent::MouseButtonPress, at);
  std::vector<double> drags, previews;
  for (int i = 1; i <= 40; ++i) {
    start = Clock::now();
    mouse(&canvas, QEvent::MouseMove, at + QPointF(4 * i, 2 * i));
    if (asked) {
      const auto asking = Clock::now();
      CoreEngine::EditArgs args(asked->args.begin(), asked->args.end());
      auto previewing = engine->preview(diagram, asked->op, std::move(args), false, {});
      canvas.setPreview(co_await previewing);
      previews.push_back(msSince(asking));
      asked.reset();
    }
    frame(canvas, image);
    drags.push_back(msSince(start));
  }
  mouse(&canvas, QEvent::MouseButtonRelease, at + QPointF(160, 80));
  print("canvas.drag_frame_ms", Bench::median(drags));
  print("canvas.drag_frame_p95_ms", percentile(drags, 95));
  print("canvas.drag_preview_ms", Bench::median(previews)); // the core's share of a drag step
  print("canvas.shapes", double(scene->shapes.size()));
  co_return found >= 0 ? 0 : 1;
}
