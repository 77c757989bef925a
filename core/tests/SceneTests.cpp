// Scenes of whole diagrams: the format's rules on every diagram of the sample project, boxes big
// enough for what they show, colours in both appearances, and the window's drawing options.
#include "CoreApi.h"
#include "DataTypes.h"
#include "ModelBuilder.h"
#include "Notation.h"
#include "NativeSql.h"
#include "SampleProject.h"
#include "Scene.h"
#include "SceneDraw.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrova;
using scenetest::ownedBy;
using scenetest::problems;
using scenetest::shapeNamed;

namespace {

// Runs the real scene builder and parses the text it returns, so the tests read what a client
// would receive. A test that passes its own measure must check the result with that same measure.
Json sceneOf(const Model& model, const std::string& diagram, bool dark = false, const Json& view = Json::object(),
             const Measure& measure = approximateWidth) {
  return Json::parse(scene::diagramScene(model, nullptr, diagram, dark, view, measure));
}

// The first diagram of the type in row order; empty when there is none.
std::string diagramOfType(const Model& m, const std::string& type) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "type") == type) return id;
  return {};
}

// Edges in scene units with y growing downwards, so top is the smaller number.
struct Extent {
  double left, right, top, bottom;
};

// Where a text item lies, measured as the scene measured it; its height from its size.
Extent textExtent(const Json& item, const Measure& measure) {
  const double size = item["size"];
  // The measure takes a font as CSS text, such as "bold 13px sans-serif", with the size cut to
  // whole pixels.
  const std::string font = std::string(item.value("bold", false) ? "bold " : "") + std::to_string(static_cast<int>(size)) + "px sans-serif";
  const double w = measure(font, item["text"].get<std::string>());
  const double x = item["x"], y = item["y"];
  const std::string anchor = item.value("anchor", "");
  // For x = 100 and a width of 40 the left edge is 80 when anchored in the middle, 60 at the end
  // and 100 without an anchor.
  const double left = anchor == "middle" ? x - w / 2 : anchor == "end" ? x - w : x;
  // Takes y as the middle of the line: size 12 at y = 50 reaches from 44 to 56.
  return {left, left + w, y - size / 2, y + size / 2};
}

// Every text item of every box lies inside the box.
void expectTextsInsideBoxes(const Json& doc, const Measure& measure) {
  for (const Json& shape : doc["shapes"]) {
    // A line has no box its caption must stay in; captions have their own check below.
    if (shape.value("connector", false)) continue;
    const double x = shape["x"], y = shape["y"], w = shape["width"], h = shape["height"];
    for (const Json& item : ownedBy(doc, shape["id"])) {
      if (item["t"] != "text") continue;
      const Extent e = textExtent(item, measure);
      // The sideways limits leave 0.01 for differences in floating-point arithmetic; the upper and
      // lower limits are exact.
      EXPECT_GE(e.left, x - 0.01) << shape["label"] << ": " << item.dump();
      EXPECT_LE(e.right, x + w + 0.01) << shape["label"] << ": " << item.dump();
      EXPECT_GE(e.top, y) << shape["label"] << ": " << item.dump();
      EXPECT_LE(e.bottom, y + h) << shape["label"] << ": " << item.dump();
    }
  }
}

// No caption of a line lies over a box (areas aside).
void expectCaptionsClearOfBoxes(const Json& doc, const Measure& measure) {
  for (const Json& line : doc["shapes"]) {
    if (!line.value("connector", false)) continue;
    for (const Json& item : ownedBy(doc, line["id"])) {
      if (item["t"] != "text") continue;
      const Extent e = textExtent(item, measure);
      for (const Json& box : doc["shapes"]) {
        if (box.value("connector", false) || box["type"] == "Package") continue;
        // Frames of the notations and lifelines lie under the messages and flows they hold.
        const notation::ElementKind* k = notation::figureOf(box["type"]);
        // The lookup may answer null, and such a box is tested like any other.
        if (k && (k->area || k->figure == notation::Figure::Lifeline)) continue;
        const double x = box["x"], y = box["y"], r = x + box["width"].get<double>(), b = y + box["height"].get<double>();
        // Two rectangles overlap only if all four comparisons hold. They are strict, so a caption
        // that ends at 100 may touch a box that begins at 100.
        EXPECT_FALSE(e.left < r && x < e.right && e.top < b && y < e.bottom) << item.dump() << " over " << box["label"];
      }
    }
  }
}

// Counts the item texts equal to `text`.
int textCount(const Json& doc, const std::string& text) {
  // Compares the whole text of an item, so a name inside a longer line does not count.
  int n = 0;
  for (const Json& item : doc["items"])
    if (item["t"] == "text" && item["text"] == text) ++n;
  return n;
}

// The fill of the first item owned by the shape whose kind is `t`.
std::string firstFill(const Json& doc, const std::string& shape, const std::string& t) {
  // Goes by drawing order and skips items without a fill; empty when none qualifies.
  for (const Json& item : ownedBy(doc, shape))
    if (item["t"] == t && item.contains("f")) return item["f"];
  return {};
}

// Built on first use and shared by the tests of this file, hence constant. Tests that need other
// rows build their own model.
const Model& sample() {
  static const Model m = sampleProject();
  return m;
}

} // namespace

// Draws each diagram eight times, in two appearances with four sets of options, and holds every
// scene against the strict reader and against the rows of the model.
TEST(SceneFormat, EveryDiagramOfTheSampleKeepsTheRulesInBothAppearancesAndAllOptions) {
  const std::vector<Json> views = {
      Json::object(),
      {{"areas", "original"}, {"tables", "original"}, {"others", "original"}, {"comments", true}},
      {{"areas", "hidden"}, {"tables", "adapt"}, {"others", "original"}, {"comments", false}},
      {{"areas", 3}, {"tables", nullptr}, {"comments", "yes"}}, // wrong types keep the defaults
  };
  for (const auto& [id, d] : sample().diagrams.rows()) {
    for (bool dark : {false, true}) {
      for (const Json& view : views) {
        SCOPED_TRACE(text(d, "type") + (dark ? " dark " : " light ") + view.dump());
        const Json doc = sceneOf(sample(), id, dark, view);
        const auto found = problems(doc);
        // The first problem is read for the message only when the list is not empty.
        EXPECT_TRUE(found.empty()) << found.front();
        EXPECT_EQ(doc["name"], text(d, "name"));
        EXPECT_EQ(doc["diagramType"], text(d, "type"));
        // Hidden areas (packages, boundaries) cannot be chosen; every other shape can.
        size_t shown = 0;
        for (const std::string& s : sample().shapes.with("diagram", id)) {
          // A shape that finds no element keeps an empty type and so counts as an ordinary shape,
          // shown under every option.
          const Json* e = sample().elements.find(text(*sample().shapes.find(s), "element"));
          const std::string type = e ? text(*e, "type") : "";
          // Searching backwards from position 0 makes this a test of the prefix, while the two
          // names after it may stand anywhere in the type.
          const bool decorative = type == "Package" || type == "SubjectArea" ||
                                  (type.rfind("C4model", 0) == 0 && (type.find("Boundary") != std::string::npos ||
                                                                    type.find("DeploymentNode") != std::string::npos));
          // Compares as JSON, not as a string, because one of the views gives a number for the
          // areas and asking for a string would throw. The flag adds 0 or 1.
          shown += !(decorative && view.value("areas", Json()) == "hidden");
        }
        EXPECT_EQ(doc["shapes"].size(), shown);
        // Every drawn item belongs to a shape, so previews can hide any of them.
        for (const Json& item : doc["items"]) EXPECT_TRUE(item.contains("o")) << item.dump();
      }
    }
  }
}

// The counts and names below belong to the sample project and must change together with it.
TEST(SceneFormat, TheErDiagramShowsTablesColumnsKeysAndRelationships) {
  const std::string diagram = diagramOfType(sample(), "ERDiagram");
  const Json doc = sceneOf(sample(), diagram);
  std::map<std::string, int> types;
  // A type that occurs for the first time starts at zero in the map, so no list of types is
  // needed.
  for (const Json& s : doc["shapes"]) types[s["type"]] += 1;
  EXPECT_EQ(types["DBTable"], 32);
  EXPECT_EQ(types["DBForeignKey"], 34);
  EXPECT_EQ(types["DBView"], 1);
  EXPECT_EQ(types["NOTE"], 1);

  const std::string orders = elementNamed(sample(), "DBTable", "orders");
  // Items are owned by shapes and not by elements, so the element's id is turned into that of its
  // shape before asking for the items.
  const std::string shape = shapeOf(sample(), orders);
  std::vector<std::string> texts;
  for (const Json& item : ownedBy(doc, shape))
    if (item["t"] == "text") texts.push_back(item["text"]);
  // Name, then each column's mark, name and type.
  for (const char* expected : {"orders", "PK", "id", "BIGINT", "placed_at", "TIMESTAMP", "status", "VARCHAR(20)",
                               "DECIMAL(12,2)", "FK", "customer_id"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;

  // Relationship lines are connectors with their two ends, drawn dashed (not identifying) and
  // with their name as caption where it has room.
  long captions = 0;
  for (const Json& s : doc["shapes"]) {
    if (s["type"] != "DBForeignKey") continue;
    EXPECT_TRUE(s.value("connector", false));
    ASSERT_TRUE(s.contains("ends"));
    const std::vector<Json> items = ownedBy(doc, s["id"]);
    // Checked with an assertion because the next lines take the front item.
    ASSERT_FALSE(items.empty());
    // The line itself must be drawn before the marks at its ends and its caption.
    EXPECT_EQ(items.front()["t"], "poly");
    EXPECT_TRUE(items.front().contains("dash"));
    // Counts a caption only when it is the complete label of the shape; a shortened name would not
    // be counted.
    captions += std::count_if(items.begin(), items.end(), [&](const Json& i) { return i["t"] == "text" && i["text"] == s["label"]; });
  }
  // Most lines have room for their name; those between boxes too close together show none.
  EXPECT_GT(captions, 20);
  // There are 34 relationships, so at least one must go without its caption.
  EXPECT_LT(captions, 34);
  expectCaptionsClearOfBoxes(doc, approximateWidth);
}

// Checks first how the multiplicity text is read and then what is drawn for one relationship.
TEST(SceneFormat, RelationshipEndsFollowTheirMultiplicities) {
  struct Case {
    const char* text;
    bool known, atLeastOne, many;
  };
  // The flags are known, at least one, and many. "0..1" is known but neither of the others, "2" is
  // both, blanks round the parts do not matter, and an empty text is unknown, which is not the
  // same as zero.
  const std::vector<Case> cases = {{"1", true, true, false},   {"0..1", true, false, false}, {"0..*", true, false, true},
                                   {"1..*", true, true, true}, {"*", true, false, true},     {"1..n", true, true, true},
                                   {" 0 .. * ", true, false, true}, {"", false, false, false}, {"2", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const scene::Multiplicity m = scene::readMultiplicity(c.text);
    EXPECT_EQ(m.known, c.known);
    EXPECT_EQ(m.atLeastOne, c.atLeastOne);
    EXPECT_EQ(m.many, c.many);
  }

  // One relationship whose ends read "1" (two bars) and "0..*" (a circle and a crow's foot).
  ModelBuilder b("ends");
  const std::string root = b.model("m");
  const std::string d = b.diagram("ERDiagram", "d", root);
  const std::string parent = b.table(root, "parent", {{"id", 1, {}, {}, true, false}});
  const std::string child = b.table(root, "child", {{"id", 1, {}, {}, true, false}});
  // No multiplicity is passed, so the drawing below rests on what the foreign key has by default.
  const std::string fk = b.foreignKey(parent, child);
  const std::string sp = b.placeTable(d, parent, 0, 0);
  const std::string sc = b.placeTable(d, child, 400, 0);
  const std::string line = b.line(d, fk, sp, sc);
  const Json doc = sceneOf(b.built(), d);
  int circles = 0, paths = 0;
  for (const Json& item : ownedBy(doc, line)) {
    // The comparison is a truth value and adds 0 or 1.
    circles += item["t"] == "circle";
    paths += item["t"] == "path";
  }
  EXPECT_EQ(circles, 1);
  EXPECT_EQ(paths, 2);
  const Json& ends = shapeNamed(doc, line)->at("ends");
  // Level between boxes that face each other: from the parent's right edge to the child's left.
  EXPECT_EQ(ends[0], 200);
  EXPECT_EQ(ends[2], 400);
  EXPECT_EQ(ends[1], ends[3]);
}

// Text widths depend on the host, so the layout must follow the measure it is given and not the
// sizes stored in the model.
TEST(SceneLayout, BoxesGrowToFitTheirTextsAsTheHostMeasuresThem) {
  // A measure that gives wide letters: boxes of the stored size would be too narrow.
  const Measure wide = [](const std::string& font, const std::string& text) { return 1.3 * approximateWidth(font, text); };
  for (const auto& [id, d] : sample().diagrams.rows()) {
    SCOPED_TRACE(text(d, "type"));
    // The same measure goes to the scene and to both checks; checking with another one would
    // compare with widths the layout never saw.
    for (const Measure& m : {Measure(approximateWidth), wide}) {
      const Json doc = sceneOf(sample(), id, false, Json::object(), m);
      expectTextsInsideBoxes(doc, m);
      expectCaptionsClearOfBoxes(doc, m);
    }
  }

  ModelBuilder b("fit");
  const std::string root = b.model("m");
  const std::string d = b.diagram("ERDiagram", "d", root);
  const std::string t = b.table(root, "a_table_with_a_rather_long_name_indeed",
                                {{"id", 1, {}, {}, true, false}, {"a_column_whose_name_is_long", 12}});
  const std::string shape = b.place(d, t, 10, 10, 50, 20); // stored far too small
  // The text is far wider than 120 and holds a line break, so the note has to be wrapped and must
  // become taller than the stored 30.
  const std::string note = b.note(root, "메모의 긴 글은 상자의 너비에 맞추어 여러 줄로 나뉘어야 합니다. 다음 줄로.\n둘째 문단");
  const std::string noteShape = b.place(d, note, 10, 200, 120, 30);
  const Json doc = sceneOf(b.built(), d, false, Json::object(), wide);
  const Json& s = *shapeNamed(doc, shape);
  EXPECT_EQ(s["x"], 10);
  // The name is measured in bold at 13 pixels with the widened measure, and the box must be
  // strictly wider than that.
  EXPECT_GT(s["width"].get<double>(), 1.3 * approximateWidth("bold 13px sans-serif", text(*b.built().elements.find(t), "name")));
  // Makes 72 for a table of two columns, 20 of it for each column; the stored height of 20 is not
  // kept.
  EXPECT_EQ(s["height"], 28 + 4 + 2 * 20);
  EXPECT_GT(shapeNamed(doc, noteShape)->at("height").get<double>(), 30);
  EXPECT_EQ(shapeNamed(doc, noteShape)->at("width"), 120); // notes keep their width and wrap
  expectTextsInsideBoxes(doc, wide);
}

// Compares scenes that differ in one setting at a time, so that a colour which changes, or does
// not, points at the setting responsible.
TEST(SceneColors, PaperInkAndBoxColoursFollowTheAppearanceAndTheOptions) {
  const std::string diagram = diagramOfType(sample(), "ERDiagram");
  const std::string table = shapeOf(sample(), elementNamed(sample(), "DBTable", "customer"));
  std::string note;
  // The ER diagram of the sample shows one note, and its shape is looked up through the element.
  for (const auto& [id, e] : sample().elements.rows())
    if (text(e, "type") == "NOTE") note = shapeOf(sample(), id);

  const Json light = sceneOf(sample(), diagram, false);
  const Json dark = sceneOf(sample(), diagram, true);
  const Json darkOriginalTables = sceneOf(sample(), diagram, true, {{"tables", "original"}});
  const Json darkOriginalOthers = sceneOf(sample(), diagram, true, {{"others", "original"}});
  const Json lightOriginal = sceneOf(sample(), diagram, false, {{"tables", "original"}, {"others", "original"}});

  EXPECT_EQ(light["paper"], "#FFFFFF");
  EXPECT_EQ(dark["paper"], "#1E1F22");
  // The table's body: white on light paper, dark on dark paper unless the original colours are
  // asked for; "original" changes nothing on light paper, where the colours are the originals.
  EXPECT_EQ(firstFill(light, table, "rect"), "#FFFFFF");
  // Asks only for a change, so the exact dark shade can be altered without touching this test.
  EXPECT_NE(firstFill(dark, table, "rect"), "#FFFFFF");
  EXPECT_EQ(firstFill(darkOriginalTables, table, "rect"), "#FFFFFF");
  // Keeping the original colours of the other boxes must leave tables adapted to the dark paper.
  EXPECT_EQ(firstFill(darkOriginalOthers, table, "rect"), firstFill(dark, table, "rect"));
  EXPECT_EQ(firstFill(lightOriginal, table, "path"), firstFill(light, table, "path"));
  // A note follows "others", not "tables".
  EXPECT_EQ(firstFill(darkOriginalTables, note, "path"), firstFill(dark, note, "path"));
  EXPECT_EQ(firstFill(darkOriginalOthers, note, "path"), firstFill(light, note, "path"));
  // Text stays readable: the table's name is dark on light and light on dark.
  const auto nameFill = [&](const Json& doc) {
    // Without a text "customer" the answer is empty, which fails the comparisons with the fixed
    // colours below.
    for (const Json& item : ownedBy(doc, table))
      if (item["t"] == "text" && item["text"] == "customer") return item["f"].get<std::string>();
    return std::string();
  };
  EXPECT_EQ(nameFill(light), "#1B2B45");
  EXPECT_EQ(nameFill(dark), "#E6ECF5");
}

// One model is drawn with no options, with areas hidden and with comments on, and the three scenes
// are compared by their texts and shapes.
TEST(SceneOptions, ViewOptionsHideAreasAndShowComments) {
  ModelBuilder b("options");
  const std::string root = b.model("m");
  const std::string d = b.diagram("ERDiagram", "d", root);
  const std::string area = b.package("주문 영역", root);
  const std::string areaShape = b.place(d, area, 0, 0, 600, 400);
  const std::string t = b.table(root, "customer", {{"id", 1, {}, {}, true, false}});
  // Takes a copy of the row, adds the comment to it and puts it back under its own id, so name and
  // type stay as the builder made them.
  b.built().elements.put([&] {
    Json table = *b.built().elements.find(t);
    table["doc"] = "고객";
    return table;
  }());
  const std::string column = b.columnsOf(t).front();
  b.built().elements.put([&] {
    Json c = *b.built().elements.find(column);
    // The comment has two lines, and the scene may show just the first in the column's row; the
    // check for the exact first line further down depends on this.
    c["doc"] = "고객 번호\n둘째 줄은 보이지 않음";
    return c;
  }());
  // Lies within the area of 600 by 400, so hiding the area also shows whether a box standing on it
  // stays.
  const std::string tableShape = b.placeTable(d, t, 40, 60);

  const Json plain = sceneOf(b.built(), d);
  ASSERT_NE(shapeNamed(plain, areaShape), nullptr);
  EXPECT_EQ(textCount(plain, "주문 영역"), 1);
  EXPECT_EQ(textCount(plain, "customer"), 1);
  // Comments are off unless asked for.
  EXPECT_EQ(textCount(plain, "고객"), 0);
  // Areas are drawn behind everything else.
  EXPECT_EQ(plain["shapes"][0]["id"], areaShape);

  const Json hidden = sceneOf(b.built(), d, false, {{"areas", "hidden"}});
  EXPECT_EQ(shapeNamed(hidden, areaShape), nullptr);
  EXPECT_EQ(textCount(hidden, "주문 영역"), 0);
  // Hiding an area takes away its own shape and caption but not the tables that lie on it.
  EXPECT_NE(shapeNamed(hidden, tableShape), nullptr);

  const Json comments = sceneOf(b.built(), d, false, {{"comments", true}});
  // The comment takes the place of the name and is not added to it, so the name must be gone from
  // the drawn texts.
  EXPECT_EQ(textCount(comments, "customer"), 0);
  EXPECT_EQ(textCount(comments, "고객"), 1);
  EXPECT_EQ(textCount(comments, "고객 번호"), 1);
  EXPECT_EQ(textCount(comments, "id"), 0);
  // The label stays the name: the canvas renames by it.
  EXPECT_EQ(shapeNamed(comments, tableShape)->at("label"), "customer");
  EXPECT_TRUE(problems(comments).empty());
}

TEST(SceneFormat, ClassAndC4DiagramsDrawTheirBoxesAndLines) {
  const Json classes = sceneOf(sample(), diagramOfType(sample(), "ClassDiagram"));
  EXPECT_EQ(textCount(classes, "Customer"), 1);
  // A member is one text item with its visibility sign, name and type, so the whole line has to
  // match.
  EXPECT_EQ(textCount(classes, "- email: String"), 1);
  EXPECT_EQ(textCount(classes, "+ placeOrder(): Order"), 1);
  EXPECT_EQ(textCount(classes, "*"), 1); // the association's multiplicity at its "to" end
  EXPECT_EQ(textCount(classes, "places"), 1);

  const Json c4 = sceneOf(sample(), diagramOfType(sample(), "C4modelSystemContextDiagram"));
  EXPECT_EQ(textCount(c4, "Shopper"), 1);
  // The kind of an element stands in square brackets under a Korean name, here the person and then
  // the software system.
  EXPECT_EQ(textCount(c4, "[사람]"), 1);
  EXPECT_EQ(textCount(c4, "[소프트웨어 시스템]"), 1);
  EXPECT_EQ(textCount(c4, "Buys products online"), 1);
  EXPECT_EQ(textCount(c4, "[HTTPS]"), 1);
  int heads = 0;
  // The scene's single circle is the head of the person figure, so one person gives a count of
  // one.
  for (const Json& item : c4["items"]) heads += item["t"] == "circle";
  EXPECT_EQ(heads, 1);
}

// A shape can show a picture and no model element; it must still become a shape that owns its
// drawing.
TEST(SceneFormat, APictureShapeIsAnImageOfItsReference) {
  ModelBuilder b("pictures");
  const std::string root = b.model("m");
  const std::string d = b.diagram("ERDiagram", "d", root);
  // The row is written directly, with a picture and without an element. The picture itself is not
  // in the model, and the scene does not need it.
  b.built().shapes.put({{"id", "p1"}, {"diagram", d}, {"picture", "img-1"}, {"x", 5}, {"y", 6}, {"w", 70}, {"h", 40}});
  const Json doc = sceneOf(b.built(), d);
  const std::vector<Json> items = ownedBy(doc, "p1");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["t"], "image");
  // The scene carries a reference made of a prefix and the picture's id, not the picture's bytes.
  EXPECT_EQ(items[0]["href"], "kestrova-file:img-1");
  EXPECT_EQ(items[0]["width"], 70);
  EXPECT_TRUE(problems(doc).empty());
}

// Compares complete texts, so the order of keys and the way numbers are written must be stable as
// well as the content.
TEST(SceneFormat, ScenesAreTheSameEveryTimeAndComeThroughTheQueryAsText) {
  const std::string diagram = diagramOfType(sample(), "ERDiagram");
  CoreApi api;
  NativeSqlDb db(projectBytes(sample()));
  // Opens the sample as a project database, so the scene is made from rows that were stored and
  // read back.
  api.open(db, "shop.vpp");
  // The arguments by position: the diagram, the dark appearance and the view options.
  const std::string args = Json::array({diagram, true, {{"comments", true}}}).dump();
  const std::string first = api.call("scene", args);
  EXPECT_EQ(api.call("scene", args), first);
  const Json answer = Json::parse(first);
  // The query answers a JSON string that holds the scene's own JSON text, so a client parses
  // twice.
  ASSERT_TRUE(answer.is_string());
  // A fresh memory separates this direct call from what the session has kept of its earlier
  // scenes.
  scene::SceneMemory memory;
  EXPECT_EQ(answer.get<std::string>(), scene::diagramScene(api.session().model(), nullptr, diagram, true,
                                                           {{"comments", true}}, approximateWidth, &memory));

  EXPECT_THROW(api.call("scene", Json::array({"no-such-diagram"}).dump()), std::exception);
  // A wrong type for the appearance is refused, whereas wrong types inside the view options fall
  // back to the defaults.
  EXPECT_THROW(api.call("scene", Json::array({diagram, "dark"}).dump()), std::exception);
}

TEST(SceneFormat, AnEmptyDiagramAndALargeOneBothMakeSoundScenes) {
  ModelBuilder b("empty");
  const std::string d = b.diagram("ERDiagram", "nothing", b.model("m"));
  const Json empty = sceneOf(b.built(), d);
  EXPECT_TRUE(problems(empty).empty());
  EXPECT_TRUE(empty["items"].empty());
  // With nothing to enclose, the scene takes a fixed area of 800 by 600; an area without size
  // would break the format's rules.
  EXPECT_EQ(empty["viewBox"], Json::parse("[0,0,800,600]"));

  const Model big = generatedProject(1000);
  const Json doc = sceneOf(big, diagramOfType(big, "ERDiagram"));
  EXPECT_TRUE(problems(doc).empty());
  // Every shape of the large diagram must be in the scene, so nothing may be dropped because of
  // the diagram's size.
  EXPECT_EQ(doc["shapes"].size(), 1999u);
}
