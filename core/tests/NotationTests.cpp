// Every kind of diagram through its palette: each placing tool makes its element through
// createRequest and the executor, each connector joins two ends it allows, the new elements are
// renamed, moved and deleted, and undo brings the model back to where it started. Connections the
// notations forbid and operations on the wrong kind are refused.
#include "Comparison.h"
#include "CoreError.h"
#include "EditServer.h"
#include "Kinds.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "Notation.h"
#include "Queries.h"
#include "SampleProject.h"
#include "SceneTestSupport.h"
#include "SessionMember.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// A session member with short ways to query the model and to take back its edits. Tests change the
// model through run and read it through ask or session.model().
struct Member : SessionMember {
  explicit Member(const Model& model) : SessionMember(model, "kinds.vpp") {}
  // at() throws for a query name that does not exist, so a misspelt one cannot pass for an empty
  // answer.
  Json ask(const std::string& query, const Json& args) { return queries().at(query)(session, args); }
  // The work is in the condition: undo() is repeated until it reports that nothing is left.
  void undoAll() {
    while (undo()) {
    }
  }
  // The id must exist, as the result of find is used without a check for null.
  std::string typeOf(const std::string& element) { return text(*session.model().elements.find(element), "type"); }
};

// The first diagram of that type in row order, or an empty string if the model has none.
std::string diagramOfType(const Model& m, const std::string& type) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "type") == type) return id;
  return {};
}

// Equal sizes and every row of a found unchanged in b make the tables the same, because ids are
// unique. For ids {1, 2} against {1, 3} the sizes agree but the lookup of 2 fails. Only the tables
// are compared, and the order of their rows plays no part.
bool sameRecords(const Model& a, const Model& b) {
  for (TableId t : kAllTables) {
    if (a.table(t).rows().size() != b.table(t).rows().size()) return false;
    for (const auto& [id, row] : a.table(t).rows()) {
      const Json* other = b.table(t).find(id);
      if (!other || *other != row) return false;
    }
  }
  return true;
}

} // namespace

TEST(Notations, EveryToolOfEveryKindMakesItsElementAndUndoRestoresTheModel) {
  const Model start = sampleProject();
  for (const char* type : kDiagramTypes) {
    SCOPED_TRACE(type);
    const std::string diagram = diagramOfType(start, type);
    // The sample has to hold a diagram of each listed type, so a type added to the list fails here
    // until the sample has one.
    ASSERT_FALSE(diagram.empty());
    // A fresh member for each type, so the edits of one cannot lead to failures in the next.
    Member m(start);
    const Json tools = m.ask("tools", Json::array({diagram}));
    // Boxes made here, by element type, to connect afterwards.
    std::map<std::string, std::string> boxes;
    std::vector<std::string> made;
    double x = 2000;
    for (const Json& t : tools) {
      // The id and icon checks cover all the tools the query returns, before the loop narrows to
      // those that place something.
      ASSERT_TRUE(t.contains("id")) << t["vp"];
      ASSERT_TRUE(t["icon"].is_object());
      EXPECT_TRUE(scenetest::problems(t["icon"]).empty()) << t["vp"];
      // A tool without a mode counts as "pick" and is passed over. The two picture tools are left
      // out because the request built here carries no image data.
      if (t.value("mode", "pick") != "place" || t["id"] == "image" || t["id"] == "screen-capture") continue;
      SCOPED_TRACE(t["id"].get<std::string>());
      Json request = {{"kind", t["id"]}, {"at", {x, 3000}}};
      // Freehand tools need a course as well as a point, so they get three points 40 apart.
      if (t["id"] == "draw-line" || t["id"] == "pencil") request["path"] = {{x, 3000}, {x + 40, 3030}, {x + 80, 3000}};
      // The request goes in as JSON text, and the answer is an array with the operation's name
      // first and its arguments behind it. It changes nothing by itself: the next line splits the
      // array and runs it.
      const Json edit = m.ask("createRequest", Json::array({diagram, request.dump()}));
      ASSERT_TRUE(edit.is_array());
      const Json change = m.run(edit[0], Json(edit.begin() + 1, edit.end()));
      // Every placed tool gives a shape, but the node id may be empty, as for a drawing that has
      // no element behind it. The steps on elements are therefore guarded, while the move applies
      // to both.
      const std::string shape = change["focus"]["shapeId"], node = change["focus"]["nodeId"];
      ASSERT_NE(m.session.model().shapes.find(shape), nullptr);
      EXPECT_FALSE(m.ask("toolHint", Json::array({diagram, t["id"], nullptr})).is_null());
      if (!node.empty()) {
        boxes[m.typeOf(node)] = shape;
        // Containers stay out of the list to delete and are left for the undo at the end to
        // remove.
        if (!isContainerKind(m.typeOf(node))) made.push_back(node);
        m.run("renameNode", Json::array({node, "새 이름"}));
      }
      m.run("move", Json::array({diagram, Json::array({shape}), Json::array({10, 20})}));
      // Steps the next element 400 to the right, so the new ones stand apart in one row.
      x += 400;
    }
    // Each connector between the first pair of ends it allows, old boxes of the sample included.
    for (const auto& [id, s] : m.session.model().shapes.rows())
      if (text(s, "diagram") == diagram && !s.contains("from"))
        if (const Json* e = m.session.model().elements.find(text(s, "element")); e && !boxes.count(text(*e, "type")))
          boxes[text(*e, "type")] = id;
    for (const Json& t : tools) {
      if (t.value("mode", "pick") != "connect") continue;
      SCOPED_TRACE(t["id"].get<std::string>());
      bool joined = false;
      // The map is sorted by type name, so the pair tried first is the same in each run. A tool
      // marked single is only tried with a shape joined to itself.
      for (const auto& [fromType, from] : boxes) {
        for (const auto& [toType, to] : boxes) {
          if (joined || (t.value("single", false) && from != to)) continue;
          // Asked in the two steps of drawing a line: with no start yet, whether the shape may be
          // the start, and then whether the second may be the end. Null means no.
          if (m.ask("pickToolEnd", Json::array({diagram, t["id"], nullptr, from})).is_null()) continue;
          if (m.ask("pickToolEnd", Json::array({diagram, t["id"], from, to})).is_null()) continue;
          const Json request = {{"kind", t["id"]}, {"from", from}, {"to", to}, {"at", {0, 200}}};
          const Json edit = m.ask("createRequest", Json::array({diagram, request.dump()}));
          ASSERT_TRUE(edit.is_array());
          const Json change = m.run(edit[0], Json(edit.begin() + 1, edit.end()));
          // The connector is deleted later in the same call as the boxes it may join, so the
          // deletion has to cope with elements that also depend on each other.
          made.push_back(change["focus"]["nodeId"]);
          joined = true;
        }
      }
      // A connector tool for which no pair of box types is accepted fails here.
      EXPECT_TRUE(joined);
    }
    // The scene draws every new element, light and dark.
    for (bool dark : {false, true}) {
      const Json doc = Json::parse(m.ask("scene", Json::array({diagram, dark, Json::object()})).get<std::string>());
      const auto found = scenetest::problems(doc);
      // The message is only built when the check fails, so front() is not called on an empty list.
      EXPECT_TRUE(found.empty()) << found.front();
    }
    if (!made.empty()) m.run("deleteElements", Json::array({Json(made)}));
    m.undoAll();
    // Reaching the start again shows that each edit above, the deletion included, recorded enough
    // to be reversed.
    EXPECT_TRUE(sameRecords(m.session.model(), start));
  }
}

TEST(Notations, ForbiddenConnectionsAndWrongKindsAreRefused) {
  const Model start = sampleProject();
  Member m(start);
  // Goes from an element's type and name to the shape that shows it. An empty name stands for
  // elements that have none, such as start and end nodes.
  const auto shape = [&](const char* type, const char* name) { return shapeOf(start, elementNamed(start, type, name)); };
  struct Case {
    const char* diagram;
    const char* tool;
    std::string from, to;
  };
  // Several pairs are forbidden by their direction or by one end only: a flow into a start event,
  // a transition out of a final state, an interface realizing a class.
  const std::vector<Case> cases = {
      {"StateDiagram", "transition", shape("FinalState", ""), shape("State", "Placed")},
      {"BusinessProcessDiagram", "sequence-flow", shape("BPMNTask", "Ship order"), shape("BPMNStartEvent", "")},
      {"BusinessProcessDiagram", "data-association", shape("BPMNTask", "Ship order"), shape("BPMNTask", "Check stock")},
      {"UseCaseDiagram", "include", shape("Actor", "Shopper"), shape("UseCase", "Pay")},
      {"ClassDiagram", "realization", shape("Interface", "Payable"), shape("Class", "Invoice")},
      {"ClassDiagram", "generalization", shape("Class", "Invoice"), shape("Interface", "Payable")},
      {"ActivityDiagram", "control-flow", shape("ActivityFinalNode", ""), shape("Action", "Refund")},
      {"InteractionDiagram", "message", shape("CombinedFragment", ""), shape("InteractionLifeLine", "WebShop")},
      {"EAFormDiagram", "navigate", shape("FormField", "Email"), shape("FormScreen", "Home")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.diagram) + " " + c.tool);
    const std::string diagram = diagramOfType(start, c.diagram);
    // An empty id would be refused for being unknown, and the case would pass without testing its
    // rule.
    ASSERT_FALSE(c.from.empty());
    ASSERT_FALSE(c.to.empty());
    // The rule is checked at three places: the picking of an end, the making of a request and the
    // operation itself. The last is called directly, so it has to refuse even when the first two
    // are skipped.
    EXPECT_TRUE(m.ask("pickToolEnd", Json::array({diagram, c.tool, c.from, c.to})).is_null());
    EXPECT_TRUE(m.ask("createRequest", Json::array({diagram, Json({{"kind", c.tool}, {"from", c.from}, {"to", c.to}}).dump()})).is_null());
    EXPECT_THROW(m.run("addConnector", Json::array({diagram, c.tool, c.from, c.to})), CoreError);
  }
  const std::string er = erDiagram(start), seq = diagramOfType(start, "InteractionDiagram");
  const std::string fragment = elementNamed(start, "CombinedFragment", "");
  const std::string invoice = elementNamed(start, "Class", "Invoice");
  const std::vector<std::pair<std::string, Json>> refused = {
      {"addElement", {er, "lifeline", {0, 0}}},                // a tool of another kind of diagram
      {"addElement", {seq, "lifeline", {"x", 0}}},              // a point that is not numbers
      {"addConnector", {seq, "message", "missing", "missing"}}, // unknown shapes
      {"setOperator", {fragment, "sometimes"}},
      {"setOperator", {invoice, "alt"}},                        // not a fragment
      {"addOperand", {er, fragment}},                           // not on that diagram
      {"addAttribute", {fragment}},                             // no attributes there
      {"updateAttribute", {invoice, {{"name", "x"}}}},          // a class is no attribute
      {"setContainerType", {elementNamed(start, "C4modelContainer", "API"), 9}},
      {"addImage", {er, {0, 0}, {{"$bytes", "bm90IGd6aXA="}}, 10, 10}}, // not gzip data
      {"addDrawing", {er, "star", {0, 0}}},
  };
  for (const auto& [op, args] : refused) {
    SCOPED_TRACE(op + " " + args.dump());
    // An equal revision afterwards shows that the refused operation was not counted as a change.
    const size_t before = m.server.revision();
    EXPECT_THROW(m.run(op, args), CoreError);
    EXPECT_EQ(m.server.revision(), before);
  }
}

TEST(Notations, FragmentsMembersAndReturnMessagesEditAndUndo) {
  const Model start = sampleProject();
  Member m(start);
  const std::string seq = diagramOfType(start, "InteractionDiagram");
  const std::string fragment = elementNamed(start, "CombinedFragment", "");
  m.run("setOperator", Json::array({fragment, "loop"}));
  EXPECT_EQ(text(*m.session.model().elements.find(fragment), "operator"), "loop");
  const Json added = m.run("addOperand", Json::array({seq, fragment}));
  // The focus of a change names what it made, which is how the test learns ids that are only given
  // out during the edit.
  const std::string operand = added["focus"]["nodeId"];
  m.run("setGuard", Json::array({operand, "retry < 3"}));
  EXPECT_EQ(text(*m.session.model().elements.find(operand), "guard"), "retry < 3");
  m.run("removeOperand", Json::array({seq, operand}));
  const std::string call = elementNamed(start, "Message", "reserve()");
  const Json reply = m.run("addReturnFor", Json::array({seq, call}));
  const Json& back = *m.session.model().elements.find(reply["focus"]["nodeId"]);
  EXPECT_EQ(text(back, "returnOf"), call);
  // A return runs against its call, so it starts at the lifeline where the call ended.
  EXPECT_EQ(text(back, "from"), text(*start.elements.find(call), "to"));
  EXPECT_THROW(m.run("addReturnFor", Json::array({seq, call})), CoreError); // it has one now
  const Json menu = m.ask("forms.menu", Json::array({seq, shapeOf(m.session.model(), call)}));
  EXPECT_EQ(menu["message"]["has"], true);

  const std::string invoice = elementNamed(start, "Class", "Invoice");
  const std::string op = m.run("addOperation", Json::array({invoice}))["focus"]["nodeId"];
  // The parameter is sent without an id, and the check below expects the edit to have given it
  // one.
  m.run("updateOperation", Json::array({op, {{"parameters", {{{"name", "amount"}, {"type", "Money"}, {"direction", "in"}}}}}}));
  const Json params = (*m.session.model().elements.find(op))["parameters"];
  ASSERT_EQ(params.size(), 1u);
  EXPECT_FALSE(params[0]["id"].get<std::string>().empty());
  // An unknown direction makes the whole update fail, as an unknown operator does for a fragment.
  EXPECT_THROW(m.run("updateOperation", Json::array({op, {{"parameters", {{{"name", "a"}, {"direction", "sideways"}}}}}})), CoreError);
  const std::string attr = m.run("addAttribute", Json::array({invoice}))["focus"]["nodeId"];
  // Visibility is sent as a number and stored as a word: 0 becomes "public".
  m.run("updateAttribute", Json::array({attr, {{"visibility", 0}, {"type", "int"}}}));
  EXPECT_EQ(text(*m.session.model().elements.find(attr), "visibility"), "public");
  m.run("moveAttribute", Json::array({attr, -1}));
  const std::string procs = elementNamed(start, "DBStoredProcedureContainer", "PROCEDURES");
  const std::string proc = m.run("addProcedure", Json::array({procs}))["focus"]["nodeId"];
  m.run("moveProcedure", Json::array({proc, -1}));
  const std::string trig = m.run("addTrigger", Json::array({elementNamed(start, "DBTriggerContainer", "TRIGGERS")}))["focus"]["nodeId"];
  m.run("updateTrigger", Json::array({trig, {{"createStatement", "CREATE TRIGGER t ..."}}}));
  m.run("setTechnology", Json::array({elementNamed(start, "C4modelContainer", "API"), "Go"}));
  // The type 2 is accepted here, while the test of refusals expects 9 to fail for the same
  // element.
  m.run("setContainerType", Json::array({elementNamed(start, "C4modelContainer", "API"), 2}));
  // An index holds columns of its own table only.
  const std::string orders = elementNamed(start, "DBTable", "orders");
  std::vector<std::string> columns;
  // A table's children can be of other types than columns, so they are filtered; two columns are
  // needed because the index takes the second.
  for (const std::string& id : start.elements.with("parent", orders))
    if (text(*start.elements.find(id), "type") == "DBColumn") columns.push_back(id);
  ASSERT_GE(columns.size(), 2u);
  // An empty name is accepted, and the columns are given as element ids, not as names.
  const std::string index = m.run("addIndex", Json::array({orders, {{"name", ""}, {"kind", "unique"}, {"columns", {columns[1]}}}}))["focus"]["nodeId"];
  EXPECT_EQ((*m.session.model().elements.find(index))["columns"], Json::array({columns[1]}));
  EXPECT_THROW(m.run("updateIndex", Json::array({index, {{"columns", {elementNamed(start, "DBColumn", "email")}}}})), CoreError);
  // A picture and a drawn text on the ER diagram.
  const std::string er = erDiagram(start);
  const Json picture = m.run("addImage", Json::array({er, {10, 10}, {{"$bytes", "H4sIAAAAAAAAA8tIzcnJBwCGphA2BQAAAA=="}}, 40, 30}));
  // The shape holds only the id of its picture, and the image has a row of its own in the pictures
  // table.
  const Json& placed = *m.session.model().shapes.find(picture["focus"]["shapeId"]);
  EXPECT_NE(m.session.model().pictures.find(text(placed, "picture")), nullptr);
  // A drawn text is reached by its shape id, and its wording is stored on the shape itself.
  const std::string note = m.run("addDrawing", Json::array({er, "text", {0, 0}}))["focus"]["shapeId"];
  m.run("setShapeText", Json::array({note, "손으로 쓴 글"}));
  EXPECT_EQ(text(*m.session.model().shapes.find(note), "text"), "손으로 쓴 글");
  // Takes back the whole mixed series in one go. The refused edits in between must not have left
  // anything behind, or the comparison would fail.
  m.undoAll();
  EXPECT_TRUE(sameRecords(m.session.model(), start));
}
