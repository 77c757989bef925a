// A person's road through the 3D view of the sample's ER diagram: Diagram ▸ 3D opens it with the
// counts of what it shows, a click on a card centres the carousel on that table (with history),
// the layer mode stacks the diagram as a floor, and Esc returns to the 2D canvas.
#include "PersonRoad.h"

#include "Main/DiagramPane.h"
#include "Space/SpaceController.h"
#include "Space/SpaceStage.h"
#include "Space/SpaceView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
};

} // namespace

TEST_F(PersonRoadSpace, TheThreeDimensionalViewShowsTablesCentresOnAClickAndEscReturns) {
  launch();
  signUp();
  openSampleForEditing();
  ASSERT_TRUE(until([&] { return canvas() != nullptr; }));
  menu("diagram.space");
  ASSERT_TRUE(until([&] { return view() != nullptr; })) << why();
  // The carousel of the table the diagram starts with: its counts and the line in place of GL.
  ASSERT_TRUE(until([&] { return countLine().startsWith(QStringLiteral("테이블 ")) && countLine() != u"테이블 0 · 관계 0"; }))
      << countLine().toStdString();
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
  auto* mode = view()->findChild<QComboBox*>(QStringLiteral("space.mode"));
  QTest::mouseClick(mode, Qt::LeftButton);
  ASSERT_TRUE(until([&] { return mode->view()->isVisible(); }, 5000));
  QTest::keyClick(mode->view(), Qt::Key_Down);
  QTest::keyClick(mode->view(), Qt::Key_Return);
  ASSERT_TRUE(until([&] { return countLine().startsWith(QStringLiteral("층 1 · 테이블 ")); })) << countLine().toStdString();
  if (mode->view()->isVisible()) QTest::keyClick(mode->view(), Qt::Key_Escape); // the list stays open offscreen
  QTest::qWait(800);
  shot(QStringLiteral("space-layers"));
}
