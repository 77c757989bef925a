// The canvas's plain rules: viewport arithmetic, hit geometry, resizing, peer colours and the
// previews of drag steps.
#include "Canvas/CanvasDrag.h"
#include "Canvas/CanvasHitTest.h"
#include "Canvas/CanvasViewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A scale of zero or below is refused too, since a view cannot be mapped back to the scene through
// it.
bool finite(const Viewport& v) { return std::isfinite(v.scale) && std::isfinite(v.tx) && std::isfinite(v.ty) && v.scale > 0; }

} // namespace

TEST(CanvasViewport, FitCentresTheBoxWithAMarginAndGuardsEmptyBoxes) {
  const QRectF seen(10, 20, 1000, 1000);
  // The tighter side decides: 1000/2000 is 0.5, and 95% of that is 0.475. The box is then shown
  // 950 by 475, which leaves 50 and 525 over; half of each, 25 and 262.5, is added to the corner
  // of the seen area.
  const Viewport fitted = CanvasViewport::fit(seen, QRectF(0, 0, 2000, 1000), true);
  EXPECT_DOUBLE_EQ(fitted.scale, 0.475);
  EXPECT_DOUBLE_EQ(fitted.tx, 10 + 25);
  EXPECT_DOUBLE_EQ(fitted.ty, 20 + 262.5);
  // Without fitting, the scale is 1 and the box's corner goes 20 points inside the seen area: 10 +
  // 20 and 20 + 20. The box's own origin of (-50, 7) does not enter, so tx and ty say where the
  // box's corner is shown.
  EXPECT_EQ(CanvasViewport::fit(seen, QRectF(-50, 7, 2000, 1000), false), (Viewport{1, 30, 40}));

  struct Case {
    const char* name;
    QRectF box;
  };
  // Each of these boxes would bring a division by zero, a negative scale or a NaN into plain
  // fitting arithmetic. The exact result is left open; it must be finite with a positive scale.
  for (const Case& c : {Case{"zero width", QRectF(0, 0, 0, 500)}, Case{"zero height", QRectF(0, 0, 500, 0)},
                        Case{"empty", QRectF(0, 0, 0, 0)}, Case{"negative", QRectF(0, 0, -10, -10)},
                        Case{"infinite", QRectF(0, 0, inf, 100)}, Case{"not a number", QRectF(0, 0, notANumber, notANumber)}}) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(finite(CanvasViewport::fit(seen, c.box, true)));
  }
  // A line of a box is fitted by its length.
  EXPECT_DOUBLE_EQ(CanvasViewport::fit(seen, QRectF(0, 0, 500, 0), true).scale, 1.9);
}

TEST(CanvasViewport, ZoomKeepsThePointUnderThePointerAndStaysInRange) {
  const Viewport v{2, 30, -40};
  // The origin is off zero, so a mapping that forgets the box's corner would be noticed.
  const QRectF box(-100, 50, 800, 600);
  const QPointF p(321, 123);
  for (double f : {0.5, 1.25, 0.8, 3.0}) {
    const Viewport z = CanvasViewport::zoomAbout(v, f, p);
    const QPointF before = CanvasViewport::toScene(p, v, box), after = CanvasViewport::toScene(p, z, box);
    EXPECT_NEAR(before.x(), after.x(), 1e-9);
    EXPECT_NEAR(before.y(), after.y(), 1e-9);
  }
  // From scale 2, these factors ask for 2000 and 0.0002, and the scale stops at its limits.
  EXPECT_EQ(CanvasViewport::zoomAbout(v, 1000, p).scale, CanvasViewport::maxScale);
  EXPECT_EQ(CanvasViewport::zoomAbout(v, 0.0001, p).scale, CanvasViewport::minScale);
  // A factor that is zero, negative, infinite or not a number leaves the viewport exactly as it
  // was, and so does a bad pointer position below.
  for (double f : {0.0, -2.0, inf, notANumber}) EXPECT_EQ(CanvasViewport::zoomAbout(v, f, p), v) << f;
  EXPECT_EQ(CanvasViewport::zoomAbout(v, 2, QPointF(notANumber, 0)), v);

  EXPECT_NEAR(CanvasViewport::wheelFactor(1, false), 1.0618, 1e-4); // one line of a wheel
  EXPECT_NEAR(CanvasViewport::wheelFactor(100, true), 1.1618, 1e-4);
}

TEST(CanvasViewport, ACarriedViewportKeepsEveryScenePointWhereItWasShown) {
  struct Case {
    const char* name;
    QRectF before, after;
  };
  const Viewport v{1.5, 40, -12};
  for (const Case& c : {Case{"grown up and left", QRectF(0, 0, 800, 600), QRectF(-120, -40, 920, 640)},
                        Case{"shrunk", QRectF(-120, -40, 920, 640), QRectF(10, 5, 500, 400)},
                        Case{"same", QRectF(-30, 20, 400, 300), QRectF(-30, 20, 400, 300)}}) {
    SCOPED_TRACE(c.name);
    // The shift follows the box's corner, multiplied by the scale. In the first case the corner
    // moves by (-120, -40), at 1.5 that is (-180, -60), so tx goes from 40 to -140 and ty from -12
    // to -72.
    const Viewport w = CanvasViewport::carried(v, c.before, c.after);
    EXPECT_EQ(w.scale, v.scale);
    // Two of these points lie outside the boxes, as the rule holds for the whole plane.
    for (const QPointF p : {QPointF(0, 0), QPointF(333, -77), QPointF(-500, 900)}) {
      const QPointF was = CanvasViewport::toView(p, v, c.before), is = CanvasViewport::toView(p, w, c.after);
      EXPECT_NEAR(was.x(), is.x(), 1e-9);
      EXPECT_NEAR(was.y(), is.y(), 1e-9);
    }
  }
  // An infinite corner gives no usable shift, so the viewport is kept.
  EXPECT_EQ(CanvasViewport::carried(v, QRectF(0, 0, 10, 10), QRectF(inf, 0, 10, 10)), v);
}

TEST(CanvasViewport, SeenFallsBackToTheBoundsWhenPanelsLeaveTooLittle) {
  const QRectF bounds(0, 0, 800, 600);
  // The margins are left, top, right and bottom: 800 - 100 - 50 leaves 650 across and 600 - 40
  // leaves 560 down.
  EXPECT_EQ(CanvasViewport::seen(bounds, QMarginsF(100, 40, 50, 0)), QRectF(100, 40, 650, 560));
  EXPECT_EQ(CanvasViewport::seen(bounds, QMarginsF(400, 0, 385, 0)), bounds); // 15 points left
}

TEST(CanvasHitTest, SegmentsHandlesAndResizing) {
  EXPECT_DOUBLE_EQ(CanvasHit::segmentDistance({5, 5}, {0, 0}, {10, 0}), 5);
  EXPECT_DOUBLE_EQ(CanvasHit::segmentDistance({-3, 4}, {0, 0}, {10, 0}), 5); // clamped to the start
  EXPECT_DOUBLE_EQ(CanvasHit::segmentDistance({3, 4}, {0, 0}, {0, 0}), 5);   // a zero-length segment
  // The point is 60 from the first segment and 10 from the second, so index 1 wins. A single point
  // has no segment and gives 0.
  EXPECT_EQ(CanvasHit::nearestSegment({{0, 0}, {100, 0}, {100, 100}}, {90, 60}), 1);
  EXPECT_EQ(CanvasHit::nearestSegment({{0, 0}}, {90, 60}), 0);

  const auto handles = CanvasHit::handles(QRectF(0, 0, 100, 50));
  QStringList names;
  for (const auto& h : handles) names << QString::fromLatin1(h.name);
  // The handles run row by row from the top left, without the centre.
  EXPECT_EQ(names, QStringList({"nw", "n", "ne", "w", "e", "sw", "s", "se"}));
  // (104, 53) is 4 and 3 past the corner at (100, 50), so a handle also catches presses a little
  // outside the frame.
  EXPECT_EQ(CanvasHit::handleAt(QRectF(0, 0, 100, 50), {104, 53}), QStringLiteral("se"));
  EXPECT_FALSE(CanvasHit::handleAt(QRectF(0, 0, 100, 50), {50, 25}));

  struct Case {
    const char* handle;
    double dx, dy;
    QRectF expected;
  };
  const QRectF r(100, 100, 80, 40);
  // The edges opposite the handle hold still and no side goes below 10: "nw" dragged by 500 stops
  // at (170, 130), against the corner (180, 140). Results are whole numbers: "n" takes the top to
  // 79.6, rounded to 80. For "w", the left edge of 102.5 and the width of 77.5 are rounded
  // separately, to 103 and 78.
  for (const Case& c : {Case{"se", 20, 10, {100, 100, 100, 50}}, Case{"nw", 500, 500, {170, 130, 10, 10}},
                        Case{"n", 0, -20.4, {100, 80, 80, 60}}, Case{"e", -200, 0, {100, 100, 10, 40}},
                        Case{"w", 2.5, 0, {103, 100, 78, 40}}}) {
    SCOPED_TRACE(c.handle);
    EXPECT_EQ(CanvasHit::resized(r, QString::fromLatin1(c.handle), c.dx, c.dy), c.expected);
  }
}

TEST(CanvasHitTest, PeerColoursAreReadComponentByComponent) {
  struct Case {
    const char* text;
    QColor expected;
  };
  // The digits are read as one hexadecimal number, so "#abc" is 0x000abc and not the doubled short
  // form of CSS. With eight digits the last pair is the alpha, whereas Qt's own "#AARRGGBB" has it
  // first. No digits, a digit that is not hexadecimal, or nine digits give the grey.
  for (const Case& c : {Case{"#3366cc", QColor(0x33, 0x66, 0xcc)}, Case{"#3366cc80", QColor(0x33, 0x66, 0xcc, 0x80)},
                        Case{"#abc", QColor(0x00, 0x0a, 0xbc)}, Case{"", QColor(0x88, 0x88, 0x88)},
                        Case{"#", QColor(0x88, 0x88, 0x88)}, Case{"#12x456", QColor(0x88, 0x88, 0x88)},
                        Case{"#123456789", QColor(0x88, 0x88, 0x88)}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CanvasHit::peerColor(QString::fromLatin1(c.text)), c.expected);
  }
}

TEST(CanvasDrag, StepsPreviewFromThePressAlone) {
  const Drag move{.kind = Drag::Move, .id = "a", .ids = {"a", "b"}};
  EXPECT_EQ(CanvasDrag::step(move, {3, -1}, 1, false, false).preview->args, nlohmann::json::parse(R"([["a","b"],[3,-1]])"));
  // The first flag holds the move to its longer axis: of (3, -5) the -5 stays and the 3 becomes 0.
  EXPECT_EQ(CanvasDrag::step(move, {3, -5}, 1, true, false).preview->args, nlohmann::json::parse(R"([["a","b"],[0,-5]])"));

  // A bend snaps to a neighbour's x or y within 6 view points; at scale 2 that is 3 scene units.
  const Drag bend{.kind = Drag::Bend, .id = "l", .index = 1, .points = {{0, 0}, {50, 40}, {100, 100}}};
  // The bend goes from (50, 40) to (97, 42). Its x is exactly 3 from the neighbour's 100 and
  // snaps; its y is far from both 0 and 100 and stays.
  const auto snapped = CanvasDrag::step(bend, {47, 2}, 2, false, false);
  EXPECT_EQ(snapped.preview->op, "bends");
  EXPECT_EQ(snapped.preview->args, nlohmann::json::parse(R"(["l",[[0,0],[100,42],[100,100]]])"));
  // One unit less gives x = 96, which is 4 away and no longer snaps.
  EXPECT_EQ(CanvasDrag::step(bend, {46, 2}, 2, false, false).preview->args[1][1], nlohmann::json::parse("[96,42]"));

  // A message moves only vertically: the preview is a connector, the release a moveMessage.
  const Drag message{.kind = Drag::Message, .id = "m", .points = {{10, 100}, {200, 100}}};
  // The 30 across is dropped, and both ends go down by 25 to 125.
  const auto shifted = CanvasDrag::step(message, {30, 25}, 1, false, false);
  EXPECT_EQ(shifted.preview->op, "connector");
  EXPECT_EQ(shifted.preview->args, nlohmann::json::parse(R"(["m",[[10,125],[200,125]]])"));
  EXPECT_EQ(shifted.last->op, "moveMessage");
  EXPECT_EQ(shifted.last->args, nlohmann::json::parse(R"(["m",125])"));

  // A caption is laid beside a flat line, or placed freely with Option.
  const Drag caption{.kind = Drag::Caption, .id = "l", .frame = {40, 10, 20, 10}, .points = {{0, 0}, {100, 0}}};
  // Without a drag the caption still moves from y 10 to y 3, just off the line at y 0, and keeps
  // its x of 40.
  EXPECT_EQ(CanvasDrag::step(caption, {0, 0}, 1, false, false).preview->args, nlohmann::json::parse(R"(["l",[40,3]])"));
  EXPECT_EQ(CanvasDrag::step(caption, {0, 0}, 1, false, true).preview->args, nlohmann::json::parse(R"(["l",[40,10]])"));
  // A drag that has no kind set previews nothing.
  EXPECT_FALSE(CanvasDrag::step(Drag{}, {5, 5}, 1, false, false).preview);
}
