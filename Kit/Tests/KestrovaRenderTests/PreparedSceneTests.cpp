// Preparation: what every item kind becomes (geometry, paints, bounds, text placement), counts,
// image references, owners and shapes.
#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneDash.h"
#include "KestrovaRender/SceneFont.h"
#include "RenderTestSupport.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace {

// A scene whose items are the given JSON array text.
PreparedScene withItems(const std::string& items, const std::string& more = {}) {
  const std::string doc = R"({"name": "t", "viewBox": [0, 0, 200, 100], "font": "x", "clips": [],
    "gradients": {"g": {"x1": 0, "y1": 0, "x2": 0, "y2": 1,
                        "stops": [{"offset": 0, "color": "#FF0000"}, {"offset": 1, "color": "#0000FF"}]}},
    "items": )" + items + more + "}";
  return PreparedScene::fromJson(QByteArray::fromStdString(doc));
}

const Prepared& only(const PreparedScene& scene) {
  EXPECT_EQ(scene.itemCount(), 1);
  return scene.items().at(0);
}
const PreparedShape& shapeOf(const Prepared& p) { return std::get<PreparedShape>(p.kind); }
const PreparedText& textOf(const Prepared& p) { return std::get<PreparedText>(p.kind); }

QFontMetricsF metrics(double size, bool bold = false) {
  return QFontMetricsF(SceneFont::make(size, bold, false), SceneFont::device());
}

void expectRect(const QRectF& actual, const QRectF& expected, double slack = 1e-9) {
  EXPECT_NEAR(actual.left(), expected.left(), slack);
  EXPECT_NEAR(actual.top(), expected.top(), slack);
  EXPECT_NEAR(actual.width(), expected.width(), slack);
  EXPECT_NEAR(actual.height(), expected.height(), slack);
}

} // namespace

TEST(PreparedScene, CountsEveryItemButPreparesOnlyDrawableOnes) {
  const PreparedScene scene = withItems(R"([
    {"t": "rect"}, {"t": "rect", "width": 4},
    {"t": "star", "x": 1}, {"t": "star"},
    {"t": "text", "text": "no size"}, {"t": "text", "size": 9}, {"t": "text", "text": "a", "size": 9},
    {"t": "image", "width": 3}, {"t": "image", "href": "p"},
    {"t": "poly", "points": [0, 0, 10]}, {"t": "poly"}, {"t": "poly", "points": [0, 0, 10, 0, 10]},
    {"t": "path"}, {"t": "circle"}, {"t": "ellipse"}])");
  const QMap<QString, qint64> expected{{"rect", 2}, {"star", 2}, {"text", 3}, {"image", 2},
                                       {"poly", 3}, {"path", 1}, {"circle", 1}, {"ellipse", 1}};
  EXPECT_EQ(scene.counts, expected);
  // Left out: two stars, two texts, one image, two polys.
  EXPECT_EQ(scene.itemCount(), 15 - 7);
}

TEST(PreparedScene, ImageReferencesOwnersAndShapes) {
  const PreparedScene scene = withItems(
      R"([{"t": "image", "href": "a", "width": 2, "height": 3}, {"t": "image", "href": "b"},
          {"t": "image", "href": "a", "x": 9}, {"t": "rect", "href": "c"}])",
      R"(, "shapes": [
        {"id": "x", "type": "Table", "label": "X", "x": 1, "y": 2, "width": -3, "height": 4},
        {"id": "y", "type": "Message", "label": "", "x": 0, "y": 0, "width": 0, "height": 0, "connector": true, "ends": [1, 2, 3, 4]},
        {"id": "x", "type": "Note", "label": "again", "x": 0, "y": 0, "width": 1, "height": 1, "ends": [1, 2, 3]},
        {"id": "z", "type": "Rel", "label": "", "x": 0, "y": 0, "width": 1, "height": 1, "ends": [1, 2, 3, 4, 5]}],
        "hide": ["y"])");
  EXPECT_EQ(scene.imageRefs(), (QSet<QString>{"a", "b"}));

  EXPECT_TRUE(scene.owners({}).isEmpty());
  EXPECT_TRUE(scene.owners({"nobody"}).isEmpty());
  EXPECT_EQ(scene.owners({"x"}), (QSet<qint64>{0, 2}));
  EXPECT_EQ(scene.owners({"z", "y", "z"}), (QSet<qint64>{1, 3}));

  ASSERT_EQ(scene.shapes.size(), 4u);
  EXPECT_EQ(scene.shapes[0].frame, QRectF(1, 2, -3, 4)); // as written
  EXPECT_FALSE(scene.shapes[0].isConnector);
  EXPECT_FALSE(scene.shapes[0].ends);
  EXPECT_TRUE(scene.shapes[1].isConnector);
  EXPECT_EQ(scene.shapes[1].ends, (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_FALSE(scene.shapes[2].ends); // three numbers
  EXPECT_FALSE(scene.shapes[3].ends); // five numbers
  EXPECT_EQ(scene.shapes[2].label, "again");
  EXPECT_EQ(scene.hide, QStringList{"y"});
}

TEST(PreparedScene, GeometricKinds) {
  const PreparedScene scene = withItems(R"([
    {"t": "rect", "x": 10, "y": 20, "width": 30, "height": 40, "w": 0},
    {"t": "rect", "x": 10, "y": 20, "width": 30, "height": 40},
    {"t": "rect", "x": 0, "y": 0, "width": 20, "height": 10, "rx": 50, "w": 2},
    {"t": "poly", "points": [0, 0, 10, 0, 10], "w": 0},
    {"t": "poly", "points": [0, 0, 10, 0, 10, 10], "closed": true},
    {"t": "path", "d": [["M", 10, "x"], ["l", 5, 5], ["L"], [3, 4], [], ["Q", 20, 20, 30, 0], ["Z"], ["C", 1, 2, 3]], "w": 0},
    {"t": "circle", "cx": 50, "cy": 50, "r": 10, "w": 3},
    {"t": "ellipse", "cx": 50, "cy": 50, "rx": 20, "ry": 5, "w": 0}])");
  ASSERT_EQ(scene.itemCount(), 8);
  const auto& items = scene.items();

  EXPECT_EQ(items[0].bounds, QRectF(10, 20, 30, 40));      // w 0: the rectangle itself
  EXPECT_EQ(items[1].bounds, QRectF(9, 19, 32, 42));       // default w 1: one unit on every side
  // Radius 50 on a 20 x 10 rectangle: 10 across and 5 down, which makes it an ellipse.
  const QPainterPath& pill = shapeOf(items[2]).path;
  EXPECT_EQ(items[2].bounds, QRectF(-2, -2, 24, 14));
  EXPECT_TRUE(pill.contains(QPointF(10, 5)));
  EXPECT_TRUE(pill.contains(QPointF(10, 0.3)));
  EXPECT_TRUE(pill.contains(QPointF(0.3, 5)));
  EXPECT_FALSE(pill.contains(QPointF(2, 1.5)));
  EXPECT_EQ(pill.fillRule(), Qt::WindingFill);

  // An odd last number is ignored: one line from (0, 0) to (10, 0).
  const QPainterPath& line = shapeOf(items[3]).path;
  ASSERT_EQ(line.elementCount(), 2);
  EXPECT_EQ(QPointF(line.elementAt(1)), QPointF(10, 0));
  const QPainterPath& triangle = shapeOf(items[4]).path;
  EXPECT_EQ(QPointF(triangle.elementAt(triangle.elementCount() - 1)), QPointF(0, 0)); // closed

  // ["M", 10, "x"] moves to (10, 0); lower case, short, number-first and empty segments are skipped.
  const QPainterPath& path = shapeOf(items[5]).path;
  ASSERT_EQ(path.elementCount(), 1 + 3 + 1);
  EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(10, 0));
  EXPECT_TRUE(path.elementAt(1).isCurveTo());
  EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(30, 0));
  EXPECT_EQ(QPointF(path.elementAt(4)), QPointF(10, 0)); // Z
  // Bounds use the curve, not its control point: the quadratic peaks at y 10, not 20.
  expectRect(items[5].bounds, QRectF(10, 0, 20, 10), 1e-6);

  EXPECT_EQ(items[6].bounds, QRectF(37, 37, 26, 26));
  expectRect(items[7].bounds, QRectF(30, 45, 40, 10), 1e-9);
}

TEST(PreparedScene, Paints) {
  const PreparedScene scene = withItems(R"([
    {"t": "rect", "x": 10, "y": 20, "width": 100, "height": 50, "f": {"gradient": "g"}, "s": "#00FF0080", "w": 2, "dash": [3, 1]},
    {"t": "rect", "width": 5, "height": 5, "f": {"gradient": "nowhere"}, "s": {"gradient": "g"}},
    {"t": "rect", "width": 5, "height": 5, "f": "#12345678"},
    {"t": "text", "text": "a", "size": 10, "f": {"gradient": "g"}, "s": "#FF0000", "w": 3}])");
  ASSERT_EQ(scene.itemCount(), 4);
  const auto& items = scene.items();

  const PreparedShape& filled = shapeOf(items[0]);
  ASSERT_TRUE(filled.fill);
  const auto* gradient = static_cast<const QLinearGradient*>(filled.fill->gradient());
  ASSERT_TRUE(gradient);
  EXPECT_EQ(gradient->start(), QPointF(10, 20));
  EXPECT_EQ(gradient->finalStop(), QPointF(10, 70));
  EXPECT_EQ(gradient->spread(), QGradient::PadSpread);
  ASSERT_EQ(gradient->stops().size(), 2);
  EXPECT_EQ(gradient->stops()[1].second, QColor(0, 0, 255));
  EXPECT_EQ(filled.stroke, QColor(0, 255, 0, 128));
  EXPECT_EQ(filled.width, 2);
  EXPECT_EQ(filled.dash, (std::vector<double>{3, 1}));

  const PreparedShape& dangling = shapeOf(items[1]);
  EXPECT_FALSE(dangling.fill);   // a gradient that does not exist
  EXPECT_FALSE(dangling.stroke); // a gradient cannot stroke
  EXPECT_EQ(shapeOf(items[2]).fill->color(), QColor(0x12, 0x34, 0x56, 0x78));

  const PreparedText& text = textOf(items[3]);
  EXPECT_FALSE(text.fill); // text takes only a colour
  EXPECT_EQ(text.stroke, QColor(255, 0, 0));
  EXPECT_EQ(text.strokeWidth, 3);
  EXPECT_FALSE(text.strokeFirst);
}

TEST(PreparedScene, GradientStopsKeepHardEdgesAndOrder) {
  const PreparedScene scene = PreparedScene::fromJson(QByteArray(R"({"name": "t", "viewBox": [0, 0, 1, 1],
    "font": "x", "clips": [], "gradients": {
      "hard": {"x1": 0, "y1": 0, "x2": 1, "y2": 0, "stops": [{"offset": 0.5, "color": "#FF0000"},
        {"offset": 0.5, "color": "#0000FF"}, {"offset": -1, "color": "#00FF00"}, {"offset": 1, "color": "#FFFFFF"},
        {"offset": 1, "color": "#000000"}]},
      "none": {"x1": 0, "y1": 0, "x2": 1, "y2": 0, "stops": []}},
    "items": [{"t": "rect", "width": 10, "height": 10, "f": {"gradient": "hard"}},
              {"t": "rect", "width": 10, "height": 10, "f": {"gradient": "none"}}]})"));
  const QGradientStops stops = shapeOf(scene.items()[0]).fill->gradient()->stops();
  ASSERT_EQ(stops.size(), 5);
  EXPECT_EQ(stops[0].first, 0);        // -1 held to 0
  EXPECT_EQ(stops[0].second, QColor(0, 255, 0));
  EXPECT_EQ(stops[1].second, QColor(255, 0, 0));
  EXPECT_EQ(stops[2].second, QColor(0, 0, 255));
  EXPECT_LT(stops[1].first, stops[2].first); // both kept, in their order
  EXPECT_NEAR(stops[2].first, 0.5, 1e-5);
  EXPECT_EQ(stops[4].first, 1);
  EXPECT_EQ(stops[4].second, QColor(0, 0, 0));
  EXPECT_FALSE(shapeOf(scene.items()[1]).fill); // a gradient of no colours fills nothing
}

TEST(PreparedScene, TextPlacement) {
  const QFontMetricsF m = metrics(20);
  const double w = m.horizontalAdvance(QStringLiteral("Hg")), a = m.ascent(), d = m.descent();
  const struct {
    const char* keys;
    double startX;
    double baseline;
  } cases[] = {
      {R"("anchor": "middle")", 100 - w / 2, 50},
      {R"("anchor": "end")", 100 - w, 50},
      {R"("anchor": "right")", 100, 50},
      {R"("anchor": "start", "baseline": "alphabetic")", 100, 50},
      {R"("baseline": "middle")", 100, 50 + m.xHeight() / 2},
      {R"("baseline": "central")", 100, 50 + (a - d) / 2},
      {R"("baseline": "hanging")", 100, 50 + a * 0.8},
      {R"("baseline": "top")", 100, 50},
      {R"("rot": 0, "s": "#000000", "w": 4)", 100, 50}, // no turn; a stroke without halo keeps the bounds
  };
  for (const auto& c : cases) {
    const PreparedScene scene =
        withItems(std::string(R"([{"t": "text", "x": 100, "y": 50, "text": "Hg", "size": 20, )") + c.keys + "}]");
    const Prepared& item = only(scene);
    const PreparedText& text = textOf(item);
    EXPECT_FALSE(text.turn) << c.keys;
    EXPECT_NEAR(text.origin.x(), c.startX, 1e-9) << c.keys;
    EXPECT_NEAR(text.origin.y(), c.baseline, 1e-9) << c.keys;
    expectRect(item.bounds, QRectF(c.startX, c.baseline - a, w, a + d));
  }
}

TEST(PreparedScene, TurnedAndHaloText) {
  const PreparedScene scene = withItems(R"([
    {"t": "text", "x": 100, "y": 50, "text": "Turn", "size": 10, "rot": 90, "anchor": "middle"},
    {"t": "text", "x": 10, "y": 20, "text": "Halo", "size": 10, "strokeFirst": true, "s": "#FFFFFF", "w": 3, "f": "#000000"},
    {"t": "text", "x": 10, "y": 20, "text": "Halo", "size": 10, "strokeFirst": true, "w": 3}])");
  ASSERT_EQ(scene.itemCount(), 3);
  const QFontMetricsF m = metrics(10);
  const double w = m.horizontalAdvance(QStringLiteral("Turn")), a = m.ascent(), d = m.descent();

  const PreparedText& turned = textOf(scene.items()[0]);
  ASSERT_TRUE(turned.turn);
  EXPECT_EQ(turned.turn->centre, QPointF(100, 50));
  EXPECT_EQ(turned.turn->degrees, 90);
  EXPECT_NEAR(turned.origin.x(), -w / 2, 1e-9); // relative to the centre
  EXPECT_NEAR(turned.origin.y(), 0, 1e-9);
  // The rectangle (100 - w/2, 50 - a, w, a + d) turned a quarter clockwise about (100, 50).
  expectRect(scene.items()[0].bounds, QRectF(100 - d, 50 - w / 2, a + d, w), 1e-9);

  const PreparedText& halo = textOf(scene.items()[1]);
  EXPECT_TRUE(halo.strokeFirst);
  EXPECT_FALSE(halo.halo.isEmpty());
  EXPECT_TRUE(halo.halo.boundingRect().intersects(QRectF(10, 20 - a, w, a)));
  expectRect(scene.items()[1].bounds, QRectF(10 - 3, 20 - a - 3, m.horizontalAdvance("Halo") + 6, a + d + 6));
  // A halo without a stroke colour still widens the bounds but has nothing to stroke.
  expectRect(scene.items()[2].bounds, scene.items()[1].bounds);
  EXPECT_TRUE(textOf(scene.items()[2]).halo.isEmpty());
}

TEST(PreparedScene, TextIsAsWideAsTheCoreMeasuredIt) {
  // The bridge measures text for the core with SceneFont and QFontMetricsF on the 72 dpi device;
  // drawn lines must take exactly that width or names would not fit their boxes.
  const struct {
    const char16_t* text;
    double size;
    bool bold;
  } cases[] = {{u"customer_id", 11, false},  {u"주문번호 Order", 12, true}, {u"VARCHAR(255)", 9.5, false},
               {u"   spaced  ", 10, false},  {u"ﬁ office ÄÖ", 13, false}, {u"", 10, false},
               {u"مرحبا abc", 10, false},    {u"one\nline", 10, false},   {u"one\u2028line", 10, false}};
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const nlohmann::json items = {{{"t", "text"}, {"text", text.toStdString()}, {"size", c.size}, {"bold", c.bold}}};
    const PreparedScene scene = withItems(items.dump());
    const double measured = metrics(c.size, c.bold).horizontalAdvance(text);
    EXPECT_NEAR(textOf(only(scene)).line->width, measured, 1e-6) << text.toStdString();
    EXPECT_NEAR(only(scene).bounds.width(), measured, 1e-6) << text.toStdString();
  }
}

TEST(PreparedScene, TextBeyondFontSizesIsScaled) {
  // Fonts load no glyphs at sizes far out; such text is set at the nearest usable size and scaled.
  const double wide = metrics(1000).horizontalAdvance(QStringLiteral("Big")), small = metrics(1).horizontalAdvance("Big");
  const struct {
    double size;
    double width;
  } cases[] = {{4000, wide * 4}, {1e7, wide * 1e4}, {0.25, small * 0.25}, {1e-300, small * 1e-300}};
  for (const auto& c : cases) {
    const nlohmann::json items = {{{"t", "text"}, {"text", "Big"}, {"size", c.size}, {"x", 10}, {"y", 20},
                                   {"f", "#000000"}, {"s", "#FFFFFF"}, {"strokeFirst", true}, {"w", 0}}};
    const PreparedScene scene = withItems(items.dump());
    EXPECT_NEAR(only(scene).bounds.width() / c.width, 1, 1e-9) << c.size;
    EXPECT_EQ(textOf(only(scene)).scale, c.size / std::clamp(c.size, 1.0, 1000.0)) << c.size;
    const QImage image = RenderTest::draw(scene, QSize(40, 40), 1); // must not fail
    EXPECT_FALSE(image.isNull());
  }
}

TEST(PreparedScene, ClipsOwnersAndRepeatedLines) {
  const PreparedScene scene = PreparedScene::fromJson(QByteArray(R"({"name": "t", "viewBox": [0, 0, 1, 1],
    "font": "x", "gradients": {}, "clips": [{"x": 0, "y": 0, "width": 20, "height": 10, "rx": 4},
      {"x": 0, "y": 0, "width": 20, "height": 10, "rx": 0}, {"x": 0, "y": 0, "width": 20, "height": 10, "rx": 80}],
    "items": [{"t": "text", "text": "INT", "size": 9, "c": 2, "o": 7}, {"t": "text", "text": "INT", "size": 9, "c": 99},
              {"t": "text", "text": "INT", "size": 9, "bold": true}]})"));
  ASSERT_EQ(scene.clips().size(), 3u);
  EXPECT_FALSE(scene.clips()[0].contains(QPointF(0.5, 0.5))); // rounded corner
  EXPECT_TRUE(scene.clips()[1].contains(QPointF(0.5, 0.5)));
  EXPECT_TRUE(scene.clips()[2].contains(QPointF(10, 5)));     // radius held to half the size
  EXPECT_FALSE(scene.clips()[2].contains(QPointF(1, 1)));

  const auto& items = scene.items();
  EXPECT_EQ(items[0].clip, 2);
  EXPECT_EQ(items[0].owner, 7); // stored unchanged, even when no shape has it
  EXPECT_EQ(items[1].clip, 99);
  EXPECT_FALSE(items[2].clip);
  EXPECT_EQ(textOf(items[0]).line, textOf(items[1]).line); // one line per text and font
  EXPECT_NE(textOf(items[0]).line, textOf(items[2]).line);
}

TEST(PreparedScene, FromFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("scene.json");
  EXPECT_THROW(PreparedScene::fromFile(path), SceneReadError);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"name": "On disk", "viewBox": [0, 0, 1, 1], "font": "", "gradients": {}, "clips": [], "items": []})");
  file.close();
  EXPECT_EQ(PreparedScene::fromFile(path).name, "On disk");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{}");
  file.close();
  EXPECT_THROW(PreparedScene::fromFile(path), SceneDecodeError);
}

TEST(SceneDash, PiecesInPathUnits) {
  QPainterPath line;
  line.moveTo(0, 0);
  line.lineTo(100, 0);
  const auto pieces = [](const QPainterPath& p) {
    std::vector<std::pair<double, double>> out; // x from, x to
    for (const QPolygonF& poly : p.toSubpathPolygons()) out.emplace_back(poly.first().x(), poly.last().x());
    return out;
  };
  using Pieces = std::vector<std::pair<double, double>>;
  EXPECT_EQ(pieces(SceneDash::apply(line, {30, 20})), (Pieces{{0, 30}, {50, 80}}));
  EXPECT_EQ(pieces(SceneDash::apply(line, {40})), (Pieces{{0, 40}, {80, 100}})); // odd: 40 on, 40 off
  EXPECT_EQ(pieces(SceneDash::apply(line, {0, 50})), Pieces{});                    // zero dashes draw nothing
  // Negative lengths count 0; dashes of no length draw nothing.
  EXPECT_EQ(pieces(SceneDash::apply(line, {-5, 10, 10, 0})), (Pieces{{10, 20}, {30, 40}, {50, 60}, {70, 80}, {90, 100}}));
  EXPECT_EQ(pieces(SceneDash::apply(line, {0, 0})), (Pieces{{0, 100}})); // no length: solid
  EXPECT_EQ(pieces(SceneDash::apply(line, {})), (Pieces{{0, 100}}));

  // A corner inside a dash stays one piece (it keeps its join); each subpath starts afresh.
  QPainterPath corner;
  corner.moveTo(0, 0);
  corner.lineTo(10, 0);
  corner.lineTo(10, 10);
  corner.moveTo(50, 0);
  corner.lineTo(70, 0);
  const QList<QPolygonF> polys = SceneDash::apply(corner, {15, 5}).toSubpathPolygons();
  ASSERT_EQ(polys.size(), 2);
  EXPECT_EQ(polys[0], QPolygonF({{0, 0}, {10, 0}, {10, 5}}));
  EXPECT_EQ(polys[1], QPolygonF({{50, 0}, {65, 0}}));

  // A closed outline shorter than the first dash is kept closed.
  QPainterPath box;
  box.addRect(0, 0, 10, 10);
  EXPECT_EQ(SceneDash::apply(box, {100, 1}).toSubpathPolygons().at(0).size(), 5);

  // Too fine a pattern for its length is drawn solid rather than as millions of pieces.
  QPainterPath far;
  far.moveTo(0, 0);
  far.lineTo(1e9, 0);
  EXPECT_EQ(SceneDash::apply(far, {1, 1}).elementCount(), 2);
}
