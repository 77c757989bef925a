// SQL, its colouring, OpenAPI and the exporter through the bridge: the bridge's rules against a
// stand-in core written here, and the real core's documents of the sample project.
#include "RealCoreSupport.h"

#include "Kinds.h"
#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <chrono>
#include <set>

using namespace CoreTest;

namespace {

class StandInExports : public StandInCore {
protected:
  StandInExports()
      : StandInCore(standInCore({QStringLiteral("sqlTokens"), QStringLiteral("sql"), QStringLiteral("colouredSql"),
                                 QStringLiteral("openapi"), QStringLiteral("exporter.start"),
                                 QStringLiteral("exporter.next")})) {}

  // The exporter's `next` answers these script expressions in turn, the last one from then on.
  void nextAnswers(const QStringList& expressions) {
    // The counter lives in the closure, and Math.min holds it at the last entry. With two
    // expressions, four calls answer entries 0, 1, 1 and 1, so a test that polls too often still
    // gets a defined answer. Setting new answers starts again at the first.
    answer("exporter.next",
           QStringLiteral("(function () { var all = [%1]; var i = 0; return function () { var a = all[Math.min(i, all.length - 1)]; i += 1; return a; }; })()")
               .arg(expressions.join(u',')));
  }
};

// No pause between polls, and five polls at the most, so that the limit is reached at once instead
// of after the normal waiting time.
const ExportPace quick{std::chrono::milliseconds(0), 5};

// Gives a readable text even when the export succeeded, so it can be used in an assertion's
// message or compared directly without first checking that there is a failure.
QString exportFailure(const Outcome<CoreEngine::Exported>& out) {
  return out.failure() ? out.failure()->text() : QStringLiteral("<no failure>");
}

} // namespace

TEST_F(StandInExports, TokensAreReadAsWholeIntegersOfAnyTypedArray) {
  // The bytes behind the typed array are read as 32-bit integers, whatever its element type. The
  // ten bytes 1 0 0 0 2 0 0 0 9 9 give 1 and 2, and the last two do not fill an integer. A plain
  // array has no such bytes and is refused, as is undefined.
  const struct {
    const char* answer;
    std::optional<QList<qint32>> tokens; // none: the "sqlTokens" failure
  } cases[] = {
      {"new Int32Array([0, 6, 1, 7, 4, 2])", QList<qint32>{0, 6, 1, 7, 4, 2}},
      {"new Uint8Array([1, 0, 0, 0, 2, 0, 0, 0, 9, 9])", QList<qint32>{1, 2}}, // a 2-byte rest is dropped
      {"new Uint8Array(0)", QList<qint32>{}},
      {"[1, 2, 3]", std::nullopt},
      {"undefined", std::nullopt},
  };
  for (const auto& c : cases) {
    answer("sqlTokens", QString::fromLatin1(c.answer));
    const auto out = wait(engine().sqlTokens(QStringLiteral("SELECT 1")));
    if (c.tokens) {
      ASSERT_TRUE(out.value.has_value()) << c.answer;
      EXPECT_EQ(*out.value, *c.tokens) << c.answer;
    } else {
      ASSERT_TRUE(out.failure()) << c.answer;
      // An answer of the wrong shape fails with the name of the call as its text, because there is
      // no script error to report.
      EXPECT_EQ(out.failure()->text(), QStringLiteral("sqlTokens")) << c.answer;
    }
  }
  // When the script itself throws, the failure carries the script's error text instead of the
  // call's name.
  answer("sqlTokens", QStringLiteral("function () { throw new Error('bad text'); }"));
  const auto thrown = wait(engine().sqlTokens(QStringLiteral("x")));
  ASSERT_TRUE(thrown.failure());
  EXPECT_EQ(thrown.failure()->text(), QStringLiteral("Error: bad text"));
  // The call that threw is on record too, with the argument it was given.
  EXPECT_EQ(calls().back(), nlohmann::json::parse(R"(["sqlTokens", "x"])"));
}

TEST_F(StandInExports, ColouredSqlIsReadFromTwoTypedArrays) {
  // EC A3 BC is the one character 주 and 65 is "A", so four bytes become two UTF-16 units. The
  // token 0, 2 covers both of them: its numbers count units of the decoded text, not bytes. Two
  // empty arrays are a valid empty result, while a missing tokens field is a failure.
  const struct {
    const char* answer;
    std::optional<CoreEngine::ColouredSql> made; // none: the "colouredSql" failure
  } cases[] = {
      {"({text: new Uint8Array([0xEC, 0xA3, 0xBC, 65]), tokens: new Int32Array([0, 2, 1])})",
       CoreEngine::ColouredSql{QStringLiteral("주A"), {0, 2, 1}}},
      {"({text: new Uint8Array(0), tokens: new Int32Array(0)})", CoreEngine::ColouredSql{}},
      {"({text: 'SELECT 1', tokens: new Int32Array([0, 6, 1])})", std::nullopt}, // text only as bytes
      {"({text: new Uint8Array([65])})", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    answer("colouredSql", QString::fromLatin1(c.answer));
    const auto out = wait(engine().colouredSql(std::nullopt, QStringLiteral("oracle"), true, false, QStringLiteral("mybatis")));
    if (c.made) {
      ASSERT_TRUE(out.value.has_value()) << c.answer;
      EXPECT_EQ(out.value->text, c.made->text) << c.answer;
      EXPECT_EQ(out.value->tokens, c.made->tokens) << c.answer;
    } else {
      ASSERT_TRUE(out.failure()) << c.answer;
      EXPECT_EQ(out.failure()->text(), QStringLiteral("colouredSql")) << c.answer;
    }
  }
  answer("colouredSql", QStringLiteral("function () { throw new Error('unknown dialect'); }"));
  const auto refused = wait(engine().colouredSql(QStringLiteral("d1"), QStringLiteral("mysql"), false, true, QStringLiteral("colon")));
  ASSERT_TRUE(refused.failure());
  EXPECT_EQ(refused.failure()->text(), QStringLiteral("Error: unknown dialect"));
  // The second call differs from the loop's in each argument, and the two flags are swapped, so
  // arguments passed in the wrong order would show here.
  EXPECT_EQ(calls().back(), nlohmann::json::parse(R"(["colouredSql", "d1", "mysql", false, true, "colon"])"));
}

TEST_F(StandInExports, SqlAndOpenApiPassTheirArgumentsInOrder) {
  answer("sql", QStringLiteral("'CREATE TABLE \"주문\" (id INT);'"));
  const auto project = wait(engine().sql(std::nullopt, QStringLiteral("oracle"), true, false, QStringLiteral("mybatis")));
  ASSERT_TRUE(project.value.has_value());
  EXPECT_EQ(*project.value, QStringLiteral("CREATE TABLE \"주문\" (id INT);"));
  // This answer is not looked at beyond its success; the call is made for its entry in the record
  // compared at the end.
  ASSERT_TRUE(wait(engine().sql(QStringLiteral("d1"), QStringLiteral("mysql"), false, true, QStringLiteral("question"))).value);
  answer("sql", QStringLiteral("function () { throw new Error('unknown dialect'); }"));
  const auto refused = wait(engine().sql(std::nullopt, QStringLiteral("mysql"), false, true, QStringLiteral("colon")));
  ASSERT_TRUE(refused.failure());
  EXPECT_EQ(refused.failure()->text(), QStringLiteral("Error: unknown dialect"));

  answer("openapi", QStringLiteral("'{\"text\": \"openapi: 3.0.3\", \"resources\": 2, \"operations\": 5}'"));
  const auto api = wait(engine().openapi(std::nullopt, true));
  ASSERT_TRUE(api.value.has_value());
  EXPECT_EQ(*api.value, (CoreEngine::OpenApi{QStringLiteral("openapi: 3.0.3"), 2, 5}));
  // The operations count is left out. That must be a decode error and not a count of zero.
  answer("openapi", QStringLiteral("'{\"text\": \"\", \"resources\": 0}'"));
  EXPECT_TRUE(wait(engine().openapi(QStringLiteral("d1"), false)).threwDecodeError());

  // The record is read once, for the whole test. It holds the five calls in order, the refused one
  // included, and std::nullopt as the diagram arrives as null.
  EXPECT_EQ(calls(), nlohmann::json::parse(R"([
    ["sql", null, "oracle", true, false, "mybatis"], ["sql", "d1", "mysql", false, true, "question"],
    ["sql", null, "mysql", false, true, "colon"], ["openapi", null, true], ["openapi", "d1", false]])"));
}

TEST_F(StandInExports, AnExportStartsOnceAndPollsUntilTheExporterAnswers) {
  // The first poll is told to wait and the second gets the text. The result has no name, so the
  // bridge makes "Kestrova.md" from the kind that was asked for.
  nextAnswers({QStringLiteral("'{\"wait\": true}'"), QStringLiteral("'{\"text\": \"# 주문\"}'")});
  const QMap<QString, QString> docs = {{QStringLiteral("d1"), QStringLiteral("설명 \"1\"")}};
  const double before = double(QDateTime::currentMSecsSinceEpoch());
  const auto out = wait(engine().exportDocument(QStringLiteral("md"), QStringLiteral("d1"), docs, QStringLiteral("Shop"), quick));
  ASSERT_TRUE(out.value.has_value()) << exportFailure(out).toStdString();
  EXPECT_EQ(*out.value, (CoreEngine::Exported{QStringLiteral("Kestrova.md"), QStringLiteral("# 주문"), {}, {}}));
  const nlohmann::json seen = calls();
  // One start and two polls: the wait must lead to another call of next and not to a second start.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0][0], "exporter.start");
  EXPECT_EQ(seen[0][1], "md");
  EXPECT_EQ(seen[0][2], "d1");
  // The documents travel as one JSON string inside the call, so they are parsed a second time
  // here. The quotation marks in the sample check that they are escaped on the way.
  EXPECT_EQ(nlohmann::json::parse(seen[0][3].get<std::string>()), nlohmann::json({{"d1", "설명 \"1\""}}));
  EXPECT_EQ(seen[0][4], "Shop");
  // The sixth argument is the time of the export in milliseconds, taken after "before" was read.
  // One millisecond of slack allows for rounding.
  EXPECT_GE(seen[0][5].get<double>(), before - 1);
  EXPECT_EQ(seen[1], nlohmann::json::array({"exporter.next"}));
  EXPECT_EQ(seen[2], nlohmann::json::array({"exporter.next"}));

  // Without a diagram the start gets null; an empty map is "{}"; numbers are read as doubles.
  nextAnswers({QStringLiteral("'{\"name\": \"d.svg\", \"text\": \"<svg/>\", \"width\": 3, \"height\": 2.5}'")});
  const auto svg = wait(engine().exportDocument(QStringLiteral("svg"), std::nullopt, {}, QString(), quick));
  ASSERT_TRUE(svg.value.has_value());
  EXPECT_EQ(*svg.value, (CoreEngine::Exported{QStringLiteral("d.svg"), QStringLiteral("<svg/>"), 3.0, 2.5}));
  // The record was emptied when the first export's calls were read, so entry 0 is the start of
  // this second export.
  const nlohmann::json started = calls()[0];
  EXPECT_TRUE(started[2].is_null());
  EXPECT_EQ(started[3], "{}");
}

TEST_F(StandInExports, ExportFailuresAndTheLimitOfPolls) {
  // The value false is deliberate in its effect: it is the presence of "wait" that asks for
  // another poll, not its value.
  const QString waiting = QStringLiteral("'{\"wait\": false}'");
  // The name is a number, not a text, so it is passed over and the default "Kestrova.html" is
  // expected below.
  const QString done = QStringLiteral("'{\"text\": \"ok\", \"name\": 7}'");
  const QString failed = QStringLiteral("내보내지 못했습니다: html");
  // With a limit of five polls, four waits leave one poll for the result, and a fifth wait uses up
  // the last. An error counts when it is a text, and is then shown as it stands. With "error": 1
  // the bridge goes on to look at "wait", finds it there although it is null, and polls again.
  const struct {
    const char* what;
    QStringList answers;
    std::optional<QString> failure; // none: the export succeeds
  } cases[] = {
      {"four waits, then the result", {waiting, waiting, waiting, waiting, done}, std::nullopt},
      {"five waits: the limit", {waiting, waiting, waiting, waiting, waiting, done}, failed},
      {"an error that is no text keeps waiting", {QStringLiteral("'{\"error\": 1, \"wait\": null}'"), done}, std::nullopt},
      {"an error text", {waiting, QStringLiteral("'{\"error\": \"디스크가 가득 찼습니다\"}'")}, QStringLiteral("디스크가 가득 찼습니다")},
      {"null", {QStringLiteral("null")}, failed},
      {"undefined", {QStringLiteral("undefined")}, failed},
      {"an array", {QStringLiteral("'[1]'")}, failed},
  };
  for (const auto& c : cases) {
    nextAnswers(c.answers);
    const auto out = CoreTest::wait(engine().exportDocument(QStringLiteral("html"), std::nullopt, {}, QStringLiteral("p"), quick));
    if (!c.failure) {
      ASSERT_TRUE(out.value.has_value()) << c.what << ": " << exportFailure(out).toStdString();
      EXPECT_EQ(out.value->name, QStringLiteral("Kestrova.html")) << c.what;
      EXPECT_EQ(out.value->text, QStringLiteral("ok")) << c.what;
    } else {
      EXPECT_EQ(exportFailure(out), *c.failure) << c.what;
    }
    // Reading the calls empties the record. Without this the counts of calls after the loop would
    // include those of the cases.
    calls();
  }
  nextAnswers({QStringLiteral("'not json'")});
  // Text that cannot be parsed is a decode error, unlike null or an array, which end with the
  // general message. The count of two below shows that the export stopped after its first poll.
  EXPECT_TRUE(CoreTest::wait(engine().exportDocument(QStringLiteral("md"), std::nullopt, {}, QString(), quick)).threwDecodeError());
  EXPECT_EQ(calls().size(), 2u);
  answer("exporter.start", QStringLiteral("function () { throw new Error('unknown kind'); }"));
  const auto refused = CoreTest::wait(engine().exportDocument(QStringLiteral("pdf"), std::nullopt, {}, QString(), quick));
  EXPECT_EQ(exportFailure(refused), QStringLiteral("Error: unknown kind"));
  EXPECT_EQ(calls().size(), 1u); // a refused start is not polled
}

namespace {

using RealCoreExports = RealCore::SampleOpen;

// The names of the tables placed on the diagram, from the model itself.
std::set<QString> tablesOn(const kestrova::Model& model, const QString& diagram) {
  std::set<QString> names;
  // From each shape on the diagram the path goes to the shape's element, and from there to its
  // name if it is a table. A shape or element that is not found is skipped, and as the result is a
  // set, a table placed twice counts once.
  for (const std::string& shape : model.shapes.with("diagram", diagram.toStdString())) {
    const kestrova::Json* s = model.shapes.find(shape);
    const kestrova::Json* e = s ? model.elements.find(kestrova::text(*s, "element")) : nullptr;
    if (e && kestrova::text(*e, "type") == kestrova::kind::Table) names.insert(QString::fromStdString(kestrova::text(*e, "name")));
  }
  return names;
}

} // namespace

TEST_F(RealCoreExports, TheSvgOfADiagramIsXmlThatShowsEveryTable) {
  // The angle brackets and the ampersand would break the drawing if they were written unescaped.
  // After parsing, the description must equal this text exactly.
  const QMap<QString, QString> docs = {{er_.id, QStringLiteral("주문 <흐름> & 결제")}};
  const auto out = wait(engine().exportDocument(QStringLiteral("svg"), er_.id, docs, QStringLiteral("Shop")));
  ASSERT_TRUE(out.value.has_value()) << exportFailure(out).toStdString();
  EXPECT_EQ(out.value->name, er_.name + QStringLiteral(".svg"));
  ASSERT_TRUE(out.value->text && out.value->width && out.value->height);
  EXPECT_GT(*out.value->width, 100);

  QXmlStreamReader xml(*out.value->text);
  std::set<QString> texts;
  QString description;
  int elements = 0;
  while (!xml.atEnd()) {
    // Whatever is not the start of an element is passed over. The loop also ends at a parse error,
    // because atEnd() is then true, so the error has to be checked after it.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    ++elements;
    // The first element is the root. Its width attribute must be the same number that the bridge
    // reports beside the text.
    if (elements == 1) {
      EXPECT_EQ(xml.name(), QStringLiteral("svg"));
      EXPECT_EQ(xml.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
      EXPECT_EQ(xml.attributes().value(QStringLiteral("width")).toDouble(), *out.value->width);
    }
    // readElementText() reads on to the end tag and raises an error if it meets a child element. A
    // label split into child elements would therefore fail the hasError() check below.
    if (xml.name() == QStringLiteral("text")) texts.insert(xml.readElementText());
    if (xml.name() == QStringLiteral("desc")) description = xml.readElementText();
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
  EXPECT_EQ(description, docs.first());
  const std::set<QString> tables = tablesOn(RealCore::read(RealCore::sampleFile()), er_.id);
  // The fixed count keeps the loop below from passing on an empty set of names.
  ASSERT_EQ(tables.size(), 32u);
  for (const QString& table : tables) EXPECT_TRUE(texts.count(table)) << table.toStdString();

  // The whole project cannot be one drawing.
  const auto whole = wait(engine().exportDocument(QStringLiteral("svg"), std::nullopt, {}, QStringLiteral("Shop")));
  EXPECT_TRUE(whole.failure().has_value());
}

TEST_F(RealCoreExports, SqlOfTheProjectAndItsColouring) {
  const auto ddl = wait(engine().sql(std::nullopt, QStringLiteral("postgresql"), false, false, QStringLiteral("colon")));
  ASSERT_TRUE(ddl.value.has_value()) << RealCore::describe(ddl);
  EXPECT_EQ(ddl.value->count(QStringLiteral("CREATE TABLE")), 32);
  const auto tokens = wait(engine().sqlTokens(*ddl.value));
  ASSERT_TRUE(tokens.value.has_value());
  const QList<qint32>& t = *tokens.value;
  // The tokens come in threes, with the start first and the length second. More than 32 * 3
  // numbers means more than one token for each table.
  ASSERT_GT(t.size(), 32 * 3);
  EXPECT_EQ(t.size() % 3, 0);
  // Each token must lie inside the text. A start counted in UTF-8 bytes could run past the end
  // once the text holds Korean characters.
  for (qsizetype i = 0; i + 2 < t.size(); i += 3) {
    EXPECT_GE(t[i], 0);
    EXPECT_LE(t[i] + t[i + 1], ddl.value->size()); // UTF-16 units of the same text
  }
  // The first keyword is coloured where it stands.
  const qsizetype create = ddl.value->indexOf(QStringLiteral("CREATE"));
  // A token that starts at the first CREATE with a length of 6, the length of that word, shows
  // that positions are right and not merely in range.
  bool found = false;
  for (qsizetype i = 0; i + 2 < t.size(); i += 3) found = found || (t[i] == create && t[i + 1] == 6);
  EXPECT_TRUE(found);

  // Made in one call, the same text and the same colouring.
  for (const bool crud : {false, true}) {
    // The round without crud takes the whole project and the round with it a single diagram, so
    // both forms of the diagram argument are compared.
    const std::optional<QString> diagram = crud ? std::optional<QString>(er_.id) : std::nullopt;
    const auto text = wait(engine().sql(diagram, QStringLiteral("mysql"), true, crud, QStringLiteral("question")));
    const auto both = wait(engine().colouredSql(diagram, QStringLiteral("mysql"), true, crud, QStringLiteral("question")));
    ASSERT_TRUE(text.value.has_value() && both.value.has_value()) << RealCore::describe(both);
    EXPECT_EQ(both.value->text, *text.value);
    // The colouring from the combined call must equal that of a separate call on the same text,
    // number by number.
    const auto alone = wait(engine().sqlTokens(*text.value));
    ASSERT_TRUE(alone.value.has_value());
    EXPECT_EQ(both.value->tokens, *alone.value);
  }

  const auto crud = wait(engine().sql(er_.id, QStringLiteral("postgresql"), false, true, QStringLiteral("mybatis")));
  ASSERT_TRUE(crud.value.has_value());
  // "#{" opens a MyBatis parameter, so finding it shows that the chosen parameter style reached
  // the statements.
  EXPECT_TRUE(crud.value->contains(QStringLiteral("#{"))) << crud.value->left(400).toStdString();

  const auto api = wait(engine().openapi(std::nullopt, true));
  ASSERT_TRUE(api.value.has_value()) << RealCore::describe(api);
  // accept() tells whether the text parses, without throwing. With the flag set to true the
  // document has to be JSON.
  EXPECT_TRUE(nlohmann::json::accept(api.value->text.toStdString()));
}
