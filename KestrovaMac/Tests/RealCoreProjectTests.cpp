// The real core in JavaScriptCore: opening the sample project, exporting it and reading the
// export again, and the files it must refuse.
#include "RealCoreSupport.h"

#include "CraftedFiles.h"
#include "Kinds.h"
#include "NativeSql.h"
#include "SampleProject.h"

#include <QSet>

using namespace CoreTest;
using namespace RealCore;

namespace {

// GoogleTest builds a new fixture for every test, so each one gets an engine of its own with no
// project open yet. Unlike SampleOpen, it leaves opening to the test, which here may begin with a
// file that must be refused.
class RealCoreProject : public ::testing::Test {
protected:
  void SetUp() override {
    engine_ = start();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so engine() is not called on a
    // null pointer.
    ASSERT_TRUE(engine_);
  }
  CoreEngine& engine() { return *engine_; }
  std::shared_ptr<CoreEngine> engine_;
};

QByteArray randomBytes(qsizetype size) {
  QByteArray out(size, '\0');
  // The state must not be zero: shifts and XORs of zero give zero again, and every byte would be
  // the same.
  std::uint32_t x = 2463534242u; // fixed, so that every run sees the same bytes
  for (auto& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Only the low eight bits of the 32-bit state go into each byte; the whole state is carried on
    // to the next round.
    c = char(x & 0xFF);
  }
  return out;
}

// A sound SQLite database with a table that has nothing to do with a project. It gets past a check
// for the SQLite format, so the refusal has to come from looking at the contents.
QByteArray plainSqlite() {
  kestrova::NativeSqlDb db;
  db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes (body) VALUES ('hello');");
  const auto bytes = db.bytes();
  // QByteArray copies the bytes it is given here, so the result outlives the local buffer.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The sample project with nothing but its user_version changed, so the version number alone must
// cause the refusal.
QByteArray newerVersion() {
  const QByteArray& file = sampleFile();
  // The database works on a copy of the bytes; the sample shared by all tests stays as it was.
  kestrova::NativeSqlDb db(std::vector<uint8_t>(file.begin(), file.end()));
  db.exec("PRAGMA user_version = 3");
  const auto bytes = db.bytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

TEST_F(RealCoreProject, OpensTheSampleAndReopensItsExportWithTheSameDiagrams) {
  const auto opened = need(wait(engine().open(sampleFile(), QStringLiteral("shop.vpp"))), "open");
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->warnings, 0);
  EXPECT_EQ(opened->models, 1);
  EXPECT_EQ(opened->database, QStringLiteral("PostgreSQL"));
  ASSERT_EQ(opened->diagrams.size(), 18);
  QSet<QString> types;
  for (const auto& d : opened->diagrams) {
    types.insert(d.type);
    EXPECT_TRUE(d.parent.has_value()) << d.name.toStdString();
    EXPECT_FALSE(d.path.isEmpty()) << d.name.toStdString();
  }
  // Comparing sets catches both a missing kind and an unknown one. Repeated kinds collapse into
  // one entry, which is why the count of 18 diagrams is checked separately.
  QSet<QString> kinds;
  for (const char* type : kestrova::kDiagramTypes) kinds.insert(QString::fromLatin1(type));
  EXPECT_EQ(types, kinds); // one diagram of every kind at least
  const auto er = std::find_if(opened->diagrams.begin(), opened->diagrams.end(),
                               [](const auto& d) { return d.name == QStringLiteral("주문 관리"); });
  // This has to be fatal, because the next line dereferences the iterator.
  ASSERT_NE(er, opened->diagrams.end());
  EXPECT_EQ(er->shapes, 32 + 34 + 2); // tables, their relationships, a view and a note

  const auto file = need(wait(engine().exportVpp()), "exportVpp");
  ASSERT_TRUE(file.has_value());
  // The script core wrote this file and the native reader reads it, so the comparison covers both
  // sides of the format. EXPECT_TRUE reports only the message, without printing two whole models.
  EXPECT_TRUE(read(*file) == kestrova::sampleProject()) << "the export does not hold the sample model";

  // The same engine now reads its own export. Diagrams are compared as complete records, so a
  // changed id, path or parent that takes part in their equality fails too.
  const auto again = need(wait(engine().open(*file, QStringLiteral("shop-copy.vpp"))), "open the export");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->diagrams, opened->diagrams);
  EXPECT_EQ(again->models, opened->models);

  const auto saved = need(wait(engine().markSaved()), "markSaved");
  ASSERT_TRUE(saved.has_value());
  // One check for three flags: it fails as soon as any of them is still set.
  EXPECT_FALSE(saved->dirty || saved->canUndo || saved->canRedo);
}

// Each kind of bad file must fail with its own text, which also has to name the file. All cases go
// through one engine, so a refusal must leave it able to take the next file.
TEST_F(RealCoreProject, RefusesFilesThatAreNoProjectWithClearTexts) {
  const QByteArray& sample = sampleFile();
  struct Case {
    const char* what;
    QByteArray bytes;
    // A part of the expected message, not all of it. The newer version's text stops right after
    // the 3 taken from user_version, so the rest of the sentence may change freely.
    const char* says;
  };
  const std::vector<Case> cases = {
      {"random bytes", randomBytes(8192), "Kestrova 프로젝트 파일이 아닙니다"},
      {"empty", QByteArray(), "Kestrova 프로젝트 파일이 아닙니다"},
      {"truncated", sample.left(sample.size() / 2), "손상되어 읽을 수 없습니다"},
      {"plain SQLite", plainSqlite(), "Kestrova 프로젝트 파일이 아닙니다"},
      {"newer version", newerVersion(), "더 새로운 Kestrova 로 저장된 프로젝트입니다 (파일 형식 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = wait(engine().open(c.bytes, QStringLiteral("bad.vpp")));
    // Fatal, since the lines below dereference the failure. A file that opens by mistake therefore
    // ends the whole test, not just its case.
    ASSERT_TRUE(out.failure().has_value()) << describe(out);
    EXPECT_EQ(out.failure()->kind(), CoreEngine::Failure::Script);
    EXPECT_TRUE(out.failure()->text().contains(QLatin1String("'bad.vpp'"))) << out.failure()->text().toStdString();
    EXPECT_TRUE(out.failure()->text().contains(QString::fromUtf8(c.says))) << out.failure()->text().toStdString();
  }
  // Nothing was left broken: a good file opens afterwards.
  EXPECT_TRUE(wait(engine().open(sample, QStringLiteral("shop.vpp"))).value.has_value());
}

// The script build reads through sql.js, which has no step or length limits of its own: the
// schema and record checks must hold there as well.
TEST_F(RealCoreProject, RefusesCraftedFilesWithClearTexts) {
  // Every crafted file brings the refusal it expects, so a new one added to craftedFiles() is
  // covered without a change here.
  for (const kestrova::CraftedFile& c : kestrova::craftedFiles()) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes(reinterpret_cast<const char*>(c.bytes.data()), qsizetype(c.bytes.size()));
    const auto out = wait(engine().open(bytes, QStringLiteral("crafted.vpp")));
    ASSERT_TRUE(out.failure().has_value()) << describe(out);
    const std::string text = out.failure()->text().toStdString();
    EXPECT_NE(text.find("'crafted.vpp'"), std::string::npos) << text;
    EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
  }
  EXPECT_TRUE(wait(engine().open(sampleFile(), QStringLiteral("shop.vpp"))).value.has_value());
}

// Files written before edits refused NUL: the script build takes the NUL out too, warns, and the
// project saves again.
TEST_F(RealCoreProject, OpensFilesHoldingANulWithAWarningAndSavesThem) {
  for (const kestrova::NulFile& f : kestrova::nulFiles()) {
    SCOPED_TRACE(f.what);
    const QByteArray bytes(reinterpret_cast<const char*>(f.bytes.data()), qsizetype(f.bytes.size()));
    const auto opened = need(wait(engine().open(bytes, QStringLiteral("old.vpp"))), "open");
    ASSERT_TRUE(opened.has_value());
    // Exactly one warning per file. The second open then has to give none, which shows that the
    // export was written from the cleaned text.
    EXPECT_EQ(opened->warnings, 1);
    const auto file = need(wait(engine().exportVpp()), "exportVpp");
    ASSERT_TRUE(file.has_value());
    const auto again = need(wait(engine().open(*file, QStringLiteral("saved.vpp"))), "open the saved file");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->warnings, 0); // nothing left to take out
  }
}

TEST_F(RealCoreProject, ReadsAndWritesEveryNumberExactly) {
  const kestrova::Model model = kestrova::exactNumbersProject();
  ASSERT_TRUE(wait(engine().open(projectFile(model), QStringLiteral("exact.vpp"))).value.has_value());
  const auto file = need(wait(engine().exportVpp()), "exportVpp");
  ASSERT_TRUE(file.has_value());
  // Both sides are compared as record texts, so a number that comes back with other digits shows
  // up as a different text.
  EXPECT_EQ(kestrova::recordTexts(read(*file)), kestrova::recordTexts(model));
}

// formsNow returns its answer directly, without the wait() that the other calls go through.
TEST_F(RealCoreProject, ShapeMenuAnswersAtOnce) {
  ASSERT_TRUE(wait(engine().open(sampleFile(), QStringLiteral("shop.vpp"))).value.has_value());
  const auto customer = element(engine(), QStringLiteral("customer"), QStringLiteral("DBTable"));
  ASSERT_TRUE(customer && customer->first);
  // Capturing starts after the project is open and the table is found, so only lines logged by the
  // menu calls count.
  LogCapture log;
  const auto menu = engine().formsNow(QStringLiteral("menu"), {customer->first->diagramId, customer->first->shapeId});
  ASSERT_TRUE(menu && menu->object());
  // The menu is asked for by diagram and shape, but it must name the element behind the shape,
  // hence the comparison with customer->id.
  EXPECT_EQ(menu->object()->at(QStringLiteral("node")), JSONValue(customer->id));
  EXPECT_EQ(menu->object()->at(QStringLiteral("type")), JSONValue(QStringLiteral("DBTable")));
  // A shape that is not on the diagram: the core answers null, which is no menu and no error.
  EXPECT_FALSE(engine().formsNow(QStringLiteral("menu"), {customer->first->diagramId, QStringLiteral("no-such-shape")}));
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}
