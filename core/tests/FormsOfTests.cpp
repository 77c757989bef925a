// The forms group over the sample project and small fixtures: every element has the form its
// kind is edited in, the quick editor finds the row under a point, and the table specification
// and the choice lists carry what the sheets read.
#include "ModelBuilder.h"
#include "Queries.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace kestrova;

namespace {

// Builds a session straight from a model, with no edit server or project file behind it, which is
// enough for queries that only read session.model().
Session sessionOf(const Model& model) {
  Session s;
  s.model() = model;
  return s;
}

// Runs a query by its registered name. The arguments go in as one positional array, so their order
// must match what the query reads.
Json ask(const Session& s, const std::string& query, const Json& args) { return queries().at(query)(s, args); }

// Returns the first element, in row order, with both the type and the name. The type is needed
// because names repeat across kinds: "total" is an operation and a column, "orders" a table and a
// REST resource. The pointer leads into the model's own rows, so the model must outlive it and
// stay unchanged. Callers that dereference the result at once rely on the sample holding that
// name.
const Json* named(const Model& m, const std::string& type, const std::string& name) {
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "type") == type && text(e, "name") == name) return &e;
  return nullptr;
}

// Looks a diagram up by its display name and returns its id. An unknown name gives an empty string
// rather than a failure, so a renamed sample diagram shows up only in the expectations that use
// the id.
std::string diagramNamed(const Model& m, const std::string& name) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "name") == name) return id;
  return {};
}

// The sub-form each element kind of the sample is edited in; "" for kinds edited only through the
// inspector's own fields (and sheets).
const std::map<std::string, std::string>& expectedKinds() {
  // Built once, on the first call, and shared by each lookup of the walk. A kind that is new to
  // the sample must be added here, since the walk stops at an element whose type has no entry.
  static const std::map<std::string, std::string> kinds = {
      {"Model", ""}, {"Package", ""}, {"DBTable", ""}, {"DBColumn", ""}, {"DBView", ""}, {"DBForeignKey", ""},
      {"NOTE", "shapeText"}, {"Class", "class"}, {"Interface", "class"}, {"Enumeration", "class"},
      {"Attribute", "attribute"}, {"Operation", "operation"}, {"Association", ""}, {"Realization", ""},
      {"Dependency", ""}, {"InteractionActor", ""}, {"InteractionLifeLine", ""}, {"CombinedFragment", "fragment"},
      {"InteractionOperand", "operand"}, {"Message", ""}, {"C4modelPerson", "c4"}, {"C4modelSoftwareSystem", "c4"},
      {"C4modelContainer", "c4"}, {"C4modelComponent", "c4"}, {"C4modelRelationship", "c4"},
      {"C4modelDeploymentNode", "c4"}, {"C4modelInfrastructureNode", "c4"}, {"C4modelEnterpriseBoundary", ""},
      {"C4modelSystemBoundary", ""}, {"C4modelContainerBoundary", ""}, {"InitialState", ""}, {"State", ""},
      {"ChoicePseudostate", ""}, {"FinalState", ""}, {"Transition", ""}, {"BPMNPool", ""}, {"BPMNStartEvent", ""},
      {"BPMNTask", ""}, {"BPMNExclusiveGateway", ""}, {"BPMNEndEvent", ""}, {"BPMNSequenceFlow", ""},
      {"UseCaseSystem", ""}, {"Actor", ""}, {"UseCase", ""}, {"Include", ""}, {"InitialNode", ""}, {"Action", ""},
      {"DecisionNode", ""}, {"ActivityFinalNode", ""}, {"ControlFlow", ""}, {"ProcessStart", ""},
      {"ProcessStep", ""}, {"ProcessDecision", ""}, {"ProcessEnd", ""}, {"ProcessFlow", ""}, {"FormScreen", ""},
      {"FormField", ""}, {"FormButton", ""}, {"FormNavigation", ""}, {"DocumentFolder", ""}, {"Document", ""},
      {"DiagramOverview", "overview"}, {"DocumentLink", ""}, {"SubjectArea", ""},
      {"DBStoredProcedureContainer", "procedures"}, {"DBStoredProcedure", "procedure"},
      {"DBTriggerContainer", "triggers"}, {"DBTrigger", "trigger"}, {"DBStoredProcedureResultSet", ""},
      {"DBSequence", "sequence"}, {"RestResource", "rest"}, {"BusinessRule", "ruleText"},
      {"DBConstraint", "constraint"}, {"DecisionTable", "decisionTable"}, {"DBDependency", ""},
  };
  return kinds;
}

} // namespace

// Walks the whole sample instead of chosen elements, so a kind without a form, or with the wrong
// one, is found by its id and type in the trace. The second half does the same for shapes through
// the quick editor.
TEST(FormsOf, EveryElementOfTheSampleHasTheFormOfItsKind) {
  const Session session = sessionOf(sampleProject());
  const Model& sample = session.model();
  std::set<std::string> diagramKinds;
  for (const auto& [id, d] : sample.diagrams.rows()) diagramKinds.insert(text(d, "type"));
  // The count guards the walk itself: if the sample lost its last diagram of some kind, the loops
  // below would still pass while covering less. Adding a diagram of a new kind to the sample means
  // raising this number.
  EXPECT_EQ(diagramKinds.size(), 16u) << "the walk should cover every diagram kind";
  for (const auto& [id, e] : sample.elements.rows()) {
    const std::string type = text(e, "type");
    SCOPED_TRACE(id + " " + type);
    const auto expected = expectedKinds().find(type);
    // An assertion rather than an expectation, because the lines below dereference the iterator.
    ASSERT_NE(expected, expectedKinds().end()) << "no form kind listed for " << type;
    const Json form = ask(session, "forms.of", Json::array({id}));
    ASSERT_TRUE(form.is_object());
    EXPECT_EQ(form["node"], id);
    // The default makes a missing "kind" equal to "", so kinds listed with "" pass whether the
    // form leaves the key out or sends it empty.
    EXPECT_EQ(form.value("kind", std::string()), expected->second);
    // The forms that edit a member's own name hide the inspector's name and description.
    const bool ownName = expected->second == "attribute" || expected->second == "operation" ||
                         expected->second == "procedure" || expected->second == "trigger";
    // A form without the key counts as showing the name and description, so only the four kinds
    // that edit their own name have to send false. An attribute's form must say false, while a
    // table's may say nothing.
    EXPECT_EQ(form.value("basics", Json(true)), Json(!ownName));
    // The header's display name of the kind, never left empty.
    EXPECT_FALSE(form.value("typeName", std::string()).empty());
    // Not every kind can be deleted from its form, so the key is optional, but a form that offers
    // it must bring both the button's label and the edit to run.
    if (form.contains("delete")) {
      EXPECT_TRUE(form["delete"]["label"].is_string() && form["delete"]["op"].is_string()) << form.dump();
    }
  }
  // Every shape answers the quick editor at its centre without an error.
  for (const auto& [id, s] : sample.shapes.rows()) {
    // The centre is the shape's corner plus half its size. What lies there differs by kind, so the
    // check below only asks for a well-formed answer.
    const double x = number(s, "x") + number(s, "w") / 2, y = number(s, "y") + number(s, "h") / 2;
    const Json form = ask(session, "forms.inline", Json::array({text(s, "diagram"), id, x, y, Json::object()}));
    // Null is a valid answer, meaning there is nothing to edit at that point. Anything else must
    // say which editor to open and where to place it.
    EXPECT_TRUE(form.is_null() || (form["kind"].is_string() && form["box"].is_object())) << form.dump();
  }
  // An id that is in no element gives null, not an error.
  EXPECT_TRUE(ask(session, "forms.of", Json::array({"nothing"})).is_null());
  const Json* orders = nullptr;
  // Any table will do here, because the display name belongs to the kind and not to the element;
  // the loop keeps the last one it meets.
  for (const auto& [id, e] : sample.elements.rows())
    if (text(e, "type") == "DBTable") orders = &e;
  ASSERT_TRUE(orders);
  EXPECT_EQ(ask(session, "forms.of", Json::array({text(*orders, "id")}))["typeName"], "테이블");
}

// Pins the keys and value shapes that each sub-form reads, one known sample element per kind.
// Lists are checked by position, so the order of the sample's members matters as well as their
// content.
TEST(FormsOf, FormsCarryTheKeysTheirSubFormsRead) {
  const Session session = sessionOf(sampleProject());
  const Model& m = session.model();
  const auto formOf = [&](const std::string& type, const std::string& name) {
    // The ASSERT macros return without a value and cannot be used in a lambda that returns one, so
    // a missing element is recorded with EXPECT and a null form is handed back.
    const Json* e = named(m, type, name);
    EXPECT_TRUE(e) << type << " " << name;
    return e ? ask(session, "forms.of", Json::array({text(*e, "id")})) : Json();
  };

  const Json invoice = formOf("Class", "Invoice");
  ASSERT_EQ(invoice["attributes"].size(), 1u);
  EXPECT_EQ(invoice["attributes"][0]["name"], "number");
  EXPECT_EQ(invoice["attributes"][0]["type"], "String");
  EXPECT_EQ(invoice["attributes"][0]["visibility"], 2); // private
  ASSERT_EQ(invoice["operations"].size(), 1u);
  // In the class form a whole parameter list is one line of text. The operation's own form, below,
  // gives the same parameter as a record with id, name, type and direction.
  EXPECT_EQ(invoice["operations"][0]["parameters"], "currency : String");
  EXPECT_EQ(invoice["operations"][0]["returnType"], "Money");
  EXPECT_EQ(invoice["operations"][0]["visibility"], 0);

  const Json total = formOf("Operation", "total");
  EXPECT_EQ(total["parameters"], Json::parse(R"([{"id":"p1","name":"currency","type":"String","direction":0}])"));
  EXPECT_EQ(total["returnType"], "Money");
  // Compared as a whole object, so an extra key in the operation's delete entry would fail here.
  EXPECT_EQ(total["delete"], Json({{"label", "오퍼레이션 삭제"}, {"op", "deleteOperation"}}));

  const Json email = formOf("Attribute", "email");
  EXPECT_EQ(email["type"], "String");
  EXPECT_EQ(email["visibility"], 2);
  EXPECT_EQ(email["delete"]["op"], "deleteAttribute");

  const Json procs = formOf("DBStoredProcedureContainer", "PROCEDURES");
  ASSERT_EQ(procs["procedures"].size(), 2u);
  EXPECT_EQ(procs["procedures"][0]["name"], "place_order");
  EXPECT_EQ(procs["procedures"][0]["parameters"], "cart_id : bigint");
  EXPECT_EQ(procs["procedures"][0]["procedureType"], 0);
  const Json place = formOf("DBStoredProcedure", "place_order");
  // A procedure's parameters carry "kind" where an operation's carry "direction"; the two lists
  // are not interchangeable.
  EXPECT_EQ(place["parameters"], Json::parse(R"([{"id":"pp1","name":"cart_id","kind":0,"type":"bigint"}])"));
  // The chosen result set is given by element id, and "resultSets" holds the choices it is picked
  // from.
  EXPECT_EQ(place["resultSet"], text(*named(m, "DBStoredProcedureResultSet", "order_totals"), "id"));
  EXPECT_EQ(place["resultSets"].size(), 1u);
  EXPECT_EQ(place["delete"]["op"], "deleteProcedure");
  EXPECT_EQ(formOf("DBTriggerContainer", "TRIGGERS")["triggers"][0]["name"], "audit_orders");
  EXPECT_EQ(formOf("DBTrigger", "audit_orders")["createStatement"], "CREATE TRIGGER audit_orders ...");

  const Json seq = formOf("DBSequence", "order_seq");
  // The size is asserted first because the entries below are read by index.
  ASSERT_EQ(seq["options"].size(), 7u);
  // Options come in two forms: a typed one carries its value as "text", even for a number such as
  // 1000, and a choice carries "choice" and a numeric "value".
  EXPECT_EQ(seq["options"][0], Json({{"key", "start"}, {"label", "시작 값"}, {"text", "1000"}}));
  EXPECT_EQ(seq["options"][5], Json({{"key", "cycle"}, {"label", "순환(CYCLE)"}, {"choice", true}, {"value", 0}}));

  const Json rest = formOf("RestResource", "orders");
  EXPECT_EQ(rest["method"], "GET");
  EXPECT_EQ(rest["uri"], "/orders");
  EXPECT_EQ(formOf("DBConstraint", "positive_total")["expression"], "total >= 0");
  EXPECT_EQ(formOf("BusinessRule", "Refund limit")["text"], "Refunds over 500 need approval.");
  const Json dt = formOf("DecisionTable", "Shipping fee");
  EXPECT_EQ(dt["cells"], Json::parse(R"([["Y"],["X"]])"));

  const Json db = formOf("C4modelContainer", "Database");
  EXPECT_EQ(db["technology"], "PostgreSQL");
  EXPECT_EQ(db["containerKind"], 1);
  EXPECT_EQ(db["containerKinds"].size(), 4u);
  // A person has no technology, and the key is left out altogether instead of being sent empty.
  EXPECT_FALSE(formOf("C4modelPerson", "Shopper").contains("technology"));

  const Json overview = formOf("DiagramOverview", "Orders");
  EXPECT_EQ(overview["current"], diagramNamed(m, "주문 관리"));
  // The overview may point at any diagram, so its choices are all the diagrams of the model,
  // whatever their kind.
  EXPECT_EQ(overview["diagrams"].size(), m.diagrams.size());

  // The fragment has no name of its own, so it is found by type and an empty name.
  const Json* alt = named(m, "CombinedFragment", "");
  ASSERT_TRUE(alt);
  const Json fragment = ask(session, "forms.of", Json::array({text(*alt, "id")}));
  EXPECT_EQ(fragment["operator"], "alt");
  ASSERT_EQ(fragment["operands"].size(), 2u);
  EXPECT_EQ(fragment["operands"][0]["guard"], "재고 있음");
  // Both forms name the sequence diagram their operand edits go to.
  EXPECT_EQ(fragment["diagram"], diagramNamed(m, "주문하기"));
  // The operand is opened by the id the fragment's form gave, which shows that the ids in that
  // list lead on to the operands' own forms.
  const Json operand = ask(session, "forms.of", Json::array({fragment["operands"][1]["id"]}));
  EXPECT_EQ(operand["diagram"], diagramNamed(m, "주문하기"));

  const Json orders = formOf("DBTable", "orders");
  // Tables and relationships are edited in a sheet, so their form names it in "spec" and has no
  // "kind" for a sub-form.
  EXPECT_EQ(orders["spec"], "table");
  EXPECT_FALSE(orders.contains("kind"));
  EXPECT_EQ(formOf("DBForeignKey", "fk_customer")["spec"], "fk");
  EXPECT_EQ(formOf("DBColumn", "total")["delete"]["op"], "deleteColumn");
  // Deleting a column carries an "ask" text as well, which the operation's delete entry above does
  // not have.
  EXPECT_TRUE(formOf("DBColumn", "total")["delete"]["ask"].is_string());
}

// A small model built by hand for the cases the sample cannot show: references to a diagram that
// is there and one that is not, a note placed nowhere, and parameters stored as plain text.
TEST(FormsOf, ElementsTheSampleLacksHaveTheirForms) {
  ModelBuilder b("p");
  const std::string root = b.model("m");
  const std::string seqDiagram = b.diagram("InteractionDiagram", "s", root);
  const std::string use = b.element("InteractionUse", root, "ref", {{"refersTo", seqDiagram}});
  // The id "gone" belongs to no diagram; the form must then leave "current" out instead of passing
  // on a reference that leads nowhere.
  const std::string dangling = b.element("InteractionUse", root, "ref2", {{"refersTo", "gone"}});
  b.diagram("ClassDiagram", "c", root);
  const std::string note = b.note(root, "unplaced");
  const std::string rest = b.element("RestResource", root, "r", {{"method", "PUT"}, {"uri", "/a"}, {"summary", "s"}});
  const std::string op = b.element("Operation", root, "old", {{"parameters", "a : int, out b : long"}});
  const Session s = sessionOf(b.built());
  const Json u = ask(s, "forms.of", Json::array({use}));
  EXPECT_EQ(u["kind"], "interactionUse");
  EXPECT_EQ(u["current"], seqDiagram);
  // The class diagram "c" is in the model only to be missing from this list: an interaction use
  // can refer to sequence diagrams alone, so one entry is left.
  EXPECT_EQ(u["diagrams"], Json::parse(R"([{"id":")" + seqDiagram + R"(","name":"s"}])"));
  EXPECT_FALSE(ask(s, "forms.of", Json::array({dangling})).contains("current"));
  EXPECT_FALSE(ask(s, "forms.of", Json::array({note})).contains("kind")); // on no diagram
  EXPECT_EQ(ask(s, "forms.of", Json::array({rest}))["method"], "PUT");
  // Parameters held as text are split into records when the form is read. "a : int, out b : long"
  // is cut at the comma; "a" has no direction word and gets 0, "out" before "b" gives 1. These
  // records have no id, unlike the stored parameter of the sample's operation.
  EXPECT_EQ(ask(s, "forms.of", Json::array({op}))["parameters"],
            Json::parse(R"([{"name":"a","type":"int","direction":0},{"name":"b","type":"long","direction":1}])"));
}

// The points are worked out from the shapes' corners and the fixed heights of bands and rows, so a
// change to those heights in the layout moves the rows away from the points and fails here.
TEST(FormsInline, TheRowUnderThePointIsEditedElseTheBoxItself) {
  const Session session = sessionOf(sampleProject());
  const Model& m = session.model();
  const std::string er = diagramNamed(m, "주문 관리");
  const std::string orders = text(*named(m, "DBTable", "orders"), "id");
  const std::string shape = shapeOf(m, orders);
  const Json& frame = *m.shapes.find(shape);
  // Only the height decides which row is hit; x just has to be inside the box, 20 from its left
  // edge.
  const double x = number(frame, "x") + 20, y = number(frame, "y");
  const auto at = [&](const std::string& d, const std::string& s, double px, double py) {
    return ask(session, "forms.inline", Json::array({d, s, px, py, Json::object()}));
  };
  // Title band, then rows of 20 below it: id, placed_at, status, total, customer_id.
  const Json title = at(er, shape, x, y + 10);
  // The point is 10 below the top edge, inside the 30-high title band, so the table's own name is
  // edited.
  EXPECT_EQ(title["kind"], "name");
  EXPECT_EQ(title["node"], orders);
  EXPECT_EQ(title["text"], "orders");
  // The rows start 30 below the top. This point is at 30 + 40 + 5 = 75, which is 45 into the rows,
  // and 45 / 20 falls in the row of index 2, the third: status.
  const Json status = at(er, shape, x, y + 30 + 2 * 20 + 5);
  EXPECT_EQ(status["kind"], "column");
  EXPECT_EQ(status["text"], "status");
  EXPECT_EQ(status["length"], 20);
  EXPECT_EQ(status["type"], 27);
  EXPECT_EQ(status["multiline"], false);
  // The editor's box starts at the top of the row, 70 below the shape's corner, not at the point
  // 75 that was asked about.
  EXPECT_EQ(status["box"]["y"], y + 30 + 40);
  EXPECT_EQ(status["shape"], shape);
  EXPECT_EQ(at(er, shape, x, y + 30 + 1000)["kind"], "name"); // below the rows
  EXPECT_TRUE(at(er, "nothing", x, y).is_null());
  EXPECT_TRUE(at(diagramNamed(m, "도메인 클래스"), shape, x, y).is_null()); // not on that diagram

  // The same row by id, as after adding it.
  const Json row = ask(session, "forms.inlineRow", Json::array({er, shape, status["node"], Json::object()}));
  // Both queries must give the same whole answer, so a row that was just added opens exactly as if
  // it had been clicked.
  EXPECT_EQ(row, status);
  // The table's own id is not one of its rows, so there is no row editor and no falling back to
  // the name.
  EXPECT_TRUE(ask(session, "forms.inlineRow", Json::array({er, shape, orders, Json::object()})).is_null());

  // A class: attributes, then operations under their own band.
  const std::string cls = diagramNamed(m, "결제 모델");
  const std::string invoice = shapeOf(m, text(*named(m, "Class", "Invoice"), "id"));
  const Json& inv = *m.shapes.find(invoice);
  const double iy = number(inv, "y");
  // A class has a 28-high title band, then 4 of padding, then rows of 15. The point is 5 into the
  // first attribute row, 37 below the top.
  const Json attribute = at(cls, invoice, number(inv, "x") + 10, iy + 28 + 4 + 5);
  EXPECT_EQ(attribute["kind"], "attribute");
  EXPECT_EQ(attribute["text"], "number");
  EXPECT_EQ(attribute["visibility"], 2);
  // With one attribute its band is 8 + 15 = 23 high, 4 of padding on each side of the row, so the
  // operations' band starts at 28 + 23 = 51. Another 4 of padding and 5 into the row give 60. A
  // second attribute in the sample would push this point 15 too high.
  const Json operation = at(cls, invoice, number(inv, "x") + 10, iy + 28 + 8 + 15 + 4 + 5);
  EXPECT_EQ(operation["kind"], "operation");
  EXPECT_EQ(operation["parameters"], "currency : String");
  EXPECT_EQ(operation["returnType"], "Money");

  // Procedures listed in their box, a fragment's operands, a note.
  const std::string objects = diagramNamed(m, "저장 프로시저와 규칙");
  const std::string procs = shapeOf(m, text(*named(m, "DBStoredProcedureContainer", "PROCEDURES"), "id"));
  const Json& p = *m.shapes.find(procs);
  // The first procedure's row is skipped by the 15, after the 4 of padding, and the last 5 land
  // inside the second row.
  const Json second = at(objects, procs, number(p, "x") + 10, number(p, "y") + 28 + 12 + 4 + 15 + 5);
  EXPECT_EQ(second["kind"], "procedure");
  EXPECT_EQ(second["text"], "refund_payment");
  // A procedure without parameters still has the key, as empty text.
  EXPECT_EQ(second["parameters"], "");
  const std::string flow = diagramNamed(m, "주문하기");
  const std::string alt = shapeOf(m, text(*named(m, "CombinedFragment", ""), "id"));
  const Json& a = *m.shapes.find(alt);
  // Five above the bottom edge is inside the last operand, whatever the heights of those above it,
  // so the guard is the one of the else branch.
  const Json lower = at(flow, alt, number(a, "x") + 10, number(a, "y") + number(a, "h") - 5);
  EXPECT_EQ(lower["kind"], "guard");
  EXPECT_EQ(lower["text"], "else");
  const Json* noteElement = named(m, "NOTE", "");
  ASSERT_TRUE(noteElement);
  const std::string noteShape = shapeOf(m, text(*noteElement, "id"));
  const Json note = at(er, noteShape, number(*m.shapes.find(noteShape), "x") + 5, number(*m.shapes.find(noteShape), "y") + 5);
  // The quick editor's word for a note is "shape-text", while the note's form in expectedKinds is
  // "shapeText"; each is a key of its own and must keep its spelling.
  EXPECT_EQ(note["kind"], "shape-text");
  EXPECT_EQ(note["shape"], noteShape);
  EXPECT_EQ(note["text"], "주문과 결제 흐름의 핵심 테이블입니다.");
}

TEST(FormsTableSpec, TablesAndViewsHaveTheirSheetOthersNone) {
  const Session session = sessionOf(sampleProject());
  const Model& m = session.model();
  const std::string orders = text(*named(m, "DBTable", "orders"), "id");
  // The first argument decides how the second is read: with null it is an element id, with a
  // diagram id it is a shape on that diagram.
  const Json spec = ask(session, "forms.tableSpec", Json::array({nullptr, orders}));
  EXPECT_EQ(spec["id"], orders);
  EXPECT_EQ(spec["name"], "orders");
  EXPECT_EQ(spec["view"], false);
  EXPECT_EQ(spec["type"], "테이블");
  ASSERT_EQ(spec["columns"].size(), 5u);
  // The id is taken from the answer itself, so the comparison pins the name, the finished type
  // text and that there are no other keys, without tying the test to a generated id.
  EXPECT_EQ(spec["columns"][3], Json({{"id", spec["columns"][3]["id"]}, {"name", "total"}, {"type", "DECIMAL(12,2)"}}));
  // The key flag is read from "allColumns"; the entries of "columns" have only id, name and type.
  EXPECT_EQ(spec["allColumns"][0]["pk"], true);
  // A table without indexes gives an empty list, not null or a missing key.
  EXPECT_EQ(spec["indexes"], Json::array());
  // orders references customer and is referenced by order_item, payment, shipment, invoice, coupon_use.
  ASSERT_EQ(spec["relationships"].size(), 6u);
  std::set<std::string> parents;
  for (const Json& r : spec["relationships"]) {
    // The relationship is named by element id, so it can be looked up in the model, whereas
    // "parent" and "child" are table names.
    EXPECT_TRUE(r["fk"].is_string() && m.elements.has(r["fk"].get<std::string>()));
    EXPECT_TRUE(r["parent"] == "orders" || r["child"] == "orders") << r.dump();
    parents.insert(r["parent"].get<std::string>());
  }
  EXPECT_TRUE(parents.count("customer"));

  // By shape, on its diagram only; a view; anything else is null.
  const std::string er = diagramNamed(m, "주문 관리");
  EXPECT_EQ(ask(session, "forms.tableSpec", Json::array({er, shapeOf(m, orders)})), spec);
  // The shape is real but belongs to another diagram, so the answer is null rather than the
  // table's sheet.
  EXPECT_TRUE(ask(session, "forms.tableSpec", Json::array({diagramNamed(m, "도메인 클래스"), shapeOf(m, orders)})).is_null());
  EXPECT_EQ(ask(session, "forms.tableSpec", Json::array({nullptr, text(*named(m, "DBView", "order_summary"), "id")}))["view"], true);
  EXPECT_TRUE(ask(session, "forms.tableSpec", Json::array({nullptr, text(*named(m, "Class", "Order"), "id")})).is_null());
}

TEST(FormsTableSpec, IndexesNameTheirKindAndColumns) {
  ModelBuilder b("p");
  const std::string root = b.model("m");
  const std::string t = b.table(root, "t", {{"id", 1, {}, {}, true, false}, {"code", 27, 20}});
  const auto cols = b.columnsOf(t);
  // The kind may be stored as a number or as a word. The number 1 comes out as "unique", and the
  // word "constraint" on the next index stays as it is.
  b.element("DBIndex", t, "ux_code", {{"kind", 1}, {"columns", Json::array({cols[1]})}});
  b.element("DBIndex", t, "ck", {{"kind", "constraint"}, {"columns", Json::array({cols[1], cols[0], "gone"})}});
  const Json spec = ask(sessionOf(b.built()), "forms.tableSpec", Json::array({nullptr, t}));
  ASSERT_EQ(spec["indexes"].size(), 2u);
  EXPECT_EQ(spec["indexes"][0]["kind"], "unique");
  EXPECT_EQ(spec["indexes"][0]["columns"], Json::parse(R"([{"id":")" + cols[1] + R"(","name":"code"}])"));
  EXPECT_EQ(spec["indexes"][1]["kind"], "constraint");
  // Of the three stored column ids, "gone" matches no column and is dropped, which leaves code and
  // id.
  EXPECT_EQ(spec["indexes"][1]["columns"].size(), 2u);
}

// Checks the shape of each choice list first, then that the type lists depend on the project: on
// its own enumerations and on its database product.
TEST(FormsLists, ChoicesAndTypesFollowTheProject) {
  const Json pg = ask(sessionOf(sampleProject()), "forms.lists", Json::array());
  // These choices are stored as numbers, so each entry pairs the code with a label. The lists in
  // the next loop are plain words.
  for (const char* coded : {"visibilities", "operationVisibilities", "directions", "procedureTypes", "parameterKinds"}) {
    ASSERT_TRUE(pg[coded].is_array() && !pg[coded].empty()) << coded;
    for (const Json& c : pg[coded]) EXPECT_TRUE(c["code"].is_number_integer() && c["label"].is_string()) << coded;
  }
  for (const char* words : {"types", "sqlTypes", "operators", "methods", "containerKinds"}) {
    ASSERT_TRUE(pg[words].is_array() && !pg[words].empty()) << words;
    for (const Json& w : pg[words]) EXPECT_TRUE(w.is_string()) << words;
  }
  // The same code 2 that the private attributes in the forms above carry.
  EXPECT_EQ(pg["visibilities"][2], Json({{"code", 2}, {"label", "- private"}}));
  const auto has = [](const Json& list, const std::string& word) {
    return std::find(list.begin(), list.end(), Json(word)) != list.end();
  };
  EXPECT_TRUE(has(pg["types"], "InvoiceStatus")); // the project's own enumeration
  EXPECT_TRUE(has(pg["sqlTypes"], "BIGSERIAL"));
  EXPECT_FALSE(has(pg["sqlTypes"], "VARCHAR2"));
  // No elements are needed: the SQL types follow the product given to the builder. Each product is
  // checked for a type of its own and for the absence of the other's, so one merged list would
  // fail.
  ModelBuilder oracle("o", "Oracle");
  const Json ora = ask(sessionOf(oracle.built()), "forms.lists", Json::array());
  EXPECT_TRUE(has(ora["sqlTypes"], "VARCHAR2"));
  EXPECT_FALSE(has(ora["sqlTypes"], "BIGSERIAL"));
}
