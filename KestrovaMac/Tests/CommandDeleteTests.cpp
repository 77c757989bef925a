// Deleting through the window model on the real core: plans, the confirmation the model asks
// for, the steps as ordinary edits, and a diagram's edits as one undo step.
#include "CommandTestSupport.h"

#include "KestrovaServer/Words.h"

using namespace CommandTest;

namespace {
class Deleting : public Window {};
} // namespace

TEST_F(Deleting, ASelectedTableGoesAtOnceWhenThePlanAsksNothing) {
  const QString er = showFirst("ERDiagram");
  const auto customer = element("customer", "DBTable");
  ASSERT_TRUE(customer && customer->first);
  const QString shapeId = customer->first->shapeId;
  ASSERT_TRUE(shape(shapeId));

  // Nothing selected: nothing at all, in any mode.
  WindowTest::run(m->deleteSelection());
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(m->error());

  // View mode: the reason is shown; deleteShapes stays silent.
  m->setSelectedShape(shapeId);
  m->setEditing(false);
  WindowTest::run(m->deleteSelection());
  EXPECT_EQ(m->error(), m->notEditable());
  m->setError(std::nullopt);
  WindowTest::run(m->deleteShapes({shapeId}));
  EXPECT_FALSE(m->error());
  EXPECT_TRUE(ran.empty());

  m->setEditing(true);
  WindowTest::run(m->deleteSelection());
  EXPECT_TRUE(asked.isEmpty());
  ASSERT_FALSE(ran.empty());
  EXPECT_FALSE(m->error()) << m->error()->toStdString();
  EXPECT_FALSE(shape(shapeId));
  EXPECT_FALSE(element("customer", "DBTable"));
  EXPECT_FALSE(m->selectedShape());
  EXPECT_EQ(m->diagramId(), er);
}

TEST_F(Deleting, ADiagramIsDeletedOnlyAfterTheConfirmationAndUndoesInOneStep) {
  QString c4, name;
  for (const auto& d : m->opened()->diagrams)
    if (d.type == QLatin1String("C4modelSystemContextDiagram")) {
      c4 = d.id;
      name = d.name;
    }
  ASSERT_FALSE(c4.isEmpty());
  const auto countBefore = m->opened()->diagrams.size();

  // Declined: the question shows the core's ask and the names going, and nothing is sent.
  m->setEditing(false);
  answer = false;
  WindowTest::run(m->deleteDiagram(c4, true));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].first.contains(QStringLiteral("지울 요소: ")));
  EXPECT_TRUE(asked[0].first.contains(QStringLiteral("Shopper")));
  EXPECT_EQ(asked[0].second, QStringLiteral("삭제"));
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(m->editing()); // edit mode goes on only after the action button

  // Accepted: edit mode goes on, both steps run, and they become one undo entry.
  answer = true;
  WindowTest::run(m->deleteDiagram(c4, true));
  EXPECT_TRUE(m->editing());
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_EQ(m->opened()->diagrams.size(), countBefore - 1);
  EXPECT_EQ(undoEntries, QStringList{QStringLiteral("다이어그램 삭제: %1").arg(name)});
  EXPECT_FALSE(m->groupingUndo);
  ASSERT_TRUE(m->notice());
  // The particle follows the diagram's name.
  EXPECT_TRUE(m->notice()->startsWith(L(QStringLiteral("다이어그램 「{0}」을(를) 지웠습니다 — 함께 지운 요소 "), name)))
      << m->notice()->toStdString();
  EXPECT_FALSE(element("Shopper", "C4modelPerson"));

  // One undo step of the core brings the diagram and its elements back together.
  const auto stepped = CoreTest::wait(m->engine()->stepBack(false, server->revision())).value;
  ASSERT_TRUE(stepped && *stepped);
  EXPECT_EQ((*stepped)->label, QStringLiteral("다이어그램 삭제: %1").arg(name));
  const auto answerText = server->post((*stepped)->body.toStdString());
  auto out = CoreTest::wait(m->engine()->adopt(QByteArray::fromStdString(answerText.dump())));
  const auto adopted = RealCore::need(std::move(out), "adopt");
  ASSERT_TRUE(adopted && (*stepped)->diagrams);
  EXPECT_EQ((*stepped)->diagrams->size(), countBefore);
  EXPECT_TRUE(element("Shopper", "C4modelPerson"));
}

TEST(DiagramDeleteMessage, JoinsTheAskAndTheNamesAndCutsLongLists) {
  CoreEngine::DiagramDeletePlan plan;
  EXPECT_EQ(AppModel::diagramDeleteMessage(plan), QString());
  plan.ask = QStringLiteral("지울까요?");
  plan.kept = QList<QString>{QStringLiteral("a"), QStringLiteral("b")};
  EXPECT_EQ(AppModel::diagramDeleteMessage(plan), QStringLiteral("지울까요?\n\n모델에 남는 요소: a, b"));
  QList<QString> many;
  for (int i = 0; i < 250; ++i) many.append(QStringLiteral("element-number-%1").arg(i));
  plan.ask.reset();
  plan.kept.reset();
  plan.deleting = many;
  const QString message = AppModel::diagramDeleteMessage(plan);
  EXPECT_EQ(message, QStringLiteral("지울 요소: ") + QStringList(many).join(QStringLiteral(", ")).left(600));
}
