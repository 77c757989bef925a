/*
 * Checks that edits made by several members through one server leave everyone with the same model,
 * and that undo and redo restore it exactly. An edit runs in a fixed order: the member's session
 * builds a body, the server accepts or refuses it, and the session applies the answer. Changes
 * also reach members through a live channel, in which their own edits come back to them, so
 * sessions must cope with seeing a change twice. The tests start from one sample project, given to
 * the server as a model and to the members as file bytes, and mostly compare whole models, not
 * single fields.
 */
#include "CoreError.h"
#include "DdlDumps.h"
#include "DdlRead.h"
#include "EditServer.h"
#include "Kinds.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "Queries.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// One member: a session on its own copy of the project, keeping up with the server's live changes.
struct Member {
  // The client id. It goes into every body the member builds, and new records get ids that start
  // with it, so members in one test need different ids.
  std::string id;
  Session session;
  // The last revision received over the live channel. Only catchUp moves it; edits and undo steps
  // leave it alone, so a member's own changes are delivered to it again later and the session must
  // not apply them twice.
  long long seen = 0;

  Member(const std::string& clientId, const std::vector<uint8_t>& bytes) : id(clientId) {
    NativeSqlDb db(bytes);
    session.open(db, "shop.vpp");
  }
  // The live channel: every change after the last one seen, in revision order (own ones too).
  void catchUp(const EditServer& server) {
    // Asking for changes after the last seen revision makes a repeated call harmless: with nothing
    // new on the server the loop has no turns.
    for (const Json& change : server.since(seen)) {
      session.applyRemote(change);
      // The revision is noted after the change has been applied, so a change that throws is not
      // counted as seen.
      seen = change["revision"];
    }
  }
  // One edit: body, server, answer. Answers {} when the server refused.
  Json edit(EditServer& server, const std::string& op, const Json& args) {
    // The body is built outside the try block. A refusal by the member's own session therefore
    // leaves as an exception, and the empty answer means that the server was the one to refuse.
    const std::string body = session.opBody(op, args, id);
    Json answer;
    try {
      answer = server.post(body);
    } catch (const CoreError&) {
      return Json::object();
    }
    return session.applyAnswer(answer);
  }
  bool undo(EditServer& server, bool forward = false) {
    // A step back is built from the session's own history and posted like any other edit. Null
    // means there is nothing left in that direction; a refusal by the server is not caught here
    // and reaches the test as an exception.
    const Json stepped = session.stepBack(forward, server.revision(), id);
    if (stepped.is_null()) return false;
    // The answer to a step goes to adopt, not to applyAnswer as for a new edit.
    session.adopt(server.post(stepped["body"]));
    return true;
  }
};

// Gives a null pointer when the record is gone. The tests use that to check deletions, and
// dereference the result only where the record has to be there.
const Json* find(const Model& m, TableId t, const std::string& id) { return m.table(t).find(id); }

struct Fixture {
  // This must stay the first member, since all the others are computed from it in order of
  // declaration. Tests do not edit it: it is the starting state that undo is compared with.
  Model model = sampleProject();
  // Members open these bytes while the server takes the model itself, so both sides begin with
  // equal contents but separate copies.
  std::vector<uint8_t> bytes = projectBytes(model);
  std::string diagram = erDiagram(model);
  std::string customer = elementNamed(model, "DBTable", "customer");
  std::string orders = elementNamed(model, "DBTable", "orders");
  std::string product = elementNamed(model, "DBTable", "product");
  std::string customerShape = shapeOf(model, customer);
  std::string ordersShape = shapeOf(model, orders);
  std::string productShape = shapeOf(model, product);
};

} // namespace

TEST(Edits, EachOperationChangesWhatItNames) {
  Fixture f;
  const std::string email = elementNamed(f.model, "DBColumn", "email");
  // The check runs on the member's model after the edit and again after the redo, so it has to
  // look only at the model it is given and, for comparison, at the untouched fixture. For example,
  // the customer shape starts at x 40, so a move by 10 must give 50.
  struct Case {
    const char* op;
    Json args;
    std::function<bool(const Model&)> holds;
  } cases[] = {
      {"move", {f.diagram, {f.customerShape, f.ordersShape}, {10, -5}},
       [&](const Model& m) { return number(*find(m, TableId::Shapes, f.customerShape), "x") == 50 &&
                                    number(*find(m, TableId::Shapes, f.ordersShape), "y") == number(*find(f.model, TableId::Shapes, f.ordersShape), "y") - 5; }},
      {"resize", {f.diagram, f.customerShape, {{"x", 1}, {"y", 2}, {"w", 300}, {"h", 90}}},
       [&](const Model& m) { return number(*find(m, TableId::Shapes, f.customerShape), "w") == 300; }},
      {"renameNode", {f.customer, "  client  "},
       [&](const Model& m) { return text(*find(m, TableId::Elements, f.customer), "name") == "client"; }},
      {"renameDiagram", {f.diagram, "주문 ERD"},
       [&](const Model& m) { return text(*find(m, TableId::Diagrams, f.diagram), "name") == "주문 ERD"; }},
      {"align", {f.diagram, {f.customerShape, f.productShape}, "left"},
       [&](const Model& m) { return number(*find(m, TableId::Shapes, f.productShape), "x") == number(*find(m, TableId::Shapes, f.customerShape), "x"); }},
      {"sameSize", {f.diagram, {f.customerShape, f.productShape}, "both"},
       [&](const Model& m) { return number(*find(m, TableId::Shapes, f.productShape), "h") == number(*find(m, TableId::Shapes, f.customerShape), "h"); }},
      {"order", {f.diagram, {f.customerShape}, "front"},
       [&](const Model& m) {
         // Finds the highest order number among the shapes of the diagram, starting below zero so
         // that the first shape replaces it. A shape brought to the front must hold that number
         // itself.
         double top = -1;
         for (const auto& id : m.shapes.with("diagram", f.diagram)) top = std::max(top, number(*find(m, TableId::Shapes, id), "ord"));
         return number(*find(m, TableId::Shapes, f.customerShape), "ord") == top; }},
      {"addColumn", {f.customer, {{"name", "COLUMN1"}, {"type", 27}, {"length", 255}, {"nullable", true}, {"primaryKey", false}}},
       [&](const Model& m) { return !elementNamed(m, "DBColumn", "COLUMN1").empty(); }},
      {"updateColumn", {email, {{"length", nullptr}, {"primaryKey", true}}},
       [&](const Model& m) { const Json& c = *find(m, TableId::Elements, email); return !c.contains("length") && flag(c, "pk") && !flag(c, "nullable", true); }},
      {"moveColumn", {email, -1},
       [&](const Model& m) { return number(*find(m, TableId::Elements, email), "ord") == 0; }},
      {"addDiagram", {{{"name", "새 클래스"}, {"kind", "ClassDiagram"}, {"parent", {{"newModel", "새 모델"}}}}},
       [&](const Model& m) { return m.diagrams.size() == 19 && !elementNamed(m, "Model", "새 모델").empty(); }},
      {"addTable", {f.diagram, {500.4, 700}},
       [&](const Model& m) { return !elementNamed(m, "DBTable", "TABLE1").empty(); }},
      {"addRelationship", {f.diagram, f.customerShape, f.productShape, "one-many"},
       [&](const Model& m) { return !elementNamed(m, "DBColumn", "customer_id").empty() && m.shapes.size() == f.model.shapes.size() + 1; }},
  };
  for (const Case& c : cases) {
    // Each case gets a new server and a new member, so none depends on what an earlier one
    // changed.
    EditServer server(f.model);
    Member a("ma", f.bytes);
    const Json applied = a.edit(server, c.op, c.args);
    // An empty answer means refusal. It has to stop the test here, because the lines below read
    // fields that such an answer does not have.
    ASSERT_FALSE(applied.empty()) << c.op;
    EXPECT_TRUE(applied["model"].get<bool>()) << c.op;
    EXPECT_FALSE(applied.value("label", std::string()).empty()) << c.op;
    EXPECT_TRUE(c.holds(a.session.model())) << c.op;
    EXPECT_TRUE(a.session.model() == server.model()) << c.op;
    // Undo takes it back exactly; redo brings it again.
    ASSERT_TRUE(a.undo(server)) << c.op;
    // Comparing the whole model catches leftovers that a check on one field would miss, such as a
    // column kept after its relationship was undone.
    EXPECT_TRUE(a.session.model() == f.model) << c.op;
    ASSERT_TRUE(a.undo(server, true)) << c.op;
    EXPECT_TRUE(c.holds(a.session.model())) << c.op;
    EXPECT_TRUE(a.session.model() == server.model()) << c.op;
  }
}

TEST(Edits, CreationAnswersFocusAndNewDiagramsAnswerTheirId) {
  Fixture f;
  EditServer server(f.model);
  Member a("ma", f.bytes);
  const Json table = a.edit(server, "addTable", {f.diagram, {40, 40}});
  ASSERT_TRUE(table.contains("focus"));
  const std::string shape = table["focus"]["shapeId"], node = table["focus"]["nodeId"];
  EXPECT_EQ(text(*find(a.session.model(), TableId::Shapes, shape), "element"), node);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(node.rfind("ma-", 0), 0u) << "new ids carry the client id";
  EXPECT_EQ(table["diagrams"][0]["shapes"], f.model.shapes.with("diagram", f.diagram).size() + 1);

  const Json diagram = a.edit(server, "addDiagram", {{{"name", "C4"}, {"kind", "C4modelContainerDiagram"}, {"parent", {{"root", true}}}}});
  const std::string id = diagram["rest"]["diagramId"];
  bool listed = false;
  // A diagram created at the root has an empty path. The result is collected over the whole list
  // because the place of the new diagram in it is not part of the check.
  for (const Json& d : diagram["diagrams"]) listed |= d["id"] == id && d["path"] == "";
  EXPECT_TRUE(listed);
}

TEST(Edits, RefusalsLeaveTheModelAsItWas) {
  Fixture f;
  Member a("ma", f.bytes);
  // Each entry is an operation and its arguments. They cover missing records, too few numbers, a
  // zero width, a name that is empty once trimmed, a name already in use, a table given as a
  // column, a box given as a line, and unknown kinds, operations and directions.
  const Json cases[][2] = {
      {"move", {f.diagram, {"no-such-shape"}, {1, 1}}},
      {"move", {f.diagram, {f.customerShape}, {1}}},
      {"resize", {f.diagram, f.customerShape, {{"x", 0}, {"y", 0}, {"w", 0}, {"h", 10}}}},
      {"renameNode", {f.customer, "   "}},
      {"renameNode", {"gone", "x"}},
      {"addColumn", {f.customer, {{"name", "email"}}}},
      {"updateColumn", {f.customer, {{"name", "x"}}}},
      {"addDiagram", {{{"name", "x"}, {"kind", "NoSuchDiagram"}, {"parent", {{"root", true}}}}}},
      {"bends", {f.diagram, f.customerShape, {{0, 0}, {1, 1}}, "add"}},
      {"noSuchOperation", Json::array()},
      {"align", {f.diagram, {f.customerShape, f.ordersShape}, "sideways"}},
  };
  for (const auto& c : cases) {
    // These are refused while the body is being built, before a server is involved, and the
    // session's model must come through unchanged.
    EXPECT_THROW(a.session.opBody(c[0], c[1], "ma"), CoreError) << c[0] << " " << c[1].dump();
    EXPECT_TRUE(a.session.model() == f.model);
  }
  // A body refused at the server (the target went away in between) stores nothing there.
  EditServer server(f.model);
  // The body is made before the other member deletes a column, so it is out of date when posted.
  // It names only the table, which still exists, so the server takes it and the revision grows by
  // one.
  const std::string body = a.session.opBody("renameNode", {f.customer, "x"}, "ma");
  Member b("mb", f.bytes);
  b.edit(server, "deleteColumn", {elementNamed(f.model, "DBColumn", "email")});
  const long long before = server.revision();
  EXPECT_NO_THROW(server.post(body));
  EXPECT_EQ(server.revision(), before + 1);
  // This session has not caught up and still holds the deleted column, so it builds the body
  // without complaint. The refusal comes from the server, whose model no longer has the column.
  EXPECT_THROW(server.post(a.session.opBody("updateColumn", {elementNamed(f.model, "DBColumn", "email"), {{"name", "y"}}}, "ma")), CoreError);
}

TEST(Edits, ThreeMembersConvergeOnTheServersModel) {
  Fixture f;
  EditServer server(f.model);
  Member a("ma", f.bytes), b("mb", f.bytes), c("mc", f.bytes);
  const std::string email = elementNamed(f.model, "DBColumn", "email");
  const std::string phone = elementNamed(f.model, "DBColumn", "phone");

  // The members edit from different states on purpose, catching up only where written. Accepted
  // edits take the revisions 1, 2, 3 and so on, and the refused one takes none.
  a.edit(server, "move", {f.diagram, {f.customerShape}, {20, 0}});
  b.edit(server, "renameNode", {f.customer, "client"}); // b has not seen a's move yet
  c.catchUp(server);
  // This member has seen both earlier changes, so its resize is made on top of the move and
  // replaces the position as well as the size.
  c.edit(server, "resize", {f.diagram, f.customerShape, {{"x", 60}, {"y", 40}, {"w", 260}, {"h", 150}}});
  a.catchUp(server);
  a.edit(server, "updateColumn", {email, {{"name", "mail"}}});
  b.edit(server, "deleteColumn", {email});                            // deletes what a just renamed
  c.edit(server, "updateColumn", {email, {{"documentation", "x"}}}); // refused: the column is gone
  a.edit(server, "addColumn", {f.customer, {{"name", "COLUMN1"}, {"type", 27}, {"length", 255}, {"nullable", true}, {"primaryKey", false}}});
  b.edit(server, "moveColumn", {phone, -1});
  c.edit(server, "addRelationship", {f.diagram, f.customerShape, f.productShape, "one-many"});
  EXPECT_TRUE(a.undo(server)); // a takes back its addColumn after others' edits

  for (Member* m : {&a, &b, &c}) {
    // Part of what arrives here has already been applied from the answers. The models can only be
    // equal if a session recognises those changes and still puts the rest in the server's order.
    m->catchUp(server);
    EXPECT_TRUE(m->session.model() == server.model()) << m->id;
  }
  NativeSqlDb db(projectBytes(server.model()));
  EXPECT_TRUE(readProject(db, "x").model == server.model());
  // The rename was made without knowledge of the move and must survive all that followed, while
  // the column deleted after its own rename must stay deleted.
  EXPECT_EQ(text(*find(server.model(), TableId::Elements, f.customer), "name"), "client");
  EXPECT_EQ(find(server.model(), TableId::Elements, email), nullptr);
  EXPECT_TRUE(elementNamed(server.model(), "DBColumn", "COLUMN1").empty());
}

TEST(Edits, UndoAndRedoKeepOtherMembersChanges) {
  Fixture f;
  EditServer server(f.model);
  Member a("ma", f.bytes), b("mb", f.bytes);
  // Two edits by one member and then one by another set up the question: stepping back twice must
  // undo the rename and then the move, without reaching the third edit.
  a.edit(server, "move", {f.diagram, {f.customerShape}, {30, 30}});
  a.edit(server, "renameNode", {f.customer, "client"});
  b.edit(server, "renameNode", {f.product, "item"});
  a.catchUp(server);
  EXPECT_EQ(a.session.editState()["undo"], "이름 바꾸기");
  ASSERT_TRUE(a.undo(server));
  ASSERT_TRUE(a.undo(server));
  EXPECT_FALSE(a.undo(server)) << "b's edit is not a's to undo";
  a.catchUp(server);
  b.catchUp(server);
  Model expected = f.model;
  // The expected model is the starting one plus the other member's rename, written as a row so
  // that it does not depend on the edit operation being tested.
  applyRows(expected, Json::array({row::update("elements", f.product, {{"name", "item"}})}));
  EXPECT_TRUE(server.model() == expected);
  EXPECT_TRUE(a.session.model() == expected);
  EXPECT_TRUE(b.session.model() == expected);
  const Json state = a.session.editState();
  EXPECT_FALSE(state["canUndo"].get<bool>());
  EXPECT_TRUE(state["canRedo"].get<bool>());
  // The move was the last step undone, so it is the first to be offered for redo, although it was
  // the first edit made.
  EXPECT_EQ(state["redo"], "이동");
  ASSERT_TRUE(a.undo(server, true));
  a.catchUp(server);
  // Only the move is redone: 40 plus 30 gives 70. The rename stays undone until another redo.
  EXPECT_EQ(number(*find(a.session.model(), TableId::Shapes, f.customerShape), "x"), 70);
  EXPECT_TRUE(a.session.model() == server.model());
}

TEST(Edits, AnswersAppliedTwiceOrLateDoNotApplyTwice) {
  Fixture f;
  EditServer server(f.model);
  Member a("ma", f.bytes);
  // The steps are written out here because Member's edit applies the answer at once, and this test
  // needs the live change to arrive before it.
  const std::string body = a.session.opBody("move", {f.diagram, {f.customerShape}, {5, 0}}, "ma");
  const Json answer = server.post(body);
  a.catchUp(server); // the live change of a's own edit comes first
  const Json applied = a.session.applyAnswer(answer);
  // The rows are already in the model, so the late answer reports no model change. It still
  // counts: x is 45 and not 50, and the answer is what gives the member its undo step.
  EXPECT_FALSE(applied["model"].get<bool>());
  EXPECT_EQ(applied["revision"], 1);
  EXPECT_EQ(number(*find(a.session.model(), TableId::Shapes, f.customerShape), "x"), 45);
  EXPECT_TRUE(a.session.editState()["canUndo"].get<bool>());
  // The next revision in order, but its row names a table that does not exist, so the answer must
  // be refused and not skipped.
  EXPECT_THROW(a.session.applyAnswer(Json::parse(R"({"revision": 2, "change": {"rows": [{"t": "x"}]}})")), CoreError);
}

TEST(Edits, RemoteChangesGivenAsTheirRowsAlone) {
  // The live channel hands the window a change's rows only, already in revision order.
  Fixture f;
  EditServer server(f.model);
  Member a("ma", f.bytes), b("mb", f.bytes);
  a.edit(server, "move", {f.diagram, {f.customerShape}, {20, 0}});
  a.edit(server, "renameNode", {f.customer, "client"});
  a.edit(server, "addDiagram", {{{"name", "classes"}, {"kind", "ClassDiagram"}, {"parent", {{"root", true}}}}});
  for (const Json& answer : server.since(0)) {
    // Only the rows are handed over, without the revision around them, so the result has no
    // revision to report. The order of the loop is then all that keeps the changes in sequence.
    const Json applied = b.session.applyRemote(answer["change"]["rows"]);
    EXPECT_TRUE(applied["model"].get<bool>());
    EXPECT_FALSE(applied.contains("revision"));
  }
  EXPECT_TRUE(b.session.model() == server.model());
  EXPECT_FALSE(b.session.editState()["canUndo"].get<bool>()) << "others' edits are not b's to undo";

  // A copy is needed for the comparison, since the session's model is the very thing a bad change
  // could alter. The two inputs are a row for an unknown table and a JSON text where a list of
  // rows is expected.
  const Model before = b.session.model();
  EXPECT_THROW(b.session.applyRemote(Json::parse(R"([{"t": "nothing", "k": "ins", "id": "x"}])")), CoreError);
  EXPECT_THROW(b.session.applyRemote(Json::parse(R"("rows")")), CoreError);
  EXPECT_TRUE(b.session.model() == before);
}

TEST(Edits, ColumnsAndFkSpecDescribeTheTablesAndRelationships) {
  Fixture f;
  Member a("ma", f.bytes);
  const Json cols = queries().at("columns")(a.session, {f.customer});
  ASSERT_EQ(cols["columns"].size(), 5u);
  EXPECT_EQ(cols["columns"][0]["name"], "id");
  EXPECT_TRUE(cols["columns"][0]["pk"].get<bool>());
  EXPECT_EQ(cols["columns"][1]["type"], 27);
  EXPECT_EQ(cols["columns"][1]["length"], 255);
  // The suggested name for a new column is one the table does not use yet.
  EXPECT_EQ(cols["unused"], "COLUMN1");
  EXPECT_EQ(cols["types"][0]["label"].get<std::string>().find("BIGINT · "), 0u);
  // The id given here belongs to a diagram and not to a table. The query answers null for that and
  // does not throw.
  EXPECT_TRUE(queries().at("columns")(a.session, {f.diagram}).is_null());

  std::string fkShape;
  // A shape with a "from" field is a line, and the last one found is kept.
  for (const auto& id : a.session.model().shapes.with("diagram", f.diagram))
    if (a.session.model().shapes.find(id)->contains("from")) fkShape = id;
  const Json spec = queries().at("fkSpec")(a.session, {f.diagram, fkShape});
  ASSERT_TRUE(spec.is_object());
  EXPECT_EQ(spec["fields"].size(), 14u - 1) << "indexColumn is left out when none";
  EXPECT_EQ(spec["fields"]["mapping"].size(), 1u);
  EXPECT_EQ(spec["parent"]["columns"][0]["type"], "BIGINT");
  // With null for the diagram, the second argument is taken as the element itself. A table is no
  // relationship, so the answer is null; further down the same form with the relationship's id
  // succeeds.
  EXPECT_TRUE(queries().at("fkSpec")(a.session, {nullptr, f.customer}).is_null());

  // The sheet sends the fields back with one change.
  EditServer server(f.model);
  Json fields = spec["fields"];
  // The read leaves this field out when there is none, so it is put back as null to send the full
  // set of 14 fields.
  fields["indexColumn"] = nullptr;
  fields["onDelete"] = "CASCADE";
  fields["documentation"] = "주문";
  const std::string fk = spec["fkId"];
  ASSERT_FALSE(a.edit(server, "updateForeignKey", {fk, fields}).empty());
  const Json again = queries().at("fkSpec")(a.session, {nullptr, fk});
  EXPECT_EQ(again["fields"]["onDelete"], "CASCADE");
  EXPECT_EQ(again["fields"]["documentation"], "주문");
  // This is the id of a table, so it cannot stand as a child column. The session refuses it while
  // building the body, and the server never sees it.
  fields["mapping"][0]["childColumn"] = f.customer; // not a column of the child table
  EXPECT_THROW(a.session.opBody("updateForeignKey", {fk, fields}, "ma"), CoreError);
}

TEST(Edits, SeveralEditsGroupedIntoOneUndoStep) {
  Fixture f;
  EditServer server(f.model);
  Member a("ma", f.bytes);
  a.edit(server, "renameNode", {f.orders, "before"});
  // Counting before and after gives the number of edits to join, here three, so the rename made
  // earlier stays outside the group.
  const long long before = a.session.editCount();
  a.edit(server, "renameNode", {f.customer, "client"});
  a.edit(server, "move", {f.diagram, {f.customerShape}, {10, 10}});
  a.edit(server, "renameDiagram", {f.diagram, "renamed"});
  a.session.groupLast(a.session.editCount() - before, "다이어그램 삭제: x");
  EXPECT_EQ(a.session.editState()["undo"], "다이어그램 삭제: x");
  // One step back now undoes three edits at once. The expected model therefore keeps just the
  // first rename, and that is the step offered next.
  ASSERT_TRUE(a.undo(server));
  Model expected = f.model;
  applyRows(expected, Json::array({row::update("elements", f.orders, {{"name", "before"}})}));
  EXPECT_TRUE(a.session.model() == expected);
  EXPECT_EQ(a.session.editState()["undo"], "이름 바꾸기");
}

TEST(Edits, EditsGroupByTheirOwnNamesNeverTakingInAnother) {
  Fixture f;
  EditServer server(f.model);
  Member a("ma", f.bytes);
  a.edit(server, "renameNode", {f.orders, "older"});
  // An edit that changes nothing makes no undo step and names none.
  const Json first = a.edit(server, "renameNode", {f.customer, "client"});
  // Renaming to the name the table already has is accepted but changes nothing, so the answer
  // carries no edit name. Such an answer must not break a group built around it.
  const Json nothing = a.edit(server, "renameNode", {f.customer, "client"});
  const Json second = a.edit(server, "move", {f.diagram, {f.customerShape}, {10, 10}});
  ASSERT_TRUE(first.contains("edit") && second.contains("edit"));
  EXPECT_FALSE(nothing.contains("edit"));
  // Falls back to an empty string for an answer without an edit name, which groupEdits has to pass
  // over when other names are given.
  const auto name = [](const Json& answer) { return answer.value("edit", std::string()); };
  EXPECT_TRUE(a.session.groupEdits({name(first), name(nothing), name(second)}, "속성 삭제"));
  EXPECT_EQ(a.session.editState()["undo"], "속성 삭제");
  ASSERT_TRUE(a.undo(server));
  EXPECT_EQ(text(*find(a.session.model(), TableId::Elements, f.customer), "name"), "customer");
  EXPECT_EQ(text(*find(a.session.model(), TableId::Elements, f.orders), "name"), "older") << "the older edit stays";

  // Another edit in between, or one of them undone: nothing merges.
  const Json third = a.edit(server, "renameNode", {f.customer, "buyer"});
  a.edit(server, "renameNode", {f.product, "item"});
  const Json fourth = a.edit(server, "renameDiagram", {f.diagram, "renamed"});
  // The rename of the product lies between the two named edits. Joining them would either take in
  // that edit or change the order of the history, so nothing is merged.
  EXPECT_FALSE(a.session.groupEdits({name(third), name(fourth)}, "x"));
  // As the grouping failed, this undoes the last rename alone and the product keeps its new name.
  // One of the two named edits is now undone, so the second attempt must fail too.
  ASSERT_TRUE(a.undo(server));
  EXPECT_EQ(text(*find(a.session.model(), TableId::Elements, f.product), "name"), "item");
  EXPECT_FALSE(a.session.groupEdits({name(fourth), name(third)}, "x"));
  // One step alone is no group.
  const Json fifth = a.edit(server, "renameDiagram", {f.diagram, "again"});
  EXPECT_FALSE(a.session.groupEdits({name(fifth)}, "x"));
  EXPECT_EQ(a.session.editState()["undo"], fifth["label"]);
}

TEST(Edits, UndoAndRedoOfEveryOperationPassTheServersChecks) {
  // The server checks undo and redo rows like any edit: the steps the core builds from its own
  // history must pass for every operation there is.
  Fixture f;
  // The copy is extended with records below, and it is this copy that undo must restore. The ids
  // in the fixture stay valid because records are only added or changed, not removed.
  Model base = f.model;
  std::string line;
  for (const auto& id : base.shapes.with("diagram", f.diagram))
    if (base.shapes.find(id)->contains("from")) line = id;
  // The same connector stands in for a message. It gets two points at equal height below, so
  // moveMessage has a route to shift.
  const std::string message = line;
  // Both helpers read the copy when they are called, not when they are defined, so calls made
  // after the rows below are applied also find the added records.
  const auto named = [&](const char* type, const char* name) { return elementNamed(base, type, name); };
  const auto diagramOf = [&](const char* type) {
    for (const auto& [id, d] : base.diagrams.rows())
      if (text(d, "type") == type) return id;
    return std::string();
  };
  const std::string seq = diagramOf("InteractionDiagram");
  const std::string invoice = named("Class", "Invoice"), fragment = named("CombinedFragment", "");
  const std::string api = named("C4modelContainer", "API"), trigs = named("DBTriggerContainer", "TRIGGERS");
  const std::string ordersColumn = *f.model.elements.with("parent", f.orders).begin();
  // Records the sample lacks, so that every member operation has a neighbour to move past and the
  // reference operation something to set.
  applyRows(base, Json::array({row::update("shapes", message, {{"points", {{10, 20}, {300, 20}}}}),
                               row::insert("elements", {{"id", "empty1"}, {"type", "Package"}, {"name", "빈 패키지"}}),
                               row::insert("elements", {{"id", "op2"}, {"type", "Operation"}, {"parent", invoice}, {"name", "cancel"},
                                                        {"returnType", ""}, {"visibility", "public"}, {"parameters", Json::array()}, {"ord", 90}}),
                               row::insert("elements", {{"id", "trg2"}, {"type", "DBTrigger"}, {"parent", trigs}, {"name", "audit_more"},
                                                        {"createStatement", ""}, {"ord", 90}}),
                               row::insert("elements", {{"id", "idx1"}, {"type", "DBIndex"}, {"parent", f.orders}, {"name", "INDEX1"},
                                                        {"kind", 0}, {"columns", {ordersColumn}}, {"ord", 90}}),
                               row::insert("elements", {{"id", "idx2"}, {"type", "DBIndex"}, {"parent", f.orders}, {"name", "INDEX2"},
                                                        {"kind", 1}, {"columns", Json::array()}, {"ord", 91}}),
                               row::insert("elements", {{"id", "use1"}, {"type", "InteractionUse"}, {"parent", text(*base.elements.find(fragment), "parent")}, {"name", ""}})}));
  std::vector<std::string> operands;
  for (const std::string& id : base.elements.with("parent", fragment)) operands.push_back(id);
  // The cases use the first and second operand by index, so a different number has to end the test
  // before they are built.
  ASSERT_EQ(operands.size(), 2u);
  const std::string note = named(kind::Note, "");
  // Taken after the extra rows have been applied, so that members and server start from the same
  // extended project.
  const std::vector<uint8_t> bytes = projectBytes(base);
  Member reader("mr", bytes);
  Json fkFields = queries().at("fkSpec")(reader.session, {f.diagram, line});
  // The id is read before the next line replaces the variable with its own "fields" part.
  const std::string fk = fkFields["fkId"];
  fkFields = fkFields["fields"];
  fkFields["documentation"] = "긴 설명 😀 " + std::string(3000, 'x');
  const std::string email = elementNamed(base, "DBColumn", "email");
  // The copy runs directly through execute, since it needs no server and no member. Its result
  // feeds both paste cases.
  const Json clip = execute(base, {{"op", "copyTables"}, {"args", {f.diagram, {f.customerShape, f.ordersShape}}}})["rest"];

  // Watch the braces when adding a case: the JSON library turns a braced list whose items are all
  // pairs starting with text into an object. A list holding one pair of ids would become a key
  // with a value, so those arguments spell out Json::array.
  const std::map<std::string, Json> cases = {
      {"move", {f.diagram, {f.customerShape, f.ordersShape}, {10.123456789012345, -5}}},
      {"resize", {f.diagram, f.customerShape, {{"x", 1}, {"y", 2}, {"w", 300}, {"h", 90}}}},
      {"bends", {f.diagram, line, {{0, 0}, {5, 5}, {10, 10}}, "add"}},
      {"connector", {f.diagram, line, {{0, 0}, {10, 0}, {10, 10}}, "squareOne"}},
      {"caption", {f.diagram, line, {3, 4}}},
      {"moveMessage", {f.diagram, message, 99}},
      {"align", {f.diagram, {f.customerShape, f.productShape}, "left"}},
      {"sameSize", {f.diagram, {f.customerShape, f.productShape}, "both"}},
      {"order", {f.diagram, {f.customerShape}, "front"}},
      {"renameNode", {f.customer, "고객 👤"}},
      {"renameDiagram", {f.diagram, "주문 ERD"}},
      {"addColumn", {f.customer, {{"name", "COLUMN1"}, {"type", 27}, {"length", 255}, {"nullable", true}, {"primaryKey", false}}}},
      {"updateColumn", {email, {{"length", nullptr}, {"primaryKey", true}}}},
      {"deleteColumn", {email}},
      {"moveColumn", {email, -1}},
      {"updateForeignKey", {fk, fkFields}},
      {"addTable", {f.diagram, {500.4, 700}}},
      {"addView", {f.diagram, {100, 900}}},
      {"addNote", {f.diagram, {100, 1000}, "메모"}},
      {"addRelationship", {f.diagram, f.customerShape, f.productShape, "one-many"}},
      {"removeViews", {f.diagram, {f.customerShape}}},
      {"deleteElements", Json::array({Json::array({f.customer, f.product})})},
      {"deleteDiagram", {f.diagram}},
      {"deleteModel", {"empty1"}},
      {"addDiagram", {{{"name", "새 클래스"}, {"kind", "ClassDiagram"}, {"parent", {{"newModel", "새 모델"}}}}}},
      // Other notations, on the sample's diagrams of every kind.
      {"addElement", {seq, "lifeline", {700, 20}}},
      {"addConnector", {seq, "message", shapeOf(base, named("InteractionLifeLine", "WebShop")),
                        shapeOf(base, named("InteractionLifeLine", "OrderService")), {0, 300}}},
      {"addImage", {f.diagram, {10, 10}, {{"$bytes", "H4sIAAAAAAAAA8tIzcnJBwCGphA2BQAAAA=="}}, 40, 30}},
      {"setDiagramDoc", {f.diagram, {{"$bytes", "H4sIAAAAAAAAA8tIzcnJBwCGphA2BQAAAA=="}}}},
      {"addDrawing", {f.diagram, "line", {0, 0}, {80, 30}, {{0, 0}, {40, 30}, {80, 0}}}},
      {"setShapeText", {shapeOf(base, note), "손으로 쓴 글"}},
      {"setOperator", {fragment, "loop"}},
      {"addOperand", {seq, fragment}},
      {"setGuard", {operands[0], "retry < 3"}},
      {"removeOperand", {seq, operands[1]}},
      {"addReturnFor", {seq, named("Message", "reserve()")}},
      {"setInteractionReference", {"use1", seq}},
      {"addAttribute", {invoice}},
      {"updateAttribute", {named("Attribute", "number"), {{"visibility", 0}, {"type", "int"}}}},
      {"deleteAttribute", {named("Attribute", "number")}},
      {"moveAttribute", {named("Attribute", "ISSUED"), -1}},
      {"addOperation", {invoice}},
      {"updateOperation", {named("Operation", "total"), {{"parameters", {{{"name", "amount"}, {"type", "Money"}, {"direction", "in"}}}}}}},
      {"deleteOperation", {named("Operation", "total")}},
      {"moveOperation", {"op2", -1}},
      {"addProcedure", {named("DBStoredProcedureContainer", "PROCEDURES")}},
      {"updateProcedure", {named("DBStoredProcedure", "place_order"), {{"comment", "주문"}, {"resultSet", nullptr}}}},
      {"deleteProcedure", {named("DBStoredProcedure", "place_order")}},
      {"moveProcedure", {named("DBStoredProcedure", "refund_payment"), -1}},
      {"addTrigger", {trigs}},
      {"updateTrigger", {named("DBTrigger", "audit_orders"), {{"createStatement", "CREATE TRIGGER t ..."}}}},
      {"deleteTrigger", {named("DBTrigger", "audit_orders")}},
      {"moveTrigger", {"trg2", -1}},
      {"addIndex", {f.orders, {{"name", ""}, {"kind", "unique"}, {"columns", {ordersColumn}}}}},
      {"updateIndex", {"idx1", {{"kind", "constraint"}, {"columns", Json::array()}}}},
      {"deleteIndex", {"idx1"}},
      {"moveIndex", {"idx2", -1}},
      {"setDocumentation", {f.customer, "고객 설명"}},
      {"setTechnology", {api, "Go"}},
      {"setC4Type", {api, "Microservice"}},
      {"setContainerType", {api, 2}},
      {"setConstraintExpression", {named("DBConstraint", "positive_total"), "total > 0"}},
      {"setRuleText", {named("BusinessRule", "Refund limit"), "Refunds over 1000 need approval."}},
      {"setDbSequence", {named("DBSequence", "order_seq"), {{"start", 1}, {"cycle", 1}}}},
      {"setRestResource", {named("RestResource", "orders"), {{"uri", "/orders/{id}"}}}},
      {"setDecisionTable", {named("DecisionTable", "Shipping fee"),
                            {{"conditions", {"total > 50", "member"}}, {"actions", {"free shipping"}}, {"rules", {"Rule1", "Rule2"}},
                             {"cells", Json::array({Json::array({"Y", "N"}), Json::array({"-", "Y"}), Json::array({"X", "X"})})}}}},
      {"setDiagramOverviewTarget", {named("DiagramOverview", "Orders"), seq}},
      {"cutTables", {f.diagram, {f.customerShape}}},
      {"duplicateTables", {f.diagram, {f.customerShape, f.ordersShape}}},
      {"pasteViews", {seq, clip, {0, 0}}},
      {"pasteCopies", {f.diagram, clip, nullptr}},
      {"fill", {f.diagram, {f.customerShape}, {255, 0, 0}, 30}},
      {"line", {f.diagram, {f.customerShape, line}, {0, 0, 0}, 2, 1, false}},
      {"font", {f.diagram, {f.customerShape}, 14, false, true, {0, 0, 255}, false}},
      {"tidy", {f.diagram, "tables"}},
      {"setProjectDatabases", {274, 16}},
      {"importParsed", {f.diagram, readDdl(ddlfixture::kOracle)["parsed"]}},
      {"arrange", {f.diagram, {{f.customerShape, 500, 20}}, Json::array(), true}},
      {"addSimpleRelationship", {f.diagram, "Generalization", f.ordersShape, f.customerShape}},
      {"importOpenApi", {diagramOf("ClassDiagram"),
                         {{"resources", {{{"name", "GET /books"}, {"method", "GET"}, {"uri", "/books"}, {"schema", "Book"}}}},
                          {"classes", {{{"name", "Book"}, {"attributes", {{{"name", "title"}, {"type", "string"}}}}}}}}}},
      {"updateApi", {diagramOf("ClassDiagram"),
                     {{"resources", {{{"id", named("RestResource", "orders")}, {"summary", "All orders"}}}},
                      {"classes", {{{"id", named("Class", "Order")},
                                    {"attributes", {{{"name", "total"}, {"type", "BigDecimal"}}, {{"name", "placed"}, {"type", "DateTime"}}}}}}}}}},
      {"linkApi", {diagramOf("ClassDiagram"), Json::array({Json::array({named("RestResource", "orders"), named("Class", "Order")})})}},
  };
  // Copying answers clip data and changes nothing, so it leaves no step to undo.
  for (const auto& [op, def] : operations()) EXPECT_TRUE(cases.count(op) || op == "copyTables") << "no case for " << op;
  for (const auto& [op, args] : cases) {
    EditServer server(base);
    Member a("ma", bytes);
    // A failure is recorded and the loop goes on, so one run reports every operation that is
    // refused and not just the first.
    if (a.edit(server, op, args).empty()) {
      ADD_FAILURE() << op << " was refused";
      continue;
    }
    // A copy is kept because the undo below changes the session's model, and the redo must later
    // arrive at this same state.
    const Model after = a.session.model();
    // An edit that did nothing would pass the undo check without proving anything, so each case
    // has to change the model.
    EXPECT_FALSE(after == base) << op;
    if (!a.undo(server)) {
      ADD_FAILURE() << op << ": undo was refused";
      continue;
    }
    // Undo has to restore the model exactly on both sides, down to a move by a number with many
    // decimals, long text and emoji, all of which have gone through the JSON body.
    EXPECT_TRUE(a.session.model() == base) << op;
    EXPECT_TRUE(server.model() == base) << op;
    EXPECT_TRUE(a.undo(server, true)) << op << ": redo was refused";
    // Records created by the edit must return with the ids they had the first time, since ids are
    // part of the comparison. A redo that made new ones would fail here.
    EXPECT_TRUE(a.session.model() == after) << op;
    EXPECT_TRUE(server.model() == after) << op;
  }
}
