// Decoding of scene documents: required and optional keys, JSON types everywhere, whole-number
// positions, unknown keys, and the defaults a prepared scene takes from what is not given.
#include "KestrovaRender/SceneFile.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

using json = nlohmann::json;

namespace {

// The valid document that the tests below copy and then damage in one place. They address items by
// position: 0 carries the paints and the clip and owner positions, 1 the path segments and dash, 2
// the text keys, 3 the points. Reordering or removing items would point those changes at the wrong
// keys. It leaves out diagramType and paper on purpose of coverage: one test expects diagramType
// to be absent.
const json base = json::parse(R"({
  "name": "Diagram 1", "viewBox": [0, 0, 100, 50], "font": "12px sans-serif",
  "gradients": {"g": {"x1": 0, "y1": 0, "x2": 0, "y2": 1, "stops": [{"offset": 0, "color": "#000000"}]}},
  "clips": [{"x": 0, "y": 0, "width": 10, "height": 10}],
  "items": [
    {"t": "rect", "x": 1, "y": 2, "width": 3, "height": 4, "f": "#FF0000", "s": {"gradient": "g"}, "c": 0, "o": 0},
    {"t": "path", "d": [["M", 10, "x"], ["L", 20, 20]], "dash": [2, 1]},
    {"t": "text", "text": "a", "size": 10, "bold": false, "anchor": "middle"},
    {"t": "poly", "points": [0, 0, 1, 1], "closed": true}
  ],
  "shapes": [{"id": "s", "type": "Table", "label": "T", "x": 0, "y": 0, "width": 10, "height": 10,
              "connector": false, "ends": [0, 0, 1, 1]}],
  "hide": ["s"]
})");

// Only SceneDecodeError counts as a rejection. Any other exception, such as one from the JSON
// parser, passes through and fails the calling test, so the decoder has to report every kind of
// bad input under its own error type.
bool decodes(const std::string& text) {
  try {
    SceneFile::decode(text);
    return true;
  } catch (const SceneDecodeError&) {
    return false;
  }
}

// Returns a reference into j, so assigning through it edits the document. The index must exist: on
// a mutable array nlohmann::json fills the gap up to a larger index with nulls, which would add a
// null item instead of reporting the mistake.
json& item(json& j, int i) { return j["items"][i]; }

} // namespace

// Each case makes one change to a copy of base and states whether the result still decodes.
// Together they fix these rules: null is accepted where the key may be absent and rejected where
// it is required; a key is type-checked even on an item whose kind has no use for it, while an
// unknown kind is accepted; viewBox needs at least four numbers, but ends may have three. Clip and
// owner positions must be whole and fit 64 signed bits, so 100.0 passes, 0.5 fails, and
// 9223372036854775808, one above the largest value, fails.
TEST(SceneFile, TypesAndPresenceOfEveryKey) {
  // Has to hold first: if base itself were rejected, every case that expects a failure would pass
  // for the wrong reason.
  ASSERT_TRUE(decodes(base.dump()));
  const struct {
    const char* name;
    // Edits the copy in place. The lambda must leave the document wrong in one respect only, or a
    // rejection no longer shows which rule caused it.
    std::function<void(json&)> change;
    bool ok;
  } cases[] = {
      // top level
      {"name missing", [](json& j) { j.erase("name"); }, false},
      {"name null", [](json& j) { j["name"] = nullptr; }, false},
      {"name a number", [](json& j) { j["name"] = 1; }, false},
      {"diagramType null", [](json& j) { j["diagramType"] = nullptr; }, true},
      {"diagramType a number", [](json& j) { j["diagramType"] = 2; }, false},
      {"paper a number", [](json& j) { j["paper"] = 0; }, false},
      {"paper any string", [](json& j) { j["paper"] = "not a colour"; }, true},
      {"viewBox missing", [](json& j) { j.erase("viewBox"); }, false},
      {"viewBox of a string", [](json& j) { j["viewBox"][1] = "0"; }, false},
      {"viewBox of a null", [](json& j) { j["viewBox"][1] = nullptr; }, false},
      {"viewBox of three numbers", [](json& j) { j["viewBox"] = {0, 0, 1}; }, false},
      {"viewBox of five numbers", [](json& j) { j["viewBox"] = {0, 0, 1, 1, 9}; }, true},
      {"viewBox an object", [](json& j) { j["viewBox"] = json::object(); }, false},
      {"font missing", [](json& j) { j.erase("font"); }, false},
      {"font a boolean", [](json& j) { j["font"] = true; }, false},
      {"gradients missing", [](json& j) { j.erase("gradients"); }, false},
      {"gradients empty", [](json& j) { j["gradients"] = json::object(); }, true},
      {"gradients an array", [](json& j) { j["gradients"] = json::array(); }, false},
      {"gradient null", [](json& j) { j["gradients"]["g"] = nullptr; }, false},
      {"gradient without stops", [](json& j) { j["gradients"]["g"].erase("stops"); }, false},
      {"gradient x2 a string", [](json& j) { j["gradients"]["g"]["x2"] = "1"; }, false},
      {"gradient stops empty", [](json& j) { j["gradients"]["g"]["stops"] = json::array(); }, true},
      {"stop colour a number", [](json& j) { j["gradients"]["g"]["stops"][0]["color"] = 0; }, false},
      {"stop offset missing", [](json& j) { j["gradients"]["g"]["stops"][0].erase("offset"); }, false},
      {"clips missing", [](json& j) { j.erase("clips"); }, false},
      {"clip rx null", [](json& j) { j["clips"][0]["rx"] = nullptr; }, true},
      {"clip rx a string", [](json& j) { j["clips"][0]["rx"] = "4"; }, false},
      {"clip width missing", [](json& j) { j["clips"][0].erase("width"); }, false},
      {"items missing", [](json& j) { j.erase("items"); }, false},
      {"items null", [](json& j) { j["items"] = nullptr; }, false},
      {"items empty", [](json& j) { j["items"] = json::array(); }, true},
      {"item a string", [](json& j) { j["items"].push_back("rect"); }, false},
      {"shapes null", [](json& j) { j["shapes"] = nullptr; }, true},
      {"shapes missing", [](json& j) { j.erase("shapes"); }, true},
      {"shape label missing", [](json& j) { j["shapes"][0].erase("label"); }, false},
      {"shape x a string", [](json& j) { j["shapes"][0]["x"] = "0"; }, false},
      {"shape connector a number", [](json& j) { j["shapes"][0]["connector"] = 1; }, false},
      {"shape ends of a string", [](json& j) { j["shapes"][0]["ends"][2] = "1"; }, false},
      {"shape ends of three numbers", [](json& j) { j["shapes"][0]["ends"] = {0, 0, 1}; }, true},
      {"hide null", [](json& j) { j["hide"] = nullptr; }, true},
      {"hide of a number", [](json& j) { j["hide"].push_back(1); }, false},
      // items
      {"t missing", [](json& j) { item(j, 0).erase("t"); }, false},
      {"t null", [](json& j) { item(j, 0)["t"] = nullptr; }, false},
      {"t a number", [](json& j) { item(j, 0)["t"] = 1; }, false},
      {"t of no kind", [](json& j) { item(j, 0)["t"] = "star"; }, true},
      {"x a string", [](json& j) { item(j, 0)["x"] = "1"; }, false},
      {"x null", [](json& j) { item(j, 0)["x"] = nullptr; }, true},
      {"closed a number", [](json& j) { item(j, 3)["closed"] = 1; }, false},
      {"bold a string", [](json& j) { item(j, 2)["bold"] = "true"; }, false},
      {"size a string", [](json& j) { item(j, 2)["size"] = "10"; }, false},
      {"text a number", [](json& j) { item(j, 2)["text"] = 5; }, false},
      {"a key of another kind still typed", [](json& j) { item(j, 0)["text"] = 5; }, false},
      {"points of a string", [](json& j) { item(j, 3)["points"][0] = "0"; }, false},
      {"dash of a boolean", [](json& j) { item(j, 1)["dash"][0] = true; }, false},
      {"dash a number", [](json& j) { item(j, 1)["dash"] = 2; }, false},
      // paints
      {"fill a number", [](json& j) { item(j, 0)["f"] = 1; }, false},
      {"fill an array", [](json& j) { item(j, 0)["f"] = {"#000000"}; }, false},
      {"fill an empty object", [](json& j) { item(j, 0)["f"] = json::object(); }, false},
      {"fill gradient a number", [](json& j) { item(j, 0)["f"] = {{"gradient", 3}}; }, false},
      {"fill gradient with more keys", [](json& j) { item(j, 0)["f"] = {{"gradient", "g"}, {"angle", 3}}; }, true},
      {"fill null", [](json& j) { item(j, 0)["f"] = nullptr; }, true},
      {"stroke a boolean", [](json& j) { item(j, 0)["s"] = false; }, false},
      // clip and owner positions
      {"c written 0.0", [](json& j) { item(j, 0)["c"] = 0.0; }, true},
      {"c written 100.0", [](json& j) { item(j, 0)["c"] = 100.0; }, true},
      {"c a fraction", [](json& j) { item(j, 0)["c"] = 0.5; }, false},
      {"o a fraction", [](json& j) { item(j, 0)["o"] = -1.25; }, false},
      {"o a string", [](json& j) { item(j, 0)["o"] = "0"; }, false},
      {"o negative", [](json& j) { item(j, 0)["o"] = -3; }, true},
      {"o beyond 64 bits", [](json& j) { item(j, 0)["o"] = 9223372036854775808ULL; }, false},
      {"c far beyond 64 bits", [](json& j) { item(j, 0)["c"] = 1e300; }, false},
      // path segments
      {"segment with null", [](json& j) { item(j, 1)["d"][0].push_back(nullptr); }, false},
      {"segment with a boolean", [](json& j) { item(j, 1)["d"][1][1] = true; }, false},
      {"segment with an array", [](json& j) { item(j, 1)["d"][1][1] = json::array(); }, false},
      {"segment not an array", [](json& j) { item(j, 1)["d"].push_back("Z"); }, false},
      {"segment empty", [](json& j) { item(j, 1)["d"].push_back(json::array()); }, true},
      {"segment starting with a number", [](json& j) { item(j, 1)["d"].push_back({1, 2}); }, true},
      {"d an object", [](json& j) { item(j, 1)["d"] = json::object(); }, false},
      // unknown keys, of any kind, anywhere
      {"unknown keys everywhere",
       [](json& j) {
         // Nests an object, an array, a null, a string, a number and a boolean, so skipping an
         // unknown key means skipping a whole subtree and not just a single value.
         const json odd = {{"deep", {1, {{"x", nullptr}}, "s", true}}};
         j["version"] = odd;
         j["gradients"]["g"]["spread"] = odd;
         j["gradients"]["g"]["stops"][0]["opacity"] = odd;
         j["clips"][0]["ry"] = odd;
         item(j, 0)["filter"] = odd;
         // A string under x is rejected by an earlier case, so this document decodes only if X is
         // not matched to x.
         item(j, 0)["X"] = "case matters: not x";
         item(j, 0)["s"]["units"] = odd;
         j["shapes"][0]["meta"] = odd;
       },
       true},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one change from leaking into the next.
    json j = base;
    c.change(j);
    // The change travels through text, as a real document would. The dump keeps the decimal point
    // of a floating value, so 100.0 reaches the decoder as 100.0 and not as the integer 100.
    EXPECT_EQ(decodes(j.dump()), c.ok) << c.name;
  }
}

// These inputs fail as text or at the outermost level, before single keys matter. The documents
// with 1e400 and with the broken UTF-8 hold all required keys, so nothing else explains their
// rejection: 1e400 overflows a double, and byte C3 opens a two-byte sequence that 28 cannot
// continue. Trailing text and a second document show that the input must be used up to its end.
TEST(SceneFile, DocumentsThatAreNotScenes) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not JSON", "{name: 1}"},
      {"an array", "[]"},
      {"a string", "\"scene\""},
      {"trailing text", base.dump() + " x"},
      {"two documents", base.dump() + base.dump()},
      {"number beyond double", R"({"name": "a", "viewBox": [1e400, 0, 1, 1], "font": "", "gradients": {}, "clips": [], "items": []})"},
      {"invalid UTF-8", "{\"name\": \"\xC3\x28\", \"viewBox\": [0, 0, 1, 1], \"font\": \"\", \"gradients\": {}, \"clips\": [], \"items\": []}"},
      {"cut short", base.dump().substr(0, 60)},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodes(c.text)) << c.name;
}

// The message must lead to the faulty value: list positions stand in brackets, and keys, including
// a gradient's own name, are joined by dots.
TEST(SceneFile, ErrorNamesThePlace) {
  json j = base;
  item(j, 3)["points"][1] = "1";
  try {
    SceneFile::decode(j.dump());
    // Reached only when decode accepts the damaged document; without it the test would pass
    // although nothing was thrown. FAIL also leaves the test, so the second half is then not run.
    FAIL();
  } catch (const SceneDecodeError& e) {
    // Looks for the path as a part of the message, which leaves the wording around it free.
    EXPECT_NE(std::string(e.what()).find("items[3].points[1]"), std::string::npos) << e.what();
  }
  // Starts again from base. The bad point would otherwise still be present and could be reported
  // in place of the missing colour.
  j = base;
  j["gradients"]["g"]["stops"][0].erase("color");
  try {
    SceneFile::decode(j.dump());
    FAIL();
  } catch (const SceneDecodeError& e) {
    EXPECT_NE(std::string(e.what()).find("gradients.g.stops[0].color: missing"), std::string::npos) << e.what();
  }
}

// Checks the decoded values themselves, before a prepared scene fills in defaults. Whether a
// position refers to an existing clip or shape is not judged here: c and o come back exactly as
// written.
TEST(SceneFile, ValuesAsWritten) {
  json j = base;
  // Passing through a double would round it to 9007199254740992, so this fails unless integers are
  // read as integers.
  item(j, 0)["o"] = 9007199254740993LL; // 2^53 + 1: not a double
  // The smallest 64-bit value, written as a subtraction because 9223372036854775808 does not fit a
  // signed literal before the minus is applied.
  item(j, 0)["c"] = -9223372036854775807LL - 1;
  // An inner key named like a required one: the 5 must not be taken for the scene's items, which
  // are still four below.
  j["ignored"] = {{"items", 5}};
  const SceneFile file = SceneFile::decode(j.dump());
  EXPECT_EQ(file.name, "Diagram 1");
  // Absence stays visible at this stage; the name "Diagram" appears only in the prepared scene, as
  // the next test shows.
  EXPECT_FALSE(file.diagramType);
  EXPECT_EQ(file.viewBox, (std::vector<double>{0, 0, 100, 50}));
  ASSERT_EQ(file.items.size(), 4u);
  EXPECT_EQ(file.items[0].o, 9007199254740993LL);
  EXPECT_EQ(file.items[0].c, std::numeric_limits<std::int64_t>::min());
  // Stops the test before the lines below would dereference an absent paint or one that is no
  // gradient reference.
  ASSERT_TRUE(file.items[0].s && file.items[0].s->ref());
  EXPECT_EQ(file.items[0].s->ref()->gradient, "g");
  ASSERT_TRUE(file.items[1].d);
  // A segment keeps strings and numbers in their written order. The "x" in a coordinate's place
  // survives as a string, so decoding does not check a segment against its command.
  const Segment& move = (*file.items[1].d)[0];
  ASSERT_EQ(move.size(), 3u);
  EXPECT_EQ(std::get<QString>(move[0]), "M");
  EXPECT_EQ(std::get<double>(move[1]), 10);
  EXPECT_EQ(std::get<QString>(move[2]), "x");
  EXPECT_EQ(file.items[2].anchor, "middle");
  EXPECT_FALSE(file.items[2].italic);
  ASSERT_EQ(file.gradients.size(), 1u);
  EXPECT_EQ(file.gradients[0].first, "g");
  ASSERT_TRUE(file.shapes);
  EXPECT_EQ(file.shapes->at(0).ends, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(file.hide, QStringList{"s"});
}

// Gives only the required keys and goes through PreparedScene, where what is absent gets its
// default.
TEST(SceneFile, DefaultsOfAMinimalScene) {
  const PreparedScene scene = RenderTest::scene(
      R"({"name": "Empty", "viewBox": [5, 6, 7, 8], "font": "x", "gradients": {}, "clips": [], "items": []})");
  EXPECT_EQ(scene.name, "Empty");
  EXPECT_EQ(scene.diagramType, "Diagram");
  EXPECT_EQ(scene.paper, QColor(255, 255, 255, 255));
  // Four different numbers reveal a swapped field: the last two are width and height, so the right
  // edge is at 12, not 7.
  EXPECT_EQ(scene.box, QRectF(5, 6, 7, 8));
  EXPECT_TRUE(scene.shapes.empty());
  EXPECT_TRUE(scene.hide.isEmpty());
  EXPECT_TRUE(scene.counts.isEmpty());
  EXPECT_EQ(scene.itemCount(), 0);
  EXPECT_TRUE(scene.images.isEmpty());
  // An id that no shape has yields an empty result and no error, so a caller may ask for shapes
  // the scene lacks.
  EXPECT_TRUE(scene.owners({"anything"}).isEmpty());
}
