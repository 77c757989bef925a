/*
 * Checks what the inspect and forms.menu queries answer about elements and shapes, down to the
 * texts and links shown to the user. A test takes the sample project or builds a small model,
 * copies it into a Session and calls the query by name. The expect helpers judge the form of an
 * answer, meaning which keys are there and of what JSON type, and the tests then judge the values.
 * Loops over the sample check rules that hold for its shapes and elements, while the small models
 * pin exact results against the ids the builder returned. The last test goes through CoreApi with
 * JSON text instead.
 */
#include "CoreApi.h"
#include "CoreError.h"
#include "Inspect.h"
#include "Kinds.h"
#include "ModelBuilder.h"
#include "Queries.h"
#include "SampleProject.h"
#include "ShapeMenu.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

Json ask(const Session& s, const std::string& query, const Json& args) { return queries().at(query)(s, args); }

// Copies the model, so a builder has to be finished before this is called; what it adds later does
// not reach the session.
Session sessionOf(const Model& model) {
  Session s;
  s.model() = model;
  return s;
}

// The application decodes answers strictly: a required key that is missing, null or of another
// JSON type fails the whole answer. These checks hold an answer to the same rules.
void expectText(const Json& o, const char* key, bool required = true) {
  // Absence and a wrong type are judged apart. An optional key may be missing, but once present it
  // must be text, so an explicit null fails for it too. The early return also keeps the lookup
  // below from reading a key that a const Json lacks.
  if (!o.contains(key)) {
    EXPECT_FALSE(required) << "missing " << key << " in " << o.dump();
    return;
  }
  EXPECT_TRUE(o[key].is_string()) << key << " in " << o.dump();
}

void expectValues(const Json& list) {
  ASSERT_TRUE(list.is_array());
  for (const Json& v : list) {
    expectText(v, "key");
    expectText(v, "text");
    expectText(v, "node", false);
    expectText(v, "shape", false);
  }
}

// Both parts must be present as keys, though either may be null, and a null part is not looked
// into. In an element, appearances and children must be lists even when there is nothing to list.
void expectInspectedShape(const Json& answer) {
  ASSERT_TRUE(answer.is_object());
  ASSERT_TRUE(answer.contains("element") && answer.contains("shape"));
  if (!answer["element"].is_null()) {
    const Json& e = answer["element"];
    for (const char* key : {"id", "title", "type", "stored", "path", "doc"}) expectText(e, key);
    for (const char* key : {"author", "modified", "name"}) expectText(e, key, false);
    ASSERT_TRUE(e["appearances"].is_array());
    for (const Json& a : e["appearances"])
      for (const char* key : {"diagramId", "name", "type", "shapeId"}) expectText(a, key);
    ASSERT_TRUE(e["children"].is_array());
    for (const Json& c : e["children"])
      for (const char* key : {"id", "label", "type"}) expectText(c, key);
    EXPECT_TRUE(e["childCount"].is_number_integer());
    EXPECT_TRUE(e["renamable"].is_boolean());
    expectValues(e["props"]);
  }
  if (!answer["shape"].is_null()) {
    expectText(answer["shape"], "id");
    expectText(answer["shape"], "shapeType");
    expectValues(answer["shape"]["props"]);
  }
}

// Gives the first row with the key, or null if there is none. The pointer leads into props, so the
// answer has to be kept in a variable as long as the pointer is used.
const Json* findProp(const Json& props, const std::string& key) {
  for (const Json& p : props)
    if (p["key"] == key) return &p;
  return nullptr;
}

} // namespace

// Asking without a node makes the query find the element through the shape. The answer must then
// lead back: the element's appearances have to contain the very shape and diagram that were asked
// for.
TEST(Inspect, EveryShapeOfTheSampleIsDescribedWithItsElement) {
  const Session s = sessionOf(sampleProject());
  const Model& m = s.model();
  for (const auto& [shapeId, shape] : m.shapes.rows()) {
    const std::string diagram = text(shape, "diagram");
    const Json answer = ask(s, "inspect", {nullptr, diagram, shapeId});
    expectInspectedShape(answer);
    ASSERT_TRUE(answer["shape"].is_object()) << shapeId;
    EXPECT_EQ(answer["shape"]["id"], shapeId);
    ASSERT_TRUE(answer["element"].is_object()) << shapeId;
    const Json& e = answer["element"];
    EXPECT_EQ(e["id"], text(shape, "element"));
    EXPECT_EQ(answer["shape"]["shapeType"], e["type"]);
    bool listed = false;
    for (const Json& a : e["appearances"]) listed = listed || (a["shapeId"] == shapeId && a["diagramId"] == diagram);
    EXPECT_TRUE(listed) << shapeId;
    EXPECT_LE(e["children"].size(), e["childCount"].get<size_t>());
  }
}

// Checks that links can be followed: a node in a row must be the id of an element in the model,
// and a listed child must name the asked element as its parent. With no shape asked for, the shape
// part must be null.
TEST(Inspect, EveryLinkOfEveryElementLeadsSomewhere) {
  const Session s = sessionOf(sampleProject());
  const Model& m = s.model();
  for (const auto& [id, element] : m.elements.rows()) {
    const Json answer = ask(s, "inspect", {id, nullptr, nullptr});
    expectInspectedShape(answer);
    ASSERT_EQ(answer["element"]["id"], id);
    EXPECT_TRUE(answer["shape"].is_null());
    for (const Json& p : answer["element"]["props"])
      if (p.contains("node")) EXPECT_TRUE(m.elements.has(p["node"])) << id << " " << p.dump();
    for (const Json& c : answer["element"]["children"]) EXPECT_EQ(text(*m.elements.find(c["id"]), "parent"), id);
  }
  for (const auto& [id, shape] : m.shapes.rows()) {
    const Json answer = ask(s, "inspect", {nullptr, text(shape, "diagram"), id});
    for (const Json& p : answer["shape"]["props"]) {
      if (p.contains("node")) EXPECT_TRUE(m.elements.has(p["node"])) << p.dump();
      // A shape link is revealed on the diagram on show, so it must be on the same diagram.
      if (p.contains("shape")) EXPECT_EQ(text(*m.shapes.find(p["shape"]), "diagram"), text(shape, "diagram"));
    }
  }
}

TEST(Inspect, AnswersNullPartsForWhatIsNotThere) {
  ModelBuilder b("p");
  const std::string m = b.model("m");
  const std::string d1 = b.diagram("ERDiagram", "one", m);
  const std::string d2 = b.diagram("ERDiagram", "two", m);
  const std::string t = b.table(m, "t", {{"id"}});
  const std::string s1 = b.place(d1, t, 0, 0, 100, 50);
  // Put straight into the model without an element key, to have a shape that stands for no
  // element. It has to go in before sessionOf copies the model.
  b.built().shapes.put({{"id", "free"}, {"diagram", d1}, {"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}});
  const Session s = sessionOf(b.built());

  // The arguments are node, diagram and shape, in that order. s1 lies on d1, so asking for it on
  // d2 gives neither part, while leaving the diagram out still finds it. When m and s1 are both
  // given, the element part is m and the shape part stays s1.
  struct Case {
    const char* what;
    Json args;
    const char* element; // expected element id, or null
    const char* shape;   // expected shape id, or null
  } cases[] = {
      {"nothing asked", {nullptr, nullptr, nullptr}, nullptr, nullptr},
      {"no arguments at all", Json::array(), nullptr, nullptr},
      {"unknown node", {"gone", d1, nullptr}, nullptr, nullptr},
      {"unknown shape", {nullptr, d1, "gone"}, nullptr, nullptr},
      {"shape of another diagram", {nullptr, d2, s1}, nullptr, nullptr},
      {"shape on its diagram", {nullptr, d1, s1}, t.c_str(), s1.c_str()},
      {"shape without a diagram", {nullptr, nullptr, s1}, t.c_str(), s1.c_str()},
      {"node wins over the shape's element", {m, d1, s1}, m.c_str(), s1.c_str()},
      {"node alone", {t, nullptr, nullptr}, t.c_str(), nullptr},
      {"shape without an element", {nullptr, d1, "free"}, nullptr, "free"},
  };
  for (const Case& c : cases) {
    const Json answer = ask(s, "inspect", c.args);
    expectInspectedShape(answer);
    if (c.element)
      EXPECT_EQ(answer["element"]["id"], c.element) << c.what;
    else
      EXPECT_TRUE(answer["element"].is_null()) << c.what;
    if (c.shape)
      EXPECT_EQ(answer["shape"]["id"], c.shape) << c.what;
    else
      EXPECT_TRUE(answer["shape"].is_null()) << c.what;
  }
  EXPECT_EQ(ask(s, "inspect", {nullptr, d1, "free"})["shape"]["shapeType"], "Shape");
}

TEST(Inspect, RefusesArgumentsThatAreNotTexts) {
  const Session s = sessionOf(sampleProject());
  // Each case breaks a different position, with a number, a flag and a list. Null is accepted in
  // these places, so what is refused is a value that is neither text nor null.
  for (const Json& args :
       {Json{1, nullptr, nullptr}, Json{nullptr, true, nullptr}, Json{nullptr, "d3", Json::array()}}) {
    try {
      ask(s, "inspect", args);
      ADD_FAILURE() << args.dump();
    } catch (const CoreError& e) {
      EXPECT_NE(std::string(e.what()).find("'inspect'"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("글이어야"), std::string::npos) << e.what();
    }
  }
}

TEST(Inspect, ListsAtMostFiftyChildrenButCountsThemAll) {
  ModelBuilder b("p");
  const std::string m = b.model("m");
  std::vector<ColumnSpec> columns;
  for (int i = 0; i < 60; ++i) columns.push_back({"c" + std::to_string(i), 2});
  const std::string t = b.table(m, "wide", columns);
  const Session s = sessionOf(b.built());
  const Json e = ask(s, "inspect", {t, nullptr, nullptr})["element"];
  EXPECT_EQ(e["childCount"], 60);
  ASSERT_EQ(e["children"].size(), browse::kInspectChildLimit);
  EXPECT_EQ(e["children"][0]["label"], "c0 : INTEGER");
  // With 60 columns and a limit of 50, the last one listed is c49. The size check above is an
  // ASSERT because indexing past the end of a const array is undefined.
  EXPECT_EQ(e["children"][49]["label"], "c49 : INTEGER");
  EXPECT_EQ(findProp(e["props"], "컬럼")->at("text"), "60");
}

TEST(Inspect, DescribesTablesColumnsAndRelationshipsWithLinks) {
  ModelBuilder b("p");
  const std::string m = b.model("모델");
  const std::string pkg = b.package("주문", m);
  const std::string customer = b.table(pkg, "고객", {{"id", 1, {}, {}, true}, {"name", 27, 80}});
  const std::string orders = b.table(pkg, "주문서", {{"id", 1, {}, {}, true}, {"total", 4, 12, 2}});
  const std::string fk = b.foreignKey(customer, orders, true);
  // foreignKey adds the key column at the end of the child table, so the columns are read after
  // that call and the last one is the new one.
  const std::string fkColumn = b.columnsOf(orders).back();
  const Session s = sessionOf(b.built());

  const Json table = ask(s, "inspect", {customer, nullptr, nullptr})["element"];
  EXPECT_EQ(table["title"], "고객");
  EXPECT_EQ(table["name"], "고객");
  EXPECT_EQ(table["stored"], "테이블");
  EXPECT_EQ(table["path"], "모델/주문");
  EXPECT_TRUE(table["renamable"]);
  EXPECT_EQ(findProp(table["props"], "기본 키")->at("text"), "id");
  const Json* child = findProp(table["props"], "자식 테이블");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->at("node"), orders);
  EXPECT_EQ(child->at("text"), "주문서 · fk_고객");

  const Json column = ask(s, "inspect", {fkColumn, nullptr, nullptr})["element"];
  EXPECT_EQ(column["path"], "모델/주문/주문서");
  EXPECT_EQ(column["stored"], "기본 키 컬럼"); // identifying: the key column joins the child's key
  EXPECT_EQ(findProp(column["props"], "테이블")->at("node"), orders);
  EXPECT_EQ(findProp(column["props"], "데이터 타입")->at("text"), "BIGINT · 64비트 정수");
  const Json* referenced = findProp(column["props"], "참조 컬럼");
  ASSERT_NE(referenced, nullptr);
  EXPECT_EQ(referenced->at("text"), "고객.id");
  EXPECT_EQ(referenced->at("node"), b.columnsOf(customer)[0]);

  // total was declared second, before the key column was added, so it stays at index 1. Its type
  // code 4 with 12 and 2 reads as DECIMAL(12,2).
  const Json total = ask(s, "inspect", {b.columnsOf(orders)[1], nullptr, nullptr})["element"];
  EXPECT_EQ(findProp(total["props"], "데이터 타입")->at("text"), "DECIMAL(12,2) · 고정 소수점 수");
  EXPECT_EQ(findProp(total["props"], "널 허용")->at("text"), "예");

  const Json relation = ask(s, "inspect", {fk, nullptr, nullptr})["element"];
  EXPECT_EQ(relation["stored"], "식별 관계");
  EXPECT_EQ(findProp(relation["props"], "부모 테이블")->at("node"), customer);
  EXPECT_EQ(findProp(relation["props"], "자식 테이블")->at("node"), orders);
  EXPECT_EQ(findProp(relation["props"], "카디널리티")->at("text"), "1 : 0..*");
  const Json* mapping = findProp(relation["props"], "컬럼 매핑");
  ASSERT_NE(mapping, nullptr);
  // A mapping reads from the parent's column to the child's: id of 고객 to 고객_id of 주문서. The link
  // goes to the child's column.
  EXPECT_EQ(mapping->at("text"), "id → 고객_id");
  EXPECT_EQ(mapping->at("node"), fkColumn);
}

TEST(Inspect, NotesHaveTextInsteadOfANameAndOptionalTextsAppearOnlyWhenSet) {
  ModelBuilder b("p");
  const std::string m = b.model("m");
  const std::string note = b.note(m, "  첫 줄 메모\n둘째 줄");
  const std::string plain = b.element("Widget", m, "w", {{"size", 3}, {"shown", true}, {"owner", m}});
  const std::string stamped = b.element(kind::Class, m, "C", {{"author", "김철수"}, {"modified", "어제"}});
  // modified may be stored as text or as a number. Text is shown as it stands; a number is read as
  // milliseconds since 1970. Here that is 1765872000 seconds, or 20438 days and 8 hours, hence
  // 08:00 UTC.
  const std::string timed = b.element(kind::Class, m, "D", {{"modified", 1765872000000LL}});
  const Session s = sessionOf(b.built());

  // The title takes the first line with its blanks trimmed, while the content row gives the stored
  // text back unchanged, line break included.
  const Json n = ask(s, "inspect", {note, nullptr, nullptr})["element"];
  EXPECT_EQ(n["title"], "첫 줄 메모");
  EXPECT_FALSE(n.contains("name"));
  EXPECT_FALSE(n["renamable"]);
  EXPECT_EQ(findProp(n["props"], "내용")->at("text"), "  첫 줄 메모\n둘째 줄");

  const Json w = ask(s, "inspect", {plain, nullptr, nullptr})["element"];
  EXPECT_FALSE(w.contains("author"));
  EXPECT_FALSE(w.contains("modified"));
  EXPECT_EQ(w["stored"], "요소");
  // Kinds the core does not describe show their own fields as stored; ids become links.
  EXPECT_EQ(findProp(w["props"], "size")->at("text"), "3");
  EXPECT_EQ(findProp(w["props"], "shown")->at("text"), "예");
  EXPECT_EQ(findProp(w["props"], "owner")->at("node"), m);

  const Json c = ask(s, "inspect", {stamped, nullptr, nullptr})["element"];
  EXPECT_EQ(c["author"], "김철수");
  EXPECT_EQ(c["modified"], "어제");
  EXPECT_EQ(ask(s, "inspect", {timed, nullptr, nullptr})["element"]["modified"], "2025-12-16 08:00 UTC");
}

// The negative case guards the rounding: -60000 ms is one minute before 1970, so the day must go
// down to 31 December 1969 rather than be cut towards zero. The case in 2000 needs a 29 February,
// since a century year divisible by 400 is a leap year.
TEST(Inspect, TimesAreWrittenInUtcWithoutTheHostsZone) {
  const std::pair<double, const char*> cases[] = {
      {0, "1970-01-01 00:00 UTC"},
      {1765872000000.0, "2025-12-16 08:00 UTC"},
      {-60000, "1969-12-31 23:59 UTC"},
      {951868740000.0, "2000-02-29 23:59 UTC"},
  };
  for (const auto& [ms, expected] : cases) EXPECT_EQ(browse::timeText(ms), expected) << ms;
}

TEST(Inspect, LineShapesLinkToTheirEndsAndAppearancesFollowTheDiagramOrder) {
  ModelBuilder b("p");
  const std::string m = b.model("m");
  const std::string first = b.diagram("ERDiagram", "첫째", m);
  const std::string second = b.diagram("ERDiagram", "둘째", m);
  const std::string a = b.table(m, "a", {{"id", 1, {}, {}, true}});
  const std::string c = b.table(m, "c", {{"id", 1, {}, {}, true}});
  const std::string fk = b.foreignKey(a, c);
  // Table a goes on the second diagram before the first, so the order in which its shapes were
  // made differs from the order of the diagrams. The checks at the end expect the latter.
  const std::string onSecond = b.placeTable(second, a, 0, 0);
  const std::string onFirst = b.placeTable(first, a, 0, 0);
  const std::string cs = b.placeTable(first, c, 300, 0);
  const std::string line = b.line(first, fk, onFirst, cs);
  const Session s = sessionOf(b.built());

  const Json answer = ask(s, "inspect", {nullptr, first, line});
  const Json& props = answer["shape"]["props"];
  EXPECT_EQ(findProp(props, "시작 도형")->at("shape"), onFirst);
  EXPECT_EQ(findProp(props, "시작 도형")->at("text"), "a");
  EXPECT_EQ(findProp(props, "끝 도형")->at("shape"), cs);
  EXPECT_EQ(findProp(props, "요소")->at("node"), fk);

  const Json appearances = ask(s, "inspect", {a, nullptr, nullptr})["element"]["appearances"];
  ASSERT_EQ(appearances.size(), 2u);
  EXPECT_EQ(appearances[0],
            Json({{"diagramId", first}, {"name", "첫째"}, {"type", "ERDiagram"}, {"shapeId", onFirst}}));
  EXPECT_EQ(appearances[1]["shapeId"], onSecond);
}

// The keys must agree with the type in both directions: fragment or message appears for its own
// kind and is missing, not null, for other kinds.
TEST(ShapeMenu, TellsTheShapesElementAndKind) {
  const Session s = sessionOf(sampleProject());
  const Model& m = s.model();
  for (const auto& [id, shape] : m.shapes.rows()) {
    const Json menu = ask(s, "forms.menu", {text(shape, "diagram"), id});
    ASSERT_TRUE(menu.is_object()) << id;
    EXPECT_EQ(menu["node"], text(shape, "element"));
    const std::string type = text(*m.elements.find(text(shape, "element")), "type");
    EXPECT_EQ(menu["type"], type);
    EXPECT_EQ(menu.contains("fragment"), type == "CombinedFragment");
    EXPECT_EQ(menu.contains("message"), type == "Message");
  }
  EXPECT_TRUE(ask(s, "forms.menu", {"d3", "no-such-shape"}).is_null());
  // The shape exists here but the diagram does not, and the answer is still null. Unknown ids give
  // null, whereas arguments that are missing or not text throw.
  EXPECT_TRUE(ask(s, "forms.menu", {"no-such-diagram", m.shapes.rows().begin()->first}).is_null());
  for (const Json& args : {Json::array(), Json::array({"d3"}), Json::array({"d3", 5})})
    EXPECT_THROW(ask(s, "forms.menu", args), CoreError);
}

TEST(ShapeMenu, DescribesCombinedFragmentsAndMessages) {
  ModelBuilder b("p");
  const std::string m = b.model("m");
  const std::string d = b.diagram("InteractionDiagram", "흐름", m);
  const std::string lifeA = b.element("InteractionLifeLine", m, "A");
  const std::string lifeB = b.element("InteractionLifeLine", m, "B");
  const std::string fragment = b.element(browse::seq::Fragment, m, "", {{"operator", "alt"}});
  const std::string op1 = b.element(browse::seq::Operand, fragment, "", {{"guard", "ok"}});
  const std::string op2 = b.element(browse::seq::Operand, fragment, "", {{"guard", "else"}});
  const std::string call = b.element(browse::seq::Message, m, "get", {{"from", lifeA}, {"to", lifeB}});
  // returnOf ties the reply to the call, so the call has to be made first to have its id. The link
  // decides two flags below: has is true for the message replied to, and reply is true for the one
  // holding returnOf.
  const std::string reply =
      b.element(browse::seq::Message, m, "", {{"from", lifeB}, {"to", lifeA}, {"returnOf", call}});
  const std::string self = b.element(browse::seq::Message, m, "loop", {{"from", lifeA}, {"to", lifeA}});
  const std::string fragmentShape = b.place(d, fragment, 0, 0, 300, 200);
  const std::string operandShape = b.place(d, op1, 0, 20, 300, 90);
  const std::string callShape = b.place(d, call, 0, 40, 100, 0);
  const std::string replyShape = b.place(d, reply, 0, 60, 100, 0);
  const std::string selfShape = b.place(d, self, 0, 80, 100, 0);
  const Session s = sessionOf(b.built());

  const Json onFrame = ask(s, "forms.menu", {d, fragmentShape});
  EXPECT_EQ(onFrame["type"], browse::seq::Fragment);
  // On the frame itself no operand is picked out, and the answer names the last one, op2, which
  // has no shape. On the shape of op1 it names op1, yet id and shape still point to the enclosing
  // fragment and its frame, and the count covers both operands.
  EXPECT_EQ(onFrame["fragment"],
            Json({{"id", fragment}, {"operator", "alt"}, {"operand", op2}, {"count", 2}, {"shape", fragmentShape}}));
  const Json onOperand = ask(s, "forms.menu", {d, operandShape});
  EXPECT_EQ(onOperand["node"], op1);
  EXPECT_EQ(onOperand["fragment"],
            Json({{"id", fragment}, {"operator", "alt"}, {"operand", op1}, {"count", 2}, {"shape", fragmentShape}}));

  EXPECT_EQ(ask(s, "forms.menu", {d, callShape})["message"], Json({{"has", true}, {"self", false}, {"reply", false}}));
  EXPECT_EQ(ask(s, "forms.menu", {d, replyShape})["message"], Json({{"has", false}, {"self", false}, {"reply", true}}));
  // self comes from equal ends: from and to are both lifeA. With no reply pointing at this
  // message, has stays false.
  EXPECT_EQ(ask(s, "forms.menu", {d, selfShape})["message"], Json({{"has", false}, {"self", true}, {"reply", false}}));
}

// Arguments and answers cross here as JSON text, so a null answer arrives as the text `null`, and
// other answers have to be parsed before they can be looked into.
TEST(InspectQueries, AnswerThroughTheCoreApiAsJsonText) {
  CoreApi api;
  api.session().model() = sampleProject();
  const Json tree = Json::parse(api.call("children", "[null]"));
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0]["label"], "쇼핑몰");
  EXPECT_EQ(api.call("forms.menu", R"(["d3", "nothing"])"), "null");
  EXPECT_TRUE(Json::parse(api.call("expanded", "[]")).is_array());
  EXPECT_EQ(Json::parse(api.call("inspect", "[null, null, null]")), Json({{"element", nullptr}, {"shape", nullptr}}));
  EXPECT_EQ(Json::parse(api.call("find", R"(["주문 관리"])"))["diagrams"][0]["name"], "주문 관리");
}
