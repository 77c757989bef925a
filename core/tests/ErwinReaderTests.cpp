// The ERwin reader on our hand-written fixtures: what each file counts, the parsed form the DDL
// import edit takes, and the whole import driven as the window drives it, step after step,
// through a miniature server.
#include "CoreApi.h"
#include "CoreError.h"
#include "EditRules.h"
#include "ErwinFixtures.h"
#include "ErwinNames.h"
#include "ErwinReader.h"
#include "Queries.h"
#include "SessionMember.h"
#include "Words.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Builds the argument the read query takes: the fixture's XML cut down to a compact tree holding
// just the names the reader keeps.
Json tree(const std::string& fixture) { return erwinfixtures::compactTree(erwinfixtures::xml(fixture), erwin::keptNames()); }

// Runs a query by its short name straight on the session, past the server. Arguments are
// positional, so even a single one must come wrapped in a list, and at() throws on an unknown
// name.
Json ask(const Session& s, const std::string& query, const Json& args) { return queries().at("imports." + query)(s, args); }

// One row of expected figures. The rows below fill it by position, so a field added or moved here
// shifts the meaning of the numbers after it.
struct Counts {
  const char* fixture;
  int tables, columns, foreignKeys, generalizations;
  std::vector<std::string> areas;
  int renamed, skipped, hiddenColumns, lineOnly, udpTables;
};

// hiddenFk shows how the figures relate: its 2 foreign keys include the line-only one, while the
// skipped relationship is counted apart. noArea expects an empty list of areas, not a made-up one.
const Counts kCounts[] = {
    {"plain", 2, 5, 1, 0, {"<Main Subject Area>"}, 0, 0, 0, 0, 0},
    {"duplicates", 3, 4, 0, 0, {"Main"}, 2, 0, 0, 0, 0},
    {"hiddenFk", 3, 5, 2, 0, {"Main"}, 0, 1, 1, 1, 0},
    {"subtypes", 3, 4, 0, 2, {"Main"}, 0, 0, 0, 0, 0},
    {"udps", 3, 3, 0, 0, {"Main"}, 0, 0, 0, 0, 2},
    {"noArea", 2, 5, 1, 0, {}, 0, 0, 0, 0, 0},
    {"threeAreas", 5, 10, 2, 1, {"Main", "Sales", "People"}, 0, 0, 0, 0, 0},
};

} // namespace

TEST(ErwinReader, CountsEachFixture) {
  for (const Counts& c : kCounts) {
    SCOPED_TRACE(c.fixture);
    const Json s = erwin::summary(erwin::read(tree(c.fixture)));
    EXPECT_EQ(s["made"], "ERwin Data Modeler 9.8.0");
    EXPECT_EQ(s["tables"], c.tables);
    EXPECT_EQ(s["columns"], c.columns);
    EXPECT_EQ(s["foreignKeys"], c.foreignKeys);
    EXPECT_EQ(s["generalizations"], c.generalizations);
    // Compared as a list, so the order of the areas counts too; later steps address an area by its
    // index.
    EXPECT_EQ(s["areas"], Json(c.areas));
    EXPECT_EQ(s["renamed"], c.renamed);
    EXPECT_EQ(s["skipped"], c.skipped);
    EXPECT_EQ(s["hiddenColumns"], c.hiddenColumns);
    EXPECT_EQ(s["lineOnly"], c.lineOnly);
    EXPECT_EQ(s["udpTables"], c.udpTables);
  }
}

// Names that differ in case alone still clash: the second table is expected as item_2 and the
// third as ITEM_3, each keeping its own case. The same holds for columns within a table.
TEST(ErwinReader, ParsedFormTellsNamesApartAndPutsHiddenKeysLast) {
  const Json dup = erwin::parsed(erwin::read(tree("duplicates")), true);
  EXPECT_EQ(dup["tables"][0]["name"], "ITEM");
  EXPECT_EQ(dup["tables"][1]["name"], "item_2");
  EXPECT_EQ(dup["tables"][2]["name"], "ITEM_3");
  EXPECT_EQ(dup["tables"][0]["columns"][1]["name"], "ID_2");

  const Json hidden = erwin::parsed(erwin::read(tree("hiddenFk")), true);
  const Json& child = hidden["tables"][1];
  EXPECT_EQ(child["columns"].back()["name"], "parent_id");
  EXPECT_EQ(child["columns"][0]["name"], "id");
  EXPECT_EQ(child["columns"][0]["pk"], true);
  EXPECT_EQ(child["columns"][1]["length"], 200);
  // The whole object is compared, so a missing or extra member fails as well as a wrong value.
  EXPECT_EQ(hidden["foreignKeys"][0], Json::parse(R"({"name":"R/1","table":"CHILD","refTable":"PARENT","columns":["parent_id"],"refColumns":["id"]})"));
  EXPECT_EQ(hidden["foreignKeys"][1]["columns"], Json::array()); // many-to-many: a line only
}

TEST(ErwinReader, PropertyValuesCloseTheCommentOnlyWhenAsked) {
  // Read once and parsed twice, since the flag belongs to the parsed form and not to the read.
  const erwin::File file = erwin::read(tree("udps"));
  EXPECT_EQ(erwin::parsed(file, true)["tables"][0]["doc"], "Ledger accounts\nOwner: finance\nRetention: 7 years");
  // With no comment text ahead of it, the property line starts the doc without a leading line
  // break.
  EXPECT_EQ(erwin::parsed(file, true)["tables"][1]["doc"], "Owner: finance & audit");
  EXPECT_EQ(erwin::parsed(file, false)["tables"][0]["doc"], "Ledger accounts");
}

TEST(ErwinReader, ATreeWithoutAModelIsNoErwinFile) {
  Session session;
  // A tree that is no model is answered with an error member; the query itself does not throw. The
  // next query does throw, as this session then has no file to parse.
  EXPECT_EQ(ask(session, "erwinRead", Json::array({{{"n", "html"}}}))["error"],
            "XML 로 저장한 ERwin 파일만 읽을 수 있습니다 — ERwin 에서 XML 로 저장해 여세요.");
  EXPECT_THROW(ask(session, "erwinParsed", Json::array({true})), CoreError);
}

// The import as the window runs it: each query of the core, then its edit through the server.
TEST(ErwinReader, ThreeAreasBecomeThreeDiagramsWithTheirPlacesAndSubtypeLines) {
  ModelBuilder b("Shop");
  const std::string m = b.model("Shop");
  const std::string first = b.diagram("ERDiagram", "Main", m);
  SessionMember member(b.built());
  Session& s = member.session;
  // Must come first: the read leaves its file in the session, and the erwin queries below take no
  // tree of their own.
  ASSERT_EQ(ask(s, "erwinRead", Json::array({tree("threeAreas")}))["tables"], 5);

  member.run("importParsed", {first, ask(s, "erwinParsed", Json::array({true}))});
  // Position in this list is the area's index, 0 being the diagram that was there before the
  // import. The loop therefore starts at 1, and later k serves for both diagram and area.
  std::vector<std::string> diagrams = {first};
  for (int i = 1; i < 3; ++i) {
    const Json made = member.run("addDiagram", Json::array({ask(s, "erwinNewDiagram", {first, i})}));
    const std::string id = made["rest"]["diagramId"];
    diagrams.push_back(id);
    // The shapes are looked up on the first diagram, which received the tables, so copying has to
    // happen before any leaving view is removed from it.
    const Json ids = ask(s, "erwinAreaShapes", {first, i});
    const Json clip = member.run("copyTables", {first, ids});
    member.run("pasteViews", {id, clip["rest"], nullptr});
  }
  // Empty here because Main holds all five tables, including those also shown on Sales or People.
  const Json leaving = ask(s, "erwinLeaving", Json::array({first}));
  EXPECT_EQ(leaving, Json::array());
  for (std::size_t k = 0; k < diagrams.size(); ++k) {
    const Json moves = ask(s, "erwinMoves", {diagrams[k], k});
    if (!moves.empty()) member.run("arrange", {diagrams[k], moves, Json::array(), true});
    // The query runs once and its answer lives for the whole loop, so the edits made inside do not
    // change the list being walked.
    for (const Json& pair : ask(s, "erwinGeneralizations", Json::array({diagrams[k]})))
      member.run("addSimpleRelationship", {diagrams[k], "Generalization", pair[0], pair[1]});
    if (ask(s, "erwinCanTidy", Json::array({diagrams[k]})) == true) member.run("tidy", {diagrams[k], "lines"});
  }
  // Asking again after the lines are drawn gives nothing, so repeating the step would not double
  // them.
  EXPECT_EQ(ask(s, "erwinGeneralizations", {diagrams[0]}), Json::array()); // drawn once only

  const Model& model = s.model();
  // Finds a table's box on one diagram, as a table may have a shape on several. Gives null when it
  // has none there, which the checks for absent tables rely on. The pointer leads into the model,
  // so no edit may run while it is in use.
  const auto boxAt = [&](const std::string& diagram, const std::string& table) -> const Json* {
    const std::string element = elementNamed(model, "DBTable", table);
    for (const std::string& id : model.shapes.with("element", element))
      if (text(*model.shapes.find(id), "diagram") == diagram) return model.shapes.find(id);
    return nullptr;
  };
  EXPECT_EQ(model.diagrams.size(), 3u);
  EXPECT_EQ(text(*model.diagrams.find(diagrams[1]), "name"), "Sales");
  EXPECT_EQ(text(*model.diagrams.find(diagrams[2]), "parent"), m);
  ASSERT_TRUE(boxAt(diagrams[0], "ITEM"));
  EXPECT_EQ(number(*boxAt(diagrams[0], "ITEM"), "x"), 840);
  EXPECT_EQ(number(*boxAt(diagrams[1], "ITEM"), "y"), 400);
  EXPECT_EQ(number(*boxAt(diagrams[2], "EMPLOYEE"), "y"), 380);
  EXPECT_FALSE(boxAt(diagrams[2], "CUSTOMER"));
  EXPECT_FALSE(boxAt(diagrams[1], "PERSON"));
  // One element in the model, though two diagrams show it: the second line is another view of the
  // same relationship.
  EXPECT_EQ(model.elements.with("type", "Generalization").size(), 1u);
  int subtypeLines = 0;
  for (const std::string& g : model.elements.with("type", "Generalization")) subtypeLines += model.shapes.with("element", g).size();
  EXPECT_EQ(subtypeLines, 2); // on Main and on People
  EXPECT_EQ(model.elements.with("type", "DBForeignKey").size(), 2u);
  // The 3 relationships are the 2 foreign keys plus the 1 generalization.
  EXPECT_EQ(ask(s, "erwinDone", Json::array({3})), "ERwin 파일을 가져왔습니다 — 테이블 5개, 관계 3개, 다이어그램 3장.");
}

TEST(ErwinReader, LeavingViewsAreThoseOutsideTheFirstArea) {
  ModelBuilder b("Shop");
  const std::string first = b.diagram("ERDiagram", "Main", b.model("Shop"));
  SessionMember member(b.built());
  Session& s = member.session;
  // TAG is in no subject area.
  ASSERT_EQ(ask(s, "erwinRead", Json::array({tree("hiddenFk")}))["areas"], Json::array({"Main"}));
  member.run("importParsed", {first, ask(s, "erwinParsed", Json::array({true}))});
  const Json leaving = ask(s, "erwinLeaving", Json::array({first}));
  // Stops the test here if the list is empty, before its first entry is used.
  ASSERT_EQ(leaving.size(), 1u);
  // What leaves is given as shape ids, not element ids: the view goes from the diagram.
  EXPECT_EQ(leaving[0], shapeOf(s.model(), elementNamed(s.model(), "DBTable", "TAG")));
  member.run("removeViews", {first, leaving});
  EXPECT_EQ(ask(s, "erwinLeaving", Json::array({first})), Json::array());
  // The table count stays 3 after TAG's view is removed, and the skipped relationship is named
  // instead of counted among the 2.
  EXPECT_EQ(ask(s, "erwinDone", Json::array({1})), "ERwin 파일을 가져왔습니다 — 테이블 3개, 관계 2개, 다이어그램 1장. 옮기지 못한 관계: R/3.");
}

namespace {

// What a read answers, or the refusal it throws.
template <typename Read> std::string outcome(Read&& read) {
  try {
    return read();
  } catch (const CoreError& e) {
    // The prefix keeps a refusal from passing as an equal answer. Other exception types are not
    // caught and fail the test.
    return std::string("refused: ") + e.what();
  }
}

} // namespace

// The call reads its argument text straight into nodes; it must answer as any call does with its
// arguments parsed and the query run on them, for every fixture and odd shapes of tree and text.
TEST(ErwinReader, TheTextReadAnswersAsTheParsedRead) {
  std::vector<std::string> texts;
  for (const auto& f : erwinfixtures::all()) texts.push_back(Json::array({tree(f.name)}).dump());
  // Left open inside the group's child list; each text using it adds its entities and then closes
  // with ]}]}.
  const std::string model = R"({"n":"EMX:Model","c":[{"n":"EMX:Entity_Groups","c":[)";
  // Both paths must agree on each of these, whether they answer or refuse. In the UTF-8 case, C3
  // announces a two-byte character but 28 is no continuation byte.
  const std::vector<std::string> odd = {
      "[]", "{}", "[1]", "[[]]", "[\"x\"]", "[null, 2]",
      // a later key replaces an earlier one; values of the wrong kind count as absent
      R"([{"n":"erwin","n":"EMX:Model","c":[{"n":"EMX:Entity_Groups","c":[{"n":"EMX:Entity","a":{"name":"A","name":"B","id":7}}]}]}])",
      R"([{"n":"EMX:Model","c":{"n":"EMX:Entity_Groups"}}])",
      R"([{"n":"EMX:Model","c":[1, [2], {"n":"EMX:Entity_Groups","c":[{"n":"EMX:Entity","a":[1],"t":5}]}],"c":[]}])",
      "[" + model + R"({"n":"EMX:Entity","a":{"name":"T","name":{"x":1}},"c":[{"n":"EMX:EntityProps","c":[{"n":"EMX:Name","t":" Named "}]}]}]}]}])",
      "[" + model + R"({"n":"EMX:Entity","a":{"name":"T"}},{"n":"EMX:Entity","a":{"name":"t"}}]}],"extra":{"c":[{"n":"EMX:Entity"}]}}, {"n":"EMX:Model"}])",
      // refusals: nesting, NUL, UTF-8, trailing text, not JSON
      std::string(65, '[') + std::string(65, ']'),
      R"([{"n":"EMX:Model","t":"a\u0000b"}])",
      "[{\"n\":\"\xC3\x28\"}]",
      "[{}] x",
      "[{\"n\":",
  };
  texts.insert(texts.end(), odd.begin(), odd.end());
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 160));
    // Fresh for each text, so a file held from an earlier read cannot colour the next result.
    CoreApi api;
    Session byTree;
    const std::string fromText = outcome([&] { return api.call("imports.erwinRead", text); });
    const std::string fromTree = outcome([&] {
      const Json args = parseEditText(text);
      // The query alone would not make this check, so it is repeated here with the call's own
      // message; the text {} ends up here.
      if (!args.is_array()) throw CoreError(L("'{0}' 의 인자가 목록이 아닙니다", {"imports.erwinRead"}));
      // Dumped to text because the call answers in text, so the comparison covers the exact output
      // and not just equal values.
      return ask(byTree, "erwinRead", args).dump();
    });
    EXPECT_EQ(fromText, fromTree);
  }
}
