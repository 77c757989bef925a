// A person's roads through the window's panes: the navigator, the diagram list and the inspector
// come and go with every toggle (toolbar, fold buttons and strips, View menu, their chords) and
// give the canvas their room; the inspector fits its column and follows every pick (canvas, empty
// click, model tree, find, the shape menu's "show in inspector") and a rename; a model-tree click
// highlights the whole row.
#include "PersonRoad.h"

#include <algorithm>

#include "Forms/InspectorPanel.h"
#include "Navigator/ModelTreeModel.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTreeView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class PersonRoadPanes : public PersonRoad {
protected:
  // The widget of that objectName that a person sees in the front window; none when it is not
  // on screen.
  QWidget* shown(const char* name) const {
    for (QWidget* w : window().findChildren<QWidget*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  bool appears(const char* name) const { return until([&] { return shown(name) != nullptr; }, 5000); }
  bool leaves(const char* name) const { return until([&] { return shown(name) == nullptr; }, 5000); }

  int canvasWidth() const { return canvas() ? canvas()->width() : 0; }

  // The inspector's title as it stands on screen (empty while it shows none).
  QString inspectorTitle() const {
    auto* title = window().findChild<QLabel*>(QStringLiteral("inspector.title"));
    return title && title->isVisible() ? title->text() : QString();
  }
  bool inspectorShows(const QString& name) const {
    return until([&] { return inspectorTitle() == name; }, 10000);
  }

  // A point inside a table's frame, below its top edge, where a person clicks to pick it.
  QPointF inside(const QString& table) const {
    const auto shape = shapeLabelled(table);
    EXPECT_TRUE(shape) << table.toStdString();
    const QRectF frame = shape ? shape->frame.normalized() : QRectF();
    return {frame.center().x(), frame.top() + std::min(10.0, frame.height() / 4)};
  }

  // A point of the canvas with no shape under it.
  QPointF emptyPlace() const {
    DiagramCanvas* c = canvas();
    for (int y = 20; y < c->height() - 40; y += 15)
      for (int x = 20; x < c->width() - 20; x += 15)
        if (!c->shapeAt(QPointF(x, y))) return c->toScene(QPointF(x, y));
    ADD_FAILURE() << "no empty place on the canvas";
    return {};
  }

  // The secondary click on a diagram point and the click on the context menu's item of that title.
  void contextItem(QPointF scenePoint, const QString& title) {
    DiagramCanvas* c = canvas();
    ASSERT_TRUE(c);
    const QPoint p = viewOf(scenePoint);
    QTest::mouseMove(c, p);
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, c->mapToGlobal(p));
    QApplication::sendEvent(c, &event);
    QMenu* menu = nullptr;
    ASSERT_TRUE(until([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
      return menu != nullptr;
    }));
    for (QAction* a : menu->actions())
      if (a->text() == title) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        return;
      }
    FAIL() << "the menu has no item " << title.toStdString();
  }

  QTreeView* modelTree() const { return window().findChild<QTreeView*>(QStringLiteral("model.tree")); }
  QModelIndex treeRow(const QString& label) const {
    QTreeView* view = modelTree();
    if (!view) return {};
    std::function<QModelIndex(const QModelIndex&)> walk = [&](const QModelIndex& parent) -> QModelIndex {
      for (int i = 0; i < view->model()->rowCount(parent); ++i) {
        const QModelIndex at = view->model()->index(i, 0, parent);
        if (at.data().toString() == label && !at.data(ModelTreeModel::GroupRole).toBool()) return at;
        if (const QModelIndex below = walk(at); below.isValid()) return below;
      }
      return {};
    };
    return walk({});
  }

  // The find result line of the element of that label; none while the list has none.
  static QTreeWidgetItem* foundElement(QTreeWidget& results, const QString& label) {
    for (QTreeWidgetItemIterator it(&results); *it; ++it)
      if ((*it)->data(0, Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("find.element.")) &&
          (*it)->text(0).section(QStringLiteral("  "), 0, 0) == label)
        return *it;
    return nullptr;
  }

  // The colour on screen at a point of a widget.
  static QColor pixel(QWidget* w, QPoint p) { return w->grab().toImage().pixelColor(p); }
};

} // namespace

TEST_F(PersonRoadPanes, EveryToggleShowsAndHidesItsPaneAndTheCanvasTakesTheRoom) {
  launch();
  signUp();
  openSampleForEditing();
  ASSERT_TRUE(appears("column.left")) << "the left columns are placed in the window";
  ASSERT_TRUE(appears("navigator") && appears("diagrams"));
  EXPECT_EQ(shown("navigator")->width(), 270);
  EXPECT_EQ(shown("diagrams")->width(), 300);
  EXPECT_TRUE(shown("column.navigator.resize") && shown("column.list.resize"));
  EXPECT_FALSE(shown("column.inspector")) << "the inspector starts hidden";
  const int wide = canvasWidth();
  shot(QStringLiteral("panes-open"));

  // The inspector: the toolbar's button, its chord, the Diagram menu's item.
  click("inspector.toggle");
  ASSERT_TRUE(appears("column.inspector"));
  QWidget* inspector = shown("column.inspector");
  auto* panel = inspector->findChild<InspectorPanel*>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->width(), 320);
  EXPECT_LE(inspector->mapTo(&window(), QPoint(inspector->width(), 0)).x(), window().width());
  EXPECT_TRUE(until([&] { return canvasWidth() < wide; })) << "the inspector takes its room from the canvas";
  shot(QStringLiteral("panes-inspector"));
  chord(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0));
  EXPECT_TRUE(leaves("column.inspector"));
  menu("diagram.inspector");
  EXPECT_TRUE(appears("column.inspector"));
  click("inspector.toggle");
  EXPECT_TRUE(leaves("column.inspector"));

  // The navigator: its « button, its folded strip, its chord, its View menu item.
  click("column.navigator.fold");
  ASSERT_TRUE(leaves("navigator"));
  ASSERT_TRUE(appears("column.navigator.open"));
  EXPECT_EQ(shown("column.navigator.open")->width(), 28);
  EXPECT_TRUE(until([&] { return canvasWidth() > wide; })) << "the folded navigator gives the canvas its room";
  shot(QStringLiteral("panes-navigator-folded"));
  click("column.navigator.open");
  EXPECT_TRUE(appears("navigator"));
  chord(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
  EXPECT_TRUE(leaves("navigator"));
  menu("view.navigator");
  EXPECT_TRUE(appears("navigator"));

  // The diagram list: its « button, its strip, its chord, its View menu item.
  click("column.list.fold");
  ASSERT_TRUE(leaves("diagrams"));
  EXPECT_TRUE(appears("column.list.open"));
  click("column.list.open");
  EXPECT_TRUE(appears("diagrams"));
  chord(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2));
  EXPECT_TRUE(leaves("diagrams"));
  menu("view.list");
  EXPECT_TRUE(appears("diagrams"));

  // Both left columns at once: the toolbar's button and the View menu's chord.
  click("toolbar.columns");
  EXPECT_TRUE(leaves("navigator") && leaves("diagrams"));
  EXPECT_TRUE(appears("column.navigator.open") && appears("column.list.open"));
  shot(QStringLiteral("panes-all-folded"));
  chord(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  EXPECT_TRUE(appears("navigator") && appears("diagrams"));
  EXPECT_TRUE(until([&] { return canvasWidth() == wide; }));
}

TEST_F(PersonRoadPanes, TheInspectorFitsItsColumnAndFollowsEveryPick) {
  launch();
  signUp();
  openSampleForEditing();
  click("inspector.toggle");
  ASSERT_TRUE(appears("column.inspector"));
  ASSERT_TRUE(appears("inspector.empty")) << "nothing picked yet";

  // A table picked on the canvas.
  clickAt(inside(QStringLiteral("orders")));
  ASSERT_TRUE(inspectorShows(QStringLiteral("orders"))) << inspectorTitle().toStdString();
  // It fits its column: nothing wider than the panel, nothing to scroll sideways.
  auto* panel = shown("column.inspector")->findChild<InspectorPanel*>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->width(), 320);
  for (auto* scroll : panel->findChildren<QScrollArea*>())
    if (scroll->isVisible() && scroll->widget())
      EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
  shot(QStringLiteral("panes-inspector-orders"));

  // An empty click clears it.
  clickAt(emptyPlace());
  EXPECT_TRUE(appears("inspector.empty"));
  EXPECT_EQ(inspectorTitle(), QString());

  // The shape menu's "show in inspector", with the inspector put away first.
  click("inspector.toggle");
  ASSERT_TRUE(leaves("column.inspector"));
  contextItem(inside(QStringLiteral("customer")), QStringLiteral("검사 패널에서 보기"));
  ASSERT_TRUE(appears("column.inspector"));
  EXPECT_TRUE(inspectorShows(QStringLiteral("customer"))) << inspectorTitle().toStdString();

  // The model tree: a click on a row inspects its element and highlights the whole row.
  click("navigator.tab.1");
  ASSERT_TRUE(until([&] { return modelTree() && modelTree()->isVisible() && modelTree()->model()->rowCount() > 0; }));
  {
    // The top row's disclosure mark opens it, as a click on the row does.
    QTreeView* view = modelTree();
    const QRect top = view->visualRect(view->model()->index(0, 0));
    ASSERT_GE(top.left(), view->indentation()) << "the top row has its mark";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(top.left() - view->indentation() / 2, top.center().y()));
    EXPECT_TRUE(until([&] { return view->isExpanded(view->model()->index(0, 0)); }));
  }
  click("tree.expand");
  ASSERT_TRUE(until([&] { return treeRow(QStringLiteral("orders")).isValid(); }));
  QTreeView* tree = modelTree();
  ASSERT_TRUE(until([&] { return !tree->visualRect(treeRow(QStringLiteral("orders"))).isEmpty(); })) << "the row is on the list";
  tree->scrollTo(treeRow(QStringLiteral("orders")));
  QApplication::processEvents();
  const QRect row = tree->visualRect(treeRow(QStringLiteral("orders")));
  ASSERT_GT(row.left(), 8) << "the row sits in a folder, indented";
  const QColor before = pixel(tree->viewport(), QPoint(4, row.center().y()));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
  ASSERT_TRUE(inspectorShows(QStringLiteral("orders"))) << inspectorTitle().toStdString();
  ASSERT_TRUE(until([&] { return treeRow(QStringLiteral("orders")).data(ModelTreeModel::HighlightRole).toBool(); }));
  const QRect now = tree->visualRect(treeRow(QStringLiteral("orders")));
  const QColor indent = pixel(tree->viewport(), QPoint(4, now.center().y()));
  const QColor end = pixel(tree->viewport(), QPoint(tree->viewport()->width() - 5, now.center().y()));
  EXPECT_NE(indent, before) << "the highlight covers the indent";
  EXPECT_EQ(indent, end) << "and runs to the row's end";
  shot(QStringLiteral("panes-tree-orders"));

  // Find from the menu: the caret waits in its field, so the keys typed next are the query. The
  // result chosen is inspected.
  clickAt(inside(QStringLiteral("orders"))); // the canvas has the keyboard
  menu("diagram.find");
  for (const QChar c : QStringLiteral("CUSTOMER")) chord(QKeySequence(Qt::Key(c.unicode())));
  chord(QKeySequence(Qt::Key_Return));
  EXPECT_EQ(window().findChild<QLineEdit*>(QStringLiteral("find.field"))->text(), QStringLiteral("customer"));
  auto* results = window().findChild<QTreeWidget*>(QStringLiteral("find.results"));
  ASSERT_TRUE(results);
  QTreeWidgetItem* found = nullptr;
  ASSERT_TRUE(until([&] {
    found = foundElement(*results, QStringLiteral("customer"));
    return found && results->isVisible() && !results->visualItemRect(found).isEmpty();
  }));
  QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(found).center());
  EXPECT_TRUE(inspectorShows(QStringLiteral("customer"))) << inspectorTitle().toStdString();

  // A rename on the canvas: the inspector shows the new name, the server stores it.
  clickAt(inside(QStringLiteral("orders")));
  ASSERT_TRUE(inspectorShows(QStringLiteral("orders")));
  contextItem(inside(QStringLiteral("orders")), QStringLiteral("이름 바꾸기"));
  ASSERT_TRUE(until([&] { return canvas()->renameField() && canvas()->renameField()->isVisible(); }));
  QLineEdit* field = canvas()->renameField();
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("purchases"));
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(settled()) << why();
  EXPECT_TRUE(inspectorShows(QStringLiteral("purchases"))) << inspectorTitle().toStdString();
  ASSERT_TRUE(model().scratch);
  EXPECT_NE(kestrova::elementNamed(serverModel(model().scratch->id), "DBTable", "purchases"), "");
  shot(QStringLiteral("panes-inspector-renamed"));
}

// The inspector, the model tree and find name every element's kind as a person calls it: no stored
// type name ("DBTable", "DBColumn", "Model") and no element id where the element has a name.
TEST_F(PersonRoadPanes, KindsAreNamedInWordsNotTypeNamesOrIds) {
  launch();
  signUp();
  openSampleForEditing();
  click("inspector.toggle");
  ASSERT_TRUE(appears("column.inspector"));
  clickAt(inside(QStringLiteral("orders")));
  ASSERT_TRUE(inspectorShows(QStringLiteral("orders"))) << inspectorTitle().toStdString();
  ASSERT_TRUE(model().inspected() && model().inspected()->element);
  const QString id = model().inspected()->element->id;
  auto* panel = shown("column.inspector")->findChild<InspectorPanel*>();
  ASSERT_TRUE(panel);
  ASSERT_TRUE(until([&] { return panel->findChild<QLabel*>(QStringLiteral("inspector.kind")) != nullptr; }, 5000));
  EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("inspector.kind"))->text(), QStringLiteral("테이블"));
  const QStringList internal{QStringLiteral("DBTable"), QStringLiteral("DBColumn"), QStringLiteral("DBForeignKey"), id};
  const auto wordsIn = [](QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
      if (l->isVisible()) out << l->text();
    return out;
  };
  QStringList seen = wordsIn(panel);
  ASSERT_TRUE(seen.contains(QStringLiteral("컬럼")) || seen.contains(QStringLiteral("기본 키 컬럼"))) << seen.join(u'|').toStdString();
  for (const QString& text : seen)
    for (const QString& word : internal) EXPECT_FALSE(text.contains(word)) << text.toStdString();

  // The model tree: each element row's faded kind and its tip.
  click("navigator.tab.1");
  ASSERT_TRUE(until([&] { return modelTree() && modelTree()->isVisible() && modelTree()->model()->rowCount() > 0; }));
  click("tree.expand");
  ASSERT_TRUE(until([&] { return treeRow(QStringLiteral("orders")).isValid(); }));
  EXPECT_EQ(treeRow(QStringLiteral("orders")).data(Qt::ToolTipRole).toString(), QStringLiteral("orders · 테이블"));
  const QModelIndex top = modelTree()->model()->index(0, 0);
  EXPECT_EQ(top.data(Qt::ToolTipRole).toString(), top.data().toString() + QStringLiteral(" · 모델"));
  shot(QStringLiteral("panes-kinds-tree"));

  // Find: the element's line names its kind in words.
  clickAt(inside(QStringLiteral("orders")));
  menu("diagram.find");
  for (const QChar c : QStringLiteral("ORDERS")) chord(QKeySequence(Qt::Key(c.unicode())));
  chord(QKeySequence(Qt::Key_Return));
  auto* results = window().findChild<QTreeWidget*>(QStringLiteral("find.results"));
  ASSERT_TRUE(results);
  ASSERT_TRUE(until([&] { return foundElement(*results, QStringLiteral("orders")) != nullptr; }));
  // The sample holds a table and an API resource of that name: each line says which it is.
  QStringList lines;
  for (QTreeWidgetItemIterator it(results); *it; ++it)
    if ((*it)->data(0, Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("find.element."))) lines << (*it)->text(0);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("orders  테이블\n")); }))
      << lines.join(u'|').toStdString();
  for (const QString& line : lines)
    for (const QString& word : internal) EXPECT_FALSE(line.contains(word)) << line.toStdString();
}

// A small window with the description pane open: the status bar shows each word whole or steps it
// aside, never "ERD · 도…"; its buttons keep their whole titles.
TEST_F(PersonRoadPanes, TheStatusBarShowsWholeWordsInASmallWindow) {
  launch();
  signUp();
  openSampleForEditing();
  window().resize(1024, 700);
  menu("diagram.doc");
  ASSERT_TRUE(appears("doc.body") || appears("doc.edit")) << why();
  QWidget* bar = window().findChild<QWidget*>(QStringLiteral("diagram.bar"));
  ASSERT_TRUE(bar);
  ASSERT_TRUE(until([&] { return bar->findChild<QLabel*>(QStringLiteral("bar.kind")) != nullptr; }));
  QApplication::processEvents();
  shot(QStringLiteral("panes-bar-small"));
  auto* kind = bar->findChild<QLabel*>(QStringLiteral("bar.kind"));
  if (kind->isVisible())
    EXPECT_LE(kind->fontMetrics().horizontalAdvance(kind->text()), kind->contentsRect().width()) << kind->text().toStdString();
  for (QToolButton* b : bar->findChildren<QToolButton*>())
    if (b->isVisible() && !b->text().isEmpty())
      EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << b->objectName().toStdString();
  // With room again, the kind is back, whole.
  window().resize(1400, 900);
  ASSERT_TRUE(until([&] { return kind->isVisible(); }, 5000));
  EXPECT_LE(kind->fontMetrics().horizontalAdvance(kind->text()), kind->contentsRect().width());
}
