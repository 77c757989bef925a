// The model tree on the real core: rows come level by level, a click opens a row or inspects an
// element, open rows stay open after an edit reloads the tree, fold-all keeps the loaded levels,
// and the delete item of empty models and packages.
#include "Bridge/KindNames.h"
#include "CommandTestSupport.h"

#include "Navigator/ModelNavigator.h"
#include "Navigator/ModelTreeModel.h"
#include "Navigator/NavigatorRules.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace CommandTest;

namespace {

// Checks the model tree from both ends: the navigator's rows and view, and the window model's sets
// of loaded levels and open keys. Activating a row changes the open keys and may ask the core for
// the next level, and the view expands once that level is in. Rows are followed by key, because an
// edit empties and reloads the tree and a stored index does not outlast that. Tests therefore wait
// for a key to be loaded, or load the whole tree with expandTree, before they look for rows.
class Tree : public Window {
protected:
  void SetUp() override {
    Window::SetUp();
    nav = std::make_unique<ModelNavigator>(*m);
    nav->resize(300, 600);
    nav->show();
  }
  // The index of the first loaded row that fits.
  QModelIndex find(const std::function<bool(const CoreEngine::TreeRow&)>& fits, const QModelIndex& parent = {}) {
    ModelTreeModel& model = *nav->treeModel();
    // Searches depth first, a row before its children, and sees just the levels already loaded. An
    // invalid index means that nothing fits so far, not that the project has no such element.
    for (int i = 0; i < model.rowCount(parent); ++i) {
      const QModelIndex at = model.index(i, 0, parent);
      if (fits(*model.rowAt(at))) return at;
      if (const QModelIndex below = find(fits, at); below.isValid()) return below;
    }
    return {};
  }
  // Looks the index up afresh at each use, as one taken before a reload must not be used after it.
  QModelIndex keyed(const QString& key) { return nav->treeModel()->indexOf(key); }
  void waitLoaded(const QString& key) { QTRY_VERIFY(m->tree().contains(key)); }

  std::unique_ptr<ModelNavigator> nav;
};

} // namespace

TEST_F(Tree, RowsOpenByClickAndStayOpenAfterAnEdit) {
  // The top level is stored under the empty key, and the other levels under the key of the row
  // they belong to.
  waitLoaded(QString());
  const QModelIndex root = find([](const auto& row) { return NavigatorRules::expandable(row); });
  ASSERT_TRUE(root.isValid());
  // The key is copied out while the index is good; the rest of the test goes by it.
  const QString key = root.data(ModelTreeModel::KeyRole).toString();
  // The row claims children while its row count is still 0. This lets the view offer to open it
  // before the level has been asked for.
  EXPECT_TRUE(nav->treeModel()->hasChildren(root)); // before its level is loaded
  EXPECT_EQ(nav->treeModel()->rowCount(root), 0);

  nav->activate(root);
  // The row counts as open at once, ahead of its children, so the view can expand it when they
  // arrive.
  EXPECT_TRUE(m->treeOpen().contains(key));
  waitLoaded(key);
  EXPECT_TRUE(nav->view()->isExpanded(keyed(key)));
  EXPECT_GT(nav->treeModel()->rowCount(keyed(key)), 0);

  // An edit empties and reloads the tree; the same key opens again as its level arrives.
  const QString diagram = showFirst("ERDiagram");
  // A failed run is turned into an empty answer here, so one assertion covers both a failure and
  // an edit without a result.
  ASSERT_TRUE(WindowTest::run(m->edits.run(QStringLiteral("addTable"), {diagram.toStdString(), {600, 500}})).value_or(std::nullopt));
  WindowTest::run(m->changed(true, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  waitLoaded(key);
  EXPECT_TRUE(m->treeOpen().contains(key));
  EXPECT_TRUE(nav->view()->isExpanded(keyed(key)));

  // Fold all keeps the loaded levels: opening again needs no core request.
  nav->findChild<QPushButton*>(QStringLiteral("tree.fold"))->click();
  EXPECT_TRUE(m->treeOpen().isEmpty());
  EXPECT_FALSE(nav->view()->isExpanded(keyed(key)));
  EXPECT_TRUE(m->tree().contains(key));
  // There is no wait after this click: the view must be expanded straight away, which works
  // because the level was kept.
  nav->activate(keyed(key));
  EXPECT_TRUE(nav->view()->isExpanded(keyed(key)));
}

TEST_F(Tree, AnElementClickInspectsAndOnlyOpensWhenItHasChildren) {
  // Hidden first, so that the check below proves that the click brings the inspector up.
  m->setInspectorShown(false);
  WindowTest::run(m->expandTree());
  const QModelIndex table = find([](const auto& row) { return row.type == QStringLiteral("DBTable"); });
  ASSERT_TRUE(table.isValid());
  // Row and open keys are copied before the click, since it changes the model that they come from.
  const CoreEngine::TreeRow row = *nav->treeModel()->rowAt(table);
  const QSet<QString> before = m->treeOpen();
  nav->activate(table);
  EXPECT_EQ(m->inspectedNode(), row.key);
  EXPECT_TRUE(m->inspectorShown());
  // A click toggles: a closed row with children opens, one that was already open folds, and a row
  // with a count of 0 stays out of the open keys.
  EXPECT_EQ(m->treeOpen().contains(row.key), row.count > 0 && !before.contains(row.key));

  WindowTest::run(m->inspect());
  // The row is looked up again at each try, because the highlight may come with a refresh of the
  // tree.
  QTRY_VERIFY(keyed(row.key).data(ModelTreeModel::HighlightRole).toBool());
}

TEST_F(Tree, DeleteItemOnlyForModelsAndPackagesAndOnlyWhenEmpty) {
  WindowTest::run(m->expandTree());
  const QModelIndex model = find([](const auto& row) { return row.type == QStringLiteral("Model"); });
  ASSERT_TRUE(model.isValid());
  const CoreEngine::TreeRow row = *nav->treeModel()->rowAt(model);
  std::unique_ptr<QMenu> menu(nav->menuFor(model, nullptr));
  ASSERT_TRUE(menu);
  QAction* remove = menu->findChild<QAction*>(QStringLiteral("tree.delete"));
  ASSERT_TRUE(remove);
  EXPECT_EQ(remove->text(), QStringLiteral("빈 모델 삭제"));
  EXPECT_EQ(model.data(ModelTreeModel::TypeRole).toString(), QStringLiteral("Model"));
  // Worked out by the rule itself, so the test does not depend on whether the sample's model is
  // empty. What it checks is that the item needs both an empty row and the right to edit.
  const bool empty = NavigatorRules::emptyRow(row, m->opened());
  EXPECT_EQ(remove->isEnabled(), empty && m->canEdit());
  EXPECT_EQ(remove->toolTip(), NavigatorRules::deleteHelp(empty));

  const QModelIndex group = find([](const auto& row) { return row.isGroup(); });
  ASSERT_TRUE(group.isValid());
  // A group stands for no element of its own, so it gets no menu and there is nothing to delete
  // here.
  EXPECT_EQ(nav->menuFor(group, nullptr), nullptr);
}

TEST(NavigatorRules, RowRules) {
  using Row = CoreEngine::TreeRow;
  // The fields are kind, key, name, type and child count. All rows here have a count of 0, so the
  // differences below come from the kind and the type.
  const Row group{QStringLiteral("group"), QStringLiteral("g"), QStringLiteral("Tables"), std::nullopt, 0};
  const Row bare{QStringLiteral("node"), QStringLiteral("n"), QStringLiteral("thing"), std::nullopt, 0};
  const Row package{QStringLiteral("node"), QStringLiteral("p"), QStringLiteral("pkg"), QStringLiteral("Package"), 0};
  // A group can be opened even with nothing in it, while a node needs children.
  EXPECT_TRUE(NavigatorRules::expandable(group));
  EXPECT_FALSE(NavigatorRules::expandable(bare));
  EXPECT_EQ(NavigatorRules::treeHelp(group), QStringLiteral("Tables — 0개"));
  // The kind as the core names it in its records, never the stored type name.
  KindNames::remember(QStringLiteral("Package"), QStringLiteral("패키지"));
  // Names have to be registered before treeHelp is asked for them. NoSuchKind further down is left
  // out on purpose, to reach the case without a name.
  KindNames::remember(QStringLiteral("DBTable"), QStringLiteral("테이블"));
  EXPECT_EQ(NavigatorRules::treeHelp(bare), QStringLiteral("thing"));
  EXPECT_EQ(NavigatorRules::treeHelp(package), QStringLiteral("pkg · 패키지"));
  const Row table{QStringLiteral("node"), QStringLiteral("t"), QStringLiteral("ORDERS"), QStringLiteral("DBTable"), 0};
  EXPECT_EQ(NavigatorRules::treeHelp(table), QStringLiteral("ORDERS · 테이블")) << "the element's kind, never a folder's name";
  const Row unnamed{QStringLiteral("node"), QStringLiteral("u"), QStringLiteral("X"), QStringLiteral("NoSuchKind"), 0};
  EXPECT_EQ(NavigatorRules::treeHelp(unnamed), QStringLiteral("X")) << "no stored type name where the core named no kind";
  EXPECT_EQ(NavigatorRules::icon(QString()), QStringLiteral("circle.dashed"));
  // The type is matched with its exact case: dbtable gets the same fallback icon as an empty type.
  EXPECT_EQ(NavigatorRules::icon(QStringLiteral("dbtable")), QStringLiteral("circle.dashed"));
  EXPECT_EQ(NavigatorRules::icon(QStringLiteral("DBTable")), QStringLiteral("tablecells"));
  EXPECT_EQ(NavigatorRules::deleteLabel(package), QStringLiteral("빈 패키지 삭제"));
  EXPECT_FALSE(NavigatorRules::deleteLabel(group));

  OpenedProject opened;
  // Without an open project nothing can be said about the diagrams inside, so the row does not
  // count as empty.
  EXPECT_FALSE(NavigatorRules::emptyRow(package, std::nullopt));
  EXPECT_TRUE(NavigatorRules::emptyRow(package, opened));
  CoreEngine::DiagramInfo inside;
  // The diagram's parent is the package's key p. The package still has a child count of 0, but a
  // diagram in it is enough to make it not empty.
  inside.parent = QStringLiteral("p");
  opened.diagrams << inside;
  EXPECT_FALSE(NavigatorRules::emptyRow(package, opened));
}
