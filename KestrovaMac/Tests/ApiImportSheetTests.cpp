// The OpenAPI import sheet on the real core with the sample project: our fixtures read through the
// script facade and the C++ reader, hostile texts ending in an error quickly, the sheet's rules,
// and a pasted document drawn on the class diagram as one edit.
#include "CommandTestSupport.h"
#include "ViewsTestSupport.h"

#include "ApiDoc/ImportApiSheet.h"
#include "Views/CodeText.h"

#include "KestrovaRender/PreparedScene.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the event loop while it waits, since the sheet's readings and reports arrive through it; a
// plain sleep would block them. The condition is called many times, so it must not change
// anything.
bool until(const std::function<bool()>& done) {
  QDeadlineTimer limit(std::chrono::seconds(20));
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Asks once more after the loop, so a condition that came true in the last round of events still
  // counts when the time is up.
  return done();
}

QString fixture(const char* name) {
  QFile file(QStringLiteral(KESTROVA_TEST_SOURCE_DIR "/../../tests/api/") + QLatin1String(name));
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void. If the
  // file does not open, the test goes on with an empty text.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// The JSON must be an object, as the result is dereferenced straight away.
JSONValue::Object object(const char* json) { return *JSONValue::objectOf(QByteArray(json)); }

// Gives -1 for a key that is missing or not a number, so a lost count cannot pass for one of the
// expected counts, which are all positive.
double number(const JSONValue::Object& o, const char* key) {
  const auto it = o.find(QLatin1String(key));
  return it != o.end() && it->second.number() ? *it->second.number() : -1;
}

// A missing key and an empty string compare equal here, so a check that "error" equals QString()
// passes in both cases.
QString text(const JSONValue::Object& o, const char* key) {
  const auto it = o.find(QLatin1String(key));
  return it != o.end() && it->second.string() ? *it->second.string() : QString();
}

class ApiImport : public CommandTest::Window {
protected:
  // Flattens two optionals, the one from the run and the one from the import itself. An empty
  // result therefore does not tell which of them failed.
  std::optional<JSONValue::Object> read(const QString& source) {
    return WindowTest::run(m->readImport(QStringLiteral("api"), source)).value_or(std::nullopt);
  }
};

} // namespace

// Our fixtures, each accepted by swagger-parser, read without an error and with their counts.
TEST_F(ApiImport, FixturesReadWithTheirCounts) {
  const struct {
    const char* file;
    const char* kind;
    int operations, schemas;
  } cases[] = {
      {"petstore-3.0.yaml", "OpenAPI 3.0", 5, 6},
      {"library-3.1.json", "OpenAPI 3.1", 3, 2},
      {"warehouse-2.0.yaml", "Swagger 2.0", 3, 2},
  };
  for (const auto& c : cases) {
    const auto answer = read(fixture(c.file));
    ASSERT_TRUE(answer) << c.file;
    EXPECT_EQ(text(*answer, "error"), QString()) << c.file;
    EXPECT_EQ(text(*answer, "kind"), QLatin1String(c.kind)) << c.file;
    EXPECT_EQ(number(*answer, "operations"), c.operations) << c.file;
    EXPECT_EQ(number(*answer, "schemas"), c.schemas) << c.file;
    EXPECT_TRUE(answer->count(QStringLiteral("doc"))) << c.file;
  }
}

// Hostile texts end in an error (or a warning for an outside reference), quickly, without a doc.
TEST_F(ApiImport, HostileTextsEndInAnError) {
  // Ten short lines that would expand enormously: a holds 9 strings, and each of b to j lists the
  // line before it nine times, so j alone would stand for 9^10, about 3.5 billion strings.
  QString bomb = QStringLiteral("openapi: 3.0.0\na: &a [x, x, x, x, x, x, x, x, x]\n");
  for (char c = 'b'; c <= 'j'; ++c) {
    QStringList refs;
    for (int i = 0; i < 9; ++i) refs << QStringLiteral("*") + QChar(c - 1);
    bomb += QChar(c) + QStringLiteral(": &") + QChar(c) + QStringLiteral(" [") + refs.join(u',') + QStringLiteral("]\n");
  }
  QString nested = QStringLiteral("openapi: 3.0.0\nx: ") + QString(1000, u'[') + QString(1000, u']');
  QString indented = QStringLiteral("openapi: 3.0.0\n");
  // Nests by indentation instead of brackets, each key one space deeper than the last. The text is
  // only about half a megabyte, so it meets the depth limit and not the size limit.
  for (int i = 0; i < 1000; ++i) indented += QString(i + 1, u' ') + QStringLiteral("k:\n");
  // Nine MiB of one-byte characters, just over the 8 MiB named in the expected message.
  const QString huge = QStringLiteral("openapi: 3.0.0\nx: ") + QString(9 * 1024 * 1024, u'y');
  const struct {
    QString source;
    const char* error;
  } cases[] = {
      {bomb, "Excessive alias count"},
      {nested, "64단계보다 깊게"},
      {indented, "64단계보다 깊게"},
      {huge, "8 MiB 를 넘어"},
      {QStringLiteral("title: x\npaths: {}\n"), "'openapi' 나 'swagger' 항목이 없습니다"},
      {QStringLiteral("openapi: 3.0.0\nopenapi: 3.0.1\n"), "YAML 2번째 줄"},
  };
  for (const auto& c : cases) {
    const auto answer = read(c.source);
    // Even a refused text has to give an answer object that carries the error; an empty optional
    // would leave nothing to show.
    ASSERT_TRUE(answer) << c.error;
    EXPECT_TRUE(text(*answer, "error").contains(QString::fromUtf8(c.error))) << text(*answer, "error").toStdString();
    EXPECT_FALSE(answer->count(QStringLiteral("doc"))) << c.error;
  }
  // A reference to another file does not fail the reading. It leaves "error" empty and gives one
  // warning that quotes the reference.
  const auto outside = read(QStringLiteral("openapi: 3.0.0\ninfo: {title: T, version: '1'}\npaths:\n  /a:\n    get:\n"
                                           "      responses:\n        '200': {$ref: 'other.yaml#/R'}\n"));
  ASSERT_TRUE(outside);
  EXPECT_EQ(text(*outside, "error"), QString());
  const auto warnings = outside->at(QStringLiteral("warnings")).array();
  ASSERT_TRUE(warnings && warnings->size() == 1);
  EXPECT_TRUE(warnings->front().string()->contains(QStringLiteral("other.yaml#/R")));
}

// The sheet's texts and enablement from the reading, the report and the scene.
TEST_F(ApiImport, SheetRules) {
  EXPECT_EQ(ImportApiSheet::title(object(R"({"title": ""})")), QStringLiteral("(제목 없음)"));
  EXPECT_EQ(ImportApiSheet::title(object(R"({})")), QStringLiteral("(제목 없음)"));
  // A count that is not a whole number is shown as 0, as the 2.5 schemas are here, rather than
  // rounded.
  EXPECT_EQ(ImportApiSheet::summaryRest(object(R"({"kind": "Swagger 2.0", "version": "1", "operations": 3, "schemas": 2.5})")),
            QStringLiteral(" · Swagger 2.0 1 · 오퍼레이션 3 · 스키마 0"));
  EXPECT_EQ(ImportApiSheet::summaryRest(object(R"({})")), QStringLiteral(" ·   · 오퍼레이션 0 · 스키마 0"));
  EXPECT_EQ(ImportApiSheet::reportLine(object(R"({"resources": ["a", "b", "c"], "classes": ["X", "Y"]})")),
            QStringLiteral("리소스 3 · 새 클래스 2"));
  // One entry that is not a string voids the whole list, so ["a", 1] counts as 0 and not 1.
  EXPECT_EQ(ImportApiSheet::reportLine(object(R"({"resources": ["a", 1]})")), QStringLiteral("리소스 0 · 새 클래스 0"));
  EXPECT_EQ(ImportApiSheet::reusedLine(object(R"({"reused": ["A", "B"]})")), QStringLiteral("이미 있는 클래스를 씀: A, B"));
  EXPECT_EQ(ImportApiSheet::reusedLine(object(R"({"reused": []})")), QString());
  EXPECT_FALSE(ImportApiSheet::reportOf(JSONValue::decode(nlohmann::json::parse(R"({"x": 1})"))));
  EXPECT_FALSE(ImportApiSheet::reportOf(std::nullopt));

  const QString classes = QStringLiteral("ClassDiagram"), er = QStringLiteral("ERDiagram");
  const ImportApiSheet::Reading good = object(R"({"doc": {}})"), bad = object(R"({"error": "x"})");
  // Only this call meets every condition. Each of the next five breaks one: the flag is set, the
  // reading holds an error, there is no reading, the diagram is of another type, or its type is
  // empty.
  EXPECT_TRUE(ImportApiSheet::canPut(false, good, classes));
  EXPECT_FALSE(ImportApiSheet::canPut(true, good, classes));
  EXPECT_FALSE(ImportApiSheet::canPut(false, bad, classes));
  EXPECT_FALSE(ImportApiSheet::canPut(false, std::nullopt, classes));
  EXPECT_FALSE(ImportApiSheet::canPut(false, good, er));
  EXPECT_FALSE(ImportApiSheet::canPut(false, good, QString()));
  EXPECT_EQ(ImportApiSheet::footer(classes, QStringLiteral("도메인")), QStringLiteral("「도메인」 아래쪽에 그립니다 — ⌘Z 한 번으로 되돌립니다."));
  EXPECT_EQ(ImportApiSheet::footer(er, QStringLiteral("x")), QStringLiteral("클래스 다이어그램을 연 뒤에 그릴 수 있습니다."));
}

// A pasted document read, drawn on the class diagram as one edit; editing again drops the report.
TEST_F(ApiImport, PastedDocumentIsDrawnAsOneEdit) {
  // The sheet can draw only on a class diagram, so one has to be shown first or the button would
  // stay disabled.
  showFirst("ClassDiagram");
  const auto before = m->scene()->shapes.size();
  ImportApiSheet sheet(*m);
  sheet.show();
  auto* editor = sheet.findChild<CodeText*>(QStringLiteral("api.editor"));
  auto* put = sheet.findChild<QPushButton*>(QStringLiteral("api.put"));
  ASSERT_TRUE(editor && put);
  EXPECT_FALSE(put->isEnabled());
  // Goes through the clipboard and the paste shortcut, so the text enters the editor as a person's
  // paste would and the sheet has to notice the change itself.
  QApplication::clipboard()->setText(fixture("warehouse-2.0.yaml"));
  editor->setFocus();
  QTest::keySequence(editor, QKeySequence::Paste);
  ASSERT_TRUE(until([&] { return put->isEnabled(); }));
  EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("api.summary"))->text(),
            QStringLiteral("<b>Warehouse</b> · Swagger 2.0 0.9 · 오퍼레이션 3 · 스키마 2"));
  ViewsTest::inBothThemes([&](bool, const QString& theme) {
    // Lets pending restyling and repainting finish before the picture is taken.
    QApplication::processEvents();
    sheet.grab().save(ViewsTest::shots() + QStringLiteral("/api-import-read-") + theme + QStringLiteral(".png"));
  });
  QTest::mouseClick(put, Qt::LeftButton);
  ASSERT_TRUE(until([&] { return sheet.report().has_value(); }));
  EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("api.report"))->text(), QStringLiteral("리소스 3 · 새 클래스 2"));
  // Everything drawn must land in a single undo entry, which is what the footer promises with its
  // one ⌘Z.
  EXPECT_EQ(undoEntries.size(), 1);
  EXPECT_EQ(undoEntries.value(0), QStringLiteral("OpenAPI 가져오기"));
  // Eight new shapes in all, more than the 3 resources and 2 classes that the report counts.
  EXPECT_EQ(m->scene()->shapes.size(), before + 2 + 3 + 3);
  ViewsTest::inBothThemes([&](bool, const QString& theme) {
    QApplication::processEvents();
    sheet.grab().save(ViewsTest::shots() + QStringLiteral("/api-import-done-") + theme + QStringLiteral(".png"));
  });
  QTest::keyClick(editor, Qt::Key_Space);
  // Checked without until(): the report must be gone as soon as the key is handled, not after the
  // text has been read again.
  EXPECT_FALSE(sheet.report().has_value()) << "an edit drops the report at once";
}
