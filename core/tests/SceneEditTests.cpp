// Scenes around edits: previews of dragged edits, the edits the palette asks for, line geometry
// and the line menu's proposals, and the marks of a comparison with a past revision.
#include "Comparison.h"
#include "CoreError.h"
#include "EditServer.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "Queries.h"
#include "SampleProject.h"
#include "Scene.h"
#include "SceneLines.h"
#include "SceneTestSupport.h"
#include "SceneTools.h"

#include <gtest/gtest.h>

using namespace kestrova;
using scene::Pt;
using scenetest::ownedBy;
using scenetest::problems;
using scenetest::shapeNamed;

namespace {

// A session on its own copy of a project whose edits go through a server in miniature.
struct Window {
  // The server and the session hold separate models that start equal. An edit has to go through
  // run to reach both; a preview concerns the session alone.
  EditServer server;
  Session session;
  std::string diagram;

  explicit Window(const Model& model) : server(model) {
    // The session gets its model by opening the bytes of a written project, the way a file is
    // opened, instead of being handed the model directly.
    NativeSqlDb db(projectBytes(model));
    session.open(db, "scene.vpp");
    // The ER diagram is only the starting choice; a test can point this at another diagram, as the
    // lifeline test does.
    diagram = erDiagram(model);
  }
  Json ask(const std::string& query, const Json& args) { return queries().at(query)(session, args); }
  // The query answers with JSON text inside a JSON string, so the string is taken out first and
  // then parsed.
  Json scene() { return Json::parse(ask("scene", Json::array({diagram, false, Json::object()})).get<std::string>()); }
  Json preview(const std::string& op, const Json& args) {
    // The edit's arguments are passed as text, which is why they are dumped here. A test that
    // wants to send broken text has to call ask itself.
    return Json::parse(ask("previewPart", Json::array({diagram, op, args.dump(), false, Json::object()})).get<std::string>());
  }
  // Runs an edit as the window does: body, server, answer.
  Json run(const std::string& op, const Json& args) {
    // The calls nest in the order they must run: the session builds the body, the server turns it
    // into an answer, and the session applies that answer. The result carries the focus that some
    // tests read.
    return session.applyAnswer(server.post(session.opBody(op, args, "mtest")));
  }
};

struct Sample {
  // The model must stay the first member: the initialisers of customer and orders read it, and
  // members are initialised in the order they are declared.
  Model model = sampleProject();
  std::string customer = shapeOf(model, elementNamed(model, "DBTable", "customer"));
  std::string orders = shapeOf(model, elementNamed(model, "DBTable", "orders"));
  std::string note;
  std::string line; // customer -> orders
  Sample() {
    // With several notes the last one visited wins. If there were none, note would stay empty.
    for (const auto& [id, e] : model.elements.rows())
      if (text(e, "type") == "NOTE") note = shapeOf(model, id);
    // Only lines that start at customer are looked at, so the direction matters: a line from
    // orders to customer would not be picked.
    for (const std::string& id : model.shapes.with("from", customer))
      if (text(*model.shapes.find(id), "to") == orders) line = id;
  }
};

// Each pair of neighbouring points must share x or y exactly, with no tolerance. (0,0), (0,50),
// (100,50) passes, while (0,0), (10,50) fails; a repeated point passes, and so does a list of
// fewer than two points.
bool axisAligned(const std::vector<Pt>& points) {
  for (size_t i = 1; i < points.size(); ++i)
    if (points[i].x != points[i - 1].x && points[i].y != points[i - 1].y) return false;
  return true;
}

std::vector<Pt> pts(const Json& list) {
  std::vector<Pt> out;
  for (const Json& p : list) out.push_back({p[0].get<double>(), p[1].get<double>()});
  return out;
}

Json ptsJson(const std::vector<Pt>& points) {
  // Starting from an array keeps an empty route as [] instead of null.
  Json out = Json::array();
  for (const Pt& p : points) out.push_back({p.x, p.y});
  return out;
}

} // namespace

TEST(ScenePreview, AMoveShowsTheBoxAndItsLinesWhereTheyWouldBeWithoutChangingTheModel) {
  Sample s;
  Window w(s.model);
  // A full copy is taken first, so that any trace the preview leaves in the session's model shows
  // up in the comparison.
  const Model before = w.session.model();
  const Json full = w.scene();
  const Json preview = w.preview("move", Json::array({Json::array({s.customer}), {30, -10}}));
  EXPECT_EQ(w.session.model(), before);
  EXPECT_TRUE(problems(preview).empty()) << problems(preview).front();

  // Moving a box also moves the ends of the lines attached to it, so the expected set is the box
  // plus every line that has it at either end. The set keeps a line from the box to itself from
  // counting twice.
  std::set<std::string> expected = {s.customer};
  for (const char* end : {"from", "to"})
    for (const std::string& id : s.model.shapes.with(end, s.customer)) expected.insert(id);
  std::set<std::string> shown, hidden;
  for (const Json& shape : preview["shapes"]) shown.insert(shape["id"]);
  for (const Json& id : preview["hide"]) hidden.insert(id);
  // The two lists must match: what the preview redraws is exactly what has to be hidden in the
  // scene beneath it. An id missing from hide would be seen twice, and one missing from shapes
  // would vanish.
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(hidden, expected);

  const Json& was = *shapeNamed(full, s.customer);
  const Json& now = *shapeNamed(preview, s.customer);
  EXPECT_EQ(now["x"].get<double>(), was["x"].get<double>() + 30);
  EXPECT_EQ(now["y"].get<double>(), was["y"].get<double>() - 10);
  EXPECT_EQ(now["width"], was["width"]);
  // The moved line now starts at the moved box.
  const Json& line = *shapeNamed(preview, s.line);
  EXPECT_NE(line["ends"], shapeNamed(full, s.line)->at("ends"));
}

TEST(ScenePreview, EachPreviewedEditShowsOnlyWhatItChanges) {
  Sample s;
  Window w(s.model);
  struct Case {
    const char* op;
    Json args;
    std::set<std::string> hide;
  };
  // These arguments leave out the diagram, because previewPart takes it separately. Arguments
  // given to run for the same operations begin with it.
  const std::vector<Case> cases = {
      {"resize", Json::array({s.note, {{"x", 300}, {"y", 1290}, {"w", 300}, {"h", 120}}}), {s.note}},
      // Bends come without their kind while dragged.
      {"bends", Json::array({s.line, Json::array({{0, 0}, {150, 200}, {0, 0}})}), {s.line}},
      {"caption", Json::array({s.line, {500, 500}}), {s.line}},
      {"connector", Json::array({s.line, Json::array({{0, 0}, {150, 200}, {200, 200}, {0, 0}})}), {s.line}},
      // Nothing changes: nothing to hide, so the canvas draws no preview.
      {"move", Json::array({Json::array({s.customer}), {0, 0}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const Json preview = w.preview(c.op, c.args);
    EXPECT_TRUE(problems(preview).empty());
    std::set<std::string> hidden;
    for (const Json& id : preview["hide"]) hidden.insert(id);
    EXPECT_EQ(hidden, c.hide);
  }
  const Json caption = w.preview("caption", Json::array({s.line, {500, 500}}));
  bool moved = false;
  // The text must land to the right of and below the requested point (500, 500), which tells a
  // moved caption from one that was merely drawn again.
  for (const Json& item : ownedBy(caption, s.line))
    moved |= item["t"] == "text" && item["x"].get<double>() > 500 && item["y"].get<double>() > 500;
  EXPECT_TRUE(moved);
}

TEST(ScenePreview, RefusedEditsFailAndNothingChanges) {
  Sample s;
  Window w(s.model);
  const Model before = w.session.model();
  // Four ways to fail, one kind of error: an unknown shape, a resize of a line, an unknown
  // operation and arguments that do not parse each come out as CoreError.
  EXPECT_THROW(w.preview("move", Json::array({Json::array({"no-such-shape"}), {1, 1}})), CoreError);
  EXPECT_THROW(w.preview("resize", Json::array({s.line, {{"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}}})), CoreError);
  EXPECT_THROW(w.preview("nonsense", Json::array()), CoreError);
  EXPECT_THROW(w.ask("previewPart", Json::array({w.diagram, "move", "{not json", false, Json::object()})), CoreError);
  EXPECT_EQ(w.session.model(), before);
}

TEST(SceneTools, EveryCreateRequestOfTheErPaletteIsAnEditTheExecutorAccepts) {
  Sample s;
  Window w(s.model);
  struct Case {
    Json request;
    std::string op;
    std::string type; // of the new element
  };
  const std::vector<Case> cases = {
      {{{"kind", "table"}, {"at", {400.4, 300.6}}}, "addTable", "DBTable"},
      {{{"kind", "view"}, {"at", {800, 300}}, {"size", {100, 100}}, {"end", {900, 400}}}, "addView", "DBView"},
      {{{"kind", "note"}, {"at", {50, 50}}}, "addNote", "NOTE"},
      {{{"kind", "one-many"}, {"from", s.customer}, {"to", s.orders}, {"at", {1, 1}}}, "addRelationship", "DBForeignKey"},
      {{{"kind", "one-one"}, {"from", s.customer}, {"to", s.orders}}, "addRelationship", "DBForeignKey"},
      {{{"kind", "many-one"}, {"from", s.orders}, {"to", s.customer}}, "addRelationship", "DBForeignKey"},
      {{{"kind", "many-many"}, {"from", s.customer}, {"to", s.customer}}, "addRelationship", "DBForeignKey"},
  };
  // The cases share one window, so each request is made on a diagram that already holds what the
  // earlier cases created.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = w.ask("createRequest", Json::array({w.diagram, c.request.dump()}));
    ASSERT_TRUE(answer.is_array());
    EXPECT_EQ(answer[0], c.op);
    EXPECT_EQ(answer[1], w.diagram);
    // The answer is a flat array with the operation first and its arguments after it. Dropping the
    // first item leaves the argument list, which begins with the diagram, just as run expects.
    const Json applied = w.run(answer[0], Json(answer.begin() + 1, answer.end()));
    ASSERT_TRUE(applied.contains("focus"));
    const std::string shape = applied["focus"]["shapeId"];
    EXPECT_EQ(text(*w.session.model().elements.find(applied["focus"]["nodeId"]), "type"), c.type);
    // The new shape is in the redrawn scene.
    const Json doc = w.scene();
    ASSERT_NE(shapeNamed(doc, shape), nullptr);
    EXPECT_TRUE(problems(doc).empty());
  }
  // A click places the box centred on the point; an area starts at its corner.
  const Json table = w.ask("createRequest", Json::array({w.diagram, Json({{"kind", "table"}, {"at", {400, 300}}}).dump()}));
  // The corner is (400 - 80, 300 - 30), so a table placed by a click is taken to be 160 wide and
  // 60 high.
  EXPECT_EQ(table[2], Json::parse("[320,270]"));
  const Json area = w.ask("createRequest", Json::array({w.diagram, Json({{"kind", "view"}, {"at", {400, 300}}, {"size", {5, 5}}}).dump()}));
  // Even a 5 by 5 area keeps its own corner, (400, 300), and is not treated as a click to centre
  // on.
  EXPECT_EQ(area[2], Json::parse("[400,300]"));
}

// A lifeline (360 high) is placed by its head: the click lands in the middle of the 120 × 40 head,
// so the name stays where the person clicked instead of 180 above it.
TEST(SceneTools, ALifelineClickedInPlacesItsHeadOnThePoint) {
  Sample s;
  Window w(s.model);
  for (const auto& [id, d] : s.model.diagrams.rows())
    if (text(d, "type") == "InteractionDiagram") w.diagram = id;
  ASSERT_FALSE(w.diagram.empty());
  for (const char* tool : {"lifeline", "actor"}) {
    SCOPED_TRACE(tool);
    const Json r = w.ask("createRequest", Json::array({w.diagram, Json({{"kind", tool}, {"at", {400, 300}}}).dump()}));
    ASSERT_TRUE(r.is_array());
    EXPECT_EQ(r[0], "addElement");
    // Half of the 120 by 40 head is taken off the click: 400 - 60 = 340 and 300 - 20 = 280. The
    // position is item 3 here, one place later than in the answer for a table.
    EXPECT_EQ(r[3], Json::parse("[340,280]"));
  }
  // Other tools keep the box centred on the point.
  const Json fragment =
      w.ask("createRequest", Json::array({w.diagram, Json({{"kind", "fragment"}, {"at", {400, 300}}}).dump()}));
  // 400 - 160 and 300 - 80: the whole 320 by 160 box is centred.
  EXPECT_EQ(fragment[3], Json::parse("[240,220]"));
}

TEST(SceneTools, ALineDraggedOutRunsFromWhereTheDragBeganToTheRelease) {
  Sample s;
  Window w(s.model);
  struct Case {
    const char* name;
    Json end;   // the release, a corner of the area at (100, 200) sized 50 × 30
    Json start; // the press: the opposite corner
  };
  for (const Case& c : {Case{"down right", {150, 230}, {100, 200}}, Case{"up left", {100, 200}, {150, 230}},
                        Case{"down left", {100, 230}, {150, 200}}, Case{"up right", {150, 200}, {100, 230}}}) {
    SCOPED_TRACE(c.name);
    // The corner and size are the same in the four cases, so only the release point tells which
    // way the drag went. The press is worked out as the opposite corner: a release at (100, 230)
    // means a start at (150, 200).
    const Json request = {{"kind", "draw-line"}, {"at", {100, 200}}, {"size", {50, 30}}, {"end", c.end}};
    const Json answer = w.ask("createRequest", Json::array({w.diagram, request.dump()}));
    ASSERT_TRUE(answer.is_array());
    EXPECT_EQ(answer[0], "addDrawing");
    EXPECT_EQ(answer[5], Json::array({c.start, c.end}));
  }
}

TEST(SceneTools, RequestsThatMakeNothingAnswerNull) {
  Sample s;
  Window w(s.model);
  const std::vector<Json> requests = {
      {{"kind", "table"}},                                      // no point
      {{"kind", "table"}, {"at", "here"}},                      // not a point
      {{"kind", "class"}, {"at", {1, 1}}},                      // not a tool of this diagram
      {{"kind", "unknown"}, {"at", {1, 1}}},
      {{"kind", "one-many"}, {"from", s.customer}},             // one end only
      {{"kind", "one-many"}, {"from", s.customer}, {"to", s.note}}, // a note is no table
      {{"kind", "one-many"}, {"from", s.customer}, {"to", s.line}}, // nor is a line
      Json::array({"table"}),
  };
  for (const Json& r : requests) {
    SCOPED_TRACE(r.dump());
    // A request that parses but makes no sense is answered with null, so the window can simply do
    // nothing. Only text that is not JSON raises an error, as checked after the loop.
    EXPECT_TRUE(w.ask("createRequest", Json::array({w.diagram, r.dump()})).is_null());
  }
  EXPECT_THROW(w.ask("createRequest", Json::array({w.diagram, "{"})), CoreError);
}

TEST(SceneTools, HintsAndEndsOfTheConnectingTools) {
  Sample s;
  Window w(s.model);
  // `first` is the shape already picked as the first end, or null before anything is picked.
  const auto hint = [&](const char* tool, const Json& first) { return w.ask("toolHint", Json::array({w.diagram, tool, first})); };
  EXPECT_TRUE(hint("table", nullptr).is_string());
  EXPECT_TRUE(hint("one-many", nullptr).is_string());
  // The hint follows the progress of the tool, so it changes once the first end is picked, and it
  // also differs between tools with the same first end.
  EXPECT_NE(hint("one-many", nullptr), hint("one-many", s.customer));
  EXPECT_NE(hint("one-many", s.customer), hint("many-one", s.customer));
  EXPECT_TRUE(hint("class", nullptr).is_null());

  const auto pick = [&](const char* tool, const Json& first, const std::string& shape) {
    return w.ask("pickToolEnd", Json::array({w.diagram, tool, first, shape}));
  };
  // A shape that can serve as the end is answered with its own id, and one that cannot with null.
  EXPECT_EQ(pick("one-many", nullptr, s.customer), s.customer);
  EXPECT_EQ(pick("one-many", s.customer, s.orders), s.orders);
  EXPECT_TRUE(pick("one-many", nullptr, s.note).is_null());
  EXPECT_TRUE(pick("one-many", nullptr, s.line).is_null());
  // The first end is checked again with the second: orders would do, but a note as the first end
  // spoils the pair.
  EXPECT_TRUE(pick("one-many", s.note, s.orders).is_null());
  // The table tool connects nothing, so even a proper table is no end for it.
  EXPECT_TRUE(pick("table", nullptr, s.customer).is_null());
  EXPECT_TRUE(pick("one-many", nullptr, "missing").is_null());
}

TEST(SceneLines, LinesAreTheRoutesTheSceneDraws) {
  Sample s;
  Window w(s.model);
  const Json doc = w.scene();
  const Json lines = w.ask("lines", Json::array({w.diagram}));
  size_t connectors = 0, captions = 0;
  for (const Json& shape : doc["shapes"]) {
    // A shape without the connector key counts as a box and is passed over.
    if (!shape.value("connector", false)) continue;
    ++connectors;
    ASSERT_TRUE(lines.contains(shape["id"]));
    const Json& line = lines[shape["id"].get<std::string>()];
    const std::vector<Pt> p = pts(line["points"]);
    ASSERT_GE(p.size(), 2u);
    // The scene keeps the two ends as one flat list, x and y of the first point and then of the
    // last, so the route is flattened the same way before comparing.
    EXPECT_EQ(Json::array({p.front().x, p.front().y, p.back().x, p.back().y}), shape["ends"]);
    // Each end lies on the edge of its box.
    const Json& record = *s.model.shapes.find(shape["id"]);
    for (const auto& [end, at] : {std::pair{"from", p.front()}, std::pair{"to", p.back()}}) {
      const Json& box = *shapeNamed(doc, text(record, end));
      const double x = box["x"], y = box["y"], r = x + box["width"].get<double>(), b = y + box["height"].get<double>();
      // The point must be within 0.01 of the left or right side and inside the box's height, or
      // within 0.01 of the top or bottom and inside its width. Testing the side alone would accept
      // a point far beyond the corner.
      const bool onEdge = ((std::abs(at.x - x) < 0.01 || std::abs(at.x - r) < 0.01) && at.y >= y - 0.01 && at.y <= b + 0.01) ||
                          ((std::abs(at.y - y) < 0.01 || std::abs(at.y - b) < 0.01) && at.x >= x - 0.01 && at.x <= r + 0.01);
      EXPECT_TRUE(onEdge) << shape["id"] << " " << end;
    }
    // A caption box where the scene draws the line's name.
    bool named = false;
    for (const Json& item : ownedBy(doc, shape["id"])) named |= item["t"] == "text" && item["text"] == shape["label"];
    // This holds in both directions: a line whose name is drawn has a caption box, and a line
    // without a drawn name has none.
    EXPECT_EQ(line.contains("caption"), named) << shape["id"];
    if (named)
      for (const char* k : {"x", "y", "w", "h"}) EXPECT_TRUE(line["caption"][k].is_number());
    captions += named;
  }
  // Without at least one named line the caption checks above would pass with nothing tested.
  EXPECT_GT(captions, 0);
  // The loop finds each drawn line in the answer; equal counts rule out extra lines that the scene
  // does not draw.
  EXPECT_EQ(lines.size(), connectors);
}

TEST(SceneLines, TheLineMenuOffersWhatChangesTheLineAndEachProposalCommits) {
  Sample s;
  Window w(s.model);
  const auto menu = [&](const Json& bend) { return w.ask("lineMenu", Json::array({w.diagram, s.line, bend})); };

  // A straight line: no bends, so only the elbow.
  Json m = menu(nullptr);
  EXPECT_EQ(m["bends"], 0);
  for (const char* absent : {"squareOne", "squareAll", "straighten", "deleteBend"}) EXPECT_FALSE(m.contains(absent)) << absent;
  ASSERT_TRUE(m.contains("elbow"));
  EXPECT_TRUE(axisAligned(pts(m["elbow"])));
  w.run("bends", Json::array({w.diagram, s.line, m["elbow"], "elbow"}));
  // The committed route must equal the proposal point for point, so what the menu offered is what
  // the person gets.
  EXPECT_EQ(w.ask("lines", Json::array({w.diagram}))[s.line]["points"], m["elbow"]);

  // A line with a slanted bend: each proposal where it applies.
  const Json line = w.ask("lines", Json::array({w.diagram}))[s.line];
  const std::vector<Pt> p = pts(line["points"]);
  const Pt a = p.front(), b = p.back();
  // The bend is 37 to the side of the start and 23 off the middle height, so that it makes a
  // slanted route with something to square. The list holds both ends as well as the bend.
  const Json bent = ptsJson({a, {a.x + 37, (a.y + b.y) / 2 + 23}, b});
  w.run("bends", Json::array({w.diagram, s.line, bent, "add"}));
  m = menu(1);
  EXPECT_EQ(m["bends"], 1);
  for (const char* key : {"squareOne", "squareAll", "straighten", "deleteBend"}) ASSERT_TRUE(m.contains(key)) << key;
  EXPECT_FALSE(m.contains("elbow"));
  EXPECT_TRUE(axisAligned(pts(m["squareAll"])));
  // With one bend, deleting it and straightening the line both leave just the two ends.
  EXPECT_EQ(m["deleteBend"].size(), 2u);
  EXPECT_EQ(m["straighten"].size(), 2u);
  // The index counts points along the route from the start, so 0 is an end and 1 the first bend.
  // An index past the last point, such as 9, only leaves the entry out and is no error.
  EXPECT_FALSE(menu(0).contains("squareOne")); // an end is no bend
  EXPECT_FALSE(menu(9).contains("deleteBend"));

  w.run("connector", Json::array({w.diagram, s.line, m["squareAll"], "squareAll"}));
  EXPECT_TRUE(axisAligned(pts(w.ask("lines", Json::array({w.diagram}))[s.line]["points"])));
  // This proposal was made before the line was squared. It can still be committed because it is a
  // complete list of points and not a change relative to the current route.
  w.run("bends", Json::array({w.diagram, s.line, m["straighten"], "straighten"}));
  EXPECT_EQ(menu(nullptr)["bends"], 0);

  EXPECT_TRUE(w.ask("lineMenu", Json::array({w.diagram, s.customer, nullptr})).is_null());
  EXPECT_TRUE(w.ask("lineMenu", Json::array({w.diagram, "missing", 1})).is_null());
}

TEST(SceneLines, SquaringRules) {
  struct Case {
    std::vector<Pt> in;
  };
  // The routes cover slanted bends, a direct diagonal without a bend, one that is square already,
  // and a long one with small offsets. Squaring may move or add bends, but both ends must stay
  // exactly where they were.
  const std::vector<std::vector<Pt>> routes = {
      {{0, 0}, {10, 50}, {100, 60}},
      {{0, 0}, {40, 10}, {60, 80}, {100, 100}},
      {{0, 0}, {100, 100}},
      {{0, 0}, {0, 50}, {100, 50}},
      {{5, 5}, {7, 300}, {300, 310}, {310, 600}, {600, 601}},
  };
  for (const auto& r : routes) {
    const std::vector<Pt> sq = scene::squareRoute(r);
    EXPECT_TRUE(axisAligned(sq));
    EXPECT_EQ(sq.front(), r.front());
    EXPECT_EQ(sq.back(), r.back());
  }
  const std::vector<Pt> one = scene::squareBend({{0, 0}, {40, 10}, {100, 60}}, 1);
  // Between (0,0) and (100,60) the square corners are (100,0) and (0,60). From the bend at (40,10)
  // the squared distances are 3600 + 100 = 3700 and 1600 + 2500 = 4100, so (100,0) is chosen.
  EXPECT_EQ(one[1], (Pt{100, 0})); // the nearer of the two corners
  EXPECT_TRUE(axisAligned(one));

  using scene::Box;
  // These boxes overlap neither across (0 to 100 against 300 to 400) nor down (0 to 50 against 200
  // to 250), so a single corner joins them: three points.
  const auto diagonal = scene::elbowRoute(Box{0, 0, 100, 50}, Box{300, 200, 100, 50});
  ASSERT_TRUE(diagonal);
  EXPECT_EQ(diagonal->size(), 3u);
  EXPECT_TRUE(axisAligned(*diagonal));
  // Here the boxes share the stretch from 60 to 100 across, but their centres are at 50 and 110.
  // The route steps sideways between them, which takes two corners and so four points.
  const auto stacked = scene::elbowRoute(Box{0, 0, 100, 50}, Box{60, 200, 100, 50});
  ASSERT_TRUE(stacked);
  EXPECT_EQ(stacked->size(), 4u);
  EXPECT_TRUE(axisAligned(*stacked));
  // Both centres are at x = 50, so there is nothing to bend and the result is empty.
  EXPECT_FALSE(scene::elbowRoute(Box{0, 0, 100, 50}, Box{0, 200, 100, 50})); // already straight
  EXPECT_FALSE(scene::elbowRoute(Box{0, 0, 100, 50}, Box{50, 20, 100, 50}));  // overlapping
}

TEST(SceneCompare, ShapesThatDifferFromAHeldRevisionAreMarked) {
  Sample s;
  Window w(s.model);
  // The copy has to be taken before the edits below; otherwise the new note and the resized table
  // would be in both models and nothing would be marked.
  Model past = w.session.model();
  // A box that was on the diagram then and is gone now.
  past.shapes.put({{"id", "ghost"}, {"diagram", w.diagram}, {"element", elementNamed(past, "DBTable", "cart")},
                   {"x", 5000}, {"y", 5000}, {"w", 120}, {"h", 60}});
  const Json added = w.run("addNote", Json::array({w.diagram, {10, 10}, "새 메모"}));
  w.run("resize", Json::array({w.diagram, s.orders, {{"x", 0}, {"y", 0}, {"w", 400}, {"h", 300}}}));
  holdComparison(w.session, &past);
  const Json doc = w.scene();
  EXPECT_TRUE(problems(doc).empty());
  // Only a rect owned by the shape, with this colour in `s` and no `f`, counts as the mark, so
  // another item of the same colour does not pass for it.
  const auto outlined = [&](const std::string& shape, const char* color) {
    for (const Json& item : ownedBy(doc, shape))
      if (item["t"] == "rect" && item.value("s", "") == color && !item.contains("f")) return true;
    return false;
  };
  EXPECT_TRUE(outlined(added["focus"]["shapeId"], "#2DA44E"));
  EXPECT_TRUE(outlined(s.orders, "#D29922"));
  EXPECT_FALSE(outlined(s.customer, "#D29922"));
  // The removed box is drawn where it was, dashed, owned by no shape.
  bool ghost = false;
  for (const Json& item : doc["items"])
    ghost |= !item.contains("o") && item["t"] == "rect" && item["x"] == 5000 && item.contains("dash");
  EXPECT_TRUE(ghost);
  // The left edge of the view plus its width must reach 5000 + 120 = 5120, or the removed box
  // would be drawn outside the visible area.
  EXPECT_GE(doc["viewBox"][0].get<double>() + doc["viewBox"][2].get<double>(), 5120);
  // Passing nullptr ends the comparison. The next scene must then show orders without the colour
  // of a changed shape, although its size still differs from the past model.
  holdComparison(w.session, nullptr);
  EXPECT_FALSE([&] {
    const Json plain = w.scene();
    for (const Json& item : ownedBy(plain, s.orders))
      if (item.value("s", "") == "#D29922") return true;
    return false;
  }());
}
