// Drawing: hand-written scenes against reference pictures, and the renderer's rules (tiles,
// culling, owners, clips, text outlines and turns, pictures, dashes, threads) on small scenes.
//
// Reference pictures: each scenes/<name>.json is drawn by SceneImage::png at scale 2 and compared
// with reference/<name>.png, pixel by pixel with a tolerance. To make them again after an
// intended change, run
//   KESTROVA_RENDER_WRITE_REFERENCES=1 KestrovaRenderTests --gtest_filter='Renderer.ReferencePictures'
// which writes the pictures into the source folder instead of comparing; look at every one
// before keeping it.
#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/Renderer.h"
#include "KestrovaRender/SceneImage.h"
#include "RenderTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using RenderTest::draw;
using RenderTest::pixel;

namespace {

// 2 x 2 pixels: red, green over blue, yellow.
QImage checker() {
  QImage image(2, 2, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 255, 0));
  image.setPixel(0, 1, qRgb(0, 0, 255));
  image.setPixel(1, 1, qRgb(255, 255, 0));
  return image;
}

PreparedScene referenceScene(const QString& name) {
  PreparedScene scene = PreparedScene::fromJson(RenderTest::sceneDocument(name));
  scene.images.insert("checker", checker());
  return scene;
}

// The box of the pixels that differ from transparent.
QRect ink(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

bool anyPixel(const QImage& image, const std::function<bool(QColor)>& test) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (test(pixel(image, x, y))) return true;
    }
  }
  return false;
}

// A scene of a 10 x 10 box and the given items.
PreparedScene box10(const std::string& items, const std::string& more = {}) {
  return PreparedScene::fromJson(QByteArray::fromStdString(
      R"({"name": "t", "viewBox": [0, 0, 10, 10], "font": "", "gradients": {}, "clips": [
        {"x": 0, "y": 0, "width": 10, "height": 10}, {"x": 0, "y": 0, "width": 5, "height": 5}], "items": )" +
      items + more + "}"));
}

// Counts the clips a painter hands its engine.
class ClipCounter : public QPaintEngine {
public:
  ClipCounter() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override {
    if ((state.state() & QPaintEngine::DirtyClipPath) && state.clipOperation() != Qt::NoClip) ++clips;
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  Type type() const override { return QPaintEngine::User; }
  int clips = 0;
};

class ClipDevice : public QPaintDevice {
public:
  QPaintEngine* paintEngine() const override { return &engine; }
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
    case PdmWidth: case PdmHeight: return 100;
    case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 72;
    case PdmDepth: return 32;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
  }
  mutable ClipCounter engine;
};

} // namespace

TEST(Renderer, ReferencePictures) {
  const bool write = qEnvironmentVariableIntValue("KESTROVA_RENDER_WRITE_REFERENCES") == 1;
  for (const QString name : {"shapes", "text", "clips"}) {
    const PreparedScene scene = referenceScene(name);
    const auto png = SceneImage::png(scene, 2);
    ASSERT_TRUE(png) << name.toStdString();
    const QString path = RenderTest::sourceDir() + QStringLiteral("/reference/") + name + QStringLiteral(".png");
    if (write) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(*png) == png->size()) << path.toStdString();
      continue;
    }
    const QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "no reference picture " << path.toStdString();
    const QImage drawn = QImage::fromData(*png);
    const auto difference = RenderTest::compare(drawn, reference, 40);
    // Glyph edges may move by a fraction of a pixel with another font engine build.
    EXPECT_LE(difference.pixels, drawn.width() * drawn.height() / 200)
        << name.toStdString() << ": " << difference.pixels << " pixels differ, by up to " << difference.largest;
  }
  if (write) GTEST_SKIP() << "reference pictures written; look at them before keeping them";
}

TEST(Renderer, TilesAndVisibleRectangle) {
  const PreparedScene scene = box10(R"([{"t": "rect", "width": 10, "height": 10, "f": "#FF0000", "w": 0},
                                        {"t": "rect", "x": 12, "width": 6, "height": 10, "f": "#0000FF", "w": 0}])");
  const auto render = [&](int copies, QRectF visible) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Renderer::draw(scene, painter, visible, copies);
    return image;
  };
  EXPECT_TRUE(ink(render(0, QRectF(0, 0, 20, 20))).isNull());
  EXPECT_TRUE(ink(render(-1, QRectF(0, 0, 20, 20))).isNull());

  QImage four = render(2, QRectF(0, 0, 20, 20));
  for (const QPoint p : {QPoint(5, 5), QPoint(15, 5), QPoint(5, 15), QPoint(15, 15)}) {
    EXPECT_EQ(pixel(four, p.x(), p.y()), QColor(Qt::red)) << p.x() << "," << p.y();
  }
  // Only the first tile meets a visible rectangle inside it.
  QImage one = render(2, QRectF(1, 1, 4, 4));
  EXPECT_EQ(pixel(one, 5, 5), QColor(Qt::red));
  EXPECT_EQ(qAlpha(one.pixel(15, 5)), 0);
  EXPECT_EQ(qAlpha(one.pixel(5, 15)), 0);

  // The box decides: an item outside it is drawn when the visible rectangle meets the box too,
  // and nothing is drawn when the visible rectangle lies wholly outside the box.
  EXPECT_EQ(pixel(render(1, QRectF(5, 0, 15, 10)), 15, 5), QColor(Qt::blue));
  EXPECT_TRUE(ink(render(1, QRectF(11, 0, 9, 10))).isNull());
}

TEST(Renderer, CullsBySkippedOwnersAndBounds) {
  const PreparedScene scene =
      box10(R"([{"t": "rect", "width": 3, "height": 10, "f": "#FF0000", "o": 0},
                {"t": "rect", "x": 3, "width": 3, "height": 10, "f": "#00FF00", "o": 1},
                {"t": "rect", "x": 6, "width": 4, "height": 10, "f": "#0000FF", "o": 55}])",
            R"(, "shapes": [{"id": "a", "type": "T", "label": "", "x": 0, "y": 0, "width": 3, "height": 10},
                            {"id": "b", "type": "T", "label": "", "x": 3, "y": 0, "width": 3, "height": 10}])");
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Renderer::draw(scene, painter, scene.box, 1, scene.owners({"b"}));
  painter.end();
  EXPECT_EQ(pixel(image, 1, 5), QColor(Qt::red));
  EXPECT_EQ(qAlpha(image.pixel(4, 5)), 0);
  EXPECT_EQ(pixel(image, 8, 5), QColor(Qt::blue));

  // Bounds culling: only the part the visible rectangle covers is painted at all.
  image.fill(Qt::transparent);
  painter.begin(&image);
  Renderer::draw(scene, painter, QRectF(0, 0, 2, 10), 1);
  painter.end();
  EXPECT_EQ(pixel(image, 1, 5), QColor(Qt::red));
  EXPECT_EQ(qAlpha(image.pixel(8, 5)), 0);
}

TEST(Renderer, ClipsAndPainterState) {
  const PreparedScene scene = box10(R"([
    {"t": "rect", "width": 10, "height": 10, "f": "#FF0000", "c": 1},
    {"t": "rect", "x": 6, "y": 6, "width": 4, "height": 4, "f": "#0000FF", "c": 1},
    {"t": "rect", "x": 8, "width": 2, "height": 2, "f": "#00FF00", "c": 9}])");
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.translate(0.25, 0);
  painter.setPen(QPen(Qt::cyan, 7));
  Renderer::draw(scene, painter, scene.box, 1);
  EXPECT_EQ(painter.transform(), QTransform::fromTranslate(0.25, 0));
  EXPECT_FALSE(painter.hasClipping());
  EXPECT_EQ(painter.pen(), QPen(Qt::cyan, 7));
  painter.end();
  EXPECT_EQ(pixel(image, 2, 2).red(), 255); // inside clip 1
  EXPECT_EQ(qAlpha(image.pixel(2, 8)), 0);  // outside it
  EXPECT_EQ(qAlpha(image.pixel(8, 8)), 0);  // the blue square lies outside its clip
  EXPECT_EQ(pixel(image, 9, 1), QColor(Qt::green)); // a clip that does not exist clips nothing

  // Consecutive items with one clip share it; a change of clip sets the new one.
  const struct {
    const char* clips;
    int expected;
  } cases[] = {{R"("c": 0}, {"t": "rect", "c": 0}, {"t": "rect", "c": 0}, {"t": "rect"})", 1},
               {R"("c": 0}, {"t": "rect", "c": 1})", 2},
               {R"("c": 0}, {"t": "rect"}, {"t": "rect", "c": 0})", 2},
               {R"("c": 0}, {"t": "rect", "x": 50, "c": 1}, {"t": "rect", "c": 0})", 1}}; // culled items keep the clip
  for (const auto& c : cases) {
    const PreparedScene clipped = box10(std::string(R"([{"t": "rect", )") + c.clips + "]");
    ClipDevice device;
    QPainter counting(&device);
    Renderer::draw(clipped, counting, QRectF(0, 0, 10, 10), 1);
    counting.end();
    EXPECT_EQ(device.engine.clips, c.expected) << c.clips;
  }
}

TEST(Renderer, TextOutlinesOnlyUnderTheFillWithHalo) {
  const auto scene = [](const char* halo) {
    return PreparedScene::fromJson(QByteArray(R"({"name": "t", "viewBox": [0, 0, 120, 50], "font": "",
      "gradients": {}, "clips": [], "items": [{"t": "text", "x": 10, "y": 40, "text": "HHH", "size": 36,
      "bold": true, "f": "#000000", "s": "#FF00FF", "w": 6)") + halo + "}]}");
  };
  const auto magenta = [](QColor c) { return c.alpha() > 200 && c.red() > 200 && c.blue() > 200 && c.green() < 60; };
  const auto black = [](QColor c) { return c.alpha() > 250 && c.red() < 10 && c.green() < 10 && c.blue() < 10; };

  const QImage plain = draw(scene(""), QSize(120, 50), 1);
  EXPECT_FALSE(anyPixel(plain, magenta));
  EXPECT_TRUE(anyPixel(plain, black));

  const QImage halo = draw(scene(R"(, "strokeFirst": true)"), QSize(120, 50), 1);
  EXPECT_TRUE(anyPixel(halo, magenta));
  EXPECT_TRUE(anyPixel(halo, black)); // the fill lies over the outline
  EXPECT_GT(ink(halo).width(), ink(plain).width() + 4);

  const QImage unfilled = draw(PreparedScene::fromJson(QByteArray(R"({"name": "t", "viewBox": [0, 0, 120, 50],
      "font": "", "gradients": {}, "clips": [], "items": [{"t": "text", "x": 10, "y": 40, "text": "HHH",
      "size": 36, "s": "#FF00FF"}]})")), QSize(120, 50), 1);
  EXPECT_TRUE(ink(unfilled).isNull()); // neither fill nor halo: nothing
}

namespace {

// A one-page PDF of the scene, drawn as the print view draws it, read back by poppler at 72 dpi.
QImage throughPdf(const PreparedScene& scene) {
  QTemporaryDir dir;
  QFile file(dir.filePath("t.pdf"));
  if (!file.open(QIODevice::WriteOnly)) return {};
  {
    QPdfWriter writer(&file);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(scene.box.size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter(&writer);
    Renderer::draw(scene, painter, scene.box, 1);
  }
  file.close();
  QProcess poppler;
  poppler.start("pdftoppm", {"-r", "72", "-png", "-singlefile", file.fileName(), dir.filePath("page")});
  if (!poppler.waitForFinished(60000) || poppler.exitCode() != 0) return {};
  // White paper to transparent, so that ink() finds the letters.
  QImage page = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) > 200) page.setPixel(x, y, qRgba(0, 0, 0, 0));
  return page;
}

// The first column with ink in one row; -1 when the row has none.
int firstInk(const QImage& image, int y) {
  for (int x = 0; x < image.width(); ++x)
    if (qAlpha(image.pixel(x, y)) > 100) return x;
  return -1;
}

int inkCount(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 100;
  return n;
}

} // namespace

// Italic and bold text comes out as the scene sets it, on a bitmap and in a PDF, and a letter the
// scene's font does not hold is still drawn, from a font that does.
TEST(Renderer, ItalicBoldAndLettersOfOtherFontsSurviveEveryDevice) {
  const auto scene = [](const char* text, const char* style) {
    return PreparedScene::fromJson(QByteArray(R"({"name": "t", "viewBox": [0, 0, 160, 100], "font": "",
      "gradients": {}, "clips": [], "items": [{"t": "text", "x": 40, "y": 80, "text": ")") + text +
                                   R"(", "size": 72, "f": "#000000")" + style + "}]}");
  };
  const std::function<QImage(const PreparedScene&)> devices[] = {
      [](const PreparedScene& s) { return draw(s, QSize(160, 100), 1); }, throughPdf};
  for (std::size_t device = 0; device < std::size(devices); ++device) {
    SCOPED_TRACE(device == 0 ? "bitmap" : "pdf");
    const auto slant = [&](const char* style) {
      const QImage image = devices[device](scene("l", style));
      const QRect box = ink(image);
      if (box.height() < 20) return -1000;
      return firstInk(image, box.bottom() - 3) - firstInk(image, box.top() + 3);
    };
    EXPECT_LE(std::abs(slant("")), 2) << "an upright l stands straight";
    EXPECT_LE(slant(R"(, "italic": true)"), -8) << "an italic l leans right: its top lies right of its foot";
    const int plain = inkCount(devices[device](scene("HH", "")));
    EXPECT_GT(inkCount(devices[device](scene("HH", R"(, "bold": true)"))), plain * 5 / 4) << plain;
    // Hebrew is not in the CJK font the scenes name.
    EXPECT_GT(ink(devices[device](scene("\u05d0\u05d1", ""))).width(), 40);
  }
}

TEST(Renderer, TextBelowTheSmallestHeightIsLeftOutAndShapesStay) {
  const PreparedScene scene = PreparedScene::fromJson(QByteArray(R"({"name": "t", "viewBox": [0, 0, 120, 50],
      "font": "", "gradients": {}, "clips": [], "items": [{"t": "rect", "x": 90, "width": 30, "height": 30, "f": "#FF0000"},
      {"t": "text", "x": 10, "y": 40, "text": "HHH", "size": 36, "f": "#000000"}]})"));
  const auto drawn = [&](double scale, double minTextPixels) {
    QImage image(int(120 * scale) + 1, int(50 * scale) + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    Renderer::draw(scene, painter, scene.box, 1, {}, minTextPixels);
    painter.end();
    return image;
  };
  const auto dark = [](QColor c) { return c.alpha() > 100 && c.red() < 80 && c.green() < 80 && c.blue() < 80; };
  // The line is about 40 units high: 20 pixels at scale 0.5, 4 at scale 0.1.
  EXPECT_TRUE(anyPixel(drawn(0.5, 6), dark));
  EXPECT_FALSE(anyPixel(drawn(0.1, 6), dark));
  EXPECT_TRUE(anyPixel(drawn(0.1, 0), dark));
  EXPECT_EQ(pixel(drawn(0.1, 6), 10, 1), QColor(Qt::red));
}

TEST(Renderer, TurnedTextReadsTopToBottom) {
  const PreparedScene scene = PreparedScene::fromJson(QByteArray(R"({"name": "t", "viewBox": [0, 0, 100, 200],
      "font": "", "gradients": {}, "clips": [], "items": [{"t": "text", "x": 50, "y": 20, "text": "WWWWWW",
      "size": 20, "rot": 90, "f": "#000000"}]})"));
  const QImage image = draw(scene, QSize(100, 200), 1);
  const QRect box = ink(image);
  EXPECT_GT(box.height(), 2 * box.width());
  EXPECT_GE(box.top(), 19);
  // Turned clockwise, the letters' tops face right: the ink lies right of the anchor.
  EXPECT_GE(box.left(), 44);
  EXPECT_GT(box.center().x(), 50);
}

TEST(Renderer, PicturesStretchUprightIntoTheirFrames) {
  PreparedScene scene = PreparedScene::fromJson(QByteArray(R"({"name": "t", "viewBox": [0, 0, 100, 20], "font": "",
      "gradients": {}, "clips": [], "items": [{"t": "image", "x": 0, "y": 0, "width": 40, "height": 20, "href": "c"},
      {"t": "image", "x": 50, "y": 0, "width": 40, "height": 20, "href": "gone"}]})"));
  scene.images.insert("c", checker());
  const QImage image = draw(scene, QSize(100, 20), 1);
  // Smoothly stretched: the corners keep the picture's corner colours.
  EXPECT_EQ(pixel(image, 1, 1), QColor(Qt::red));
  EXPECT_EQ(pixel(image, 38, 1), QColor(Qt::green));
  EXPECT_EQ(pixel(image, 1, 18), QColor(Qt::blue));
  EXPECT_EQ(pixel(image, 38, 18), QColor(Qt::yellow));
  EXPECT_EQ(ink(image), QRect(0, 0, 40, 20)); // the missing picture leaves its frame empty
}

TEST(Renderer, WindingFillAndDashesInSceneUnits) {
  const PreparedScene scene = PreparedScene::fromJson(QByteArray(R"({"name": "t", "viewBox": [0, 0, 100, 40],
      "font": "", "gradients": {}, "clips": [], "items": [
      {"t": "path", "d": [["M", 0, 0], ["L", 30, 0], ["L", 30, 30], ["L", 0, 30], ["Z"],
                          ["M", 10, 10], ["L", 20, 10], ["L", 20, 20], ["L", 10, 20], ["Z"]], "f": "#000000"},
      {"t": "poly", "points": [40, 5.5, 100, 5.5], "s": "#000000", "w": 0.5, "dash": [4, 4]},
      {"t": "poly", "points": [40, 15.5, 100, 15.5], "s": "#000000", "w": 0, "dash": [4, 4]},
      {"t": "poly", "points": [40, 25.5, 100, 25.5], "s": "#000000", "w": 3, "dash": [4, 4]}]})"));
  for (const double k : {1.0, 2.0}) {
    const QImage image = draw(scene, QSize(int(100 * k), int(40 * k)), k);
    EXPECT_EQ(pixel(image, int(15 * k), int(15 * k)), QColor(Qt::black)) << k; // both loops turn the same way
    for (const double y : {5.5, 15.5, 25.5}) {
      for (int dash = 0; dash < 6; ++dash) {
        const int on = int((40 + dash * 8 + 2) * k), off = int((40 + dash * 8 + 6) * k);
        EXPECT_GT(qAlpha(image.pixel(on, int(y * k))), 0) << "scale " << k << " y " << y << " x " << on;
        EXPECT_EQ(qAlpha(image.pixel(off, int(y * k))), 0) << "scale " << k << " y " << y << " x " << off;
      }
    }
  }
}

TEST(Renderer, ScenesPreparedOnOneThreadDrawOnAnother) {
  // The core's worker prepares scenes; the canvas draws them on the main thread and pictures are
  // made elsewhere again. Text must come out the same everywhere.
  const QByteArray document = RenderTest::sceneDocument("text");
  std::optional<PreparedScene> scene;
  QImage there;
  std::thread worker([&] {
    scene.emplace(PreparedScene::fromJson(document));
    there = draw(*scene, QSize(320, 220), 1);
  });
  worker.join();
  const QImage here = draw(*scene, QSize(320, 220), 1);
  QImage third;
  std::thread([&] { third = draw(*scene, QSize(320, 220), 1); }).join();
  EXPECT_EQ(RenderTest::compare(here, there, 0).pixels, 0);
  EXPECT_EQ(RenderTest::compare(third, there, 0).pixels, 0);
  EXPECT_FALSE(ink(here).isNull());
}

TEST(Renderer, AbsurdValuesDrawWithoutHarm) {
  PreparedScene scene = PreparedScene::fromJson(QByteArray(R"({"name": "x", "viewBox": [0, 0, 100, 100], "font": "",
    "gradients": {"flat": {"x1": 0, "y1": 0, "x2": 0, "y2": 0, "stops": [{"offset": 0, "color": "#FF0000"}]}},
    "clips": [{"x": 0, "y": 0, "width": 1e300, "height": 1e300, "rx": 1e300}], "items": [
    {"t": "rect", "x": -1e300, "y": -1e300, "width": 1e300, "height": 1e300, "f": "#FF0000", "s": "#000000", "w": 1e300},
    {"t": "circle", "cx": 50, "cy": 50, "r": 1e300, "f": {"gradient": "flat"}, "c": 0},
    {"t": "text", "x": 10, "y": 50, "text": "Huge", "size": 1e300, "f": "#000000", "s": "#FF0000", "strokeFirst": true},
    {"t": "text", "x": 10, "y": 50, "text": "tiny", "size": 1e-300, "f": "#000000", "rot": 1e300},
    {"t": "poly", "points": [0, 0, 1e15, 1e15, -1e15, 5], "s": "#00FF00", "w": 3, "dash": [1e-10, 1e-10]},
    {"t": "path", "d": [["M", 0, 0], ["C", 1e200, -1e200, -1e200, 1e200, 100, 100]], "s": "#0000FF", "w": 2, "dash": [3, 3]},
    {"t": "rect", "x": 10, "y": 10, "width": 10, "height": 10, "s": "#000000", "w": -5, "dash": [-1, -1]},
    {"t": "image", "x": 0, "y": 0, "width": -1e300, "height": 1e300, "href": "a"}]})"));
  scene.images.insert("a", checker());
  EXPECT_EQ(scene.itemCount(), 8);
  EXPECT_TRUE(SceneImage::png(scene, 2));
  EXPECT_FALSE(SceneImage::icon(scene, 16, 2).isNull());
}
