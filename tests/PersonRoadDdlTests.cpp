// A person's roads through the DDL import sheet: Tools ▸ DB ▸ DDL import… opens it, a .sql file
// chosen in its file panel (or text pasted into its editor) is read by the real core, "이 다이어그램에
// 넣기" places the tables on the diagram and on the server, and one Edit ▸ Undo takes the whole
// placement back. Tools ▸ DB ▸ read from a database… has the real server read the throwaway
// PostgreSQL of tests/sql/start-databases.sh (skipped when it is not running) into the editor.
#include "PersonRoad.h"

#include "Sql/ImportDdlSheet.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>

namespace {

const char* const shopDdl = R"(-- a hand-written schema
CREATE TABLE shopper (
  id serial PRIMARY KEY,
  name varchar(80) NOT NULL,
  note text DEFAULT 'a; b'
);
CREATE TABLE bill (
  id integer PRIMARY KEY,
  shopper_id integer NOT NULL REFERENCES shopper (id) ON DELETE CASCADE,
  total numeric(10,2)
);
CREATE VIEW big_bill AS SELECT * FROM bill WHERE total > 100;
)";

class PersonRoadDdl : public PersonRoad {
protected:
  ImportDdlSheet* openSheet(const char* item) {
    menu(item);
    ImportDdlSheet* sheet = nullptr;
    EXPECT_TRUE(until([&] { return (sheet = window().findChild<ImportDdlSheet*>()) && sheet->isVisible(); })) << why();
    return sheet;
  }
  std::vector<std::string> storedTables(const std::initializer_list<const char*>& names) {
    std::vector<std::string> out;
    const kestrova::Model m = serverModel(model().scratch->id);
    for (const std::string& id : m.elements.with("type", "DBTable"))
      for (const char* name : names)
        if (kestrova::text(*m.elements.find(id), "name") == name) out.push_back(id);
    return out;
  }
  std::size_t storedRelationships() {
    return serverModel(model().scratch->id).elements.with("type", "DBForeignKey").size();
  }
  static qint64 count(const ImportDdlSheet& sheet, const char* key) {
    const auto& read = sheet.read();
    return read && read->contains(key) && (*read)[key].is_number_integer() ? (*read)[key].get<qint64>() : -1;
  }
};

} // namespace

TEST_F(PersonRoadDdl, AFileChosenInTheSheetIsPlacedAndOneUndoTakesItBack) {
  launch();
  signUp();
  openSampleForEditing();
  const QString path = dir.path() + QStringLiteral("/shop.sql");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(shopDdl);
  }
  ASSERT_TRUE(model().scratch || settled()) << why();
  answer<QFileDialog>("panel.ddl", [path](QFileDialog& panel) {
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) return;
    field->setText(path);
    static_cast<QDialog&>(panel).accept();
  });
  ImportDdlSheet* sheet = openSheet("tools.importDdl");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->tab(), QStringLiteral("import"));
  EXPECT_EQ(sheet->size(), QSize(900, 720));
  click("ddl.open", sheet);
  ASSERT_TRUE(until([&] { return count(*sheet, "tables") == 2; })) << sheet->source().toStdString();
  EXPECT_EQ(count(*sheet, "foreignKeys"), 1);
  EXPECT_EQ(count(*sheet, "skipped"), 1);
  EXPECT_EQ(sheet->source(), QString::fromUtf8(shopDdl));
  // The editor is coloured by the core's tokens once the reading is in.
  auto* editor = sheet->findChild<QPlainTextEdit*>(QStringLiteral("ddl.source"));
  ASSERT_TRUE(editor);
  auto* summary = sheet->findChild<QLabel*>(QStringLiteral("ddl.summary"));
  ASSERT_TRUE(summary && summary->isVisible());
  EXPECT_TRUE(summary->text().contains(QStringLiteral("2 테이블 · FK 1")));
  EXPECT_TRUE(summary->text().contains(QStringLiteral("PostgreSQL 로 보임")));
  shot(QStringLiteral("ddl-import"), sheet);

  click("ddl.put", sheet);
  ASSERT_TRUE(until([&] { return sheet->report().has_value() && !sheet->busy(); })) << why();
  ASSERT_TRUE(settled()) << why();
  auto* report = sheet->findChild<QLabel*>(QStringLiteral("ddl.report"));
  ASSERT_TRUE(report && report->isVisible());
  EXPECT_TRUE(report->text().contains(QStringLiteral("새로 만든 테이블 2 · FK 1"))) << report->text().toStdString();
  EXPECT_EQ(storedTables({"shopper", "bill"}).size(), 2u);
  const std::size_t relationsPlaced = storedRelationships();
  ASSERT_TRUE(until([&] { return shapeLabelled(QStringLiteral("shopper")) && shapeLabelled(QStringLiteral("bill")); }));
  shot(QStringLiteral("ddl-import-placed"), sheet);

  // Typing into the editor reads the text again and hides the report.
  editor->setFocus();
  editor->moveCursor(QTextCursor::End);
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, QStringLiteral("-- done"));
  ASSERT_TRUE(until([&] { return !sheet->report().has_value(); }));
  EXPECT_TRUE(sheet->source().endsWith(QStringLiteral("-- done")));

  click("ddl.close", sheet);
  ASSERT_TRUE(until([&] { return !window().findChild<ImportDdlSheet*>() && !model().dialog(); })) << why();
  menu("edit.undo");
  ASSERT_TRUE(until([&] { return storedTables({"shopper", "bill"}).empty(); })) << why();
  EXPECT_EQ(storedRelationships(), relationsPlaced - 1);
  ASSERT_TRUE(until([&] { return !shapeLabelled(QStringLiteral("shopper")); }));
}

TEST_F(PersonRoadDdl, PastedDdlIsReadAndAnErrorFreeSummaryShows) {
  launch();
  signUp();
  openSampleForEditing();
  ImportDdlSheet* sheet = openSheet("tools.importDdl");
  ASSERT_TRUE(sheet);
  auto* put = sheet->findChild<QPushButton*>(QStringLiteral("ddl.put"));
  EXPECT_FALSE(put->isEnabled());
  // The disabled button shows its label whole, with room on either side of it.
  EXPECT_TRUE(until([&] { return put->isVisible(); }));
  EXPECT_GE(put->width(), put->fontMetrics().horizontalAdvance(put->text()) + 2 * 10) << put->width();
  QGuiApplication::clipboard()->setText(QStringLiteral(
      "CREATE TABLE `고객` (`번호` int NOT NULL AUTO_INCREMENT, PRIMARY KEY (`번호`)) ENGINE=InnoDB COMMENT 'a; b';\n"));
  auto* editor = sheet->findChild<QPlainTextEdit*>(QStringLiteral("ddl.source"));
  ASSERT_TRUE(editor);
  editor->setFocus();
  QTest::keySequence(editor, QKeySequence::Paste);
  ASSERT_TRUE(until([&] { return count(*sheet, "tables") == 1; })) << sheet->source().toStdString();
  EXPECT_EQ((*sheet->read())["dialectLabel"], "MySQL");
  EXPECT_TRUE(sheet->findChild<QPushButton*>(QStringLiteral("ddl.put"))->isEnabled());
  shot(QStringLiteral("ddl-import-pasted"), sheet);

  // Three files dropped on the drop zone: the first is read, whatever its extension.
  QList<QUrl> urls;
  for (const char* name : {"first.dump", "second.sql", "third.sql"}) {
    const QString path = dir.path() + u'/' + QString::fromLatin1(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("CREATE TABLE ") + QByteArray(name).replace('.', '_') + " (id int PRIMARY KEY);\n");
    urls << QUrl::fromLocalFile(path);
  }
  auto* zone = sheet->findChild<QWidget*>(QStringLiteral("ddl.open"));
  ASSERT_TRUE(zone);
  QMimeData mime;
  mime.setUrls(urls);
  const QPoint at = zone->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(zone, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(zone, &drop);
  ASSERT_TRUE(until([&] { return sheet->source().contains(QStringLiteral("first_dump")) && count(*sheet, "tables") == 1 &&
                                 (*sheet->read())["names"] == nlohmann::json::parse(R"(["first_dump"])"); }))
      << sheet->source().toStdString();
  EXPECT_FALSE(sheet->source().contains(QStringLiteral("second_sql")));
}

TEST_F(PersonRoadDdl, TheDatabaseTabReadsALivePostgresIntoTheEditor) {
  const QByteArray port = qgetenv("KESTROVA_TEST_PG_PORT");
  if (port.isEmpty()) GTEST_SKIP() << "start the test databases with tests/sql/start-databases.sh";
  const QString db = QStringLiteral("road_%1").arg(QCoreApplication::applicationPid());
  const QStringList psql = {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::fromLatin1(port),
                            QStringLiteral("-U"), QStringLiteral("kestrova"), QStringLiteral("-q"),
                            QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
  QProcess::execute(QStringLiteral("psql"), psql + QStringList{QStringLiteral("-d"), QStringLiteral("postgres"),
                                                                QStringLiteral("-c"), QStringLiteral("DROP DATABASE IF EXISTS ") + db});
  ASSERT_EQ(QProcess::execute(QStringLiteral("psql"), psql + QStringList{QStringLiteral("-d"), QStringLiteral("postgres"),
                                                                          QStringLiteral("-c"), QStringLiteral("CREATE DATABASE ") + db}),
            0);
  ASSERT_EQ(QProcess::execute(QStringLiteral("psql"), psql + QStringList{QStringLiteral("-d"), db, QStringLiteral("-c"),
                                                                          QString::fromUtf8(shopDdl)}),
            0);
  // The operator lets this server read databases on this machine.
  const QString data = server->data();
  server->stop();
  server = std::make_unique<ServerProcess>(data, QStringList{QStringLiteral("--db-fetch-allow"), QStringLiteral("127.0.0.1")});
  ASSERT_TRUE(server->start()) << server->output().toStdString();

  launch();
  signUp();
  openSampleForEditing();
  ImportDdlSheet* sheet = openSheet("tools.importDb");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->tab(), QStringLiteral("db"));
  ASSERT_TRUE(until([&] { return sheet->loaded(); }));
  click("dbtile.postgresql", sheet);
  type("ddl.db.host", QStringLiteral("127.0.0.1"), sheet);
  type("ddl.db.port", QString::fromLatin1(port), sheet);
  type("ddl.db.database", db, sheet);
  // First a role whose password is wrong: the message says so and the tab stays.
  type("ddl.db.user", QStringLiteral("kestrova_pw"), sheet);
  type("ddl.db.password", QStringLiteral("wrong"), sheet);
  click("ddl.db.fetch", sheet);
  ASSERT_TRUE(until([&] { return sheet->message().has_value() && !sheet->busy(); })) << why();
  EXPECT_EQ(sheet->tab(), QStringLiteral("db"));
  EXPECT_TRUE(sheet->findChild<QLineEdit*>(QStringLiteral("ddl.db.password"))->text().isEmpty());
  EXPECT_TRUE(sheet->source().isEmpty());
  shot(QStringLiteral("ddl-db"), sheet);

  type("ddl.db.user", QStringLiteral("kestrova"), sheet);
  click("ddl.db.fetch", sheet);
  ASSERT_TRUE(until([&] { return sheet->tab() == u"import" && count(*sheet, "tables") == 2; })) << why();
  EXPECT_TRUE(sheet->source().contains(QStringLiteral("CREATE TABLE public.shopper")));
  ASSERT_TRUE(sheet->message());
  EXPECT_TRUE(sheet->message()->contains(QStringLiteral("pg_dump 15."))) << sheet->message()->toStdString();
  EXPECT_TRUE(sheet->message()->contains(QStringLiteral("2개 테이블"))) << sheet->message()->toStdString();
  shot(QStringLiteral("ddl-db-fetched"), sheet);

  click("ddl.put", sheet);
  ASSERT_TRUE(until([&] { return sheet->report().has_value() && !sheet->busy(); })) << why();
  ASSERT_TRUE(settled()) << why();
  EXPECT_EQ(storedTables({"shopper", "bill"}).size(), 2u);
  click("ddl.close", sheet);
  ASSERT_TRUE(until([&] { return !window().findChild<ImportDdlSheet*>(); }));
  menu("edit.undo");
  ASSERT_TRUE(until([&] { return storedTables({"shopper", "bill"}).empty(); })) << why();
}

// 넣기 pressed at once after a second paste, before that text's reading came in: what is placed
// is what the field shows, never the tables of the text pasted before it.
TEST_F(PersonRoadDdl, PutRightAfterAPastePlacesWhatTheFieldShows) {
  launch();
  signUp();
  openSampleForEditing();
  ImportDdlSheet* sheet = openSheet("tools.importDdl");
  ASSERT_TRUE(sheet);
  auto* editor = sheet->findChild<QPlainTextEdit*>(QStringLiteral("ddl.source"));
  ASSERT_TRUE(editor);
  editor->setFocus();
  QGuiApplication::clipboard()->setText(QStringLiteral("CREATE TABLE alpha_one (id int PRIMARY KEY);\n"));
  QTest::keySequence(editor, QKeySequence::Paste);
  ASSERT_TRUE(until([&] { return sheet->read() && (*sheet->read())["names"] == nlohmann::json::parse(R"(["alpha_one"])"); }))
      << sheet->source().toStdString();
  QGuiApplication::clipboard()->setText(QStringLiteral("CREATE TABLE beta_two (id int PRIMARY KEY);\n"));
  QTest::keySequence(editor, QKeySequence::SelectAll);
  QTest::keySequence(editor, QKeySequence::Paste);
  EXPECT_EQ(sheet->source(), QStringLiteral("CREATE TABLE beta_two (id int PRIMARY KEY);\n"));
  click("ddl.put", sheet);
  ASSERT_TRUE(until([&] { return sheet->report().has_value() && !sheet->busy(); })) << why();
  ASSERT_TRUE(settled()) << why();
  EXPECT_EQ(storedTables({"beta_two"}).size(), 1u);
  EXPECT_TRUE(storedTables({"alpha_one"}).empty());
  ASSERT_TRUE(until([&] { return shapeLabelled(QStringLiteral("beta_two")).has_value(); }));
}
