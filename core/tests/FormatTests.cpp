// Shape formats: the fill, line and font edits store their fields on the shape, the scene draws
// them, the format questions answer them, and a reset gives the kind's own look back exactly.
#include "CoreError.h"
#include "EditServer.h"
#include "Format.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "Queries.h"
#include "SampleProject.h"
#include "Scene.h"

#include "OpTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace kestrova;
using namespace optest;

namespace {

std::string sceneOf(const Model& m, const std::string& diagram) {
  return scene::diagramScene(m, nullptr, diagram, false, Json::object(), approximateWidth);
}

// The drawing items of one shape of the scene.
std::vector<Json> itemsOf(const std::string& sceneText, const std::string& shape) {
  const Json doc = Json::parse(sceneText);
  int index = -1;
  for (size_t i = 0; i < doc["shapes"].size(); ++i)
    if (doc["shapes"][i]["id"] == shape) index = static_cast<int>(i);
  std::vector<Json> out;
  for (const Json& item : doc["items"])
    if (item.value("o", -2) == index) out.push_back(item);
  return out;
}

struct Shop {
  Model m = sampleProject();
  std::string erd = erDiagram(m);
  std::string customer = elementNamed(m, "DBTable", "customer");
  std::string box = shapeOf(m, customer);
  std::string line; // a relationship line of the diagram
  Shop() {
    for (const std::string& id : m.shapes.with("diagram", erd))
      if (m.shapes.find(id)->contains("from")) line = id;
  }
};

} // namespace

TEST(Format, FillWithSeeThroughIsStoredDrawnAndAnswered) {
  Shop s;
  const std::string plain = sceneOf(s.m, s.erd);
  const Json kindFill = format::fillOf(s.m, s.erd, s.box);
  run(s.m, "fill", {s.erd, {s.box}, {255, 0, 0}, 30});
  const Json& shape = *s.m.shapes.find(s.box);
  EXPECT_EQ(shape["fill"], "#FF0000");
  EXPECT_EQ(shape["see"], 30);
  EXPECT_EQ(format::fillOf(s.m, s.erd, s.box), (Json{{"rgb", {255, 0, 0}}, {"see", 30}}));
  // 70 % of 255 is 179 (B3).
  bool drawn = false;
  for (const Json& item : itemsOf(sceneOf(s.m, s.erd), s.box)) drawn = drawn || item.value("f", "") == "#FF0000B3";
  EXPECT_TRUE(drawn);

  // See-through alone thins the colour the shape has.
  run(s.m, "fill", {s.erd, {s.box}, nullptr, 50});
  EXPECT_EQ(format::fillOf(s.m, s.erd, s.box), (Json{{"rgb", {255, 0, 0}}, {"see", 50}}));
  drawn = false;
  for (const Json& item : itemsOf(sceneOf(s.m, s.erd), s.box)) drawn = drawn || item.value("f", "") == "#FF000080";
  EXPECT_TRUE(drawn);

  // A reset (no colour, no see-through) gives the kind's fill back: the same scene as before.
  run(s.m, "fill", {s.erd, {s.box}, nullptr, nullptr});
  EXPECT_FALSE(s.m.shapes.find(s.box)->contains("fill"));
  EXPECT_FALSE(s.m.shapes.find(s.box)->contains("see"));
  EXPECT_EQ(format::fillOf(s.m, s.erd, s.box), kindFill);
  EXPECT_EQ(sceneOf(s.m, s.erd), plain);
}

TEST(Format, LineAndFontAreDrawnAndTheirResetsRestoreTheKind) {
  Shop s;
  const std::string plain = sceneOf(s.m, s.erd);
  const Json kindLine = format::lineOf(s.m, s.erd, s.box), kindFont = format::fontOf(s.m, s.erd, s.box);
  EXPECT_EQ(kindFont["bold"], true);
  EXPECT_EQ(kindLine["line"], false);

  run(s.m, "line", {s.erd, {s.box, s.line}, {0, 128, 0}, 3, 0, false});
  run(s.m, "font", {s.erd, {s.box}, 20, false, true, {0, 0, 255}, false});
  EXPECT_EQ(format::lineOf(s.m, s.erd, s.box), (Json{{"rgb", {0, 128, 0}}, {"weight", 3}, {"style", 0}, {"line", false}}));
  EXPECT_EQ(format::lineOf(s.m, s.erd, s.line)["line"], true);
  EXPECT_EQ(format::fontOf(s.m, s.erd, s.box), (Json{{"size", 20}, {"bold", false}, {"italic", true}, {"rgb", {0, 0, 255}}}));
  const std::string styled = sceneOf(s.m, s.erd);
  const auto has = [](const std::vector<Json>& items, const Json& want) {
    for (const Json& item : items) {
      bool all = true;
      for (const auto& [k, v] : want.items()) all = all && item.contains(k) && item[k] == v;
      if (all) return true;
    }
    return false;
  };
  const std::vector<Json> boxItems = itemsOf(styled, s.box);
  EXPECT_TRUE(has(boxItems, {{"t", "rect"}, {"s", "#008000"}, {"w", 3}, {"dash", {6, 4}}}));
  EXPECT_TRUE(has(boxItems, {{"t", "text"}, {"text", "customer"}, {"size", 20}, {"italic", true}, {"f", "#0000FF"}}));
  EXPECT_FALSE(has(boxItems, {{"t", "text"}, {"text", "customer"}, {"bold", true}}));
  EXPECT_TRUE(has(itemsOf(styled, s.line), {{"t", "poly"}, {"s", "#008000"}, {"w", 3}, {"dash", {6, 4}}}));
  // The relationship's end marks follow its colour.
  EXPECT_TRUE(has(itemsOf(styled, s.line), {{"t", "path"}, {"s", "#008000"}}));

  // A colour alone keeps the weight and style; the resets take every field away.
  run(s.m, "line", {s.erd, {s.box}, {1, 2, 3}, nullptr, nullptr, false});
  EXPECT_EQ(format::lineOf(s.m, s.erd, s.box)["weight"], 3);
  run(s.m, "line", {s.erd, {s.box, s.line}, nullptr, nullptr, nullptr, true});
  run(s.m, "font", {s.erd, {s.box}, nullptr, nullptr, nullptr, nullptr, true});
  EXPECT_EQ(format::lineOf(s.m, s.erd, s.box), kindLine);
  EXPECT_EQ(format::fontOf(s.m, s.erd, s.box), kindFont);
  EXPECT_EQ(sceneOf(s.m, s.erd), plain);
}

TEST(Format, WrongTargetsAndValuesAreRefused) {
  Shop s;
  const std::string other = erDiagram(s.m) == s.erd ? "nope" : s.erd;
  const struct {
    const char* op;
    Json args;
    const char* text;
  } cases[] = {
      {"fill", {s.erd, {s.line}, {1, 2, 3}, 0}, "선에는 채우기를 할 수 없습니다"},
      {"fill", {s.erd, {s.box}, {256, 0, 0}, 0}, "색의 값은 0 에서 255 사이여야 합니다"},
      {"fill", {s.erd, {s.box}, {1, 2}, 0}, "색은 [빨강, 초록, 파랑] 세 값이어야 합니다"},
      {"fill", {s.erd, {s.box}, {1, 2, 3}, 101}, "'fill' 의 4번째 값이 범위를 벗어났습니다"},
      {"line", {s.erd, {s.box}, nullptr, nullptr, 99, false}, "'line' 의 5번째 값이 범위를 벗어났습니다"},
      {"line", {s.erd, {s.box}, nullptr, -0.5, nullptr, false}, "'line' 의 4번째 값이 범위를 벗어났습니다"},
      {"font", {s.erd, Json::array(), 12, nullptr, nullptr, nullptr, false}, "'font' 의 2번째 값이 빈 목록입니다"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(s.m, c.op, c.args), c.text) << c.op << " " << c.args.dump();
  EXPECT_NE(refusal(s.m, "font", {other, {s.box}, 12, nullptr, nullptr, nullptr, false}), "(ran)");
}

TEST(Format, ThreePartsGroupedAreOneUndoStep) {
  const Model start = sampleProject();
  Shop s;
  EditServer server(start);
  Session session;
  NativeSqlDb db(projectBytes(start));
  session.open(db, "shop.vpp");
  const auto edit = [&](const std::string& op, const Json& args) {
    session.applyAnswer(server.post(session.opBody(op, args, "ma")));
  };
  const long long before = session.editCount();
  edit("fill", {s.erd, {s.box}, {255, 0, 0}, 30});
  edit("line", {s.erd, {s.box}, {0, 0, 0}, 2, nullptr, false});
  edit("font", {s.erd, {s.box}, 14, true, nullptr, nullptr, false});
  session.groupLast(session.editCount() - before, "형식 바꾸기 1개");
  EXPECT_EQ(session.editState()["undo"], "형식 바꾸기 1개");
  const Json stepped = session.stepBack(false, server.revision(), "ma");
  session.adopt(server.post(stepped["body"]));
  EXPECT_TRUE(session.model() == start);
  EXPECT_FALSE(session.editState()["canUndo"].get<bool>());
}

TEST(Format, TheSheetsChoices) {
  const Json colors = format::formatColors();
  ASSERT_FALSE(colors["named"].empty());
  EXPECT_EQ(colors["named"][0][1].size(), 3u);
  EXPECT_EQ(colors["lineStyles"].size(), format::lineStyles().size());
  EXPECT_EQ(colors["lineStyles"][format::solidStyle], Json::array());
  EXPECT_EQ(colors["lineWeights"][0], 0);
  Shop s;
  Session session;
  session.model() = s.m;
  EXPECT_TRUE(queries().at("imports.fillOf")(session, {s.erd, "no-such-shape"}).is_null());
}

TEST(Format, TheThinnestWeightAndTheSolidStyleAreStoredAndDrawn) {
  Shop s;
  // A plain table's own line is solid: the style the sheet shows as solid.
  EXPECT_EQ(format::lineOf(s.m, s.erd, s.box)["style"], format::solidStyle);
  EXPECT_EQ(format::lineOf(s.m, s.erd, s.line)["style"], format::solidStyle);
  run(s.m, "line", {s.erd, {s.box}, nullptr, 0, format::solidStyle, false});
  EXPECT_EQ(format::lineOf(s.m, s.erd, s.box)["weight"], 0);
  bool thinnest = false, dashed = false;
  for (const Json& item : itemsOf(sceneOf(s.m, s.erd), s.box)) {
    if (item.value("t", "") != "rect") continue;
    thinnest = thinnest || item.value("w", -1.0) == 0;
    dashed = dashed || item.contains("dash");
  }
  EXPECT_TRUE(thinnest);
  EXPECT_FALSE(dashed);
}

TEST(Format, FilesOfTheFirstSchemaKeepTheirLineStylesLooks) {
  Shop s;
  const std::string other = elementNamed(s.m, "DBTable", "orders");
  std::string otherShape;
  for (const auto& [id, shape] : s.m.shapes.rows())
    if (shape.value("element", "") == other && shape.value("diagram", "") == s.erd) otherShape = id;
  ASSERT_FALSE(otherShape.empty());
  // As schema 1 stored them: 0 solid, 1 the (6, 4) dashes, 2 unchanged.
  run(s.m, "line", {s.erd, {s.box}, nullptr, nullptr, 0, false});
  run(s.m, "line", {s.erd, {otherShape}, nullptr, nullptr, 1, false});
  run(s.m, "line", {s.erd, {s.line}, nullptr, nullptr, 2, false});
  NativeSqlDb old(projectBytes(s.m));
  old.exec("PRAGMA user_version = 1");
  const Model back = readProject(old, "old.vpp").model;
  EXPECT_EQ(back.shapes.find(s.box)->at("lineStyle"), 1);
  EXPECT_EQ(back.shapes.find(otherShape)->at("lineStyle"), 0);
  EXPECT_EQ(back.shapes.find(s.line)->at("lineStyle"), 2);
  // A file of this schema is read as it was written.
  NativeSqlDb now(projectBytes(s.m));
  EXPECT_EQ(readProject(now, "now.vpp").model.shapes.find(s.box)->at("lineStyle"), 0);
}

// A fill of the user's own decides the text over it where the scheme's text would not read: dark
// mode's light text on a pale fill turns dark, a table's name on its band keeps the scheme's text,
// and a font colour of the user's own is never replaced.
TEST(Format, TextOverAnOwnFillStaysReadable) {
  Shop s;
  const auto textColour = [&s](bool dark, const std::string& text) {
    const std::string drawn = scene::diagramScene(s.m, nullptr, s.erd, dark, Json::object(), approximateWidth);
    for (const Json& item : itemsOf(drawn, s.box))
      if (item.value("text", "") == text) return item.value("f", "");
    return std::string("none");
  };
  const std::string darkName = textColour(true, "customer"), darkColumn = textColour(true, "id");
  const std::string lightColumn = textColour(false, "id");
  ASSERT_NE(darkColumn, "none");

  // In the dark theme the pale fill is toned down with the kind's colours, and the dark theme's
  // light text reads on it.
  run(s.m, "fill", {s.erd, {s.box}, {255, 244, 200}, nullptr});
  EXPECT_EQ(textColour(true, "id"), darkColumn);
  EXPECT_EQ(textColour(true, "customer"), darkName);
  // Light mode's dark text already reads on the pale fill.
  EXPECT_EQ(textColour(false, "id"), lightColumn);

  // A deep fill in light mode takes the light text.
  run(s.m, "fill", {s.erd, {s.box}, {20, 30, 60}, nullptr});
  EXPECT_EQ(textColour(false, "id"), "#E6E8EB");

  // The user's own font colour stays in the light theme, readable or not; in the dark theme it is
  // lifted until it reads on the toned-down fill.
  run(s.m, "font", {s.erd, {s.box}, nullptr, nullptr, nullptr, {30, 30, 30}, false});
  const std::string own = textColour(false, "id");
  EXPECT_EQ(own, "#1E1E1E");
  EXPECT_NE(textColour(true, "id"), own);
  EXPECT_NE(own, "#E6E8EB");
}

// "Adapt" tones the user's own colours with the kind's in the dark theme: a fill is pulled towards
// the paper and a line or font that would vanish into what lies under it is lifted; light paper
// and "original" keep them exactly.
TEST(Format, OwnColoursAreTonedInTheDarkThemeUnlessOriginal) {
  Shop s;
  run(s.m, "fill", {s.erd, {s.box}, {255, 244, 200}, nullptr});
  run(s.m, "line", {s.erd, {s.box, s.line}, {0, 0, 0}, 2, 0, false});
  const auto drawn = [&s](bool dark, const Json& view, const std::string& shape, const char* kind, const char* key) {
    std::set<std::string> out;
    const std::string scene = scene::diagramScene(s.m, nullptr, s.erd, dark, view, approximateWidth);
    for (const Json& item : itemsOf(scene, shape))
      if (item.value("t", "") == kind && item.contains(key)) out.insert(item[key].get<std::string>());
    return out;
  };
  const Json adapt = Json::object();
  const Json original = {{"tables", "original"}, {"others", "original"}};
  for (const Json& view : {adapt, original}) {
    EXPECT_TRUE(drawn(false, view, s.box, "rect", "f").count("#FFF4C8")) << view.dump();
    EXPECT_TRUE(drawn(false, view, s.line, "poly", "s").count("#000000")) << view.dump();
  }
  EXPECT_TRUE(drawn(true, original, s.box, "rect", "f").count("#FFF4C8"));
  EXPECT_TRUE(drawn(true, original, s.line, "poly", "s").count("#000000"));
  // 55 % of the way to the dark paper (#1E1F22); the black line would vanish into it.
  EXPECT_TRUE(drawn(true, adapt, s.box, "rect", "f").count("#837F6D"));
  EXPECT_FALSE(drawn(true, adapt, s.box, "rect", "f").count("#FFF4C8"));
  EXPECT_FALSE(drawn(true, adapt, s.line, "poly", "s").count("#000000"));

  // A near-black font on the table's own dark body: as set on light paper and with "original",
  // lifted in the dark theme; one that reads already stays.
  run(s.m, "fill", {s.erd, {s.box}, nullptr, nullptr});
  run(s.m, "font", {s.erd, {s.box}, nullptr, nullptr, nullptr, {30, 30, 30}, false});
  EXPECT_TRUE(drawn(false, adapt, s.box, "text", "f").count("#1E1E1E"));
  EXPECT_TRUE(drawn(true, original, s.box, "text", "f").count("#1E1E1E"));
  EXPECT_FALSE(drawn(true, adapt, s.box, "text", "f").count("#1E1E1E"));
  run(s.m, "font", {s.erd, {s.box}, nullptr, nullptr, nullptr, {250, 220, 120}, false});
  EXPECT_TRUE(drawn(true, adapt, s.box, "text", "f").count("#FADC78"));
}
