// Pictures of mermaid code: each kind the core draws comes out as a sound scene of the matching
// diagram kind, laid out clear of itself; everything else, and code that is unreadable or too
// large, gets no picture.
#include "CoreApi.h"
#include "Mermaid.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace kestrova;

namespace {

// A refusal comes back as a null Json, so is_object() tells a drawn scene from no picture. Tests
// check that before they index into the result, since reading a key from a const null value
// throws.
Json pictureOf(const std::string& code, bool dark = false) {
  const auto scene = mermaid::picture(code, dark, approximateWidth);
  return scene ? Json::parse(*scene) : Json();
}

// Every text the scene draws.
std::vector<std::string> texts(const Json& doc) {
  // Items of other kinds are passed over by their "t" tag, and the texts keep the order in which
  // the scene lists them.
  std::vector<std::string> out;
  for (const Json& it : doc["items"])
    if (it["t"] == "text") out.push_back(it["text"]);
  return out;
}

// Matches a part of a text, not the whole, so a label passes even when the scene adds a number or
// brackets around it. Asking for "4" would therefore also be met by a text such as "14".
bool drawsText(const Json& doc, const std::string& wanted) {
  const auto all = texts(doc);
  return std::any_of(all.begin(), all.end(), [&](const std::string& t) { return t.find(wanted) != std::string::npos; });
}

// The rectangle a scene reports for one shape. Connectors are shapes too and carry a rectangle of
// their own, so a test about boxes has to pick them by type or by label first.
struct Frame {
  std::string id, type, label;
  double x, y, w, h;
  bool connector;
  // Borders count as inside, so a box flush with its area still passes.
  bool inside(const Frame& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
  // The comparisons are strict, so boxes that only share an edge do not overlap. With x 0, width
  // 10 beside x 10, width 10, the check 10 < 0 + 10 fails and the answer is false.
  bool overlaps(const Frame& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// Keeps the order of the scene's shape list, which the sequence test relies on when it compares
// neighbouring messages. The braces fill Frame by position, so a new field must go in at the same
// place in both. A shape without the "connector" key counts as a box.
std::vector<Frame> framesOf(const Json& doc) {
  std::vector<Frame> out;
  for (const Json& s : doc["shapes"])
    out.push_back({s["id"], s["type"], s["label"], s["x"], s["y"], s["width"], s["height"], s.value("connector", false)});
  return out;
}

// Copies the matching frames, because the list that framesOf builds lives no longer than the loop.
std::vector<Frame> ofType(const Json& doc, const std::string& type) {
  std::vector<Frame> out;
  for (const Frame& f : framesOf(doc))
    if (f.type == type) out.push_back(f);
  return out;
}

// The result points into the caller's vector, so that vector must be a local that outlives it,
// never a temporary. The first match wins when a label occurs twice. A missing label throws, which
// the test framework reports as a failure of that one test.
const Frame& named(const std::vector<Frame>& frames, const std::string& label) {
  for (const Frame& f : frames)
    if (f.label == label) return f;
  throw std::runtime_error("no shape " + label);
}

// Boxes that are not areas never overlap.
int overlapsAmong(const std::vector<Frame>& boxes) {
  // Counts overlapping pairs, not boxes: each hit adds true as 1. Starting j at i + 1 takes every
  // pair once and never holds a box against itself, so five boxes give ten comparisons.
  int n = 0;
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) n += boxes[i].overlaps(boxes[j]);
  return n;
}

// One kind of diagram with its expected result. The code strings serve twice: they are drawn as
// they stand, and the damage test uses them as the material it breaks.
struct KindCase {
  const char* name;
  std::string code;
  const char* diagramType;
  std::vector<std::string> shown; // texts the picture must draw
  size_t lines;                   // connectors drawn
};

std::vector<KindCase> kindCases() {
  const std::string sequence = "sequenceDiagram\n  participant A as Alice\n  actor B as Bob\n  A->>B: hello\n  B-->>A: hi back\n";
  // Members are written in three ways here: after a colon with a space before it, after a colon
  // without one, and in a body. The expected texts show that they come out in one form, with the
  // return type behind a colon.
  const std::string classes = "classDiagram\n  Animal <|-- Duck\n  Animal : +int age\n  Animal: +isMammal() bool\n  class Duck{\n    +String beakColor\n    +swim()\n  }\n";
  const std::string states = "stateDiagram\n  [*] --> Still\n  Still --> Moving : push\n  Moving --> [*]\n";
  // Context and landscape share this body and differ only in the head line, so the head alone must
  // decide the diagram type. The single Rel is the one connector both cases expect.
  const auto c4 = [](const char* head) {
    return std::string(head) + "\n  title Banking\n  Person(customer, \"Customer\", \"Banks with us\")\n"
           "  System_Boundary(b, \"Bank\") {\n    System(core, \"Core banking\", \"Holds the accounts\")\n  }\n"
           "  Rel(customer, core, \"Uses\", \"HTTPS\")\n";
  };
  // The last number counts connectors only. The state case has three because transitions from and
  // to [*] count as well, and deployment has none because its boxes are only nested. In the
  // dynamic case the relations gain numbers in the order they are written, as in "1. Opens". The
  // escaped bytes around "interface" are the UTF-8 angle quotes that replace << and >>.
  return {
      {"sequence", sequence, "InteractionDiagram", {"Alice", "Bob", "hello", "hi back"}, 2},
      {"class", classes, "ClassDiagram", {"Animal", "Duck", "+ int age", "+ isMammal(): bool", "+ String beakColor"}, 1},
      {"class v2", "classDiagram-v2\n  class Shape\n  <<interface>> Shape\n  Shape <|.. Circle\n", "ClassDiagram",
       {"Shape", "Circle", "\xC2\xAB" "interface" "\xC2\xBB"}, 1},
      {"state", states, "StateDiagram", {"Still", "Moving", "push"}, 3},
      {"state v2", "stateDiagram-v2\n  state Busy {\n    [*] --> Working\n  }\n  Idle --> Busy\n", "StateDiagram",
       {"Busy", "Working", "Idle"}, 2},
      {"C4 context", c4("C4Context"), "C4modelSystemContextDiagram", {"Customer", "Core banking", "Bank", "Uses"}, 1},
      {"C4 container", "C4Container\n  Person(u, \"User\")\n  Container_Boundary(app, \"App\") {\n    Container(web, \"Web\", \"React\", \"The pages\")\n    ContainerDb(db, \"Store\", \"SQLite\", \"Keeps it\")\n  }\n  Rel(u, web, \"Visits\")\n  Rel(web, db, \"Reads\", \"SQL\")\n",
       "C4modelContainerDiagram", {"User", "Web", "Store", "Visits", "[SQL]"}, 2},
      {"C4 component", "C4Component\n  Component(api, \"API\", \"Go\", \"Serves\")\n  Component_Ext(pay, \"Payments\", \"HTTP\")\n  Rel(api, pay, \"Charges\")\n",
       "C4modelComponentDiagram", {"API", "Payments", "Charges"}, 1},
      {"C4 dynamic", "C4Dynamic\n  Person(u, \"User\")\n  Container(web, \"Web\", \"React\")\n  Container(api, \"API\", \"Go\")\n  Rel(u, web, \"Opens\")\n  Rel(web, api, \"Asks\")\n",
       "C4modelDynamicDiagram", {"1. Opens", "2. Asks"}, 2},
      {"C4 deployment", "C4Deployment\n  Deployment_Node(cloud, \"Cloud\", \"AWS\") {\n    Deployment_Node(vm, \"VM\", \"Ubuntu\") {\n      Container(app, \"App\", \"Java\")\n    }\n  }\n",
       "C4modelDeploymentDiagram", {"Cloud", "VM", "App"}, 0},
      {"C4 landscape", c4("C4Landscape"), "C4modelSystemLandscapeDiagram", {"Customer", "Core banking"}, 1},
  };
}

} // namespace

TEST(Mermaid, EachKindDrawsASoundSceneOfItsDiagramKind) {
  for (const KindCase& c : kindCases()) {
    SCOPED_TRACE(c.name);
    const Json doc = pictureOf(c.code);
    // A fatal check, because the ones below index into the scene. It leaves the whole test, so the
    // kinds after a failing one are not tried in that run.
    ASSERT_TRUE(doc.is_object());
    // Comparing with an empty list rather than asking for empty() makes a failure print the
    // problems themselves.
    EXPECT_EQ(scenetest::problems(doc), std::vector<std::string>{});
    EXPECT_EQ(doc.value("diagramType", ""), c.diagramType);
    for (const std::string& t : c.shown) EXPECT_TRUE(drawsText(doc, t)) << t;
    const auto frames = framesOf(doc);
    // count_if returns a signed number, so the expected size is converted to avoid a comparison of
    // signed with unsigned.
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.connector; }), long(c.lines));
  }
}

TEST(Mermaid, KindsAreTheFirstWordExactly) {
  // The first two are kinds the core does not draw. The third differs from a drawn kind only in
  // its capital S, so the match minds case.
  EXPECT_FALSE(pictureOf("flowchart LR\n  A --> B\n").is_object());
  EXPECT_FALSE(pictureOf("graph TD\n  A --> B\n").is_object());
  EXPECT_FALSE(pictureOf("SequenceDiagram\n  A->>B: hi\n").is_object());
  EXPECT_FALSE(pictureOf("erDiagram\n  A ||--o{ B : has\n").is_object());
  EXPECT_FALSE(pictureOf("").is_object());
  // Comments before the kind and behind it are read past.
  EXPECT_TRUE(pictureOf("%% a note\n\nsequenceDiagram %% the kind\n  A->>B: hi\n").is_object());
}

TEST(Mermaid, UnreadableCodeGetsNoPicture) {
  const char* cases[] = {
      "sequenceDiagram\n  loop every minute\n  A->>B: hi\n",                 // a fragment left open
      "sequenceDiagram\n  A->>B: hi\n  end\n",                               // an end that closes nothing
      "sequenceDiagram\n  this is not a message\n",                          // no arrow
      "sequenceDiagram\n",                                                    // nothing to draw
      "classDiagram\n  class A {\n    +x\n",                                  // a body left open
      "classDiagram\n  A <|~~ B\n",                                           // no relationship
      "stateDiagram-v2\n  state A {\n    [*] --> B\n",                        // a composite left open
      "C4Context\n  Person(a, \"A\")\n  Wibble(b)\n",                        // an unknown call
      "C4Container\n  System_Boundary(b, \"B\") {\n    Container(c, \"C\")\n", // a boundary left open
      "C4Context\n  Person(a, \"A\")\n  Person(a, \"Again\")\n",             // one alias twice
  };
  // Printing the code names the failing case, as these have no titles of their own.
  for (const char* code : cases) EXPECT_FALSE(pictureOf(code).is_object()) << code;
}

TEST(Mermaid, BrokenUtf8IsDrawnAsReplacementCharacters) {
  // Three different ways to break UTF-8: bytes that can never occur in it, a lead byte whose
  // second byte is missing, and the encoding of a surrogate, which the standard forbids although
  // its bit pattern looks regular.
  for (const std::string& code : {std::string("classDiagram\n  class A\xff\xfe\n  class B\n  A <|-- B\n"),
                                  std::string("sequenceDiagram\n  A->>B: hi \xc3\n"),
                                  std::string("stateDiagram-v2\n  [*] --> S\xed\xa0\x80\n")}) {
    // Called directly rather than through pictureOf, so that a missing scene and a scene that does
    // not parse fail at separate checks. Raw broken bytes copied into the scene would make the
    // parse throw.
    const auto scene = mermaid::picture(code, false, approximateWidth);
    ASSERT_TRUE(scene) << code;
    Json doc;
    ASSERT_NO_THROW(doc = Json::parse(*scene)) << code;
    // These three bytes are the UTF-8 form of U+FFFD, the replacement character.
    EXPECT_TRUE(drawsText(doc, "\xef\xbf\xbd")) << code;
  }
}

TEST(Mermaid, LimitsGiveNoPictureAtTheirEdgeAndBeyond) {
  // The kind's first line and then one line a number.
  const auto repeated = [](const char* head, size_t n, const char* before, const char* after = "") {
    // The running number keeps the names apart, so that each line adds a new node. With n = 2 and
    // "class C" the code is the head, then "class C0" and "class C1".
    std::string code = std::string(head) + "\n";
    for (size_t i = 0; i < n; ++i) code += std::string("  ") + before + std::to_string(i) + after + "\n";
    return code;
  };
  // The bound itself is still allowed and one more is refused. The messages all run between the
  // same A and B, so only their number can reach a limit here, not the number of participants.
  EXPECT_TRUE(pictureOf(repeated("sequenceDiagram", mermaid::kMostMessages, "A->>B: m")).is_object());
  EXPECT_FALSE(pictureOf(repeated("sequenceDiagram", mermaid::kMostMessages + 1, "A->>B: m")).is_object());
  EXPECT_TRUE(pictureOf(repeated("classDiagram", mermaid::kMostNodes, "class C")).is_object());
  EXPECT_FALSE(pictureOf(repeated("classDiagram", mermaid::kMostNodes + 1, "class C")).is_object());
  EXPECT_FALSE(pictureOf(repeated("sequenceDiagram", mermaid::kMostNodes + 1, "participant P")).is_object());
  EXPECT_FALSE(pictureOf(repeated("C4Context", mermaid::kMostNodes + 1, "Person(p", ")")).is_object());

  // Nesting to its bound reads, one deeper does not.
  const auto nestedCode = [](const char* head, size_t depth, const char* before, const char* after, const char* inner,
                             const char* close) {
    // Opens depth levels, puts one drawable line in the innermost and closes them all again. For
    // states with depth 2 that is "state S0 {", "state S1 {", "[*] --> X" and two closing braces.
    // The numbers matter for boundaries, because an alias used twice is refused for that reason
    // alone.
    std::string code = std::string(head) + "\n";
    for (size_t i = 0; i < depth; ++i) code += before + std::to_string(i) + after + "\n";
    code += std::string(inner) + "\n";
    for (size_t i = 0; i < depth; ++i) code += std::string(close) + "\n";
    return code;
  };
  for (size_t depth : {mermaid::kMostDepth, mermaid::kMostDepth + 1}) {
    // True in the first round only, so each line below expects a picture at the bound and none one
    // level deeper.
    const bool reads = depth == mermaid::kMostDepth;
    EXPECT_EQ(pictureOf(nestedCode("sequenceDiagram", depth, "loop l", "", "A->>B: hi", "end")).is_object(), reads);
    EXPECT_EQ(pictureOf(nestedCode("stateDiagram-v2", depth, "state S", " {", "[*] --> X", "}")).is_object(), reads);
    EXPECT_EQ(pictureOf(nestedCode("classDiagram", depth, "namespace N", " {", "class X", "}")).is_object(), reads);
    EXPECT_EQ(pictureOf(nestedCode("C4Context", depth, "Boundary(b", ", \"B\") {", "Person(p, \"P\")", "}")).is_object(), reads);
  }
  // The padding sits in a comment and alone fills the byte limit, so the text as a whole is over
  // it while only one small class would be drawn. The size therefore has to be taken from the raw
  // code, comments included.
  std::string big = "classDiagram\n  class A\n";
  big += "%%" + std::string(mermaid::kMostBytes, 'x') + "\n";
  EXPECT_FALSE(pictureOf(big).is_object());
}

TEST(Mermaid, SequenceRowsFollowTheCodeAndFragmentsFrameTheirMessages) {
  const Json doc = pictureOf(
      "sequenceDiagram\n  autonumber\n  participant A\n  participant B\n  participant C\n"
      "  A->>B: first\n  alt ok\n    B->>C: second\n  else failed\n    B-->>A: third\n  end\n"
      "  Note right of C: a note\n  C->>C: self\n");
  ASSERT_TRUE(doc.is_object());
  const auto lifelines = ofType(doc, "InteractionLifeLine");
  ASSERT_EQ(lifelines.size(), 3u);
  // Left to right in the order the participants are declared, with a gap between one box and the
  // next.
  EXPECT_LT(named(lifelines, "A").x + named(lifelines, "A").w, named(lifelines, "B").x);
  EXPECT_LT(named(lifelines, "B").x + named(lifelines, "B").w, named(lifelines, "C").x);
  const auto messages = ofType(doc, "Message");
  ASSERT_EQ(messages.size(), 4u);
  // y grows downwards, so a later message must lie strictly lower. This also expects the scene to
  // list messages in the order of the code.
  for (size_t i = 1; i < messages.size(); ++i) EXPECT_GT(messages[i].y, messages[i - 1].y);
  // The numbers that autonumber adds run on through both branches of the fragment and do not start
  // again in the else part.
  for (const char* t : {"1. first", "2. second", "3. third", "4. self", "[ok]", "[failed]", "alt"}) EXPECT_TRUE(drawsText(doc, t)) << t;
  const auto fragments = ofType(doc, "CombinedFragment");
  ASSERT_EQ(fragments.size(), 1u);
  // The frame has to hold the second and third messages, one from each branch, and its top has to
  // stay below the first, which was written before the fragment opened.
  EXPECT_LT(fragments[0].y, messages[1].y);
  EXPECT_GT(fragments[0].y + fragments[0].h, messages[2].y);
  EXPECT_GT(fragments[0].y, messages[0].y);
  const auto notes = ofType(doc, "NOTE");
  ASSERT_EQ(notes.size(), 1u);
  // The lifeline itself runs down the middle of its box, so a note on the right must begin beyond
  // that middle, not beyond the box's right edge.
  EXPECT_GT(notes[0].x, named(lifelines, "C").x + named(lifelines, "C").w / 2);
}

TEST(Mermaid, ClassesLieClearOfEachOtherWithTheGeneralAbove) {
  std::string code = "classDiagram\n  namespace Shapes {\n    class Shape\n    class Circle\n  }\n";
  code += "  Shape <|-- Circle\n  Shape <|-- Square\n  Square *-- \"4\" Side : has\n  Circle ..> Point\n";
  const Json doc = pictureOf(code);
  ASSERT_TRUE(doc.is_object());
  const auto classes = ofType(doc, "Class");
  ASSERT_EQ(classes.size(), 5u);
  EXPECT_EQ(overlapsAmong(classes), 0);
  // The bottom of the general class has to be above the top of the special one, so they sit in
  // separate rows. Two lines down the same holds for a composition, with the whole above its part.
  EXPECT_LT(named(classes, "Shape").y + named(classes, "Shape").h, named(classes, "Circle").y);
  EXPECT_LT(named(classes, "Shape").y + named(classes, "Shape").h, named(classes, "Square").y);
  EXPECT_LT(named(classes, "Square").y + named(classes, "Square").h, named(classes, "Side").y);
  const auto areas = ofType(doc, "Package");
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_TRUE(named(classes, "Shape").inside(areas[0]));
  EXPECT_TRUE(named(classes, "Circle").inside(areas[0]));
  // Square belongs to no namespace, so it may not even partly cover the package area, though it is
  // related to a class inside it.
  EXPECT_FALSE(named(classes, "Square").overlaps(areas[0]));
  EXPECT_TRUE(drawsText(doc, "has"));
  EXPECT_TRUE(drawsText(doc, "4"));
}

TEST(Mermaid, C4BoundariesHoldWhatIsWrittenInsideThem) {
  const Json doc = pictureOf(
      "C4Container\n  Person(u, \"User\")\n  System_Boundary(s, \"Shop\") {\n    Container(web, \"Web\", \"React\")\n"
      "    Container_Boundary(b, \"Back\") {\n      Container(api, \"API\", \"Go\")\n      ContainerDb(db, \"DB\", \"PostgreSQL\")\n    }\n  }\n"
      "  System_Ext(mail, \"Mail\")\n  Rel(u, web, \"Uses\")\n  Rel(web, api, \"Calls\")\n  Rel(api, db, \"Reads\")\n  Rel_Back(mail, api, \"Sends\")\n");
  ASSERT_TRUE(doc.is_object());
  const auto frames = framesOf(doc);
  // Both references point into frames, which therefore must stay unchanged while they are in use.
  const Frame& shop = named(frames, "Shop");
  const Frame& back = named(frames, "Back");
  EXPECT_TRUE(back.inside(shop));
  for (const char* in : {"API", "DB"}) EXPECT_TRUE(named(frames, in).inside(back)) << in;
  EXPECT_TRUE(named(frames, "Web").inside(shop));
  // Web stands beside the inner boundary: within Shop, yet clear of Back.
  EXPECT_FALSE(named(frames, "Web").overlaps(back));
  for (const char* out : {"User", "Mail"}) EXPECT_FALSE(named(frames, out).overlaps(shop)) << out;
  std::vector<Frame> boxes;
  // Shop and Back are left out on purpose, because a boundary overlaps whatever it holds and would
  // be counted.
  for (const char* b : {"User", "Web", "API", "DB", "Mail"}) boxes.push_back(named(frames, b));
  EXPECT_EQ(overlapsAmong(boxes), 0);
}

TEST(Mermaid, StatesGetOneStartAndEndForEachCompositeAndFollowTheirTransitions) {
  const Json doc = pictureOf(
      "stateDiagram-v2\n  direction LR\n  [*] --> Idle\n  state \"Waiting for input\" as Idle\n  Idle --> Check : typed\n"
      "  state Check <<choice>>\n  Check --> Busy : valid\n  Check --> Idle : invalid\n"
      "  state Busy {\n    [*] --> Working\n    Working --> [*]\n  }\n  Busy --> [*]\n  note right of Idle : waits\n");
  ASSERT_TRUE(doc.is_object());
  // One start for the top level and one inside Busy, and the same for the ends: [*] means a
  // different state in each composite.
  EXPECT_EQ(ofType(doc, "InitialState").size(), 2u);
  EXPECT_EQ(ofType(doc, "FinalState").size(), 2u);
  EXPECT_EQ(ofType(doc, "ChoicePseudostate").size(), 1u);
  const auto frames = framesOf(doc);
  // Idle is first met in a transition and gets its description only on a later line, which must
  // still reach the box already known by that name.
  EXPECT_TRUE(drawsText(doc, "Waiting for input"));
  EXPECT_TRUE(named(frames, "Working").inside(named(frames, "Busy")));
  // Busy encloses Working, so if the composite were also listed as a plain "State" the pair would
  // count as an overlap. The zero thus also holds that composites have a type of their own.
  std::vector<Frame> states = ofType(doc, "State");
  EXPECT_EQ(overlapsAmong(states), 0);
}

TEST(Mermaid, DarkPicturesAreDrawnOnDarkPaper) {
  const std::string code = "classDiagram\n  class A\n";
  EXPECT_NE(pictureOf(code, true)["paper"], pictureOf(code, false)["paper"]);
}

TEST(Mermaid, TheDocsQueryAnswersNoneRatherThanAnError) {
  CoreApi api;
  const auto answer = [&](const Json& args) { return Json::parse(api.call("docs.picture", args.dump())); };
  EXPECT_EQ(answer(Json::array({"flowchart LR\n A-->B", false})), "none");
  EXPECT_EQ(answer(Json::array({"sequenceDiagram\n  oops", true})), "none");
  // Parsed twice: the query's answer is a JSON string, and the text in that string is the scene,
  // itself JSON.
  const Json scene = Json::parse(answer(Json::array({"sequenceDiagram\n  A->>B: hi", true})).get<std::string>());
  EXPECT_EQ(scene.value("diagramType", ""), "InteractionDiagram");
}

TEST(Mermaid, DamagedCodeGivesASoundPictureOrNone) {
  // Each kind's code cut, doubled and sprinkled with the notation's own punctuation, in a fixed
  // pseudo-random order: the answer is a sound scene or none, never a failure.
  unsigned seed = 12345;
  // A fixed seed makes a failing round repeatable. Unsigned arithmetic wraps by definition, and
  // the shift drops the low bits, which repeat quickly in this kind of generator. With 32-bit
  // numbers the first call leaves seed at 87628868, shifted 342300, so next(4) gives 0. A bound of
  // zero answers 0 instead of dividing by it.
  const auto next = [&seed](size_t below) {
    seed = seed * 1664525u + 1013904223u;
    return below ? (seed >> 8) % below : 0;
  };
  const std::string marks = "{}()[]<>\"':,;-.|*o~%+#$\n ";
  int pictures = 0;
  for (const KindCase& c : kindCases()) {
    for (int round = 0; round < 150; ++round) {
      std::string code = c.code;
      // One to four edits a round, each working on what the one before left. The first round of
      // all draws 0 and so makes a single edit.
      for (int edits = 1 + static_cast<int>(next(4)); edits > 0; --edits) {
        const size_t at = next(code.size());
        switch (next(3)) {
        // Removes up to six characters; erase stops at the end of the text by itself when fewer
        // are left.
        case 0: code.erase(at, 1 + next(6)); break;
        case 1: code.insert(at, 1, marks[next(marks.size())]); break;
        // Copies up to 29 characters from elsewhere in the code, which can double an alias, an
        // arrow or a brace. The piece is a separate string before it is inserted, so it is not
        // disturbed by the move.
        default: code.insert(at, code.substr(next(code.size()), next(30))); break;
        }
      }
      SCOPED_TRACE(code);
      std::optional<std::string> scene;
      ASSERT_NO_THROW(scene = mermaid::picture(code, round % 2 == 0, approximateWidth));
      // No picture is a fair answer to damaged code; only an exception or an unsound scene fails.
      if (!scene) continue;
      ++pictures;
      EXPECT_EQ(scenetest::problems(Json::parse(*scene)), std::vector<std::string>{});
    }
  }
  // Without a floor the test would also pass if nearly every round were refused. Eleven kinds with
  // 150 rounds each make 1650 tries.
  EXPECT_GT(pictures, 100) << "most small damage still reads";
}
