// The element clipboard against the sample project: copying answers clip data and changes
// nothing; pasting places views in another diagram and copies in the same one, never across
// projects; a cut and a paste bring the boxes back with their relationship lines.
#include "Clipboard.h"
#include "CoreError.h"
#include "ModelBuilder.h"
#include "ModelCheck.h"
#include "Queries.h"
#include "Rows.h"
#include "SampleProject.h"

#include "OpTestSupport.h"

#include <gtest/gtest.h>

using namespace kestrova;
using namespace optest;

namespace {

// Gives either the lines or the boxes of a diagram. The pointers lead to the model's own records,
// not to copies.
std::vector<const Json*> shapesOn(const Model& m, const std::string& diagram, bool lines) {
  std::vector<const Json*> out;
  for (const std::string& id : m.shapes.with("diagram", diagram)) {
    const Json* s = m.shapes.find(id);
    // A shape counts as a line when it has both ends. Everything else, notes and packages
    // included, counts as a box.
    if ((s->contains("from") && s->contains("to")) == lines) out.push_back(s);
  }
  return out;
}

// Answers the first shape showing the element on this diagram, or nullptr when there is none, so
// tests also use it as a yes or no.
const Json* shownOn(const Model& m, const std::string& diagram, const std::string& element) {
  for (const std::string& id : m.shapes.with("element", element))
    if (text(*m.shapes.find(id), "diagram") == diagram) return m.shapes.find(id);
  return nullptr;
}

// A sample project with the ids the tests need. Members are initialised in the order they are
// declared, so the model must stay first: the lines below it read from it.
struct Shop {
  Model m = sampleProject();
  std::string erd = erDiagram(m);
  std::string customer = elementNamed(m, "DBTable", "customer");
  std::string orders = elementNamed(m, "DBTable", "orders");
  std::string customerBox = shapeOf(m, customer);
  std::string ordersBox = shapeOf(m, orders);
  std::string other; // a second ER diagram in the same model

  Shop() {
    // The new diagram gets the same parent as the first one, which keeps both in one model. run
    // applies the change to m, whereas execute, used for copying, just answers it.
    const Json made = run(m, "addDiagram", {{{"name", "둘째"}, {"kind", "ERDiagram"},
                                             {"parent", {{"model", text(*m.diagrams.find(erd), "parent")}}}}});
    other = made["rest"]["diagramId"];
  }
  Json copy() { return execute(m, body("copyTables", {erd, {customerBox, ordersBox}}))["rest"]; }
};

} // namespace

TEST(Clipboard, CopyAnswersTheClipAndChangesNothing) {
  Shop s;
  // The customer box is chosen twice, yet the clip must hold two tables, in the order they were
  // chosen.
  const Json change = execute(s.m, optest::body("copyTables", {s.erd, {s.customerBox, s.ordersBox, s.customerBox}}));
  EXPECT_TRUE(change["rows"].empty());
  const Json& clip = change["rest"];
  EXPECT_EQ(clip["project"], projectIdOf(s.m).value());
  EXPECT_EQ(clip["cut"], false);
  ASSERT_EQ(clip["tables"].size(), 2u);
  EXPECT_EQ(clip["tables"][0]["id"], s.customer);
  EXPECT_EQ(clip["tables"][0]["name"], "customer");
  EXPECT_EQ(clip["tables"][0]["type"], "DBTable");
  EXPECT_EQ(clip["tables"][1]["id"], s.orders);
  // Only lines chosen: nothing to copy.
  const std::string line = shapesOn(s.m, s.erd, true).front()->value("id", "");
  // A line alone leaves nothing to put in a clip, and the operation answers with a message instead
  // of an empty clip.
  EXPECT_EQ(refusal(s.m, "copyTables", {s.erd, {line}}), "복사할 테이블 · 뷰가 없습니다");
}

// One clip is pasted twice, and pasteHow names the way that suits each diagram: "view" where the
// tables are not shown yet, "copy" where they already are.
TEST(Clipboard, PasteInAnotherDiagramMakesViewsAndInTheSameOneCopies) {
  Shop s;
  const Json clip = s.copy();
  const std::vector<std::string> ids = {s.customer, s.orders};
  EXPECT_EQ(pasteHow(s.m, s.other, ids), "view");
  EXPECT_EQ(pasteHow(s.m, s.erd, ids), "copy");

  // Views: the same elements, their frames kept relative to the point, their relationship drawn.
  const size_t elements = s.m.elements.size();
  // The point is where the top left corner of the copied group lands. With boxes at x 40 and 200,
  // the left edge is 40, so they would land at 100 and 260 and keep their distance of 160.
  const Json views = run(s.m, "pasteViews", {s.other, clip, {100, 50}});
  EXPECT_EQ(views["label"], "붙여넣기");
  EXPECT_EQ(s.m.elements.size(), elements);
  const Json* c = shownOn(s.m, s.other, s.customer);
  const Json* o = shownOn(s.m, s.other, s.orders);
  ASSERT_TRUE(c && o);
  const Json* c0 = s.m.shapes.find(s.customerBox);
  const Json* o0 = s.m.shapes.find(s.ordersBox);
  // The group's corner is worked out per axis, so left may come from one box and top from the
  // other.
  const double left = std::min(number(*c0, "x"), number(*o0, "x")), top = std::min(number(*c0, "y"), number(*o0, "y"));
  EXPECT_EQ(number(*c, "x"), number(*c0, "x") - left + 100);
  EXPECT_EQ(number(*o, "y"), number(*o0, "y") - top + 50);
  EXPECT_EQ(number(*c, "w"), number(*c0, "w"));
  const auto lines = shapesOn(s.m, s.other, true);
  // The clip was made from two boxes and no line. The line here is drawn because the
  // relationship's two ends are now both on the diagram.
  ASSERT_EQ(lines.size(), 1u);
  const Json& fk = *s.m.elements.find(text(*lines[0], "element"));
  EXPECT_EQ(text(fk, "from"), s.customer);
  EXPECT_EQ(text(fk, "to"), s.orders);
  EXPECT_EQ(views["focus"]["shapeId"], c->value("id", ""));
  // The views just pasted change the answer for this diagram from "view" to "copy".
  EXPECT_EQ(pasteHow(s.m, s.other, ids), "copy");
  EXPECT_EQ(refusal(s.m, "pasteViews", {s.other, clip, nullptr}), "붙여넣을 것이 없습니다 — 모두 이 다이어그램에 이미 있습니다");

  // Copies: new tables with their columns and the relationship between them, beside the originals.
  const size_t boxes = shapesOn(s.m, s.erd, false).size(), links = shapesOn(s.m, s.erd, true).size();
  // Without a point the copies go beside the originals, 30 further right, as checked below.
  run(s.m, "pasteCopies", {s.erd, clip, nullptr});
  const std::string copy = elementNamed(s.m, "DBTable", "customer_1");
  const std::string ordersCopy = elementNamed(s.m, "DBTable", "orders_1");
  EXPECT_EQ(s.m.elements.with("parent", copy).size(), s.m.elements.with("parent", s.customer).size());
  EXPECT_EQ(number(*shownOn(s.m, s.erd, copy), "x"), number(*c0, "x") + 30);
  EXPECT_EQ(shapesOn(s.m, s.erd, false).size(), boxes + 2);
  // One more line and no others: relationships from the originals to tables outside the clip are
  // not drawn for the copies.
  ASSERT_EQ(shapesOn(s.m, s.erd, true).size(), links + 1);
  bool joined = false;
  for (const auto& [id, e] : s.m.elements.rows())
    if (text(e, "from") == copy && text(e, "to") == ordersCopy) {
      joined = true;
      // The column pairs must lead to the copies' own columns. If they kept the old ids, the new
      // relationship would join the original tables' columns.
      for (const Json& pair : e["mapping"]) {
        EXPECT_EQ(text(*s.m.elements.find(pair["parentColumn"]), "parent"), copy);
        EXPECT_EQ(text(*s.m.elements.find(pair["childColumn"]), "parent"), ordersCopy);
      }
    }
  EXPECT_TRUE(joined);
  EXPECT_TRUE(checkModel(s.m)["ok"].get<bool>()) << checkModel(s.m)["problems"].dump();
}

// The customer table is chosen twice over, by its own box and through the package that owns it.
// The table count may rise by just one.
TEST(Clipboard, AnElementCopiedWithItsPackageIsCopiedOnce) {
  Shop s;
  // A package on the diagram that owns the customer table.
  const std::string model = text(*s.m.elements.find(s.customer), "parent");
  // Puts the customer table under a new package and gives that package a box, so that both can be
  // chosen on the same diagram.
  applyRows(s.m, Json::array({row::insert("elements", {{"id", "pk1"}, {"type", "Package"}, {"name", "고객"}, {"parent", model}}),
                              row::insert("shapes", {{"id", "pkbox"}, {"diagram", s.erd}, {"element", "pk1"}, {"x", 0},
                                                     {"y", 0}, {"w", 600}, {"h", 400}}),
                              row::update("elements", s.customer, {{"parent", "pk1"}})}));
  const size_t tables = s.m.elements.with("type", "DBTable").size();
  const Json clip = execute(s.m, optest::body("copyTables", {s.erd, {s.customerBox, "pkbox"}}))["rest"];
  run(s.m, "pasteCopies", {s.erd, clip, nullptr});
  ASSERT_EQ(s.m.elements.with("type", "DBTable").size(), tables + 1);
  const std::string package = elementNamed(s.m, "Package", "고객_1");
  std::string copy;
  // Takes the last child listed; the copied package is expected to hold the one table.
  for (const std::string& id : s.m.elements.with("parent", package)) copy = id;
  ASSERT_FALSE(copy.empty());
  // The package's copy got the suffix "_1", while the table inside it keeps its plain name.
  EXPECT_EQ(text(*s.m.elements.find(copy), "name"), "customer");
  EXPECT_TRUE(shownOn(s.m, s.erd, copy));
  EXPECT_TRUE(checkModel(s.m)["ok"].get<bool>()) << checkModel(s.m)["problems"].dump();
}

TEST(Clipboard, AClipOfAnotherProjectIsRefused) {
  Shop s;
  Json clip = s.copy();
  // The null value stands for a clip that does not say where it came from. Its round removes the
  // field the first round set, and both ways of pasting must refuse either clip.
  for (const Json& project : {Json("another"), Json()}) {
    if (project.is_null()) clip.erase("project");
    else clip["project"] = project;
    for (const char* op : {"pasteViews", "pasteCopies"})
      EXPECT_EQ(refusal(s.m, op, {s.other, clip, nullptr}), "다른 프로젝트에서 복사한 것은 붙여넣을 수 없습니다") << op;
  }
}

TEST(Clipboard, CutAndPasteBringBackTheBoxesWithTheirRelationships) {
  Shop s;
  // A full copy from before the cut. The box's old record is read from it later, when the cut has
  // removed the box from the working model.
  const Model before = s.m;
  const size_t lines = shapesOn(s.m, s.erd, true).size();
  const Json cut = run(s.m, "cutTables", {s.erd, {s.customerBox}});
  const Json clip = cut["rest"]["clip"];
  EXPECT_EQ(clip["cut"], true);
  EXPECT_EQ(cut["label"], "잘라내기");
  EXPECT_FALSE(shownOn(s.m, s.erd, s.customer));
  EXPECT_LT(shapesOn(s.m, s.erd, true).size(), lines);
  // Cutting takes away the box and its lines, but the table itself stays in the model. That is why
  // a paste can bring it back as a view.
  EXPECT_TRUE(s.m.elements.has(s.customer));
  EXPECT_EQ(s.m.elements.size(), before.elements.size());

  EXPECT_EQ(pasteHow(s.m, s.erd, {s.customer}), "view");
  // With no point given, the view returns to its old place, unlike the copies, which are set 30
  // aside.
  run(s.m, "pasteViews", {s.erd, clip, nullptr});
  const Json* back = shownOn(s.m, s.erd, s.customer);
  ASSERT_TRUE(back);
  const Json* was = before.shapes.find(s.customerBox);
  EXPECT_EQ(number(*back, "x"), number(*was, "x"));
  EXPECT_EQ(number(*back, "y"), number(*was, "y"));
  // The clip held the customer table alone, so its lines to tables that stayed on the diagram must
  // have been drawn again.
  EXPECT_EQ(shapesOn(s.m, s.erd, true).size(), lines);
  EXPECT_TRUE(checkModel(s.m)["ok"].get<bool>());
  // The same clip pastes again elsewhere.
  run(s.m, "pasteViews", {s.other, clip, {0, 0}});
  EXPECT_TRUE(shownOn(s.m, s.other, s.customer));
}

// Duplicating needs no clip: the operation takes the chosen boxes directly. The focus names the
// new element and not its shape, as pasteViews does.
TEST(Clipboard, DuplicatePlacesCopiesBeside) {
  Shop s;
  const Json change = run(s.m, "duplicateTables", {s.erd, {s.customerBox}});
  EXPECT_EQ(change["label"], "복제");
  const std::string copy = elementNamed(s.m, "DBTable", "customer_1");
  EXPECT_EQ(change["focus"]["nodeId"], copy);
  EXPECT_EQ(number(*shownOn(s.m, s.erd, copy), "y"), number(*s.m.shapes.find(s.customerBox), "y") + 30);
}

TEST(Clipboard, QueriesDrawTheChosenShapesAndWriteTheirDdl) {
  Shop s;
  Session session;
  session.model() = s.m;
  // The queries take the chosen ids as JSON text inside their arguments, hence the dump calls
  // below.
  const Json ids = Json::array({s.customerBox, s.ordersBox});
  const Json picked = queries().at("clipboard.selection")(session, {s.erd, ids.dump(), Json::object()});
  // Counts the boxes that were chosen. The scene checked further down has 3 shapes, because the
  // line between them is drawn too.
  EXPECT_EQ(picked["shapes"], 2);
  EXPECT_NE(picked["text"].get<std::string>().find("<svg"), std::string::npos);
  EXPECT_GT(picked["width"].get<int>(), 0);
  // The two boxes and the one line between them.
  EXPECT_EQ(picked["scene"]["shapes"].size(), 3u);

  // The answer is itself a string and goes unchanged into the DDL query. For a choice of lines
  // alone it is null, as checked below.
  const Json tables = queries().at("clipboard.tables")(session, {s.erd, ids.dump()});
  ASSERT_TRUE(tables.is_string());
  const std::string ddl = queries().at("clipboard.ddl")(session, Json::array({tables})).get<std::string>();
  EXPECT_NE(ddl.find("CREATE TABLE customer"), std::string::npos) << ddl;
  EXPECT_NE(ddl.find("CREATE TABLE orders"), std::string::npos);
  const std::string line = shapesOn(s.m, s.erd, true).front()->value("id", "");
  EXPECT_TRUE(queries().at("clipboard.tables")(session, {s.erd, Json::array({line}).dump()}).is_null());

  EXPECT_EQ(queries().at("clipboard.projectId")(session, Json::array()), projectIdOf(s.m).value());
  EXPECT_EQ(queries().at("clipboard.pasteHow")(session, {s.other, Json::array({s.customer}).dump()}), "view");
}
