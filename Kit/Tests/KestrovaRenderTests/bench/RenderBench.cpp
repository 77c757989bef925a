// kestrova-render-bench: preparing and drawing a large scene, one "name value" line per figure.
//   render.prepare_ms  decode and prepare the scene document (median of five)
//   render.draw_ms     fill a 4,000 × 3,000 bitmap with paper and draw the scene fitted into it,
//                      as the pictures draw (median of five)
// The scene is generated here: 1,000 tables of eight columns with relationships between them,
// drawn the way the core draws an ER diagram (shadows, rounded bodies, gradient headers under
// rounded clips, bold names, column names and types, dashed and solid lines with crow's feet).
// render.decode_ms and render.paper_ms are the parts of those spent decoding the document and
// filling the paper. render.draw_inline_ms draws the same on the calling thread, as the canvas
// does (the raster engine then spreads larger fills over the thread pool and waits for them). `--scene FILE` measures a scene document from a file instead; `--png FILE` also writes the
// drawn bitmap, to look at.
#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/Renderer.h"
#include "KestrovaRender/SceneImage.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const char* const types[] = {"BIGINT", "VARCHAR(255)", "INTEGER", "TIMESTAMP", "BOOLEAN", "TEXT", "DECIMAL(12,2)", "DATE"};
const char* const words[] = {"id", "name", "created_at", "updated_at", "owner_id", "status", "amount", "code",
                             "설명", "주문번호", "고객명", "title", "email", "price", "note", "kind"};

json generatedScene(int tables) {
  constexpr int columnsPerRow = 40, columns = 8;
  constexpr double width = 200, header = 28, row = 18, pitchX = 280, pitchY = 260;
  const double height = header + columns * row + 8;
  json items = json::array(), shapes = json::array(), clips = json::array();

  auto frame = [&](int t) {
    return std::pair<double, double>{40 + (t % columnsPerRow) * pitchX, 40 + (t / columnsPerRow) * pitchY};
  };
  for (int t = 0; t < tables; ++t) {
    const auto [x, y] = frame(t);
    const int owner = int(shapes.size());
    const std::string name = (t % 3 == 0 ? "주문_" : "table_") + std::to_string(t);
    shapes.push_back({{"id", "s" + std::to_string(t)}, {"type", "Table"}, {"label", name},
                      {"x", x}, {"y", y}, {"width", width}, {"height", height}});
    clips.push_back({{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"rx", 6}});
    const int clip = int(clips.size()) - 1;
    items.push_back({{"t", "rect"}, {"x", x + 3}, {"y", y + 3}, {"width", width}, {"height", height}, {"rx", 6},
                     {"f", "#00000022"}, {"o", owner}});
    items.push_back({{"t", "rect"}, {"x", x}, {"y", y}, {"width", width}, {"height", height}, {"rx", 6},
                     {"f", "#FFFFFF"}, {"o", owner}});
    items.push_back({{"t", "rect"}, {"x", x}, {"y", y}, {"width", width}, {"height", header},
                     {"f", {{"gradient", "head"}}}, {"c", clip}, {"o", owner}});
    items.push_back({{"t", "text"}, {"x", x + width / 2}, {"y", y + header / 2}, {"text", name}, {"size", 12},
                     {"bold", true}, {"anchor", "middle"}, {"baseline", "central"}, {"f", "#FFFFFF"},
                     {"c", clip}, {"o", owner}});
    for (int c = 0; c < columns; ++c) {
      const double cy = y + header + 4 + c * row + row / 2;
      if (c == 0 || c == 4) {
        items.push_back({{"t", "text"}, {"x", x + 8}, {"y", cy}, {"text", c == 0 ? "PK" : "FK"}, {"size", 9},
                         {"bold", true}, {"baseline", "middle"}, {"f", "#B07A00"}, {"c", clip}, {"o", owner}});
      }
      const std::string column = std::string(words[(t + c * 7) % 16]) + (c > 3 ? "_" + std::to_string(c) : "");
      items.push_back({{"t", "text"}, {"x", x + 28}, {"y", cy}, {"text", column}, {"size", 11},
                       {"baseline", "middle"}, {"f", "#1F2328"}, {"c", clip}, {"o", owner}});
      items.push_back({{"t", "text"}, {"x", x + width - 8}, {"y", cy}, {"text", types[(t + c) % 8]}, {"size", 10},
                       {"anchor", "end"}, {"baseline", "middle"}, {"f", "#6E7781"}, {"c", clip}, {"o", owner}});
    }
    items.push_back({{"t", "poly"}, {"points", {x, y + header, x + width, y + header}}, {"s", "#8C959F"},
                     {"w", 1}, {"c", clip}, {"o", owner}});
    items.push_back({{"t", "rect"}, {"x", x}, {"y", y}, {"width", width}, {"height", height}, {"rx", 6},
                     {"s", "#57606A"}, {"w", 1.2}, {"o", owner}});
  }
  // Relationships: each table to its right neighbour, every third also to the one below.
  for (int t = 0; t < tables; ++t) {
    for (const int other : {t + 1, t + columnsPerRow}) {
      if (other >= tables || (other == t + 1 && (t + 1) % columnsPerRow == 0) || (other != t + 1 && t % 3 != 0)) {
        continue;
      }
      const auto [ax, ay] = frame(t);
      const auto [bx, by] = frame(other);
      const bool across = other == t + 1;
      const double x1 = across ? ax + width : ax + width / 2, y1 = across ? ay + height / 2 : ay + height;
      const double x2 = across ? bx : bx + width / 2, y2 = across ? by + height / 2 : by;
      const int owner = int(shapes.size());
      shapes.push_back({{"id", "r" + std::to_string(t) + "_" + std::to_string(other)}, {"type", "Relationship"},
                        {"label", ""}, {"x", std::min(x1, x2)}, {"y", std::min(y1, y2)},
                        {"width", std::abs(x2 - x1)}, {"height", std::abs(y2 - y1)}, {"connector", true},
                        {"ends", {x1, y1, x2, y2}}});
      const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
      json line = {{"t", "path"}, {"d", {{"M", x1, y1}, {"C", mx, y1, mx, y2, x2, y2}}}, {"s", "#57606A"},
                   {"w", 1.2}, {"o", owner}};
      if (t % 2 == 1) line["dash"] = {6, 4};
      items.push_back(line);
      // Crow's foot at the far end, a bar at the near end.
      const double dx = across ? -10 : 0, dy = across ? 0 : -10;
      items.push_back({{"t", "path"},
                       {"d", {{"M", x2 + dx, y2 + dy}, {"L", x2 + (across ? 0 : -6), y2 + (across ? -6 : 0)},
                              {"M", x2 + dx, y2 + dy}, {"L", x2, y2}, {"M", x2 + dx, y2 + dy},
                              {"L", x2 + (across ? 0 : 6), y2 + (across ? 6 : 0)}}},
                       {"s", "#57606A"}, {"w", 1.2}, {"o", owner}});
      items.push_back({{"t", "poly"},
                       {"points", {x1 + (across ? 8 : -6), y1 + (across ? -6 : 8), x1 + (across ? 8 : 6),
                                   y1 + (across ? 6 : 8)}},
                       {"s", "#57606A"}, {"w", 1.2}, {"o", owner}});
      if (t % 5 == 0) {
        items.push_back({{"t", "text"}, {"x", mx}, {"y", my - 4}, {"text", "has"}, {"size", 10}, {"anchor", "middle"},
                         {"f", "#1F2328"}, {"s", "#FFFFFF"}, {"w", 3}, {"strokeFirst", true}, {"o", owner}});
      }
    }
  }
  const double boxWidth = 80 + columnsPerRow * pitchX;
  const double boxHeight = 80 + ((tables + columnsPerRow - 1) / columnsPerRow) * pitchY;
  return {{"name", "Generated"}, {"diagramType", "ERDiagram"}, {"paper", "#FFFFFF"},
          {"viewBox", {0, 0, boxWidth, boxHeight}}, {"font", "12px sans-serif"},
          {"gradients", {{"head", {{"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 1},
                                   {"stops", {{{"offset", 0}, {"color", "#3B6EA8"}}, {{"offset", 1}, {"color", "#2C5282"}}}}}}}},
          {"clips", clips}, {"items", items}, {"shapes", shapes}};
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QString sceneFile, pngFile, dumpFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    const QString flag = QString::fromLocal8Bit(argv[i]);
    if (flag == u"--scene") sceneFile = QString::fromLocal8Bit(argv[i + 1]);
    if (flag == u"--png") pngFile = QString::fromLocal8Bit(argv[i + 1]);
    if (flag == u"--dump") dumpFile = QString::fromLocal8Bit(argv[i + 1]);
  }

  QByteArray document;
  if (sceneFile.isEmpty()) {
    document = QByteArray::fromStdString(generatedScene(1000).dump());
    QFile dump(dumpFile);
    if (!dumpFile.isEmpty() && (!dump.open(QIODevice::WriteOnly) || dump.write(document) != document.size())) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(dumpFile));
      return 1;
    }
  } else {
    QFile file(sceneFile);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(sceneFile));
      return 1;
    }
    document = file.readAll();
  }

  std::vector<double> prepares, decodes, draws, fills;
  std::optional<PreparedScene> scene;
  for (int i = 0; i < 5; ++i) {
    auto start = Clock::now();
    scene.emplace(PreparedScene::fromJson(document));
    prepares.push_back(msSince(start));
    start = Clock::now();
    const SceneFile file = SceneFile::decode(std::string_view(document.data(), std::size_t(document.size())));
    decodes.push_back(msSince(start));
  }
  // As the pictures draw (SceneImage::paint), and on this thread as the canvas does.
  QImage image(4000, 3000, QImage::Format_ARGB32_Premultiplied);
  const double k = std::min(image.width() / scene->box.width(), image.height() / scene->box.height());
  for (int i = 0; i < 5; ++i) {
    auto start = Clock::now();
    image.fill(scene->paper);
    fills.push_back(msSince(start));
    SceneImage::paint(*scene, image, k);
    draws.push_back(msSince(start));
  }
  std::vector<double> inline_;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    image.fill(scene->paper);
    QPainter painter(&image);
    painter.scale(k, k);
    painter.translate(-scene->box.topLeft());
    Renderer::draw(*scene, painter, scene->box, 1);
    painter.end();
    inline_.push_back(msSince(start));
  }
  if (!pngFile.isEmpty()) image.save(pngFile);

  std::printf("render.scene_bytes %lld\n", static_cast<long long>(document.size()));
  std::printf("render.items %lld\n", static_cast<long long>(scene->itemCount()));
  std::printf("render.prepare_ms %.3f\n", median(prepares));
  std::printf("render.draw_ms %.3f\n", median(draws));
  // Parts of the figures above: decoding the document, filling the bitmap with paper.
  std::printf("render.decode_ms %.3f\n", median(decodes));
  std::printf("render.paper_ms %.3f\n", median(fills));
  std::printf("render.draw_inline_ms %.3f\n", median(inline_));
  return 0;
}
