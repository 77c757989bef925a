// A person's road through the 3D view of the sample's ER diagram: Diagram ▸ 3D opens it with the
// counts of what it shows, a click on a card centres the carousel on that table (with history),
// the layer mode stacks the diagram as a floor, and Esc returns to the 2D canvas. Of two quick
// mode switches only the second scene is shown, and a double click on a floor's name opens that
// diagram in 2D.
#include "PersonRoad.h"

#include "Main/DiagramPane.h"
#include "Space/SpaceController.h"
#include "Space/SpaceStage.h"
#include "Space/SpaceView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <cmath>

namespace {

class PersonRoadSpace : public PersonRoad {
protected:
  SpaceView* view() const {
    for (auto* v : window().findChildren<SpaceView*>())
      if (v->isVisible()) return v;
    return nullptr;
  }
  QString countLine() const {
    SpaceView* v = view();
    auto* label = v ? v->findChild<QLabel*>(QStringLiteral("space.count")) : nullptr;
    return label ? label->text() : QString();
  }
  // The cards have come to rest when every moving card stands at its target.
  bool rested() const {
    SpaceView* v = view();
    if (!v || v->stage()->engine()->cards().empty()) return false;
    for (const auto& [key, card] : v->stage()->engine()->cards())
      if ((card.node->position - card.target).length() > 0.01f) return false;
    return true;
  }
  // Signed up, the sample open, Diagram ▸ 3D: the carousel of the diagram's first table, counted.
  void openSpace() {
    launch();
    signUp();
    openSampleForEditing();
    ASSERT_TRUE(until([&] { return canvas() != nullptr; }));
    menu("diagram.space");
    ASSERT_TRUE(until([&] { return view() != nullptr; })) << why();
    ASSERT_TRUE(until([&] { return countLine().startsWith(QStringLiteral("테이블 ")) && countLine() != u"테이블 0 · 관계 0"; }))
        << countLine().toStdString();
  }
  // The layer scene is in place once the camera's glide to it has ended.
  bool layersRested() const {
    SpaceView* v = view();
    return v && !v->stage()->engine()->floors().empty() && !v->stage()->engine()->glide;
  }
};

} // namespace

TEST_F(PersonRoadSpace, TheThreeDimensionalViewShowsTablesCentresOnAClickAndEscReturns) {
  // The carousel of the table the diagram starts with: its counts and the line in place of GL.
  openSpace();
  if (HasFatalFailure()) return;
  EXPECT_EQ(window().findChild<DiagramPane*>()->centre(), "space");
  ASSERT_TRUE(until([&] { return rested(); }, 5000));
  shot(QStringLiteral("space-carousel"));

  // A click on a card other than the centre centres the carousel on that table.
  SpaceStage* stage = view()->stage();
  const SpaceController& controller = view()->controller();
  const QString before = controller.focus().value_or(QString());
  std::optional<QString> chosen;
  QPoint at;
  for (const auto& [key, card] : stage->engine()->cards()) {
    if (card.id == before) continue;
    const auto p = stage->engine()->toView(card.node->position);
    if (!p || !stage->rect().contains(p->toPoint())) continue;
    if (const auto hit = stage->engine()->pick(*p); hit && hit->id == card.id) {
      chosen = card.id;
      at = p->toPoint();
      break;
    }
  }
  ASSERT_TRUE(chosen) << "no card to click";
  QTest::mouseClick(stage, Qt::LeftButton, {}, at);
  ASSERT_TRUE(until([&] { return controller.focus() == chosen; }));
  auto* back = view()->findChild<QPushButton*>(QStringLiteral("space.back"));
  EXPECT_TRUE(back->isEnabled());
  ASSERT_TRUE(until([&] { return rested() && stage->engine()->cards().count(*chosen) != 0; }, 5000));
  shot(QStringLiteral("space-centred"));
  // The previous centre again, from the bar.
  click("space.back", view());
  ASSERT_TRUE(until([&] { return controller.focus() == before; }));

  // Esc from the stage returns to the 2D canvas of the same diagram.
  QTest::mouseClick(stage, Qt::RightButton, {}, stage->rect().center());
  chord(QKeySequence(Qt::Key_Escape));
  ASSERT_TRUE(until([&] { return view() == nullptr && canvas() && canvas()->isVisible(); })) << why();
  EXPECT_FALSE(model().space());
  EXPECT_EQ(window().findChild<DiagramPane*>()->centre(), "canvas");

  // Again, in the layer mode: the ER diagram as a floor, with its tables and routes.
  menu("diagram.space");
  ASSERT_TRUE(until([&] { return view() != nullptr; })) << why();
  click("space.mode.layers", view());
  ASSERT_TRUE(until([&] { return countLine().startsWith(QStringLiteral("층 1 · 테이블 ")); })) << countLine().toStdString();
  ASSERT_TRUE(until([&] { return layersRested(); }, 5000));
  shot(QStringLiteral("space-layers"));
}

TEST_F(PersonRoadSpace, OfTwoQuickModeSwitchesOnlyTheSecondShowsAndAFloorDoubleClickOpensItsDiagram) {
  launch();
  signUp();
  openSampleForEditing();
  ASSERT_TRUE(until([&] { return canvas() != nullptr; }));
  const QString diagram = model().diagramId().value_or(QString());
  menu("diagram.space");
  ASSERT_TRUE(until([&] { return view() != nullptr; })) << why();
  ASSERT_TRUE(until([&] { return countLine().startsWith(QStringLiteral("테이블 ")) && countLine() != u"테이블 0 · 관계 0"; }))
      << countLine().toStdString();
  const QString carouselLine = countLine();
  const SpaceController& controller = view()->controller();
  SpaceStage* stage = view()->stage();

  // Layers, then at once the carousel again: the core answers both in turn, and the layer scene,
  // overtaken, never reaches the stage.
  QSignalSpy applied(&controller, &SpaceController::sceneApplied);
  QTest::mouseClick(find<QAbstractButton>(*view(), "space.mode.layers"), Qt::LeftButton);
  QTest::mouseClick(find<QAbstractButton>(*view(), "space.mode.carousel"), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return applied.count() >= 1; })) << why();
  EXPECT_EQ(applied.count(), 1);
  EXPECT_TRUE(controller.floors().isEmpty());
  EXPECT_EQ(stage->engine()->mode(), SpaceEngine::Mode::carousel);
  EXPECT_TRUE(stage->engine()->floors().empty());
  EXPECT_EQ(countLine(), carouselLine);
  EXPECT_TRUE(find<QAbstractButton>(*view(), "space.mode.carousel")->isChecked());

  // The layer scene of every ER diagram, then a double click on the lower floor's name: that
  // diagram in 2D.
  click("space.mode.layers", view());
  ASSERT_TRUE(until([&] { return countLine().startsWith(QStringLiteral("층 1 · 테이블 ")); })) << countLine().toStdString();
  auto* scope = find<QComboBox>(*view(), "space.scope");
  QTest::mouseClick(scope, Qt::LeftButton);
  ASSERT_TRUE(until([&] { return scope->view()->isVisible(); }, 5000));
  QTest::keyClick(scope->view(), Qt::Key_Down);
  QTest::keyClick(scope->view(), Qt::Key_Return);
  ASSERT_TRUE(until([&] { return countLine().startsWith(QStringLiteral("층 2 · 테이블 ")); })) << countLine().toStdString();
  if (scope->view()->isVisible()) QTest::keyClick(scope->view(), Qt::Key_Escape); // the list stays open offscreen
  ASSERT_TRUE(until([&] { return layersRested(); }, 5000));
  const auto& floors = stage->engine()->floors();
  ASSERT_EQ(floors.size(), 2u);
  const QString floorDiagram = floors.back()->diagram;
  EXPECT_NE(floorDiagram, diagram);
  const auto label = stage->engine()->toView(floors.back()->label->position);
  ASSERT_TRUE(label && stage->rect().contains(label->toPoint()));
  const auto hit = stage->engine()->pick(*label);
  ASSERT_TRUE(hit && hit->diagram == floorDiagram) << "the floor's name is not where it is drawn";
  shot(QStringLiteral("space-floor-name"));
  // A double click as the window system delivers it: press, release, double click, release.
  QTest::mouseClick(stage, Qt::LeftButton, {}, label->toPoint());
  QTest::mouseDClick(stage, Qt::LeftButton, {}, label->toPoint());
  QTest::mouseRelease(stage, Qt::LeftButton, {}, label->toPoint());
  ASSERT_TRUE(until([&] { return view() == nullptr && canvas() && canvas()->isVisible(); })) << why();
  EXPECT_FALSE(model().space());
  EXPECT_EQ(model().diagramId(), floorDiagram);
  EXPECT_EQ(window().findChild<DiagramPane*>()->centre(), "canvas");
}

// The carousel turns by itself. A click means the card the screen shows under the pointer, even
// while the scene has turned on since that frame and the screen has not shown the next one yet.
TEST_F(PersonRoadSpace, AClickOnTheTurningCarouselTakesTheCardTheScreenShows) {
  openSpace();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(until([&] { return rested(); }, 5000));
  SpaceStage* stage = view()->stage();
  const SpaceController& controller = view()->controller();
  ASSERT_TRUE(stage->engine()->autoRotate) << "the carousel turns by itself";
  const QString before = controller.focus().value_or(QString());
  // A frame on the screen, and in it the card farthest out (the one the turning moves most).
  stage->repaint();
  std::optional<QString> chosen;
  QPoint at;
  float reach = -1;
  for (const auto& [key, card] : stage->engine()->cards()) {
    const float out = std::hypot(card.node->position.x(), card.node->position.z());
    const auto p = stage->engine()->toView(card.node->position);
    if (card.id == before || out <= reach || !p || !stage->rect().contains(p->toPoint())) continue;
    if (const auto hit = stage->engine()->pick(*p); hit && hit->id == card.id) {
      chosen = card.id;
      at = p->toPoint();
      reach = out;
    }
  }
  ASSERT_TRUE(chosen) << "no card to click";
  // The screen holds that frame a while (a slow display), then the person clicks what it shows.
  stage->setUpdatesEnabled(false);
  QTest::qWait(1500);
  QTest::mouseClick(stage, Qt::LeftButton, {}, at);
  stage->setUpdatesEnabled(true);
  EXPECT_TRUE(until([&] { return controller.focus() == chosen; }))
      << "clicked " << chosen->toStdString() << ", centred " << controller.focus().value_or(QString()).toStdString();
}
