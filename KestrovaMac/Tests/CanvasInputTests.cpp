// The canvas driven by pointer and keys over the real core's scene of the sample ER diagram: the
// viewport and its coalesced publication, the drag state machine, and the key table.
#include "CanvasTestSupport.h"

#include "Canvas/DiagramCanvas.h"

#include <QTest>

using namespace CanvasTest;

namespace {

using CanvasInput = Fixture;

const QString table = QStringLiteral("DBTable");

nlohmann::json ids(std::initializer_list<QString> list) {
  nlohmann::json out = nlohmann::json::array();
  for (const QString& id : list) out.push_back(id.toStdString());
  return out;
}

} // namespace

TEST_F(CanvasInput, FitsOnItsFirstLayoutAndPublishesABurstOfViewportChangesOnce) {
  ASSERT_TRUE(canvas_->fitted());
  const Viewport fitted = CanvasViewport::fit(QRectF(0, 0, 1000, 800), scene_->box, true);
  EXPECT_DOUBLE_EQ(canvas_->state().scale, fitted.scale);
  EXPECT_EQ(canvas_->state().shapes, qint64(scene_->shapes.size()));
  EXPECT_EQ(canvas_->state().visible, qint64(scene_->shapes.size()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !record_.changes.empty(); }, 5000)); // the fit's report
  record_.changes.clear();

  for (int i = 0; i < 10; ++i) canvas_->set({.tx = 10.0 * i});
  EXPECT_TRUE(record_.changes.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !record_.changes.empty(); }, 5000));
  spin(150);
  ASSERT_EQ(record_.changes.size(), 1u);
  EXPECT_EQ(record_.changes[0].tx, 90);

  // A selection is reported at once and the scheduled report does not follow.
  canvas_->set({.ty = 5});
  canvas_->select(byLabel(*scene_, "customer", table)->id);
  ASSERT_EQ(record_.changes.size(), 2u);
  EXPECT_EQ(record_.changes[1].ty, 5);
  spin(150);
  EXPECT_EQ(record_.changes.size(), 2u);

  canvas_->zoom(2, QPointF(500, 400));
  canvas_->actualSize();
  EXPECT_DOUBLE_EQ(canvas_->state().scale, 1);
}

TEST_F(CanvasInput, ADragPastTheThresholdMovesTheTableByWholeUnitsAndTheCoreTakesIt) {
  const SceneShape* customer = byLabel(*scene_, "customer", table);
  ASSERT_NE(customer, nullptr);
  canvas_->set({.scale = 2.0});
  const QPointF at = centre("customer", table);

  press(canvas_.get(), at);
  drag(canvas_.get(), at + QPointF(2, 1)); // 3 points: still a click
  EXPECT_TRUE(record_.previews.empty());
  drag(canvas_.get(), at + QPointF(2.5, 1)); // 3.5 points: the drag starts
  ASSERT_EQ(record_.previews.size(), 1u);
  drag(canvas_.get(), at + QPointF(5, 0)); // 2.5 scene units, rounded away from zero
  EXPECT_EQ(record_.previews.back().op, "move");
  EXPECT_EQ(record_.previews.back().args, nlohmann::json::array({ids({customer->id}), {3, 0}}));
  EXPECT_EQ(canvas_->state().selected, customer->id); // an unselected shape is chosen by its drag
  release(canvas_.get(), at + QPointF(5, 0));
  ASSERT_EQ(record_.commits.size(), 1u);
  EXPECT_EQ(record_.commits[0].args, record_.previews.back().args);
  // The pointer the other members see went with the drag, to where it ended.
  ASSERT_FALSE(record_.pointers.empty());
  ASSERT_TRUE(record_.pointers.back().has_value());
  EXPECT_LT(QLineF(*record_.pointers.back(), canvas_->toScene(at + QPointF(5, 0))).length(), 1e-6);
  EXPECT_EQ(canvas_->state().events, (std::array<std::int64_t, 3>{1, 3, 1}));

  // The core moves the table as committed.
  kestrova::EditServer server(RealCore::read(RealCore::sampleFile()));
  RealCore::Member member(engine(), server);
  CoreEngine::EditArgs args{er_.id.toStdString()};
  for (const auto& a : record_.commits[0].args) args.push_back(a);
  ASSERT_TRUE(member.edit(record_.commits[0].op, args));
  const auto after = sceneOf(er_.id);
  EXPECT_EQ(byLabel(*after, "customer", table)->frame, customer->frame.translated(3, 0));
}

TEST_F(CanvasInput, ClicksSelectOnReleaseShiftTogglesAndTheBackgroundPans) {
  const QString customer = byLabel(*scene_, "customer", table)->id;
  click(canvas_.get(), centre("customer", table));
  EXPECT_EQ(canvas_->chosen(), QStringList{customer});
  ASSERT_FALSE(record_.picks.empty());
  EXPECT_EQ(record_.picks.back(), customer);

  const SceneShape* other = nullptr;
  for (const SceneShape& s : scene_->shapes)
    if (s.type == table && s.id != customer) other = &s;
  ASSERT_NE(other, nullptr);
  click(canvas_.get(), canvas_->toView(other->frame).center(), Qt::ShiftModifier);
  EXPECT_EQ(canvas_->chosen(), QStringList({customer, other->id}));
  click(canvas_.get(), canvas_->toView(other->frame).center(), Qt::ShiftModifier);
  EXPECT_EQ(canvas_->chosen(), QStringList{customer});

  // Pressing one of several chosen shapes moves them all; with Shift only the pressed one.
  click(canvas_.get(), canvas_->toView(other->frame).center(), Qt::ShiftModifier);
  const QPointF at = centre("customer", table);
  press(canvas_.get(), at);
  drag(canvas_.get(), at + QPointF(40, 0));
  release(canvas_.get(), at + QPointF(40, 0));
  EXPECT_EQ(record_.commits.back().args[0], ids({customer, other->id}));
  press(canvas_.get(), at, Qt::ShiftModifier);
  drag(canvas_.get(), at + QPointF(40, 0), Qt::ShiftModifier);
  release(canvas_.get(), at + QPointF(40, 0), Qt::ShiftModifier);
  EXPECT_EQ(record_.commits.back().args[0], ids({customer}));

  // A drag on empty canvas pans one to one and reports at once on release; a click there clears.
  const QPointF empty(3, 3);
  ASSERT_EQ(canvas_->shapeAt(empty), nullptr);
  const double tx = canvas_->state().tx;
  record_.changes.clear();
  press(canvas_.get(), empty);
  drag(canvas_.get(), empty + QPointF(30, 20));
  release(canvas_.get(), empty + QPointF(30, 20));
  EXPECT_DOUBLE_EQ(canvas_->state().tx, tx + 30);
  ASSERT_EQ(record_.changes.size(), 1u);
  click(canvas_.get(), empty);
  EXPECT_TRUE(canvas_->chosen().isEmpty());
  EXPECT_FALSE(canvas_->state().selected);
}

TEST_F(CanvasInput, ResizeHandlesBendsAndMidpoints) {
  const SceneShape* customer = byLabel(*scene_, "customer", table);
  click(canvas_.get(), centre("customer", table));
  const QRectF r = canvas_->toView(customer->frame);
  press(canvas_.get(), r.topLeft() + QPointF(2, 2)); // the nw handle
  drag(canvas_.get(), r.bottomRight() + QPointF(300, 300));
  ASSERT_FALSE(record_.previews.empty());
  EXPECT_EQ(record_.previews.back().op, "resize");
  const auto& frame = record_.previews.back().args[1];
  EXPECT_EQ(frame["w"], 10);
  EXPECT_EQ(frame["h"], 10);
  EXPECT_DOUBLE_EQ(frame["x"].get<double>() + 10, std::round(customer->frame.right()));
  EXPECT_DOUBLE_EQ(frame["y"].get<double>() + 10, std::round(customer->frame.bottom()));
  release(canvas_.get(), r.bottomRight() + QPointF(300, 300));

  // A press on a line's body selects it and drags out a new bend; a click on a midpoint adds one.
  const SceneShape* fk = byLabel(*scene_, "fk_customer", "DBForeignKey");
  ASSERT_NE(fk, nullptr);
  const QList<QPointF> points = lines_.value(fk->id).points;
  ASSERT_EQ(points.size(), 2);
  const QPointF a = canvas_->toView(points[0]), b = canvas_->toView(points[1]);
  const QPointF quarter = a + (b - a) * 0.25;
  ASSERT_EQ(canvas_->shapeAt(quarter), fk);
  record_.commits.clear();
  press(canvas_.get(), quarter);
  EXPECT_EQ(canvas_->state().selected, fk->id);
  drag(canvas_.get(), quarter + QPointF(0, 40));
  release(canvas_.get(), quarter + QPointF(0, 40));
  ASSERT_EQ(record_.commits.size(), 1u);
  EXPECT_EQ(record_.commits[0].op, "bends");
  EXPECT_EQ(record_.commits[0].args.size(), 3u);
  EXPECT_EQ(record_.commits[0].args[1].size(), 3u);
  EXPECT_EQ(record_.commits[0].args[2], "add");

  click(canvas_.get(), (a + b) / 2);
  ASSERT_EQ(record_.commits.size(), 2u);
  EXPECT_EQ(record_.commits[1].args[2], "add");
  const QPointF mid((points[0].x() + points[1].x()) / 2, (points[0].y() + points[1].y()) / 2);
  EXPECT_NEAR(record_.commits[1].args[1][1][0].get<double>(), mid.x(), 0.5);
}

TEST_F(CanvasInput, AMessageLineMovesOnlyVertically) {
  // A sequence diagram's message, as the core draws one: a connector of type "Message".
  const QByteArray json = R"({"name":"seq","diagramType":"InteractionDiagram","paper":"#FFFFFF",
    "viewBox":[0,0,400,300],"font":"","gradients":{},"clips":[],"items":[],
    "shapes":[{"id":"m1","type":"Message","label":"call","x":50,"y":95,"width":200,"height":10,
               "connector":true,"ends":[50,100,250,100]}]})";
  auto scene = std::make_shared<const PreparedScene>(PreparedScene::fromJson(json));
  QMap<QString, CoreEngine::Line> lines;
  lines.insert("m1", CoreEngine::Line{{QPointF(50, 100), QPointF(250, 100)}, std::nullopt});
  canvas_ = make(scene, lines, QSize(400, 300));
  canvas_->set({.scale = 1.0, .tx = 0.0, .ty = 0.0});
  press(canvas_.get(), QPointF(150, 100));
  EXPECT_EQ(canvas_->state().selected, "m1");
  drag(canvas_.get(), QPointF(180, 130));
  ASSERT_EQ(record_.previews.size(), 1u);
  EXPECT_EQ(record_.previews[0].op, "connector");
  EXPECT_EQ(record_.previews[0].args, nlohmann::json::parse(R"(["m1",[[50,130],[250,130]]])"));
  release(canvas_.get(), QPointF(180, 130));
  ASSERT_EQ(record_.commits.size(), 1u);
  EXPECT_EQ(record_.commits[0].op, "moveMessage");
  EXPECT_EQ(record_.commits[0].args, nlohmann::json::parse(R"(["m1",130])"));
  EXPECT_FALSE(canvas_->canPerform("bringToFront")); // no stacking order on a sequence diagram
}

TEST_F(CanvasInput, TheKeyTable) {
  const QString customer = byLabel(*scene_, "customer", table)->id;
  const QString fk = byLabel(*scene_, "fk_customer", "DBForeignKey")->id;
  QString other;
  for (const SceneShape& s : scene_->shapes)
    if (s.type == table && s.id != customer) other = s.id;
  canvas_->select(customer);
  canvas_->choose(other, true);
  canvas_->choose(fk, true);

  key(canvas_.get(), Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(record_.commits.size(), 1u);
  EXPECT_EQ(record_.commits[0].op, "move");
  EXPECT_EQ(record_.commits[0].args, nlohmann::json::array({ids({customer, other}), {0, 10}}));

  canvas_->select(customer);
  key(canvas_.get(), Qt::Key_Return);
  EXPECT_EQ(record_.specs, std::vector<QString>{customer});
  key(canvas_.get(), Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(record_.columns, std::vector<QString>{customer});
  key(canvas_.get(), Qt::Key_O, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_TRUE(record_.actions.empty()); // nothing for a table, and consumed
  key(canvas_.get(), Qt::Key_Delete);
  EXPECT_EQ(record_.deletes, 1);

  record_.changes.clear();
  key(canvas_.get(), Qt::Key_Escape);
  EXPECT_TRUE(canvas_->chosen().isEmpty());
  EXPECT_FALSE(canvas_->state().selected);
  EXPECT_EQ(record_.changes.size(), 1u); // reported at once

  canvas_->zoom(3, QPointF(10, 10));
  key(canvas_.get(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(canvas_->state().scale, CanvasViewport::fit(canvas_->seen(), scene_->box, true).scale);

  // Pen points end with Return into one stroke, or are dropped by Escape without a cancel.
  canvas_->setToolMode(ToolMode{.mode = "place", .multi = true});
  for (QPointF p : {QPointF(10, 10), QPointF(50, 10), QPointF(50, 60)}) click(canvas_.get(), p);
  key(canvas_.get(), Qt::Key_Return);
  ASSERT_EQ(record_.tools.size(), 1u);
  EXPECT_EQ(record_.tools[0].kind, ToolEvent::Stroke);
  EXPECT_EQ(record_.tools[0].points.size(), 3);
  click(canvas_.get(), QPointF(10, 10));
  key(canvas_.get(), Qt::Key_Escape);
  EXPECT_EQ(record_.tools.size(), 1u);
  key(canvas_.get(), Qt::Key_Escape);
  EXPECT_EQ(record_.tools.back().kind, ToolEvent::Cancel);

  // A canvas that is not editable passes arrows on and offers no copying.
  canvas_->setToolMode(std::nullopt);
  canvas_->editable = false;
  canvas_->select(customer);
  const auto before = record_.commits.size();
  key(canvas_.get(), Qt::Key_Left);
  EXPECT_EQ(record_.commits.size(), before);
  EXPECT_FALSE(canvas_->canPerform("copy"));
  canvas_->clipboard("copy");
  EXPECT_TRUE(record_.clipboard.empty());
}

TEST_F(CanvasInput, WheelAndPinchZoomAboutThePointer) {
  canvas_->set({.scale = 1.0});
  const QPointF p(300, 200);
  const QPointF under = canvas_->toScene(p);
  QWheelEvent wheel(p, canvas_->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas_.get(), &wheel);
  EXPECT_NEAR(canvas_->state().scale, 1.0618, 1e-4);
  EXPECT_NEAR(canvas_->toScene(p).x(), under.x(), 1e-9);
  EXPECT_TRUE(canvas_->zoomSettling());
  for (int i = 0; i < 100; ++i) QApplication::sendEvent(canvas_.get(), &wheel);
  EXPECT_EQ(canvas_->state().scale, 8);

  canvas_->set({.scale = 2.0});
  QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, p,
                            p, canvas_->mapToGlobal(p), -0.5, QPointF(), 0);
  QApplication::sendEvent(canvas_.get(), &pinch);
  EXPECT_DOUBLE_EQ(canvas_->state().scale, 1);
}

TEST_F(CanvasInput, RevealPresetAndToolClicks) {
  const SceneShape* customer = byLabel(*scene_, "customer", table);
  canvas_->set({.scale = 0.5, .tx = -100000.0});
  canvas_->reveal(customer->id, false);
  EXPECT_DOUBLE_EQ(canvas_->state().scale, 1);
  EXPECT_NEAR(canvas_->toView(customer->frame).center().x(), canvas_->seen().center().x(), 1e-6);
  EXPECT_EQ(canvas_->state().selected, customer->id);
  canvas_->reveal("no-such-shape", true);
  EXPECT_EQ(canvas_->state().selected, customer->id);

  // A new canvas for the same diagram takes over the preset and the shapes of it that remain.
  auto next = std::make_unique<DiagramCanvas>(scene_);
  next->preset = DiagramState{.scale = 1.5, .tx = 12, .ty = 34, .selected = customer->id};
  next->presetChosen = {"gone", customer->id};
  next->resize(600, 400);
  next->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(next->viewport(), (Viewport{1.5, 12, 34}));
  EXPECT_EQ(next->chosen(), QStringList{customer->id});

  // Place, area and connect tools.
  canvas_->setToolMode(ToolMode{.mode = "place", .area = true});
  press(canvas_.get(), QPointF(10, 10));
  drag(canvas_.get(), QPointF(14, 12));
  release(canvas_.get(), QPointF(14, 12));
  ASSERT_EQ(record_.tools.size(), 1u);
  EXPECT_EQ(record_.tools[0].kind, ToolEvent::Place); // 6 points or less is a place
  press(canvas_.get(), QPointF(10, 10));
  drag(canvas_.get(), QPointF(110, 60));
  release(canvas_.get(), QPointF(110, 60));
  EXPECT_EQ(record_.tools[1].kind, ToolEvent::Area);
  EXPECT_NEAR(record_.tools[1].size.width(), 100 / canvas_->state().scale, 1e-9);
  canvas_->setToolMode(ToolMode{.mode = "connect"});
  click(canvas_.get(), canvas_->toView(customer->frame).center());
  EXPECT_EQ(record_.tools[2].kind, ToolEvent::Shape);
  EXPECT_EQ(record_.tools[2].shapes.first(), customer->id);
}

TEST_F(CanvasInput, FloatingPanelsRefitAnUntouchedViewAndShiftAMovedOne) {
  // The first measurement after the fit refits the untouched view into the uncovered part.
  canvas_->setObscured(QMarginsF(200, 0, 0, 0));
  EXPECT_EQ(canvas_->viewport(), CanvasViewport::fit(QRectF(200, 0, 800, 800), scene_->box, true));
  // Later changes of the left or top inset move the content with the uncovered area.
  const Viewport before = canvas_->viewport();
  canvas_->setObscured(QMarginsF(250, 30, 0, 0));
  EXPECT_EQ(canvas_->viewport(), (Viewport{before.scale, before.tx + 50, before.ty + 30}));

  // After a zoom the first measurement leaves the view alone.
  auto zoomed = make(scene_, lines_);
  zoomed->zoom(1.5, QPointF(100, 100));
  const Viewport moved = zoomed->viewport();
  zoomed->setObscured(QMarginsF(200, 0, 0, 0));
  EXPECT_EQ(zoomed->viewport(), moved);
}
