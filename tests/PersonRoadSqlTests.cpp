// A person's roads through the SQL sheets: Tools ▸ DB ▸ database settings makes another database
// the project's default (the server's copy of the project says so afterwards), and a table's
// context menu opens the SQL generation sheet on the real core.
#include "PersonRoad.h"

#include "Sql/DbConfigSheet.h"
#include "Sql/GenerateSqlSheet.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

class PersonRoadSql : public PersonRoad {
protected:
  // Tools ▸ DB ▸ database settings…, once the sheet has the project's setting and its tiles.
  DbConfigSheet* openSettings() {
    menu("tools.dbConfig");
    DbConfigSheet* sheet = nullptr;
    EXPECT_TRUE(until([&] { return (sheet = window().findChild<DbConfigSheet*>()) && sheet->isVisible() && sheet->loaded(); }));
    EXPECT_TRUE(until([&] { return sheet && sheet->findChild<QWidget*>(QStringLiteral("dbtile.mysql")) != nullptr; }));
    return sheet;
  }
};

} // namespace

TEST_F(PersonRoadSql, TheSettingsSheetMakesOracleTheProjectsDefaultDatabase) {
  launch();
  signUp();
  openSampleForEditing();
  DbConfigSheet* sheet = openSettings();
  ASSERT_TRUE(sheet);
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

// A save the server refuses (a port out of range) keeps every password typed for it: the retry
// after the mend sends each dialect with its own password, as the server's records then say.
TEST_F(PersonRoadSql, ARetryAfterAFailedSaveSendsTheTypedPasswords) {
  launch();
  signUp();
  openSampleForEditing();
  DbConfigSheet* sheet = openSettings();
  ASSERT_TRUE(sheet);
  const auto fill = [&](const char* tile, const char* port, const char* user, const char* password) {
    click(tile, sheet);
    type("db.host", QStringLiteral("127.0.0.1"), sheet);
    type("db.port", QString::fromLatin1(port), sheet);
    type("db.database", QStringLiteral("shop"), sheet);
    type("db.user", QString::fromLatin1(user), sheet);
    type("db.password", QString::fromLatin1(password), sheet);
  };
  fill("dbtile.postgresql", "99999", "kim", "pg-secret");
  fill("dbtile.mysql", "3306", "lee", "my-secret");
  click("db.ok", sheet);
  auto* error = find<QLabel>(*sheet, "db.error");
  ASSERT_TRUE(until([&] { return error->isVisible() && !sheet->busy(); })) << why();
  shot(QStringLiteral("sql-dbconfig-refused"), sheet);
  EXPECT_TRUE(sheet->isVisible());

  click("dbtile.postgresql", sheet);
  type("db.port", QStringLiteral("5432"), sheet);
  click("db.ok", sheet);
  ASSERT_TRUE(until([&] { return !window().findChild<DbConfigSheet*>(); })) << why();
  const nlohmann::json items = await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/connections")))["items"];
  std::map<std::string, bool> kept;
  for (const auto& c : items) kept[c.value("dbms", std::string())] = c.value("hasPassword", false);
  EXPECT_EQ(kept, (std::map<std::string, bool>{{"MYSQL", true}, {"POSTGRESQL", true}})) << items.dump();
}
