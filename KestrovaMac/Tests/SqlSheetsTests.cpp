// The SQL generation sheet and the database settings sheet on the real core with the sample
// project: generation, edits and their loss on an option change, saving, the dialect setting,
// the project's databases; drawn in light and dark to build/shots/.
#include "CommandTestSupport.h"
#include "ViewsTestSupport.h"

#include "Sql/DbConfigSheet.h"
#include "Sql/DbConnection.h"
#include "Sql/GenerateSqlSheet.h"
#include "Views/CodeText.h"
#include "Views/Dialects.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Turns the event loop until the condition holds (or a generous limit passes).
bool until(const std::function<bool()>& done) {
  // The limit only ends a hang, since the loop stops as soon as the condition holds. The 10 ms
  // bound one turn of event handling, so the condition is asked again often.
  QDeadlineTimer limit(std::chrono::seconds(20));
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Asks once more instead of reporting the limit, so a condition met in the very last turn still
  // counts.
  return done();
}

// Looks a child up by object name and type together. If either differs, the test fails with the
// name in its message and the caller gets null.
template <class W>
W* named(QWidget& root, const char* name) {
  W* w = root.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Takes one picture for each theme and puts the theme into the file name, so the second does not
// overwrite the first. Events are processed between show and grab so that layout and restyling are
// done before the picture is taken.
void shoot(QWidget& sheet, const QString& name) {
  ViewsTest::inBothThemes([&](bool, const QString& theme) {
    sheet.show();
    QApplication::processEvents();
    EXPECT_TRUE(sheet.grab().save(ViewsTest::shots() + u'/' + name + u'-' + theme + QStringLiteral(".png")));
  });
}

// Adds nothing to the shared window fixture, but gives these tests a suite name of their own.
class SqlSheets : public CommandTest::Window {};

} // namespace

TEST_F(SqlSheets, GenerationShowsSavesAndRegeneratesOnOptionChanges) {
  const auto orders = element("orders", "DBTable");
  ASSERT_TRUE(orders);
  GenerateSqlSheet sheet(*m, {orders->id});
  sheet.show();
  // The SQL comes back through the event loop, so the sheet starts with an empty pane. The names
  // and texts below can be read only after this wait.
  ASSERT_TRUE(until([&] { return !sheet.text(QStringLiteral("create")).isEmpty(); }));
  EXPECT_EQ(sheet.names(), QStringList{QStringLiteral("orders")});
  EXPECT_TRUE(sheet.text(QStringLiteral("create")).contains(QStringLiteral("CREATE TABLE")));
  auto* create = named<CodeText>(sheet, "gensql.pane.create");
  // Colours follow the text in a step of their own, so a filled pane may still have no tokens.
  ASSERT_TRUE(until([&] { return !create->tokens().isEmpty(); })) << "the pane gets the core's colours";
  EXPECT_EQ(named<QLabel>(sheet, "gensql.summary")->text(), QStringLiteral("1 테이블 · PostgreSQL"));

  // Saving asks under the table's name, pane and dialect and writes the pane's text.
  QString asked;
  const QString path = files.filePath(QStringLiteral("out.sql"));
  // Takes the place of the file dialog: it records the proposed name and answers with a fixed
  // path. It runs inside the click, which is why the name and the written file can be checked
  // right after it.
  m->asks.savePanel = [&](const QString& name, const QStringList&, const QString&) -> std::optional<QString> {
    asked = name;
    return path;
  };
  QTest::mouseClick(named<QPushButton>(sheet, "gensql.save.create"), Qt::LeftButton);
  EXPECT_EQ(asked, QStringLiteral("orders-create-postgresql.sql"));
  EXPECT_EQ(QString::fromUtf8(WindowTest::readBytes(path)), sheet.text(QStringLiteral("create")));

  // An edit is kept, coloured and reverted.
  const QString generated = sheet.text(QStringLiteral("create"));
  // Revert is enabled only while the pane differs from what was generated, so it doubles as the
  // sign that an edit was noticed.
  auto* revert = named<QPushButton>(sheet, "gensql.revert.create");
  EXPECT_FALSE(revert->isEnabled());
  create->setFocus();
  QTest::keyClicks(create, QStringLiteral("-- x"));
  EXPECT_NE(sheet.text(QStringLiteral("create")), generated);
  EXPECT_TRUE(revert->isEnabled());
  QTest::mouseClick(revert, Qt::LeftButton);
  EXPECT_EQ(sheet.text(QStringLiteral("create")), generated);

  // An option change regenerates and drops the edits of every pane.
  QTest::keyClicks(create, QStringLiteral("-- y"));
  const int before = sheet.generations();
  QTest::mouseClick(named<QCheckBox>(sheet, "gensql.comments"), Qt::LeftButton);
  // Checked right after the click, before the new answer is waited for: the pane falls back to the
  // last generated text at once instead of showing the edit until then.
  EXPECT_EQ(sheet.text(QStringLiteral("create")), generated);
  ASSERT_TRUE(until([&] {
    // An option that is absent or of another type keeps the wait going, because each step is
    // tested before the value is read.
    const auto it = sheet.options().find(QStringLiteral("comments"));
    return it != sheet.options().end() && it->second.boolean() && *it->second.boolean();
  }));
  EXPECT_EQ(sheet.generations(), before + 1);

  // Three keystrokes in the delimiter ask three times; the newest answer is the one shown.
  auto* delimiter = named<QLineEdit>(sheet, "gensql.delimiter");
  delimiter->setFocus();
  // With the old delimiter selected, the first key replaces it. The field then holds $, $$ and $$;
  // in turn, and each change asks anew.
  delimiter->selectAll();
  QTest::keyClicks(delimiter, QStringLiteral("$$;"));
  // One generation for the comments option and three for the keys, all counted from the number
  // taken before both.
  EXPECT_EQ(sheet.generations(), before + 4);
  // Waits for the full text, as the options may still belong to an earlier answer.
  ASSERT_TRUE(until([&] {
    const auto it = sheet.options().find(QStringLiteral("delimiter"));
    return it != sheet.options().end() && it->second.string() && *it->second.string() == QStringLiteral("$$;");
  }));

  // The alter pane is a note without buttons.
  EXPECT_NE(sheet.findChild<QLabel*>(QStringLiteral("gensql.alterNote")), nullptr);
  // Uses findChild directly, because the named helper would count the expected absence as a
  // failure.
  EXPECT_EQ(sheet.findChild<CodeText*>(QStringLiteral("gensql.pane.alter")), nullptr);
  EXPECT_EQ(sheet.findChild<QPushButton*>(QStringLiteral("gensql.copy.alter")), nullptr);

  // The dialect picked becomes the preferred one.
  QTest::mouseClick(named<QAbstractButton>(sheet, "dialect.oracle"), Qt::LeftButton);
  // The choice is stored during the click, without waiting for the SQL in the new dialect.
  EXPECT_EQ(QSettings().value(QStringLiteral("kestrova.sql.dialect")).toString(), QStringLiteral("oracle"));
  EXPECT_EQ(Dialects::preferred(), QStringLiteral("oracle"));
  // The file name takes its dialect from the sheet's options, so it turns to oracle only once
  // these have changed.
  ASSERT_TRUE(until([&] { return sheet.fileName(sheet.names(), QStringLiteral("drop"), sheet.options()) ==
                                 QStringLiteral("orders-drop-oracle.sql"); }));
  shoot(sheet, QStringLiteral("gensql"));
}

TEST(SqlRules, FileNamesAndSubjects) {
  JSONValue::Object oracle{{QStringLiteral("dialect"), JSONValue(QStringLiteral("oracle"))}};
  // A single table gives its name to the file with its case kept. Several are replaced by their
  // count, so three tables make "3-tables".
  EXPECT_EQ(GenerateSqlSheet::fileName({QStringLiteral("ORDERS")}, QStringLiteral("create"),
                                       {{QStringLiteral("dialect"), JSONValue(QStringLiteral("postgresql"))}}),
            QStringLiteral("ORDERS-create-postgresql.sql"));
  EXPECT_EQ(GenerateSqlSheet::fileName({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("select"), oracle),
            QStringLiteral("3-tables-select-oracle.sql"));
  // Options without a dialect leave "sql" in the dialect's place, so the name keeps its three
  // parts.
  EXPECT_EQ(GenerateSqlSheet::fileName({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("drop"), {}),
            QStringLiteral("2-tables-drop-sql.sql"));
  // A table's name never adds folder steps or characters a file system refuses.
  EXPECT_EQ(GenerateSqlSheet::fileName({QStringLiteral("sales/../orders:v2")}, QStringLiteral("create"), oracle),
            QStringLiteral("sales_.._orders_v2-create-oracle.sql"));
  EXPECT_EQ(GenerateSqlSheet::subject({QStringLiteral("ORDERS")}), QStringLiteral("「ORDERS」"));
  EXPECT_EQ(GenerateSqlSheet::subject({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("테이블 2개"));
}

TEST_F(SqlSheets, DialectsAndConnectionsAreStoredAsTheyShouldBe) {
  // Nothing stored, an empty text and a number all lead to postgresql. The mixed-case name comes
  // out as the lower-case id, and a known id is kept.
  const struct {
    QVariant stored;
    const char* preferred;
  } cases[] = {{QVariant(), "postgresql"}, {QString(), "postgresql"}, {7, "postgresql"},
               {QStringLiteral("PostgreSQL"), "postgresql"}, {QStringLiteral("mysql"), "mysql"}};
  for (const auto& c : cases) {
    // An invalid variant means no setting at all, so the key is removed. Otherwise the value of
    // the previous row would still be there.
    if (c.stored.isValid()) QSettings().setValue(QStringLiteral("kestrova.sql.dialect"), c.stored);
    else QSettings().remove(QStringLiteral("kestrova.sql.dialect"));
    EXPECT_EQ(Dialects::preferred(), QLatin1String(c.preferred)) << c.stored.toString().toStdString();
  }
  // A name that matches no dialect id exactly is given back unchanged as its own label.
  EXPECT_EQ(Dialects::label(QStringLiteral("ORACLE")), QStringLiteral("ORACLE"));

  const DbConnection fresh = DbConnection::load(QStringLiteral("postgresql"));
  EXPECT_EQ(fresh.host, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(fresh.port, QStringLiteral("5432"));
  // A database without a known default port gets an empty text, not the port of another one.
  EXPECT_EQ(DbConnection::load(QStringLiteral("db2")).port, QString());
  DbConnection oracle;
  oracle.service = QStringLiteral("XE");
  DbConnection mysql;
  mysql.port = QStringLiteral("3307");
  DbConnection::save({{QStringLiteral("oracle"), oracle}, {QStringLiteral("mysql"), mysql}});
  DbConnection pg;
  pg.user = QStringLiteral("kim");
  // This save names PostgreSQL alone, yet the entries of the save before it must survive: saving
  // merges by database instead of replacing the store.
  DbConnection::save({{QStringLiteral("postgresql"), pg}});
  EXPECT_EQ(DbConnection::load(QStringLiteral("oracle")).service, QStringLiteral("XE"));
  // The port was left blank on saving, and loading fills in the default. The 3307 typed for MySQL
  // is kept.
  EXPECT_EQ(DbConnection::load(QStringLiteral("oracle")).port, QStringLiteral("1521"));
  EXPECT_EQ(DbConnection::load(QStringLiteral("mysql")).port, QStringLiteral("3307"));
  EXPECT_EQ(DbConnection::load(QStringLiteral("postgresql")).user, QStringLiteral("kim"));
  // One entry that does not decode makes the whole store count as empty.
  QSettings().setValue(QStringLiteral("kestrova.db.connections"),
                       QByteArray(R"({"oracle":{"host":"h","port":"","database":"","schema":"","user":""}})"));
  // The entry has no service key, so it does not decode. Even its host "h" is dropped, and the
  // defaults for Oracle come back.
  EXPECT_EQ(DbConnection::load(QStringLiteral("oracle")), (DbConnection{QStringLiteral("127.0.0.1"), QStringLiteral("1521")}));
  // No password is ever stored here.
  EXPECT_FALSE(QSettings().value(QStringLiteral("kestrova.db.connections")).toByteArray().contains("password"));

  const nlohmann::json record = {{"database", "ORCLPDB1"}, {"port", 1521}, {"options", nlohmann::json::object()}};
  // For Oracle the record's database field holds the service name, so it moves to service and
  // database stays empty. The numeric port turns into text for the form.
  const DbConnection fromOracle = DbConnection::of(record, QStringLiteral("oracle"));
  EXPECT_EQ(fromOracle.service, QStringLiteral("ORCLPDB1"));
  EXPECT_EQ(fromOracle.database, QString());
  EXPECT_EQ(fromOracle.port, QStringLiteral("1521"));
  // A port in quotes is not read as a number. It gives an empty port here, not the default.
  EXPECT_EQ(DbConnection::of({{"port", "5432"}}, QStringLiteral("postgresql")).port, QString());

  DbConnection typed{QStringLiteral(" \thost "), QString(), QStringLiteral("shop"), QString(), QString(), QStringLiteral("u")};
  // The body is built from trimmed fields: the host loses its blanks and tab, and the empty port
  // becomes the default as a number. An empty password leaves its key out altogether instead of
  // sending an empty one.
  const auto body = DbConfigSheet::body(QStringLiteral("postgresql"), QStringLiteral("PostgreSQL"), typed, QString(), nullptr);
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["host"], "host");
  EXPECT_EQ((*body)["port"], 5432);
  EXPECT_EQ((*body)["dbms"], "POSTGRESQL");
  EXPECT_FALSE(body->contains("password"));
  // A user made of blanks is empty after trimming, so the form is incomplete and there is no body
  // to send.
  typed.user = QStringLiteral(" ");
  EXPECT_FALSE(DbConfigSheet::body(QStringLiteral("postgresql"), QStringLiteral("PostgreSQL"), typed, QString(), nullptr));
  // The preview marks a part not yet filled in, here the database, with a name in angle brackets.
  EXPECT_EQ(DbConfigSheet::preview(QStringLiteral("postgresql"), DbConnection{QStringLiteral("127.0.0.1"), QStringLiteral("5432")}),
            QStringLiteral("postgresql://127.0.0.1:5432/<DB>"));
}

TEST_F(SqlSheets, SettingsSheetSetsTheProjectsDatabases) {
  DbConfigSheet sheet(*m);
  sheet.show();
  ASSERT_TRUE(until([&] { return sheet.loaded(); }));
  QApplication::processEvents();
  // Both values are bit masks with one bit for each database: 256 is PostgreSQL and, further down,
  // 16 is Oracle.
  EXPECT_EQ(sheet.supported(), 256);
  EXPECT_EQ(sheet.dflt(), 256);
  auto* pgUse = named<QCheckBox>(sheet, "db.use.postgresql");
  EXPECT_TRUE(pgUse->isChecked());
  // The default database has to stay in use, so its box is locked for as long as it is the
  // default.
  EXPECT_FALSE(pgUse->isEnabled());
  // Oracle becomes the default: it is checked, and PostgreSQL may be switched off.
  QTest::mouseClick(named<QAbstractButton>(sheet, "dbtile.oracle"), Qt::LeftButton);
  EXPECT_EQ(sheet.selected(), QStringLiteral("oracle"));
  // The button acts on the tile selected just before, so the click on the tile must come first.
  QTest::mouseClick(named<QPushButton>(sheet, "db.default"), Qt::LeftButton);
  EXPECT_EQ(sheet.dflt(), 16);
  EXPECT_TRUE(named<QCheckBox>(sheet, "db.use.oracle")->isChecked());
  EXPECT_TRUE(pgUse->isEnabled());
  shoot(sheet, QStringLiteral("dbconfig"));
  // No server here: connections without a complete form are not sent, so the save goes on.
  ran.clear();
  // Two results are nested here: the outer one tells whether the task finished, the inner one
  // whether the sheet may close.
  const auto saved = WindowTest::run(sheet.ok());
  ASSERT_TRUE(saved);
  EXPECT_TRUE(*saved) << named<QLabel>(sheet, "db.error")->text().toStdString() << " / "
                      << m->error().value_or(QString()).toStdString();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].op, QStringLiteral("setProjectDatabases"));
  // The arguments are the databases in use, then the default. PostgreSQL was never unchecked, so
  // the mask is 256 + 16 = 272.
  EXPECT_EQ(ran[0].args, (nlohmann::json{272, 16}));
  // Reads the setting back from the core, which shows that it was stored and not merely sent.
  auto dbs = WindowTest::run(m->projectDatabases());
  ASSERT_TRUE(dbs && *dbs);
  nlohmann::json read = JSONValue(**dbs).any();
  EXPECT_EQ(read["supported"], 272);
  EXPECT_EQ(read["default"], 16);
}

TEST_F(SqlSheets, WithoutTheCoresAnswerNoProjectSettingIsSent) {
  auto bare = std::make_unique<AppModel>(*account); // no project: the core gives no answer
  // Records each edit before refusing it, so an empty list at the end means that none was even
  // tried.
  bare->edits.run = [this](QString op, CoreEngine::EditArgs args) -> QCoro::Task<std::optional<CoreEngine::Applied>> {
    ran.push_back({op, nlohmann::json(args)});
    co_return std::nullopt;
  };
  DbConfigSheet sheet(*bare);
  QApplication::processEvents();
  EXPECT_FALSE(sheet.loaded());
  ran.clear();
  const auto saved = WindowTest::run(sheet.ok());
  ASSERT_TRUE(saved);
  EXPECT_FALSE(*saved) << "the sheet does not close as if the setting were saved";
  EXPECT_TRUE(ran.empty());
  auto* error = sheet.findChild<QLabel*>(QStringLiteral("db.error"));
  ASSERT_TRUE(error);
  // The sheet is never shown in this test, so isVisible would be false for each of its children.
  // isHidden tells whether the label itself was hidden.
  EXPECT_FALSE(error->isHidden());
  EXPECT_TRUE(error->text().contains(QStringLiteral("설정을 읽지 못해"))) << error->text().toStdString();
}
