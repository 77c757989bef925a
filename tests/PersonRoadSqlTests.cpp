// A person's roads through the SQL sheets: Tools ▸ DB ▸ database settings makes another database
// the project's default (the server's copy of the project says so afterwards), and a table's
// context menu opens the SQL generation sheet on the real core.
#include "PersonRoad.h"

#include "Sql/DbConfigSheet.h"
#include "Sql/GenerateSqlSheet.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace {

class PersonRoadSql : public PersonRoad {};

} // namespace

TEST_F(PersonRoadSql, TheSettingsSheetMakesOracleTheProjectsDefaultDatabase) {
  launch();
  signUp();
  openSampleForEditing();
  menu("tools.dbConfig");
  DbConfigSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<DbConfigSheet*>()) && sheet->isVisible() && sheet->loaded(); }));
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("dbtile.oracle")) != nullptr; }));
  click("dbtile.oracle", sheet);
  click("db.default", sheet);
  shot(QStringLiteral("sql-dbconfig"), sheet);
  click("db.ok", sheet);
  ASSERT_TRUE(until([&] { return !window().findChild<DbConfigSheet*>(); })) << why();
  ASSERT_TRUE(settled()) << why();
  ASSERT_TRUE(model().scratch) << why();
  const kestrova::Model stored = serverModel(model().scratch->id);
  EXPECT_EQ(stored.meta.value("database", std::string()), "Oracle");
  EXPECT_EQ(stored.meta.value("databases", 0LL), 272);

  // The sheet's change is one edit: Edit ▸ Undo takes it back on the server.
  menu("edit.undo");
  ASSERT_TRUE(until([&] { return serverModel(model().scratch->id).meta.value("database", std::string()) != "Oracle"; })) << why();
  EXPECT_NE(serverModel(model().scratch->id).meta.value("databases", 0LL), 272);
}

TEST_F(PersonRoadSql, ATablesContextMenuOpensTheSqlSheet) {
  launch();
  signUp();
  openSampleForEditing();
  const auto orders = shapeLabelled(QStringLiteral("orders"));
  ASSERT_TRUE(orders) << why();
  const QPoint at = viewOf(QPointF(orders->frame.center().x(), orders->frame.top() + 8));
  clickAt(QPointF(orders->frame.center().x(), orders->frame.top() + 8));
  // A right click as the window system reports it: the press, then the context-menu request.
  QTest::mousePress(canvas(), Qt::RightButton, {}, at);
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, canvas()->mapToGlobal(at));
  QApplication::sendEvent(canvas(), &request);
  QTest::mouseRelease(canvas(), Qt::RightButton, {}, at);
  QMenu* popup = nullptr;
  ASSERT_TRUE(until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible() && m->objectName() == u"diagram.menu") popup = m;
    return popup != nullptr;
  }));
  QAction* generate = nullptr;
  for (QAction* a : popup->actions())
    if (a->text().startsWith(QStringLiteral("SQL 생성"))) generate = a;
  ASSERT_NE(generate, nullptr);
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(generate).center());
  GenerateSqlSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<GenerateSqlSheet*>()) && sheet->isVisible(); })) << why();
  ASSERT_TRUE(until([&] { return sheet->text(QStringLiteral("create")).contains(QStringLiteral("CREATE TABLE")); }));
  EXPECT_EQ(sheet->names(), QStringList{QStringLiteral("orders")});
  shot(QStringLiteral("sql-generate"), sheet);
  click("gensql.close", sheet);
  ASSERT_TRUE(until([&] { return !model().generateRequest(); }));
}
