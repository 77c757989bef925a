// kestrova-bench render: a 1,000-table ER diagram of the generated project.
//   render.scene_ms    the core's scene document through the bridge (median of five)
//   render.prepare_ms  that document decoded and prepared for drawing (median of five)
//   render.draw_ms     a 4,000 × 3,000 bitmap filled with paper and the scene drawn fitted into it,
//                      as the pictures draw (median of five)
// render.scene_bytes and render.items give the size of what was measured. With
// KESTROVA_BENCH_SCENE set to a file name the scene document is also written there, for
// kestrova-render-bench --scene (and a profiler) to prepare the very same document.
#include "BenchSupport.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneImage.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <optional>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

QCoro::Task<int> renderFigures() {
  auto opening = Bench::openGenerated();
  const auto [engine, diagram] = co_await opening;

  auto drawing = engine->sceneDocument(diagram, false, {});
  const QByteArray document = co_await drawing; // the first scene also warms the core up
  if (const QString out = qEnvironmentVariable("KESTROVA_BENCH_SCENE"); !out.isEmpty()) {
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size()) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
      co_return 1;
    }
  }
  auto scenes = Bench::medianOf(5, [&] { return engine->sceneDocument(diagram, false, {}); });
  print("render.scene_ms", co_await scenes);

  std::vector<double> prepares;
  std::optional<PreparedScene> scene;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    scene.emplace(PreparedScene::fromJson(document));
    prepares.push_back(msSince(start));
  }
  print("render.prepare_ms", Bench::median(prepares));

  QImage image(4000, 3000, QImage::Format_ARGB32_Premultiplied);
  const double k = std::min(image.width() / scene->box.width(), image.height() / scene->box.height());
  std::vector<double> draws;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    image.fill(scene->paper);
    SceneImage::paint(*scene, image, k);
    draws.push_back(msSince(start));
  }
  print("render.draw_ms", Bench::median(draws));
  print("render.scene_bytes", double(document.size()));
  print("render.items", double(scene->itemCount()));
  co_return 0;
}
