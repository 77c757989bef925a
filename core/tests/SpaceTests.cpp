// The space group: carousel roles and link kinds, floors for "related" and "all", routes with
// their dashes and end marks, card contents, and where a table is drawn in 2D.
#include "ModelBuilder.h"
#include "Queries.h"
#include "SampleProject.h"
#include "SessionMember.h"
#include "Space.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace kestrova;

namespace {

// parent1, parent2 → centre → child → grandchild; "lone" stands apart. Three ER diagrams:
// "one" shows parent1, centre and child; "two" shows child and grandchild; "three" shows lone.
struct Family {
  // The ids below are whatever the builder returned, so a test compares answers with them rather
  // than with names. The builder stays reachable, so a test can add diagrams after the constructor
  // has run.
  ModelBuilder b{"space"};
  std::string root, parent1, parent2, centre, child, grandchild, lone, one, two, three;
  std::string keyParent1, keyChild, keyGrand;
  Family() {
    root = b.model("모델");
    const std::vector<ColumnSpec> cols = {{"id", 27, std::nullopt, std::nullopt, true, false}, {"name", 27}};
    parent1 = b.table(root, "parent1", cols);
    parent2 = b.table(root, "parent2", cols);
    centre = b.table(root, "centre", cols);
    child = b.table(root, "child", cols);
    grandchild = b.table(root, "grandchild", cols);
    lone = b.table(root, "lone", cols);
    // The third argument makes this key identifying. It is the only such key here, and the routes
    // test expects its line solid while the line of keyChild is dashed.
    keyParent1 = b.foreignKey(parent1, centre, true);
    // No id is kept because this key is drawn nowhere, and parent2 is placed on no diagram. The
    // carousel still reaches parent2 through the key, while the floors never show it.
    b.foreignKey(parent2, centre);
    keyChild = b.foreignKey(centre, child);
    keyGrand = b.foreignKey(child, grandchild);
    one = b.diagram("ERDiagram", "one", root);
    two = b.diagram("ERDiagram", "two", root);
    three = b.diagram("ERDiagram", "three", root);
    // placeTable gives back the id of the shape, not of the table, and a line is tied to two
    // shapes. Both tables must therefore be placed before the line between them.
    const std::string sp = b.placeTable(one, parent1, 0, 0);
    const std::string sc = b.placeTable(one, centre, 400, 0);
    const std::string sch = b.placeTable(one, child, 800, 0);
    b.line(one, keyParent1, sp, sc);
    b.line(one, keyChild, sc, sch);
    // The child's second shape is the one table "one" and "two" have in common, which makes the
    // two diagrams related.
    const std::string tc = b.placeTable(two, child, 0, 0);
    const std::string tg = b.placeTable(two, grandchild, 0, 400);
    b.line(two, keyGrand, tc, tg);
    b.placeTable(three, lone, 0, 0);
  }
  const Model& model() { return b.built(); }
};

std::map<std::string, std::string> roles(const Json& carousel) {
  std::map<std::string, std::string> out;
  // An entry without a role becomes an empty string, so it shows up as a mismatch in the
  // comparison instead of throwing.
  for (const Json& p : carousel["placed"]) out[p["id"]] = p.value("role", "");
  return out;
}

std::set<std::string> linkKinds(const Json& answer) {
  std::set<std::string> out;
  // Each link becomes one string such as "a>b:child", so a whole answer can be compared without
  // regard to its order.
  for (const Json& l : answer["links"]) out.insert(l["from"].get<std::string>() + ">" + l["to"].get<std::string>() + ":" + l["kind"].get<std::string>());
  return out;
}

} // namespace

TEST(Space, TheTablesListEveryTableOfTheSample) {
  const Model sample = sampleProject();
  SessionMember member(sample, "sample.vpp");
  const Json answer = queries().at("space.tables")(member.session, Json::array());
  std::set<std::string> listed, expected;
  for (const Json& t : answer) {
    listed.insert(t["id"]);
    EXPECT_TRUE(t["name"].is_string() && t["comment"].is_string());
  }
  for (const std::string& id : sample.elements.with("type", "DBTable")) expected.insert(id);
  EXPECT_EQ(listed, expected);
  // The fixed count keeps the comparison above from passing on two empty sets.
  EXPECT_EQ(listed.size(), 32u);
}

TEST(Space, StartOpensOnTheHintedTableOrTheDiagramsFirst) {
  Family f;
  const Json byElement = space::start(f.model(), f.one, f.child);
  EXPECT_EQ(byElement["focus"], f.child);
  EXPECT_EQ(byElement["depth"], 2);
  // All six tables of the model are counted, although "one" shows only three of them.
  EXPECT_EQ(byElement["tables"], 6);
  // A shape id is accepted as a hint too, and leads to the table the shape draws.
  const std::string shape = shapeOf(f.model(), f.centre);
  EXPECT_EQ(space::start(f.model(), f.one, shape)["focus"], f.centre);
  // Without a hinted element the diagram decides: child was the first table placed on "two".
  EXPECT_EQ(space::start(f.model(), f.two, std::nullopt)["focus"], f.child);
  EXPECT_EQ(space::start(f.model(), std::nullopt, std::nullopt)["focus"], f.parent1);
  EXPECT_TRUE(space::start(Model(), std::nullopt, std::nullopt)["focus"].is_null());
}

TEST(Space, TheCarouselGivesRolesAndLinkKindsByDepth) {
  Family f;
  const Json two = space::carousel(f.model(), f.centre, 2);
  const std::map<std::string, std::string> expected = {{f.centre, "focus"},   {f.parent1, "parent"}, {f.parent2, "parent"},
                                                       {f.child, "child"},    {f.grandchild, "grandchild"}};
  EXPECT_EQ(roles(two), expected);
  // A link runs from the referenced table to the referencing one, and its kind is the role of the
  // end farther from the focus. So centre to child is "child", and child to grandchild is
  // "grandchild".
  EXPECT_EQ(linkKinds(two), (std::set<std::string>{f.parent1 + ">" + f.centre + ":parent", f.parent2 + ">" + f.centre + ":parent",
                                                   f.centre + ">" + f.child + ":child", f.child + ">" + f.grandchild + ":grandchild"}));
  // The centre stands at the origin, parents above, grandchildren below.
  for (const Json& p : two["placed"]) {
    const std::string role = p["role"];
    const double y = p["y"];
    if (role == "focus") EXPECT_EQ(p["x"].get<double>() + y + p["z"].get<double>(), 0);
    if (role == "parent") EXPECT_GT(y, 0);
    if (role == "grandchild") EXPECT_LT(y, 0);
  }
  // One step from centre leaves both parents and the child, hence three links; the grandchild is
  // two keys away.
  const Json one = space::carousel(f.model(), f.centre, 1);
  EXPECT_EQ(roles(one).count(f.grandchild), 0u);
  EXPECT_EQ(one["links"].size(), 3u);
  EXPECT_TRUE(space::carousel(f.model(), "nothing", 2).is_null());
}

TEST(Space, RelatedFloorsShareATableAndAllTakesEveryErDiagram) {
  Family f;
  const Json related = Json::parse(space::layers(f.model(), f.one, "related"));
  // "three" shares no table with "one", so it gets no floor here.
  ASSERT_EQ(related["floors"].size(), 2u);
  EXPECT_EQ(related["floors"][0]["diagram"], f.one);
  EXPECT_EQ(related["floors"][0]["name"], "one");
  EXPECT_EQ(related["floors"][1]["diagram"], f.two);
  EXPECT_GT(related["floors"][0]["y"].get<double>(), related["floors"][1]["y"].get<double>());
  // The child stands on both floors, joined by one "same" link.
  EXPECT_EQ(related["links"], Json::array({{{"from", f.child}, {"to", f.child}, {"kind", "same"}, {"fromLayer", 0}, {"toLayer", 1}}}));
  // Three shapes on "one" and two on "two": the child is counted once for each floor.
  EXPECT_EQ(related["placed"].size(), 5u);
  for (const Json& p : related["placed"]) {
    const Json& floor = related["floors"][p["layer"].get<size_t>()];
    EXPECT_EQ(p["y"], floor["y"]);
    // x and z are the middle of a table, and the floor is centred on the origin. Adding half the
    // table's size to the distance therefore tests its outer edge; h lies along the floor's depth
    // d.
    EXPECT_LE(std::abs(p["x"].get<double>()) + p["w"].get<double>() / 2, floor["w"].get<double>() / 2);
    EXPECT_LE(std::abs(p["z"].get<double>()) + p["h"].get<double>() / 2, floor["d"].get<double>() / 2);
  }
  const Json all = Json::parse(space::layers(f.model(), f.two, "all"));
  ASSERT_EQ(all["floors"].size(), 3u);
  EXPECT_EQ(all["floors"][0]["diagram"], f.two); // the asked diagram on top
  // With no diagram to be related to, every ER diagram gets a floor.
  EXPECT_EQ(Json::parse(space::layers(f.model(), std::nullopt, "related"))["floors"].size(), 3u);
}

TEST(Space, FloorNamesAndIdsOfAnyTextStayJson) {
  Family f;
  const std::string odd = "\"quoted\" \\ back\nslash\ttab 한글";
  const std::string d = f.b.diagram("ERDiagram", odd, f.root);
  f.b.placeTable(d, f.lone, 10.125, -3.5);
  // With exceptions turned off, broken text parses to a discarded value, so the assertion below
  // reports it instead of a throw.
  const Json all = Json::parse(space::layers(f.model(), d, "all"), nullptr, false);
  ASSERT_TRUE(all.is_object());
  EXPECT_EQ(all["floors"][0]["name"], odd);
  EXPECT_EQ(all["placed"][0]["layer"], 0);
  // The comparison above would also accept 0.0, so the integer type is checked apart.
  EXPECT_TRUE(all["placed"][0]["layer"].is_number_integer());
}

TEST(Space, AllStopsAtTwelveFloors) {
  Family f;
  // With the family's three this makes 17 diagrams. The new ones hold no tables, yet they take up
  // floors as well.
  for (int i = 0; i < 14; ++i) f.b.diagram("ERDiagram", "more" + std::to_string(i), f.root);
  EXPECT_EQ(Json::parse(space::layers(f.model(), std::nullopt, "all"))["floors"].size(), space::kMaxFloors);
}

TEST(Space, RoutesFollowTheLinesWithDashesAndEndMarks) {
  Family f;
  const Json layers = Json::parse(space::layers(f.model(), f.one, "related"));
  std::map<std::string, Json> byKey;
  for (const Json& r : layers["routes"]) byKey[r["fk"]] = r;
  // Four keys exist but only three have a line on a diagram, and a route comes from a line.
  ASSERT_EQ(byKey.size(), 3u);
  const Json& identifying = byKey[f.keyParent1];
  EXPECT_FALSE(identifying["dashed"].get<bool>());
  EXPECT_TRUE(byKey[f.keyChild]["dashed"].get<bool>());
  EXPECT_EQ(identifying["from"], f.parent1);
  EXPECT_EQ(identifying["to"], f.centre);
  EXPECT_EQ(identifying["layer"], 0);
  EXPECT_EQ(byKey[f.keyGrand]["layer"], 1);
  ASSERT_GE(identifying["points"].size(), 2u);
  for (const Json& p : identifying["points"]) EXPECT_EQ(p.size(), 2u);
  // The referenced end shows "one" and the child end "zero or many" unless the key says more.
  EXPECT_EQ(identifying["start"], "erd-one");
  EXPECT_EQ(identifying["end"], "erd-zero-many");
}

TEST(Space, EndMarksFollowTheMultiplicities) {
  // Blanks are ignored, "n" means the same as "*", and a lone "*" reads as "0..*". Empty text
  // yields the caller's fallback.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1", "erd-one"},         {"0..1", "erd-zero-one"}, {"1..*", "erd-one-many"}, {"0..*", "erd-zero-many"},
      {"*", "erd-zero-many"},   {"1..n", "erd-one-many"}, {"", "fallback"},         {" 0 .. 1 ", "erd-zero-one"}};
  for (const auto& [text, mark] : cases) EXPECT_EQ(space::endMark(text, "fallback"), mark) << text;
}

TEST(Space, CardsCarryRowsColumnsKeysAndComments) {
  Family f;
  Model& m = f.b.built();
  Json centre = *m.elements.find(f.centre);
  centre["doc"] = "가운데 테이블";
  // The element found was copied, so the edited copy has to be put back before the cards can see
  // the comment.
  m.elements.put(centre);
  // An unknown id and an entry that is not a string are passed over without spoiling the rest, so
  // four entries give two cards.
  const Json answer = space::cards(m, Json::array({f.centre, "nothing", 7, f.parent1}), false);
  EXPECT_EQ(answer["rows"], space::kCardRows);
  ASSERT_EQ(answer["cards"].size(), 2u);
  const Json& card = answer["cards"][f.centre];
  EXPECT_EQ(card["name"], "centre");
  EXPECT_EQ(card["title"], "centre");
  EXPECT_EQ(card["sub"], "가운데 테이블");
  EXPECT_FALSE(card["view"].get<bool>());
  // The flags gather over all columns: "id" supplies the primary key, and the keys from the two
  // parents supply the foreign one.
  bool key = false, foreign = false;
  for (const Json& c : card["columns"]) {
    key = key || c["pk"].get<bool>();
    foreign = foreign || c["fk"].get<bool>();
    EXPECT_TRUE(c["type"].is_string());
  }
  EXPECT_TRUE(key && foreign);
  EXPECT_NE(card["tip"].get<std::string>().find("가운데 테이블"), std::string::npos);
  // The last argument swaps the two headings: the comment becomes the title and the name moves
  // below it.
  const Json commented = space::cards(m, Json::array({f.centre}), true)["cards"][f.centre];
  EXPECT_EQ(commented["title"], "가운데 테이블");
  EXPECT_EQ(commented["sub"], "centre");
  // At most the first 5,000 ids are read.
  Json many = Json::array();
  // Unknown ids use up the limit too, so the valid id behind them is never reached and no card
  // comes back.
  for (size_t i = 0; i < space::kMaxCards; ++i) many.push_back("x");
  many.push_back(f.centre);
  EXPECT_TRUE(space::cards(m, many, false)["cards"].empty());
}

TEST(Space, ShapeOfPrefersTheAskedDiagram) {
  Family f;
  const Json onTwo = space::shapeOf(f.model(), f.two, f.child);
  EXPECT_EQ(onTwo["diagram"], f.two);
  EXPECT_EQ(f.model().shapes.find(onTwo["shape"])->value("element", ""), f.child);
  // "three" does not show the child, so the answer falls back to "one", the first diagram that
  // does.
  EXPECT_EQ(space::shapeOf(f.model(), f.three, f.child)["diagram"], f.one);
  EXPECT_EQ(space::shapeOf(f.model(), std::nullopt, f.grandchild)["diagram"], f.two);
  EXPECT_TRUE(space::shapeOf(f.model(), std::nullopt, "nothing").is_null());
}
