// The 3D view's engine without GL: orbit rate, glides, framing, floor focus, picking, clicks,
// the wheel, and the texture cache's byte budget.
#include "SpaceTestScenes.h"

#include <gtest/gtest.h>

#include <cmath>

using SpaceTest::content;
using SpaceTest::threeFloors;

namespace {

// The eye's angle around the vertical axis as seen from the target, 0 towards +z and growing
// towards +x. It lies between -pi and pi, so a difference taken across that seam is off by a full
// turn.
float azimuth(const SpaceEngine& e) {
  const QVector3D o = e.position - e.target;
  return std::atan2(o.x(), o.z());
}

} // namespace

TEST(SpaceEngine, AutoRotationTurnsAtItsRateAtAnyFrameRate) {
  for (const double dt : {1.0 / 30, 1.0 / 60, 1.0 / 240, 1.0 / 500}) {
    SpaceEngine e;
    e.autoRotate = true;
    double now = 0;
    // Four seconds are ticked away first, so that the measured second holds the steady rate and
    // not the run-up to it.
    for (int i = 0; i < int(4 / dt); ++i) e.tick(now += dt, dt); // settle
    const float before = azimuth(e);
    for (int i = 0; i < int(1 / dt); ++i) e.tick(now += dt, dt);
    float turned = azimuth(e) - before;
    // The turn is negative, so crossing -pi shows up as a large positive step: from -3.1 to 3.068
    // reads as 6.168, and less 2 pi it is the true -0.115.
    if (turned > float(M_PI)) turned -= float(2 * M_PI);
    // The rate is about 6.6 degrees a second. Cutting 1 / dt to a whole number can lose a frame,
    // so the expected turn is reckoned from the time really ticked.
    EXPECT_NEAR(turned, -0.11519173f * float(int(1 / dt) * dt), 2e-3) << dt;
  }
}

TEST(SpaceEngine, ADragOfOneRadianTurnsByOneRadianAndScaleLastsOneFrame) {
  SpaceEngine e;
  e.autoRotate = false;
  e.thetaDelta = 1;
  const float before = azimuth(e);
  // Some 33 seconds of frames let the turn run out in full before it is compared with the one
  // radian asked for.
  for (int i = 0; i < 2000; ++i) e.tick(i / 60.0, 1 / 60.0);
  EXPECT_NEAR(azimuth(e) - before, 1, 1e-3);
  const float r = (e.position - e.target).length();
  e.scale = 0.5f;
  // One tick uses the scale up: the distance halves and the scale is back at 1, so later frames do
  // not go on shrinking the view.
  e.tick(100, 1 / 60.0);
  EXPECT_NEAR((e.position - e.target).length(), r / 2, 1e-2);
  EXPECT_EQ(e.scale, 1);
}

TEST(SpaceEngine, AGlideIsHalfWayAtItsCubicMidpoint) {
  SpaceEngine e;
  e.glideTo({QVector3D(0, 0, 500), QVector3D()}, 10);
  // The glide lasts 0.65 s and eases out as 1 - (1 - t)^3, which is one half at t = 1 - cbrt(0.5),
  // about 0.206, or 0.134 s in. Half way to (0, 0, 500) is y 200 and z 750, as the eye starts from
  // y 400 and z 1000.
  e.tick(10 + 0.65 * (1 - std::cbrt(0.5)), 0.016);
  EXPECT_NEAR(e.position.y(), 200, 0.05);
  EXPECT_NEAR(e.position.z(), 750, 0.05);
  e.tick(10.65, 0.016);
  EXPECT_FALSE(e.glide);
}

TEST(SpaceEngine, FitViewFramesEveryPointAndNothingAtFifty) {
  SpaceEngine e;
  e.viewSize = QSizeF(1000, 600);
  // With no points there is nothing to measure, and the pose falls back to a distance of about 50.
  const auto empty = e.fitView(QVector3D(), QVector3D(0, 0, 1), {}, false);
  EXPECT_NEAR((empty.position - empty.target).length(), 50, 1);
  const std::vector<QVector3D> points = {{-500, 0, 0}, {500, 0, 0}, {0, 300, 0}, {0, -100, 0}};
  const auto pose = e.fitView(QVector3D(), QVector3D(0, 0.42f, 1), points, true);
  EXPECT_EQ(pose.target.x(), 0); // upright fits move the target only vertically
  for (const QVector3D& p : points) {
    const QVector3D q = e.project(p, pose.position, pose.target);
    EXPECT_LT(std::abs(q.x()), 0.9f);
    EXPECT_LT(std::abs(q.y()), 0.88f);
  }
}

TEST(SpaceEngine, FocusingTheMiddleFloorHidesTheOneAboveAndFadesTheOneBelow) {
  SpaceEngine e;
  threeFloors(e);
  e.applyFloor(1);
  const auto& f = e.floors();
  // Floors are numbered from the top down, so floor 0 is the one above the focus: its plate goes,
  // while its edge and label stay faintly visible. Floor 2 below keeps a plate at a third of the
  // focused one's opacity.
  EXPECT_FALSE(f[0]->plate->enabled);
  EXPECT_FLOAT_EQ(f[0]->edge->opacity(), 0.15f);
  EXPECT_FLOAT_EQ(f[0]->label->opacity, 0.45f);
  EXPECT_FLOAT_EQ(f[1]->plate->opacity, 0.3f);
  EXPECT_FLOAT_EQ(f[1]->edge->opacity(), 0.9f);
  EXPECT_FLOAT_EQ(f[2]->plate->opacity, 0.1f);
  EXPECT_FALSE(e.cards().at(QStringLiteral("a@0")).node->enabled);
  EXPECT_FLOAT_EQ(e.cards().at(QStringLiteral("a@2")).node->opacity, 0.3f);
  // No floor in focus must bring back the resting values on all the floors, whatever the last
  // focus had dimmed or switched off.
  e.applyFloor(std::nullopt);
  for (const auto& floor : f) {
    EXPECT_FLOAT_EQ(floor->plate->opacity, 0.22f);
    EXPECT_FLOAT_EQ(floor->edge->opacity(), 0.5f);
  }
  EXPECT_FLOAT_EQ(e.cards().at(QStringLiteral("a@2")).node->opacity, 1);
  // The floors' labels and plates: heights and names.
  EXPECT_EQ(f[2]->label->name, "floor:2");
  EXPECT_FLOAT_EQ(f[1]->plate->position.y(), -602);
  EXPECT_FLOAT_EQ(f[0]->label->position.z(), -440);
}

TEST(SpaceEngine, PickingFindsCardsAndAFloorLabelBeatsANearerCard) {
  SpaceEngine e;
  e.autoRotate = false;
  e.viewSize = QSizeF(800, 600);
  threeFloors(e);
  e.setNamesShown(false); // each floor's label stands over its card
  e.tick(1, 0.016);
  const auto centreOf = [&e](const QString& key) { return *e.toView(e.cards().at(key).node->position); };
  const auto hit = e.pick(centreOf(QStringLiteral("a@0")));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->id, "a@0");
  // Seen from below, floor 0's card under its label is nearer: the label still wins while names
  // are shown, and only the cards count once they are hidden.
  const QVector3D label = e.floors()[0]->label->position;
  // The eye goes 2000 below the label and 800 in front of it, with the label as target. The label
  // therefore falls on the middle of the 800 by 600 view, which is the point picked below.
  e.poseAt({label + QVector3D(0, -2000, 800), label});
  e.tick(2, 0.016);
  const QPointF middle(400, 300);
  ASSERT_TRUE(e.pick(middle));
  EXPECT_TRUE(e.pick(middle)->id);
  e.setNamesShown(true);
  // A label's hit has no card id, only the diagram and the floor, which is how it is told from a
  // card's hit.
  EXPECT_EQ(e.pick(middle), (SpaceEngine::Hit{std::nullopt, QStringLiteral("d0"), 0}));
  e.setNamesShown(false);
  ASSERT_TRUE(e.pick(middle));
  EXPECT_TRUE(e.pick(middle)->id);
}

TEST(SpaceEngine, ClicksWithinFourPointsAndDoubleClicksReportTheFirstHit) {
  SpaceEngine e;
  e.autoRotate = false;
  threeFloors(e);
  e.setNamesShown(false);
  e.tick(1, 0.016);
  int clicks = 0, doubles = 0;
  std::optional<SpaceEngine::Hit> doubled;
  e.onClick = [&](std::optional<SpaceEngine::Hit>) { ++clicks; };
  e.onDouble = [&](std::optional<SpaceEngine::Hit> h) {
    ++doubles;
    doubled = h;
  };
  const QPointF p = *e.toView(e.cards().at(QStringLiteral("a@0")).node->position);
  e.press(Qt::LeftButton, p, 1);
  // The limit of four points is inclusive: 4.5 points away is a drag and gives no click, and
  // exactly 4 still is one.
  e.release(Qt::LeftButton, p + QPointF(4.5, 0), 1, 1.1);
  EXPECT_EQ(clicks, 0);
  e.press(Qt::LeftButton, p, 2);
  e.release(Qt::LeftButton, p + QPointF(4, 0), 1, 2);
  EXPECT_EQ(clicks, 1);
  e.press(Qt::LeftButton, QPointF(1, 1), 2.3);
  // The second release is far from the card, yet the double click reports the card hit by the
  // first click. It does not count as another single click either, as the last check shows.
  e.release(Qt::LeftButton, QPointF(1, 1), 2, 2.5);
  EXPECT_EQ(doubles, 1);
  ASSERT_TRUE(doubled);
  EXPECT_EQ(doubled->id, "a@0");
  e.release(Qt::LeftButton, p, 1, 3); // no press: no click
  EXPECT_EQ(clicks, 1);
}

TEST(SpaceEngine, AWheelNotchScalesByTheNotchFactor) {
  SpaceEngine e;
  e.wheel(-40, QPointF(), 0);
  // The factor is 0.95 to the power of the delta over 100: 0.95^0.4 = 0.97969 here and 0.95^0.1 =
  // 0.99488 below, so four small steps zoom as far as one four times their size.
  EXPECT_NEAR(e.scale, 0.97969f, 1e-5);
  // No tick runs in this test to use the scale up, so it is put back by hand before the next step.
  e.scale = 1;
  e.wheel(-10, QPointF(), 0);
  EXPECT_NEAR(e.scale, 0.99488f, 1e-5);
  e.glideTo({QVector3D(), QVector3D(0, 0, -1)}, 0);
  // Even a wheel event with no movement stops a running glide, so the glide does not pull against
  // the user's hand.
  e.wheel(0, QPointF(), 0);
  EXPECT_FALSE(e.glide);
}

TEST(SpaceEngine, FlyingStaysInsideTheWorld) {
  SpaceEngine e;
  e.flyZoom = true;
  // Far more zooming than the world has room for: the eye must stop at a radius of 30000 and keep
  // its target at least 120 ahead. The odd fractions in the limits leave room for float rounding.
  for (int i = 0; i < 200; ++i) e.wheel(400, QPointF(400, 300), i * 0.1);
  EXPECT_LE(e.position.length(), 30000.5f);
  EXPECT_GE((e.target - e.position).length(), 119.9f);
}

TEST(SpaceTextures, DropsTheLeastRecentlyUsedButNeverThePinned) {
  const QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
  const std::int64_t each = SpaceTextures::bytesOf(picture);
  SpaceTextures cache(each * 3);
  cache.put(QStringLiteral("a"), picture);
  cache.put(QStringLiteral("b"), picture);
  cache.put(QStringLiteral("c"), picture);
  cache.pin({QStringLiteral("a")});
  cache.find(QStringLiteral("b"));
  // The budget holds three pictures, so the fourth pushes one out. "a" is the oldest but pinned,
  // "b" has just been looked up and counts as fresh, which leaves "c" to go.
  cache.put(QStringLiteral("d"), picture);
  EXPECT_TRUE(cache.contains(QStringLiteral("a")));
  EXPECT_TRUE(cache.contains(QStringLiteral("b")));
  EXPECT_FALSE(cache.contains(QStringLiteral("c")));
  EXPECT_LE(cache.bytes(), cache.budget());
}

TEST(SpaceEngine, ALargeSceneDrawsItsCardsAtALowerDensity) {
  SpaceEngine e;
  std::vector<double> densities;
  e.cardArt = [&](const Space::Card&, int, const QString&, std::optional<QSizeF>, double density) {
    // Notes the density asked for and returns a tiny picture, so a thousand cards cost next to
    // nothing to draw.
    densities.push_back(density);
    return std::optional<QImage>(QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
  };
  Space::Layers layers;
  Space::Cards cards;
  cards.rows = 8;
  layers.floors.push_back({QStringLiteral("d"), QStringLiteral("F"), 0, 100000, 100000});
  for (int i = 0; i < 1000; ++i) {
    const QString id = QStringLiteral("t%1").arg(i);
    cards.cards.insert(id, content(6));
    Space::Placed p;
    p.id = id;
    p.x = i * 300;
    p.layer = 0;
    p.w = 220;
    p.h = 150;
    layers.placed.push_back(p);
  }
  e.showLayers(layers, cards, false, std::nullopt, true, 0);
  ASSERT_EQ(densities.size(), 1000u);
  EXPECT_LT(densities.front(), 3);
  EXPECT_TRUE(e.cards().at(QStringLiteral("t0@0")).node->texture.endsWith(QStringLiteral("x")));
}
