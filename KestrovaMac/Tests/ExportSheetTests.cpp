// The SQL and OpenAPI export sheet on the real core with the sample project: the kind and option
// switches make the text again, the scope reaches the core, the dialect is kept, copy confirms for
// a while, save writes under the sheet's name, and only the newest generation is shown. Drawn in
// light and dark to build/shots/.
#include "CommandTestSupport.h"
#include "ViewsTestSupport.h"

#include "Views/CodeText.h"
#include "Views/Dialects.h"
#include "Exports/ExportSheet.h"
#include "Window/WindowRules.h"

#include "KestrovaServer/Words.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace ExportSheetRules;

namespace {

// Turns the event loop in slices of up to 10 ms until the condition holds or the time is up, so
// timers and queued answers get through while a test waits. The condition is asked once more at
// the end, so one that came true in the last slice still counts.
bool until(const std::function<bool()>& done, int ms = 20000) {
  QDeadlineTimer limit(ms);
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// A missing widget is recorded as a failure but the test goes on and null comes back, so a caller
// that can't be sure of the name has to check before using the pointer.
template <class W>
W* named(QWidget& root, const QString& name) {
  W* w = root.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}

void press(QWidget& sheet, const char* name) {
  auto* b = named<QAbstractButton>(sheet, QString::fromLatin1(name));
  if (b) QTest::mouseClick(b, Qt::LeftButton);
}

// The sheet's newest generation shown.
bool settled(const ExportSheet& sheet) { return until([&] { return sheet.shown() == sheet.generations(); }); }

// Events are processed between showing and grabbing so that pending layout and theme changes are
// in the picture. The theme's name is part of the file name, which keeps the light and dark
// pictures apart.
void shoot(ExportSheet& sheet, const QString& name) {
  ViewsTest::inBothThemes([&](bool, const QString& theme) {
    sheet.show();
    QApplication::processEvents();
    EXPECT_TRUE(sheet.grab().save(ViewsTest::shots() + u'/' + name + u'-' + theme + QStringLiteral(".png")));
  });
}

// Gives these tests a suite name of their own on top of the shared window fixture, which supplies
// the model m and the files directory used below.
class ExportSheets : public CommandTest::Window {};

} // namespace

TEST(ExportSheetRules, SummariesNamesAndKinds) {
  QStringList lines;
  // Three statements of three lines make 9, and lower case comments fill up to 40. The summary
  // must therefore count 3 tables and 40 lines, which shows that the search for CREATE TABLE minds
  // letter case.
  for (int i = 0; i < 3; ++i) lines << QStringLiteral("CREATE TABLE t%1 (").arg(i) << QStringLiteral("  id int") << QStringLiteral(");");
  while (lines.size() < 40) lines << QStringLiteral("-- create table in lower case is not counted");
  const QString ddl = lines.join(u'\n');
  EXPECT_EQ(sqlSummary(ddl, false), QStringLiteral("CREATE TABLE 3 개 · 40 줄"));
  EXPECT_EQ(sqlSummary(ddl, true), QStringLiteral("40 줄"));
  const struct {
    const char* text;
    // Lines are counted as newlines plus one, except that empty text has none: "one\n" gives 2
    // because the newline opens another line.
    int lines;
  } counts[] = {{"", 0}, {"one", 1}, {"one\n", 2}, {"a\nb\nc", 3}};
  for (const auto& c : counts) EXPECT_EQ(lineCount(QString::fromLatin1(c.text)), c.lines) << c.text;

  Options o;
  o.dialect = QStringLiteral("postgresql");
  EXPECT_EQ(fileName(Kind::sql, QStringLiteral("Shop"), o), QStringLiteral("Shop-ddl-postgresql.sql"));
  EXPECT_EQ(fileName(Kind::swagger, QStringLiteral("Shop"), o), QStringLiteral("Shop-openapi.yaml"));
  EXPECT_EQ(fileName(Kind::sql, std::nullopt, o), QStringLiteral("kestrova-ddl-postgresql.sql"));
  // Characters unfit for a file name become _, and neighbouring ones share a single _: in "a//:b"
  // three of them shrink to one, giving a_b.
  EXPECT_TRUE(fileName(Kind::sql, QStringLiteral("A/B:C"), o).startsWith(QStringLiteral("A_B_C-")));
  EXPECT_EQ(fileName(Kind::sql, QStringLiteral("a//:b"), o), QStringLiteral("a_b-ddl-postgresql.sql")) << "a run is one _";
  o.crud = true;
  o.dialect = QStringLiteral("mysql");
  o.json = true;
  EXPECT_EQ(fileName(Kind::sql, QStringLiteral("Shop"), o), QStringLiteral("Shop-crud-mysql.sql"));
  EXPECT_EQ(fileName(Kind::swagger, QStringLiteral("Shop"), o), QStringLiteral("Shop-openapi.json"));
  // The identity joins the options into one string, with the dialect and the two switches turned
  // on above showing in it. Two sets of options that differ in one of these parts therefore get
  // different identities.
  EXPECT_EQ(identity(o), QStringLiteral("false|mysql|true|colon|false|true"));

  // Each kind must survive the way to its raw text and back. The reading is exact, so the upper
  // case "SQL" names no kind.
  for (const Kind k : {Kind::sql, Kind::swagger, Kind::gallery, Kind::projects}) EXPECT_EQ(kindOf(raw(k)), k);
  EXPECT_EQ(kindOf(QStringLiteral("SQL")), std::nullopt);

  // The empty box's hint: only while no table was written, naming the scope that has them.
  Options ddlOf;
  EXPECT_EQ(emptyHint(ddl, ddlOf), std::nullopt);
  EXPECT_TRUE(emptyHint(QString(), ddlOf)->startsWith(QStringLiteral("이 다이어그램에는 테이블이 없습니다")));
  // For DDL a text with only a comment in it still counts as having no table, so the hint stays
  // although the text isn't empty.
  EXPECT_TRUE(emptyHint(QStringLiteral("-- PostgreSQL\n"), ddlOf).has_value());
  ddlOf.wholeProject = true;
  EXPECT_TRUE(emptyHint(QString(), ddlOf)->startsWith(QStringLiteral("이 프로젝트에는 테이블이 없습니다")));
  ddlOf.crud = true;
  // CRUD text never has to hold CREATE TABLE, so here anything but white space takes the hint
  // away.
  EXPECT_EQ(emptyHint(QStringLiteral("SELECT 1;"), ddlOf), std::nullopt);
  EXPECT_TRUE(emptyHint(QStringLiteral("  \n"), ddlOf).has_value());
}

// One sheet goes through all the steps and each step starts from the switches the last one left.
// Moving a block changes the scope, kind or dialect that the later file names are checked against.
TEST_F(ExportSheets, SqlFollowsKindScopeAndDialectAndIsCopiedAndSaved) {
  showFirst("ERDiagram");
  // The preferred dialect is shared by all sheets and outlives this one, so it is set before the
  // sheet is built; otherwise the names below would depend on which test ran earlier.
  Dialects::setPreferred(QStringLiteral("postgresql"));
  ExportSheet sheet(*m, Kind::sql);
  sheet.show();
  ASSERT_TRUE(settled(sheet) && !sheet.text().isEmpty());
  EXPECT_TRUE(sheet.text().contains(QStringLiteral("CREATE TABLE")));
  EXPECT_FALSE(sheet.tokens().isEmpty()) << "DDL is coloured";
  EXPECT_EQ(named<CodeText>(sheet, QStringLiteral("export.text"))->text(), sheet.text());
  EXPECT_EQ(named<QLabel>(sheet, QStringLiteral("export.summary"))->text(), sqlSummary(sheet.text(), false));
  EXPECT_EQ(named<QLabel>(sheet, QStringLiteral("band.title"))->text(), QStringLiteral("DDL 생성"));
  const QString scene = m->scene()->name;
  EXPECT_EQ(named<QLabel>(sheet, QStringLiteral("card.title"))->text(), WindowRules::safeFileName(scene) + QStringLiteral("-ddl-postgresql.sql"));
  // The row is looked up once and asked again after the switch to CRUD, so it has to be hidden and
  // shown, not built anew. isVisibleTo asks about the row's own state within the sheet, whatever
  // the state of the window.
  auto* binds = named<QWidget>(sheet, QStringLiteral("export.binds"));
  EXPECT_FALSE(binds->isVisibleTo(&sheet));

  press(sheet, "export.scope.true");
  // Waiting straight after a press works because the press itself raises generations(). If the
  // count rose only later, shown() would still equal it and the old text would be taken for the
  // new one.
  ASSERT_TRUE(settled(sheet));
  EXPECT_EQ(sheet.fileName(), WindowRules::safeFileName(m->opened()->name) + QStringLiteral("-ddl-postgresql.sql"));

  // CRUD: the title, the summary, the bind row and the name change with it.
  press(sheet, "export.kind.true");
  ASSERT_TRUE(settled(sheet));
  EXPECT_EQ(named<QLabel>(sheet, QStringLiteral("band.title"))->text(), QStringLiteral("CRUD SQL 생성"));
  EXPECT_TRUE(binds->isVisibleTo(&sheet));
  EXPECT_TRUE(sheet.text().contains(QStringLiteral("SELECT")));
  EXPECT_EQ(sheet.summary(), L(QStringLiteral("{0} 줄"), lineCount(sheet.text())));
  EXPECT_TRUE(sheet.fileName().endsWith(QStringLiteral("-crud-postgresql.sql")));
  // The count is compared right after the click, without waiting, since a new generation would
  // already be counted by then.
  const int before = sheet.generations();
  press(sheet, "export.kind.true"); // the chosen one again: nothing new is made
  EXPECT_EQ(sheet.generations(), before);
  press(sheet, "export.binds.question");
  ASSERT_TRUE(settled(sheet));
  EXPECT_TRUE(sheet.text().contains(u'?'));
  // Back to DDL before the dialect changes, because the name expected next ends in
  // -ddl-oracle.sql.
  press(sheet, "export.kind.false");
  ASSERT_TRUE(settled(sheet));

  // A dialect picked here is every SQL sheet's from now on.
  press(sheet, "export.dialect.oracle");
  // Checked before the new text has arrived: the click stores the preference, not the answer.
  EXPECT_EQ(Dialects::preferred(), QStringLiteral("oracle"));
  ASSERT_TRUE(settled(sheet));
  EXPECT_TRUE(sheet.fileName().endsWith(QStringLiteral("-ddl-oracle.sql")));
  press(sheet, "export.quote");
  ASSERT_TRUE(settled(sheet));
  EXPECT_TRUE(sheet.text().contains(u'"')) << "every name quoted";

  // Copy: on the clipboard, and the button confirms for two seconds.
  press(sheet, "export.copy");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), sheet.text());
  EXPECT_TRUE(sheet.copied());
  // While it confirms, the button goes by another object name. The pointer taken now stays good
  // after the name changes back, which is how the lines below can check that it is the same button
  // again.
  auto* copied = named<QPushButton>(sheet, QStringLiteral("export.copied"));
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->text(), QStringLiteral("복사됨"));
  EXPECT_FALSE(copied->icon().isNull());
  // The limit of five seconds leaves room over the two the confirmation lasts, so a slow machine
  // doesn't fail here.
  EXPECT_TRUE(until([&] { return !sheet.copied(); }, 5000));
  EXPECT_EQ(copied->objectName(), QStringLiteral("export.copy"));
  EXPECT_EQ(copied->text(), QStringLiteral("복사"));

  // Save: asked under the sheet's name, the text written with the window's notice.
  QString asked;
  QStringList types;
  const QString path = files.filePath(QStringLiteral("out.sql"));
  // Stands in for the file dialog: it notes the suggested name and the extensions, which come
  // without a dot, and answers with a path in the test's directory. It has to be in place before
  // the save button is pressed.
  m->asks.savePanel = [&](const QString& name, const QStringList& extensions, const QString&) -> std::optional<QString> {
    asked = name;
    types = extensions;
    return path;
  };
  press(sheet, "export.save");
  EXPECT_EQ(asked, sheet.fileName());
  EXPECT_EQ(types, QStringList{QStringLiteral("sql")});
  // The file's bytes read as UTF-8 must equal the shown text, so saving writes what is on screen
  // and doesn't generate it again.
  EXPECT_EQ(QString::fromUtf8(WindowTest::readBytes(path)), sheet.text());
  EXPECT_EQ(m->notice(), QStringLiteral("저장했습니다 — out.sql"));
  EXPECT_TRUE(sheet.isVisible()) << "the sheet stays open";
  shoot(sheet, QStringLiteral("export-sql"));
}

TEST_F(ExportSheets, OnlyTheNewestGenerationIsShown) {
  showFirst("ERDiagram");
  Dialects::setPreferred(QStringLiteral("postgresql"));
  ExportSheet sheet(*m, Kind::sql);
  sheet.show();
  ASSERT_TRUE(settled(sheet));
  // Three changes before any answer: the shown text is the last one's, whatever came back first.
  press(sheet, "export.dialect.mysql");
  press(sheet, "export.kind.true");
  press(sheet, "export.kind.false");
  // The presses run no wait between them, so this is the third one's number, and the earlier two
  // answers may still be on their way.
  const int newest = sheet.generations();
  ASSERT_TRUE(settled(sheet));
  EXPECT_EQ(sheet.shown(), newest);
  const QString last = sheet.text();
  // The second sheet picks up mysql from the preference stored by the first press, and its kind is
  // DDL as after the third. Both sheets thus stand on the same options, and equal texts prove that
  // no CRUD answer slipped in.
  ExportSheet fresh(*m, Kind::sql); // mysql DDL asked once
  ASSERT_TRUE(settled(fresh));
  EXPECT_EQ(last, fresh.text());
}

TEST_F(ExportSheets, OpenApiInYamlOrJson) {
  showFirst("ERDiagram");
  ExportSheet sheet(*m, Kind::swagger);
  sheet.show();
  ASSERT_TRUE(settled(sheet));
  EXPECT_EQ(named<QLabel>(sheet, QStringLiteral("band.title"))->text(), QStringLiteral("OpenAPI/Swagger 생성"));
  // Searched directly because named() would report the missing widget as a failure, and here its
  // absence is what is wanted.
  EXPECT_EQ(sheet.findChild<QWidget*>(QStringLiteral("export.dialect")), nullptr);
  EXPECT_TRUE(sheet.text().contains(QStringLiteral("openapi")));
  EXPECT_TRUE(sheet.tokens().isEmpty()) << "OpenAPI is shown uncoloured";
  EXPECT_TRUE(sheet.fileName().endsWith(QStringLiteral("-openapi.yaml")));
  const QString yaml = sheet.text();
  press(sheet, "export.format.true");
  ASSERT_TRUE(settled(sheet));
  EXPECT_TRUE(sheet.text().trimmed().startsWith(u'{'));
  EXPECT_NE(sheet.text(), yaml);
  EXPECT_TRUE(sheet.fileName().endsWith(QStringLiteral("-openapi.json")));
  press(sheet, "export.scope.true");
  ASSERT_TRUE(settled(sheet));
  EXPECT_FALSE(sheet.summary().isEmpty());
  QString asked;
  // An answer of nullopt is a cancelled dialog. The name and extension are still noted, so they
  // can be checked without writing a file.
  m->asks.savePanel = [&](const QString& name, const QStringList& extensions, const QString&) -> std::optional<QString> {
    asked = name;
    EXPECT_EQ(extensions, QStringList{QStringLiteral("json")});
    return std::nullopt;
  };
  press(sheet, "export.save");
  // The scope was switched to the whole project above, so the project's name is expected and not
  // the diagram's.
  EXPECT_EQ(asked, WindowRules::safeFileName(m->opened()->name) + QStringLiteral("-openapi.json"));
  shoot(sheet, QStringLiteral("export-openapi"));
}

TEST_F(ExportSheets, TheWholeProjectIsAskedWithoutADiagram) {
  // A class diagram shows no table; the whole project has them all.
  showFirst("ClassDiagram");
  ExportSheet sheet(*m, Kind::sql);
  ASSERT_TRUE(settled(sheet));
  const auto tables = [](const QString& t) { return t.count(QStringLiteral("CREATE TABLE")); };
  // Kept as a count so that the project only has to show more tables than the diagram did,
  // whatever number the sample holds.
  const qsizetype inDiagram = tables(sheet.text());
  press(sheet, "export.scope.true");
  ASSERT_TRUE(settled(sheet));
  EXPECT_GT(tables(sheet.text()), inDiagram);
}


// A diagram without tables: the SQL box says so and what to do in place of standing empty; the
// whole project's scope writes the sample's tables and the box shows them.
TEST_F(ExportSheets, ADiagramWithoutTablesSaysSoInPlaceOfAnEmptyBox) {
  showFirst("ClassDiagram");
  ExportSheet sheet(*m, Kind::sql);
  sheet.resize(940, 720);
  sheet.show();
  ASSERT_TRUE(settled(sheet));
  auto* hint = named<QLabel>(sheet, QStringLiteral("export.empty"));
  ASSERT_TRUE(hint);
  // isVisible is true only when the parents are shown too, so this test depends on the
  // sheet.show() above.
  EXPECT_TRUE(hint->isVisible());
  EXPECT_TRUE(hint->text().startsWith(QStringLiteral("이 다이어그램에는 테이블이 없습니다"))) << hint->text().toStdString();
  EXPECT_FALSE(named<CodeText>(sheet, QStringLiteral("export.text"))->isVisible());
  shoot(sheet, QStringLiteral("export-no-tables"));

  press(sheet, "export.scope.true");
  ASSERT_TRUE(settled(sheet));
  ASSERT_TRUE(sheet.text().contains(QStringLiteral("CREATE TABLE")));
  // The label found earlier is asked again: it is hidden, not deleted, once tables arrive, and the
  // text box takes its place.
  EXPECT_FALSE(hint->isVisible());
  EXPECT_TRUE(named<CodeText>(sheet, QStringLiteral("export.text"))->isVisible());
}
