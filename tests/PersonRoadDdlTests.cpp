// A person's roads through the DDL import sheet: Tools ▸ DB ▸ DDL import… opens it, a .sql file
// chosen in its file panel (or text pasted into its editor) is read by the real core, "이 다이어그램에
// 넣기" places the tables on the diagram and on the server, and one Edit ▸ Undo takes the whole
// placement back. Tools ▸ DB ▸ read from a database… has the real server read the throwaway
// PostgreSQL of tests/sql/start-databases.sh (skipped when it is not running) into the editor.
#include "PersonRoad.h"

#include "Sql/ImportDdlSheet.h"
#include "Views/ClampedLabel.h"
#include "Views/SheetFoot.h"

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
  // A fresh database of the test PostgreSQL, holding the DDL when one is given.
  static bool makeDatabase(const QByteArray& port, const QString& db, const char* ddl) {
    const QStringList psql = {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::fromLatin1(port),
                              QStringLiteral("-U"), QStringLiteral("kestrova"), QStringLiteral("-q"),
                              QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
    const auto run = [&](const QString& in, const QString& command) {
      return QProcess::execute(QStringLiteral("psql"), psql + QStringList{QStringLiteral("-d"), in, QStringLiteral("-c"), command});
    };
    run(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + db);
    if (run(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + db) != 0) return false;
    return !ddl || run(db, QString::fromUtf8(ddl)) == 0;
  }
  // The operator lets this server read databases on this machine; the person opens Tools ▸ DB ▸
  // read from a database and picks PostgreSQL.
  ImportDdlSheet* openDatabaseTab() {
    const QString data = server->data();
    server->stop();
    server = std::make_unique<ServerProcess>(data, QStringList{QStringLiteral("--db-fetch-allow"), QStringLiteral("127.0.0.1")});
    EXPECT_TRUE(server->start()) << server->output().toStdString();
    launch();
    signUp();
    openSampleForEditing();
    ImportDdlSheet* sheet = openSheet("tools.importDb");
    if (!sheet) return nullptr;
    EXPECT_EQ(sheet->tab(), QStringLiteral("db"));
    EXPECT_TRUE(until([&] { return sheet->loaded(); }));
    click("dbtile.postgresql", sheet);
    return sheet;
  }
  // The summary's warnings take the height their lines need (scrolling beyond a few lines), and
  // sit apart from the names below them, all inside the summary's box.
  static void expectSummaryWhole(ImportDdlSheet& sheet) {
    auto* warnings = sheet.findChild<QWidget*>(QStringLiteral("ddl.warnings"));
    auto* names = sheet.findChild<QWidget*>(QStringLiteral("ddl.names"));
    auto* box = sheet.findChild<QWidget*>(QStringLiteral("ddl.summary.box"));
    ASSERT_TRUE(warnings && names && box);
    // Once the sheet's layout has taken the new texts in (it runs from the event loop).
    const auto whole = [&] {
      const QRect w = warnings->geometry(), n = names->geometry();
      return warnings->isVisible() && names->isVisible() && w.bottom() <= n.top() &&
             w.height() >= warnings->heightForWidth(w.width()) && n.height() >= names->heightForWidth(n.width()) &&
             box->rect().contains(w) && box->rect().contains(n);
    };
    until(whole, 5000);
    const QRect w = warnings->geometry(), n = names->geometry();
    EXPECT_LE(w.bottom(), n.top()) << w.bottom() << " " << n.top();
    EXPECT_GE(w.height(), warnings->heightForWidth(w.width())) << w.height();
    EXPECT_GE(n.height(), names->heightForWidth(n.width())) << n.height();
    EXPECT_TRUE(box->rect().contains(w));
    EXPECT_TRUE(box->rect().contains(n));
  }
  // A failure shows as the sheet's failures do (the foot's warning line, no information box): the
  // app's sentence first, then the tool's own line when there is one.
  static void expectFailure(ImportDdlSheet& sheet, const char* sentence, const char* detail) {
    auto* foot = sheet.findChild<SheetFoot*>();
    ASSERT_TRUE(foot);
    EXPECT_TRUE(foot->showsError());
    auto* line = sheet.findChild<ClampedLabel*>(QStringLiteral("foot.error"));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().startsWith(QString::fromUtf8(sentence))) << line->text().toStdString();
    if (detail) EXPECT_GT(line->text().indexOf(QString::fromUtf8(detail)), 0) << line->text().toStdString();
    auto* info = sheet.findChild<QWidget*>(QStringLiteral("ddl.message"));
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->isVisible());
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
  // Placed once: a second press cannot place the same reading again.
  auto* put = sheet->findChild<QPushButton*>(QStringLiteral("ddl.put"));
  EXPECT_FALSE(put->isEnabled());
  QTest::mouseClick(put, Qt::LeftButton);
  ASSERT_TRUE(settled()) << why();
  EXPECT_FALSE(sheet->busy());
  EXPECT_EQ(storedTables({"shopper", "bill"}).size(), 2u);
  EXPECT_EQ(storedRelationships(), relationsPlaced);

  // Typing into the editor reads the text again and hides the report.
  editor->setFocus();
  editor->moveCursor(QTextCursor::End);
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, QStringLiteral("-- done"));
  ASSERT_TRUE(until([&] { return !sheet->report().has_value(); }));
  EXPECT_TRUE(sheet->source().endsWith(QStringLiteral("-- done")));
  // A new reading may be placed again.
  EXPECT_TRUE(until([&] { return put->isEnabled(); }));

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
  // Indexes the model keeps without their method and condition: the reading warns of them.
  ASSERT_TRUE(makeDatabase(port, db, (std::string(shopDdl) + "CREATE INDEX bill_big ON bill (total) WHERE total > 100;\n"
                                                              "CREATE INDEX shopper_name ON shopper USING hash (name);\n")
                                         .c_str()));
  ASSERT_TRUE(makeDatabase(port, db + QStringLiteral("_empty"), nullptr));
  ImportDdlSheet* sheet = openDatabaseTab();
  ASSERT_TRUE(sheet);
  type("ddl.db.host", QStringLiteral("127.0.0.1"), sheet);
  type("ddl.db.port", QString::fromLatin1(port), sheet);
  type("ddl.db.database", db, sheet);
  // First a role whose password is wrong: the failure shows as one, in the app's words before the
  // tool's own line, and the tab stays.
  type("ddl.db.user", QStringLiteral("kestrova_pw"), sheet);
  type("ddl.db.password", QStringLiteral("wrong"), sheet);
  click("ddl.db.fetch", sheet);
  ASSERT_TRUE(until([&] { return sheet->failure().has_value() && !sheet->busy(); })) << why();
  EXPECT_EQ(sheet->tab(), QStringLiteral("db"));
  EXPECT_TRUE(sheet->findChild<QLineEdit*>(QStringLiteral("ddl.db.password"))->text().isEmpty());
  EXPECT_TRUE(sheet->source().isEmpty());
  expectFailure(*sheet, "DB 가 사용자 또는 비밀번호를 받아들이지 않았습니다.", "pg_dump: error:");
  shot(QStringLiteral("ddl-db"), sheet);

  // A database without tables: nothing to place, and no press of a button that is off is asked for.
  type("ddl.db.user", QStringLiteral("kestrova"), sheet);
  type("ddl.db.database", db + QStringLiteral("_empty"), sheet);
  click("ddl.db.fetch", sheet);
  ASSERT_TRUE(until([&] { return sheet->tab() == u"import" && sheet->message() && !sheet->busy(); })) << why();
  EXPECT_FALSE(sheet->failure());
  EXPECT_EQ(count(*sheet, "tables"), 0);
  auto* put = sheet->findChild<QPushButton*>(QStringLiteral("ddl.put"));
  EXPECT_FALSE(put->isEnabled());
  EXPECT_FALSE(sheet->message()->contains(QStringLiteral("「이 다이어그램에 넣기」"))) << sheet->message()->toStdString();
  EXPECT_TRUE(sheet->message()->contains(QStringLiteral("넣을 테이블이 없습니다"))) << sheet->message()->toStdString();
  shot(QStringLiteral("ddl-db-empty"), sheet);

  click("ddl.tab.db", sheet);
  ASSERT_EQ(sheet->tab(), QStringLiteral("db"));
  type("ddl.db.database", db, sheet);
  click("ddl.db.fetch", sheet);
  ASSERT_TRUE(until([&] { return sheet->tab() == u"import" && count(*sheet, "tables") == 2 && !sheet->busy(); })) << why();
  EXPECT_TRUE(sheet->source().contains(QStringLiteral("CREATE TABLE public.shopper")));
  ASSERT_TRUE(sheet->message());
  EXPECT_TRUE(sheet->message()->contains(QStringLiteral("pg_dump 15."))) << sheet->message()->toStdString();
  EXPECT_TRUE(sheet->message()->contains(QStringLiteral("2개 테이블"))) << sheet->message()->toStdString();
  EXPECT_TRUE(put->isEnabled());
  expectSummaryWhole(*sheet);
  shot(QStringLiteral("ddl-db-fetched"), sheet);

  click("ddl.put", sheet);
  ASSERT_TRUE(until([&] { return sheet->report().has_value() && !sheet->busy(); })) << why();
  ASSERT_TRUE(settled()) << why();
  EXPECT_EQ(storedTables({"shopper", "bill"}).size(), 2u);
  // The read is placed: the button is off until the next reading and the line asks for no press.
  EXPECT_FALSE(put->isEnabled());
  EXPECT_FALSE(sheet->message() && sheet->message()->contains(QStringLiteral("「이 다이어그램에 넣기」")));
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

// A read the server cannot make: a port where nothing listens, and a host the operator did not
// allow. Each shows as a failure in the person's language, the tool's line after it.
TEST_F(PersonRoadDdl, AFailedDatabaseReadShowsAsAFailure) {
  ImportDdlSheet* sheet = openDatabaseTab();
  ASSERT_TRUE(sheet);
  const struct {
    const char* host;
    const char* port;
    const char* sentence;
    const char* detail;
  } cases[] = {
      {"127.0.0.1", "1", "DB 에 닿지 못했습니다.", "pg_dump: error: connection to server at"},
      {"192.0.2.10", "5432", "이 서버는 그 DB 에 접속하도록 허락되지 않았습니다.", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    type("ddl.db.host", QString::fromLatin1(c.host), sheet);
    type("ddl.db.port", QString::fromLatin1(c.port), sheet);
    type("ddl.db.database", QStringLiteral("shop"), sheet);
    type("ddl.db.user", QStringLiteral("ann"), sheet);
    click("ddl.db.fetch", sheet);
    ASSERT_TRUE(until([&] { return sheet->failure().has_value() && !sheet->busy(); })) << why();
    EXPECT_EQ(sheet->tab(), QStringLiteral("db"));
    expectFailure(*sheet, c.sentence, c.detail);
    // The text of the failure is the app's sentence alone when the server adds nothing to it.
    if (!c.detail) EXPECT_EQ(*sheet->failure(), QString::fromUtf8(c.sentence));
  }
  shot(QStringLiteral("ddl-db-failed"), sheet);
}

// A reading with many clauses the model has no place for: every warning line shows whole, apart
// from the table names below it, inside the summary box.
TEST_F(PersonRoadDdl, ManyWarningsShowWholeAboveTheNames) {
  launch();
  signUp();
  openSampleForEditing();
  ImportDdlSheet* sheet = openSheet("tools.importDdl");
  ASSERT_TRUE(sheet);
  QString ddl;
  for (int i = 0; i < 9; ++i) {
    const QString t = QStringLiteral("customer_order_archive_%1").arg(i);
    ddl += QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, customer_id int NOT NULL, placed_at timestamptz, "
                          "note text, tags text[]);\n").arg(t);
    ddl += QStringLiteral("CREATE INDEX %1_open ON %1 USING gin (tags) WHERE note IS NOT NULL AND placed_at > now();\n").arg(t);
  }
  QGuiApplication::clipboard()->setText(ddl);
  auto* editor = sheet->findChild<QPlainTextEdit*>(QStringLiteral("ddl.source"));
  ASSERT_TRUE(editor);
  editor->setFocus();
  QTest::keySequence(editor, QKeySequence::Paste);
  ASSERT_TRUE(until([&] { return count(*sheet, "tables") == 9; })) << sheet->source().toStdString();
  expectSummaryWhole(*sheet);
  // One warning a paragraph, the longest of them whole.
  const nlohmann::json& said = (*sheet->read())["warnings"];
  ASSERT_TRUE(said.is_array() && !said.empty());
  auto* text = sheet->findChild<QLabel*>(QStringLiteral("ddl.warnings.text"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text().split(u'\n').size(), qsizetype(said.size()));
  shot(QStringLiteral("ddl-warnings"), sheet);
}
