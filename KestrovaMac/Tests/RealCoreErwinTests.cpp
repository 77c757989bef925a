// ERwin files through the real core in JavaScriptCore: the facade's strict XML reading gives the
// same counts as the native reader for every fixture, refuses what it must refuse, and the read
// model lands on a diagram through the server's executor.
#include "RealCoreSupport.h"

#include "Bridge/CoreErwin.h"

#include "ErwinFixtures.h"
#include "ErwinNames.h"
#include "ModelBuilder.h"
#include "Queries.h"

using namespace RealCore;

namespace {

// A file the core refuses is still a successful call: its answer is an object with "error". If the
// call itself fails, the failure is recorded and an empty object returned, so callers may index
// the result and just see their comparison fail.
nlohmann::json readBytes(const std::shared_ptr<CoreEngine>& engine, QByteArray bytes) {
  const auto out = CoreTest::wait(CoreErwin::read(engine, std::move(bytes)));
  if (!out.value) ADD_FAILURE() << describe(out);
  return out.value.value_or(nlohmann::json::object());
}

QByteArray utf16(const std::string& text) {
  const QString s = QString::fromStdString(text);
  // FF FE is the byte order mark of little-endian UTF-16. QString keeps its text as 16-bit units
  // in the machine's order, little-endian on a Mac, so the units are copied as they are, two bytes
  // each.
  QByteArray out("\xff\xfe", 2);
  out.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
  return out;
}

} // namespace

// Each fixture is read twice, once by the core from its bytes and once by the native query from a
// tree, and the two answers are compared whole. A count that only one of them has therefore fails
// too.
TEST(RealCoreErwin, EveryFixtureCountsAsNatively) {
  const auto engine = start();
  ASSERT_TRUE(engine);
  for (const auto& f : kestrova::erwinfixtures::all()) {
    SCOPED_TRACE(f.name);
    const nlohmann::json bridged = readBytes(engine, QByteArray::fromStdString(f.xml));
    ASSERT_FALSE(bridged.contains("error")) << bridged.dump();
    // The native side takes no XML. It gets the fixture as a compact tree built with the names in
    // keptNames(), wrapped in an array because a query takes its arguments as a list.
    const kestrova::Json tree = kestrova::erwinfixtures::compactTree(f.xml, kestrova::erwin::keptNames());
    kestrova::Session session;
    EXPECT_EQ(bridged, kestrova::queries().at("imports.erwinRead")(session, kestrova::Json::array({tree})));
  }
}

// One engine serves all the readings in turn, so a refusal must also leave it able to answer the
// next one.
TEST(RealCoreErwin, RefusesWhatItMustAndReadsUtf16) {
  const auto engine = start();
  ASSERT_TRUE(engine);
  const std::string plain = kestrova::erwinfixtures::xml("plain");
  EXPECT_EQ(readBytes(engine, utf16(plain))["tables"], 2);
  EXPECT_EQ(readBytes(engine, QByteArray("\x00\x01binary ERwin", 14))["error"],
            "XML 로 저장한 ERwin 파일만 읽을 수 있습니다 — ERwin 에서 XML 로 저장해 여세요.");
  // This is markup, but its root is not an ERwin model, and it gets the same message as the binary
  // file.
  EXPECT_EQ(readBytes(engine, QByteArray("<html><body/></html>"))["error"],
            "XML 로 저장한 ERwin 파일만 읽을 수 있습니다 — ERwin 에서 XML 로 저장해 여세요.");
  // Declared entities are refused before any is expanded.
  const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE erwin [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><erwin><EMX:Model>&c;</EMX:Model></erwin>";
  // Expanded, c would be ten times b, each b ten times a, and a has ten characters: 1,000 in all.
  // That is small, so the refusal has to come from the declarations and not from a size limit.
  EXPECT_EQ(readBytes(engine, bomb)["error"], "ERwin 파일에 엔티티를 선언한 DOCTYPE 이 있어 읽지 않습니다.");
  QByteArray deep;
  // With the root around them, 300 open tags make 301 levels, well past 256. None is closed, yet
  // the message expected is the one about depth, so the limit must act before the missing ends are
  // noticed.
  for (int i = 0; i < 300; ++i) deep += "<a>";
  EXPECT_EQ(readBytes(engine, "<erwin>" + deep)["error"], "XML 이 256단계보다 깊게 겹쳐 있어 읽지 않습니다.");
  // One MiB over the limit and nothing but blanks: the size message has to win over the one for
  // files that are not XML.
  EXPECT_EQ(readBytes(engine, QByteArray(65 * 1024 * 1024, ' '))["error"], "ERwin 파일이 64 MiB 를 넘어 읽지 않습니다.");
  EXPECT_TRUE(readBytes(engine, "<erwin><EMX:Model>").contains("error")); // cut short
}

// The facade's own refusals (of the ERwin reading and of an API document) speak the language of the
// word table the core was started with, as the core's messages do.
TEST(RealCoreErwin, TheFacadesRefusalsSpeakTheRunsLanguage) {
  QFile table(QStringLiteral(KESTROVA_BUILD_DIR "/Core/en.json"));
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  // The core takes its language when it starts, so this test starts one with the English table
  // instead of using start().
  auto out = CoreTest::startAt(QStringLiteral(KESTROVA_BUILD_DIR), {QStringLiteral("en"), QString::fromUtf8(table.readAll())});
  ASSERT_TRUE(out.value) << describe(out);
  const auto engine = *out.value;
  EXPECT_EQ(readBytes(engine, QByteArray("<html><body/></html>"))["error"],
            "Only ERwin files saved as XML can be read — save the model as XML in ERwin and open that.");
  QByteArray deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  EXPECT_EQ(readBytes(engine, "<erwin>" + deep)["error"], "The XML is nested deeper than 256 levels, so it is not read.");
  const auto api = CoreTest::wait(engine->group(QStringLiteral("imports"), QStringLiteral("api"), {nlohmann::json("openapi: [3\n  bad: : :\n")}));
  ASSERT_TRUE(api.value && *api.value) << describe(api);
  // A document that cannot be read is also reported inside the answer. With no "error" key this
  // gives an empty text, and the check below then fails instead of throwing.
  const std::string error = nlohmann::json::parse((*api.value)->toStdString()).value("error", "");
  // Searching backwards from position 0 can only match at the start, so this tests the prefix and
  // leaves the line number and the details open.
  EXPECT_EQ(error.rfind("YAML line ", 0), 0u) << error;
}

// Follows an import in order: read the file, fetch the parsed model, import it as an edit, ask for
// the moves, and apply them as a second edit. Both edits go through the member, so the server's
// executor runs them.
TEST(RealCoreErwin, TheReadModelLandsThroughTheServersExecutor) {
  const auto engine = start();
  ASSERT_TRUE(engine);
  kestrova::ModelBuilder b("Shop");
  const std::string first = b.diagram("ERDiagram", "Main", b.model("Shop"));
  // The engine and the server start from the same built project, so the diagram id in first is
  // valid in both.
  const QByteArray file = projectFile(b.built());
  ASSERT_TRUE(CoreTest::wait(engine->open(file, QStringLiteral("shop.vpp"))).value.has_value());
  kestrova::EditServer server(read(file));
  Member member(*engine, server);
  // This reading has to come first: erwinParsed below is given no XML and relies on what the
  // engine has just read.
  EXPECT_EQ(readBytes(engine, QByteArray::fromStdString(kestrova::erwinfixtures::xml("threeAreas")))["areas"].size(), 3u);
  const auto parsed = need(CoreTest::wait(engine->group(QStringLiteral("imports"), QStringLiteral("erwinParsed"), {nlohmann::json(true)})), "parsed");
  ASSERT_TRUE(parsed && *parsed);
  ASSERT_TRUE(member.edit(QStringLiteral("importParsed"), {first, nlohmann::json::parse((*parsed)->toStdString())}));
  // Asked after the import and not before, since the moves are for tables that the import has put
  // on the diagram.
  const auto moves = need(CoreTest::wait(engine->group(QStringLiteral("imports"), QStringLiteral("erwinMoves"), {QString::fromStdString(first), nlohmann::json(0)})), "moves");
  ASSERT_TRUE(moves && *moves);
  ASSERT_TRUE(member.edit(QStringLiteral("arrange"), {first, nlohmann::json::parse((*moves)->toStdString()), nlohmann::json::array(), true}));
  const kestrova::Model after = member.exported();
  // Finds the shape through the table's name, because its id is only made during the import, and
  // checks that the arrange edit reached the member's model.
  EXPECT_EQ(kestrova::number(*after.shapes.find(kestrova::shapeOf(after, kestrova::elementNamed(after, "DBTable", "ITEM"))), "x"), 840);
}
