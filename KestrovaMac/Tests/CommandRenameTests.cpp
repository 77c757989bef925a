// After an element is made its rename field opens on the canvas, or waits for the next canvas;
// renames commit only a changed name; columns, edit mode, the SQL request and format edits.
#include "CommandTestSupport.h"

#include "Canvas/DiagramCanvas.h"
#include "Edit/FormatApply.h"

#include <QLineEdit>

using namespace CommandTest;

namespace {
class Commands : public Window {
protected:
  void SetUp() override {
    Window::SetUp();
    diagram = showFirst("ERDiagram");
  }
  std::unique_ptr<DiagramCanvas> canvasOn(std::shared_ptr<const PreparedScene> scene) {
    auto canvas = std::make_unique<DiagramCanvas>(std::move(scene));
    canvas->editable = true;
    canvas->resize(1000, 800);
    canvas->show();
    QCoreApplication::processEvents();
    return canvas;
  }
  // A new table through the real core; its focus.
  std::optional<CoreEngine::Focus> newTable() {
    const auto applied = WindowTest::run(m->edits.run(QStringLiteral("addTable"), {diagram.toStdString(), {600, 500}}));
    if (!applied || !*applied || !(*applied)->focus) {
      ADD_FAILURE() << "no table made";
      return std::nullopt;
    }
    return (*applied)->focus;
  }
  QString diagram;
};
} // namespace

TEST_F(Commands, TheRenameFieldOpensAfterANewElementAndCommitsOnlyAChange) {
  const auto oldScene = m->scene();
  auto canvas = canvasOn(m->scene());
  m->canvasReady(canvas.get());
  const auto focus = newTable();
  ASSERT_TRUE(focus);
  // The canvas still shows the scene from before the table: the rename waits for the next one.
  WindowTest::run(m->afterCreate(focus, QStringLiteral("name")));
  EXPECT_FALSE(canvas->renaming());
  ASSERT_TRUE(m->pendingRename);
  EXPECT_EQ(m->pendingRename->shape, focus->shapeId);

  auto next = canvasOn(m->scene());
  m->canvasReady(next.get());
  EXPECT_FALSE(m->pendingRename);
  ASSERT_TRUE(next->renaming());
  const QString name = next->renameField()->text();
  EXPECT_TRUE(name.startsWith(QStringLiteral("TABLE"))) << name.toStdString();

  // On the current canvas it opens at once. The same name commits nothing; a new one renames.
  m->pendingRename.reset();
  WindowTest::run(m->afterCreate(focus, QStringLiteral("name")));
  EXPECT_FALSE(m->pendingRename);
  ASSERT_TRUE(next->renaming());
  const auto edits = ran.size();
  next->renameField()->setText(name);
  emit next->renameField()->editingFinished();
  WindowTest::run(m->edits.settled());
  EXPECT_EQ(ran.size(), edits);
  WindowTest::run(m->afterCreate(focus, QStringLiteral("name")));
  ASSERT_TRUE(next->renaming());
  next->renameField()->setText(QStringLiteral("  orders_archive "));
  emit next->renameField()->editingFinished();
  WindowTest::run(m->edits.settled());
  ASSERT_EQ(ran.size(), edits + 1);
  EXPECT_EQ(ran[edits].op, QStringLiteral("renameNode"));
  EXPECT_EQ(ran[edits].args, nlohmann::json({focus->nodeId.toStdString(), "orders_archive"}));
  EXPECT_TRUE(element("orders_archive", "DBTable"));

  // "text" shows the shape in the inspector instead.
  m->setInspectorShown(false);
  WindowTest::run(m->afterCreate(focus, QStringLiteral("text")));
  EXPECT_EQ(m->selectedShape(), focus->shapeId);
  EXPECT_TRUE(m->inspectorShown());
  EXPECT_EQ(m->inspectorTab(), AppModel::InspectorTab::element);
  m->canvasReady(nullptr);
}

TEST_F(Commands, ColumnsAreAddedAndDeletedWithTheConfirmation) {
  const auto customer = element("customer", "DBTable");
  ASSERT_TRUE(customer);
  m->commandHooks.inspect = [this, id = customer->id]() -> QCoro::Task<void> {
    m->setColumnsOf(co_await m->engine()->columns(id));
  };
  WindowTest::run(m->addColumn(customer->id));
  EXPECT_FALSE(m->error()) << m->error()->toStdString();
  ASSERT_TRUE(m->columnsOf());
  ASSERT_TRUE(m->chosenColumn());
  CoreEngine::Columns::Column added;
  for (const auto& c : m->columnsOf()->columns)
    if (c.id == *m->chosenColumn()) added = c;
  EXPECT_EQ(added.name, QStringLiteral("COLUMN1")); // no list was loaded before the add
  EXPECT_TRUE(m->inspectorShown());

  answer = false;
  WindowTest::run(m->deleteColumn(added));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].first, QStringLiteral("컬럼 COLUMN1 을 지울까요? (실행 취소로 되돌릴 수 있습니다)"));
  EXPECT_EQ(m->chosenColumn(), added.id);
  answer = true;
  WindowTest::run(m->deleteColumn(added));
  EXPECT_FALSE(m->chosenColumn());
  EXPECT_EQ(ran.back().op, QStringLiteral("deleteColumn"));
}

TEST_F(Commands, EditModeDiagramRenameAndTheSqlRequest) {
  m->setEditing(false);
  m->toggleEditing();
  EXPECT_TRUE(m->editing());
  EXPECT_EQ(m->notice(), QStringLiteral("편집 모드 — 노테이션 패널 · 끌어 옮기기 · ⌫ · 두 번 눌러 이름"));
  m->toggleEditing();
  EXPECT_EQ(m->notice(), QStringLiteral("보기 모드"));

  // A rename from a sheet switches edit mode on first.
  EXPECT_TRUE(WindowTest::run(m->renameDiagram(diagram, QStringLiteral("주문 관리 2"))).value_or(false));
  EXPECT_TRUE(m->editing());
  bool renamed = false;
  for (const auto& d : m->opened()->diagrams) renamed |= d.id == diagram && d.name == QStringLiteral("주문 관리 2");
  EXPECT_TRUE(renamed);

  // Signed out: the refusal and no switch.
  account->setClient(nullptr);
  m->setEditing(false);
  m->toggleEditing();
  EXPECT_FALSE(m->editing());
  EXPECT_EQ(m->error(), m->notEditable());

  // SQL: without a diagram the error comes without asking the core; the core generates.
  m->setDiagramId(std::nullopt);
  WindowTest::run(m->generateSqlFor({QStringLiteral("x")}));
  EXPECT_EQ(m->error(), QStringLiteral("고른 테이블이 없습니다"));
  EXPECT_FALSE(m->generateRequest());
  const auto customer = element("customer", "DBTable");
  ASSERT_TRUE(customer);
  const auto sql = WindowTest::run(m->generateSql({customer->id}, JSONValue::Object{{QStringLiteral("dialect"), JSONValue(QStringLiteral("postgresql"))}}));
  ASSERT_TRUE(sql && *sql);
  EXPECT_TRUE((*sql)->count(QStringLiteral("sql")));
  EXPECT_TRUE(WindowTest::run(m->generateSql({customer->id}, std::nullopt)).value_or(std::nullopt));
}

TEST(FormatApply, PartsBecomeEditsInOrderWithNullsForWhatWasNotChosen) {
  const QStringList targets{QStringLiteral("t1"), QStringLiteral("line"), QStringLiteral("t2")};
  const QStringList lines{QStringLiteral("line")};
  FormatApply::Fill fill{QList<int>{1, 2, 3}, 35};
  FormatApply::Line line{QList<int>{9, 9, 9}, std::nullopt, std::nullopt, false};
  FormatApply::Font font{std::nullopt, false, std::nullopt, std::nullopt, true};
  const auto all = FormatApply::edits(QStringLiteral("d"), targets, lines, fill, line, font);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(nlohmann::json(all[0].args).dump(), R"(["d",["t1","t2"],[1,2,3],35])");
  EXPECT_EQ(nlohmann::json(all[1].args).dump(), R"(["d",["t1","line","t2"],[9,9,9],null,null,false])");
  EXPECT_EQ(nlohmann::json(all[2].args).dump(), R"(["d",["t1","line","t2"],null,false,null,null,true])");
  // Only lines chosen: no fill edit.
  const auto onlyLines = FormatApply::edits(QStringLiteral("d"), lines, lines, fill, line, std::nullopt);
  ASSERT_EQ(onlyLines.size(), 1u);
  EXPECT_EQ(onlyLines[0].op, QStringLiteral("line"));
}

TEST_F(Commands, SeveralFormatPartsAreOneUndoStepAndOnePartIsItsOwn) {
  const auto customer = element("customer", "DBTable");
  ASSERT_TRUE(customer && customer->first);
  FormatApply::Fill fill{QList<int>{255, 0, 0}, std::nullopt};
  FormatApply::Line line;
  line.reset = true;
  WindowTest::run(m->applyFormat({customer->first->shapeId}, fill, line, std::nullopt));
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0].op, QStringLiteral("fill"));
  EXPECT_EQ(ran[1].op, QStringLiteral("line"));
  EXPECT_FALSE(m->error()) << m->error()->toStdString();
  EXPECT_EQ(undoEntries.size(), 1) << "two parts, one undo step";
  EXPECT_FALSE(m->groupingUndo);

  // One part alone is its own step.
  WindowTest::run(m->applyFormat({customer->first->shapeId}, fill, std::nullopt, std::nullopt));
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(undoEntries.size(), 2);
}

TEST_F(Commands, ARelationshipOpensItsOwnSheetAndLeavesTheTableSheetAlone) {
  const auto fk = element("fk_category", "DBForeignKey");
  ASSERT_TRUE(fk && fk->first);
  m->setTableSpecTab(2);
  WindowTest::run(m->openSpec(fk->first->shapeId));
  EXPECT_FALSE(m->error());
  ASSERT_TRUE(m->fkSpec());
  EXPECT_FALSE(m->tableSpec());
  EXPECT_EQ(m->tableSpecTab(), 2);
  // Without a table sheet open a refresh asks nothing and changes nothing.
  WindowTest::run(m->refreshTableSpec());
  EXPECT_FALSE(m->tableSpec());
}
