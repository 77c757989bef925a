// The tidy edit in the real executor: what it moves and routes on ER, class and C4 diagrams, that a
// second run changes nothing, and what it refuses.
#include "CoreError.h"
#include "Executor.h"
#include "Layout.h"
#include "ModelBuilder.h"
#include "Rows.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace kestrova;

namespace {

// Builds the message a client would send. The prepare step runs first, on the model as it stands,
// and its box sizes travel in the body, so a body has to be built anew after the model changes.
// The static counter gives each body its own seq and id prefix.
Json bodyOf(const Model& m, const Json& args) {
  static int seq = 0;
  ++seq;
  Json body = {{"op", "tidy"}, {"args", args}, {"client", "t"}, {"seq", seq}, {"ids", "t-" + std::to_string(seq)}};
  const auto& def = operations().at("tidy");
  body["prepared"] = def.prepare(m, args, approximateWidth);
  return body;
}

// Executing only yields the changed rows; applying them here is what lets a later drawn() or
// second tidy() see the new layout.
Json tidy(Model& m, const Json& args) {
  const Json change = execute(m, bodyOf(m, args));
  applyRows(m, change["rows"]);
  return change;
}

// Gives the refusal's message, or "(ran)" when nothing was refused, which contains none of the
// expected fragments and so fails the caller's search. Exceptions other than CoreError pass
// through and fail the test.
std::string refusal(const Model& m, const Json& body) {
  try {
    execute(m, body);
  } catch (const CoreError& e) {
    return e.what();
  }
  return "(ran)";
}

// The diagram as the checks see it: boxes at their drawn sizes, areas open, lines by their ends.
struct Drawn {
  // ids, boxes and open share one index, and at maps a shape id back to it. links and routes share
  // another index, and a link's two ends are indexes into boxes.
  std::vector<std::string> ids;
  std::vector<layout::Box> boxes;
  // True for a shape that may have others inside it, such as a boundary or package, so that the
  // overlap and crossing checks can treat it differently from a solid box.
  std::vector<bool> open;
  std::vector<layout::Link> links;
  std::vector<std::vector<layout::Pt>> routes;
  std::map<std::string, size_t> at;
};

Drawn drawn(const Model& m, const std::string& diagram) {
  Drawn d;
  // Sizes come from the same prepare step and width function that tidy() uses, so the checks
  // measure the boxes that were arranged.
  const Json sizes = operations().at("tidy").prepare(m, Json::array({diagram}), approximateWidth)["sizes"];
  for (const Json* s : m.shapes.ordered()) {
    // A shape with a "from" is a line, not a box. Boxes are gathered in a pass of their own
    // because the line pass below looks up both ends in d.at.
    if (text(*s, "diagram") != diagram || s->contains("from")) continue;
    const std::string id = text(*s, "id");
    d.at[id] = d.ids.size();
    d.ids.push_back(id);
    d.boxes.push_back({number(*s, "x"), number(*s, "y"), sizes[id][0].get<double>(), sizes[id][1].get<double>()});
    const Json* e = m.elements.find(text(*s, "element"));
    const std::string type = e ? text(*e, "type") : "";
    d.open.push_back(type.find("Boundary") != std::string::npos || type == "C4modelGroup" || type == "C4modelDeploymentNode" ||
                     type == "SubjectArea" || type == "Package");
  }
  for (const Json* s : m.shapes.ordered()) {
    if (text(*s, "diagram") != diagram || !s->contains("from")) continue;
    // Skips a line whose end is not a box of this diagram. Without the test, d.at[...] would
    // insert the missing id with index 0 and tie the line to the first box.
    if (!d.at.count(text(*s, "from")) || !d.at.count(text(*s, "to"))) continue;
    d.links.push_back({d.at[text(*s, "from")], d.at[text(*s, "to")]});
    std::vector<layout::Pt> r;
    // A line without points still adds an empty route, which keeps routes in step with links.
    for (const Json& p : s->value("points", Json::array())) r.push_back({p[0].get<double>(), p[1].get<double>()});
    d.routes.push_back(r);
  }
  return d;
}

// Tables with foreign keys: each after the first refers to one or two earlier ones.
Model tables(int count, std::string& diagram) {
  ModelBuilder b("shop");
  const std::string root = b.model("m");
  // The diagram's id goes back through the reference parameter, since the return value is the
  // model.
  diagram = b.diagram("ERDiagram", "er", root);
  std::vector<std::string> ids, shapes;
  for (int i = 0; i < count; ++i) {
    ids.push_back(b.table(root, "t" + std::to_string(i), {{"id", 27, {}, {}, true, false}, {"name", 27}}));
    shapes.push_back(b.placeTable(diagram, ids.back(), (i * 37) % 500, (i * 53) % 400)); // heaped up
  }
  for (int i = 1; i < count; ++i) {
    // A remainder by i is below i, so a foreign key points to an earlier table and the references
    // form no cycle. The check that parents stand above children depends on that.
    const int p = (i * 7) % i;
    b.line(diagram, b.foreignKey(ids[p], ids[i]), shapes[p], shapes[i]);
    // The second parent comes at i = 3, 6, 9 and so on. For 60 tables that is 19 more lines
    // besides the 59 first ones, 78 in all.
    if (i % 3 == 0) {
      const int q = (i * 5 + 1) % i;
      if (q != p) b.line(diagram, b.foreignKey(ids[q], ids[i]), shapes[q], shapes[i]);
    }
  }
  return b.built();
}

// Returns the first match, or an empty id when no diagram has the name.
std::string diagramNamed(const Model& m, const std::string& name) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "name") == name) return id;
  return {};
}

} // namespace

TEST(Tidy, TablesOfAnErDiagramLandInLayersClearOfEachOtherAndTheirLines) {
  std::string diagram;
  Model m = tables(60, diagram);
  const Json change = tidy(m, {diagram, "tables"});
  EXPECT_EQ(change["label"], "자동 정리");
  EXPECT_EQ(change["rest"]["tables"], 60);
  // The 59 first foreign keys alone would give 59, so a larger count shows that lines of second
  // keys were routed as well.
  EXPECT_GT(change["rest"]["routed"].get<int>(), 59);
  const Drawn d = drawn(m, diagram);
  EXPECT_EQ(layout::overlaps(d.boxes, d.open), 0);
  EXPECT_EQ(layout::segmentsThroughBoxes(d.boxes, d.open, d.links, d.routes), 0);
  // Compares the parent's lower edge with the child's upper edge, so the two must be in separate
  // layers with a gap, not merely have their tops in order.
  for (const auto& l : d.links) EXPECT_LT(d.boxes[l.from].bottom(), d.boxes[l.to].y) << "parent above child";
  for (const auto& b : d.boxes) EXPECT_EQ(b.x, std::round(b.x));

  // Arranged once, arranged for good.
  const Json again = tidy(m, {diagram, "tables"});
  // The second run starts from the applied result and must produce no rows and no label, while its
  // routed count stays the same: that number tells how many lines were handled, not how many
  // changed.
  EXPECT_EQ(again["rows"].size(), 0u);
  EXPECT_EQ(again.value("label", ""), "");
  EXPECT_EQ(again["rest"]["routed"], change["rest"]["routed"]);
  // Routing the lines alone must agree with the routes found together with the layout; otherwise
  // switching modes would keep altering a tidy diagram.
  EXPECT_EQ(tidy(m, {diagram, "lines"})["rows"].size(), 0u);
}

TEST(Tidy, LinesAloneLeaveEveryBoxWhereItIs) {
  Model m = sampleProject();
  const std::string diagram = erDiagram(m);
  // Positions are copied as numbers before the edit, because tidy() changes the shapes in place.
  std::map<std::string, std::pair<double, double>> before;
  for (const auto& [id, s] : m.shapes.rows())
    if (text(s, "diagram") == diagram && !s.contains("from")) before[id] = {number(s, "x"), number(s, "y")};
  const Json change = tidy(m, {diagram, "lines"});
  EXPECT_EQ(change["rest"]["moved"], 0);
  EXPECT_FALSE(change["rest"].contains("tables"));
  for (const Json& row : change["rows"]) {
    // A row's "set" holds the fields being changed, so an x here would mean a box was moved.
    EXPECT_FALSE(row["set"].contains("x"));
    EXPECT_TRUE(row["set"].contains("points"));
  }
  for (const auto& [id, at] : before) {
    // Exact equality is intended: a box left alone must not even be rounded to whole coordinates.
    EXPECT_EQ(number(*m.shapes.find(id), "x"), at.first);
    EXPECT_EQ(number(*m.shapes.find(id), "y"), at.second);
  }
  EXPECT_EQ(tidy(m, {diagram, "lines"})["rows"].size(), 0u);
}

TEST(Tidy, AroundACentreTableTheCentreStaysAndTheRestGathersAroundIt) {
  for (const char* layout : {"layered", "radial"}) {
    SCOPED_TRACE(layout);
    std::string diagram;
    Model m = tables(25, diagram);
    const std::string centre = shapeOf(m, elementNamed(m, "DBTable", "t3"));
    // A copy, not a reference, as the row it is compared with may be rewritten by tidy().
    const Json frame = *m.shapes.find(centre);
    // The four-argument form names the centre by its shape id, not its element id, and then the
    // layout. A null centre, as in the C4 test, leaves it unchosen.
    const Json change = tidy(m, {diagram, "tables", centre, layout});
    EXPECT_EQ(change["label"], "자동 정리");
    EXPECT_EQ(number(*m.shapes.find(centre), "x"), number(frame, "x"));
    EXPECT_EQ(number(*m.shapes.find(centre), "y"), number(frame, "y"));
    const Drawn d = drawn(m, diagram);
    EXPECT_EQ(layout::overlaps(d.boxes, d.open), 0);
    EXPECT_EQ(layout::segmentsThroughBoxes(d.boxes, d.open, d.links, d.routes), 0);
    EXPECT_EQ(tidy(m, {diagram, "tables", centre, layout})["rows"].size(), 0u);
  }
}

TEST(Tidy, C4LayoutsFitBoundariesAroundWhatTheyHold) {
  for (const char* layout : {"down", "right", "grid", "radial"}) {
    SCOPED_TRACE(layout);
    Model m = sampleProject();
    const std::string diagram = diagramNamed(m, "쇼핑몰 컨테이너");
    ASSERT_FALSE(diagram.empty());
    const Drawn before = drawn(m, diagram);
    tidy(m, {diagram, "tables", nullptr, layout});
    const Drawn d = drawn(m, diagram);
    EXPECT_EQ(layout::overlaps(d.boxes, d.open), 0);
    EXPECT_EQ(layout::segmentsThroughBoxes(d.boxes, d.open, d.links, d.routes), 0);
    // What stood in the boundary still does, and the boundary is no bigger than it needs.
    size_t area = d.ids.size();
    // Finds the boundary by its open flag; were there several, the last would be taken. The size
    // serves as the "none found" value, which the assertion rejects before it is used as an index.
    for (size_t i = 0; i < d.ids.size(); ++i)
      if (d.open[i]) area = i;
    ASSERT_LT(area, d.ids.size());
    for (size_t i = 0; i < d.ids.size(); ++i) {
      if (i == area) continue;
      // Old and new boxes are paired by index, which relies on tidy() neither adding, removing nor
      // reordering the shapes.
      const layout::Box &b = before.boxes[i], &a = before.boxes[area];
      const bool wasIn = b.x >= a.x && b.y >= a.y && b.right() <= a.right() && b.bottom() <= a.bottom();
      const layout::Box &nb = d.boxes[i], &na = d.boxes[area];
      // Stricter than the test on the old layout: touching the edge counted as inside before, but
      // afterwards the contents must keep clear of it on all four sides.
      const bool isIn = nb.x > na.x && nb.y > na.y && nb.right() < na.right() && nb.bottom() < na.bottom();
      EXPECT_EQ(wasIn, isIn) << d.ids[i];
      // Not being inside is too weak for an outsider, since a box lying across the border would
      // pass; it must not touch the boundary's area at all.
      if (!wasIn) EXPECT_FALSE(layout::overlap(nb, na)) << d.ids[i];
    }
    EXPECT_EQ(tidy(m, {diagram, "tables", nullptr, layout})["rows"].size(), 0u);
  }
}

TEST(Tidy, ARadialC4LayoutTakesTheChosenHub) {
  Model m = sampleProject();
  const std::string diagram = diagramNamed(m, "쇼핑몰 컨텍스트");
  const std::string hub = shapeOf(m, elementNamed(m, "C4modelSoftwareSystem", "Shop"));
  const Json change = tidy(m, {diagram, "tables", hub, "radial"});
  // The count is reported as "tables" for C4 boxes too.
  EXPECT_EQ(change["rest"]["tables"].get<int>(), 2);
  const Drawn d = drawn(m, diagram);
  EXPECT_EQ(layout::overlaps(d.boxes, d.open), 0);
}

TEST(Tidy, RefusesWhatItCannotArrange) {
  Model m = sampleProject();
  const std::string er = erDiagram(m);
  const std::string sequence = [&] {
    for (const auto& [id, d] : m.diagrams.rows())
      if (text(d, "type") == "InteractionDiagram") return id;
    return std::string();
  }();
  const std::string c4 = diagramNamed(m, "쇼핑몰 컨테이너");
  const std::string table = shapeOf(m, elementNamed(m, "DBTable", "customer"));
  const std::string c4Line = [&] {
    for (const auto& [id, s] : m.shapes.rows())
      if (text(s, "diagram") == c4 && s.contains("from")) return id;
    return std::string();
  }();
  const std::string foreignFk = [&] {
    for (const auto& [id, s] : m.shapes.rows())
      if (text(s, "diagram") == er && s.contains("from")) return id;
    return std::string();
  }();
  const std::string state = [&] {
    for (const auto& [id, d] : m.diagrams.rows())
      if (text(d, "type") == "StateDiagram") return id;
    return std::string();
  }();
  // Swaps the sizes after prepare has run, so that values it would not measure itself reach the
  // executor's own checks.
  const auto withSizes = [&](const Json& args, const Json& sizes) {
    Json body = bodyOf(m, args);
    body["prepared"]["sizes"] = sizes;
    return body;
  };
  const auto without = [&](const Json& args) {
    Json body = bodyOf(m, args);
    body.erase("prepared");
    return body;
  };
  // NaN needs its own case because both "below 1" and "above 20000" are false for it, so a range
  // check written that way would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    Json body;
    const char* says;
  };
  // Each case names a fragment of the message it expects, so a refusal for another reason fails as
  // well. The unknown diagram is put in after the body is built, which lets prepare work on a real
  // one.
  const std::vector<Case> cases = {
      {"unknown diagram", [&] { Json b = bodyOf(m, {er, "lines"}); b["args"] = {"nope", "lines"}; return b; }(), "없습니다"},
      {"sequence diagram", bodyOf(m, {sequence, "lines"}), "자동 정리할 수 없습니다"},
      {"tables on a state diagram", bodyOf(m, {state, "tables"}), "자동 정리할 수 없습니다"},
      {"unknown mode", bodyOf(m, {er, "boxes"}), "알 수 없는 정리 방식"},
      {"three arguments", bodyOf(m, {er, "tables", table}), "인자"},
      {"centre with lines", bodyOf(m, {er, "lines", table, "layered"}), "배치까지"},
      {"C4 layout on ER", bodyOf(m, {er, "tables", table, "grid"}), "알 수 없는 배치"},
      {"unknown C4 layout", bodyOf(m, {c4, "tables", nullptr, "spiral"}), "알 수 없는 배치"},
      {"centre not on the diagram", bodyOf(m, {er, "tables", "s999999", "layered"}), "없습니다"},
      {"centre from another diagram", bodyOf(m, {c4, "tables", table, "radial"}), "없습니다"},
      {"a line as centre", bodyOf(m, {er, "tables", foreignFk, "layered"}), "없습니다"},
      {"a relationship as hub", bodyOf(m, {c4, "tables", c4Line, "radial"}), "없습니다"},
      {"sizes missing", without({er, "tables"}), "크기가 없습니다"},
      {"size not finite", withSizes({er, "tables"}, {{table, {nan, 40}}}), "1 에서 20000"},
      {"size too large", withSizes({er, "tables"}, {{table, {20001, 40}}}), "1 에서 20000"},
      {"size below one", withSizes({er, "tables"}, {{table, {0.5, 40}}}), "1 에서 20000"},
      {"size of a foreign shape", withSizes({c4, "tables"}, {{table, {100, 40}}}), "상자가 아닌"},
      {"size not a pair", withSizes({er, "tables"}, {{table, {100}}}), "[너비, 높이]"},
  };
  for (const Case& c : cases) {
    const std::string said = refusal(m, c.body);
    EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
    // The client's own check refuses it before sending too.
    EXPECT_THROW(dryRun(m, c.body), CoreError) << c.what;
  }
}

TEST(Tidy, RefusesADiagramTooLargeToArrange) {
  ModelBuilder b("big");
  const std::string root = b.model("m");
  const std::string diagram = b.diagram("ERDiagram", "er", root);
  const std::string note = b.note(root, "n");
  // One note is placed 5001 times, since the limit concerns shapes on the diagram, not elements in
  // the model.
  for (int i = 0; i < 5001; ++i) b.place(diagram, note, i, 0, 10, 10);
  // The body is written by hand with an empty size table, so prepare is not run on the huge
  // diagram and the refusal has to come from the executor.
  Json body = {{"op", "tidy"}, {"args", {diagram, "lines"}}, {"client", "t"}, {"seq", 1}, {"ids", "t-1"},
               {"prepared", {{"sizes", Json::object()}}}};
  EXPECT_NE(refusal(b.built(), body).find("너무 커서"), std::string::npos);
}

TEST(Tidy, TheClientsCheckReadsTheArgumentsWithoutArranging) {
  std::string diagram;
  Model m = tables(30, diagram);
  // A full copy, so the comparison below would notice a change anywhere in the model, not just in
  // this diagram's shapes.
  const Model before = m;
  EXPECT_NO_THROW(dryRun(m, bodyOf(m, {diagram, "tables"})));
  EXPECT_TRUE(m == before);
}
