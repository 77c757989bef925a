// Applying an assistant's proposal one edit at a time, and the card that shows it first: the
// plan runs against a real model through the executor, each step's outcome reported back as the
// window reports it.
#include "ModelBuilder.h"
#include "OpTestSupport.h"
#include "Queries.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Looks the query up by name and calls it directly on the session. The arguments are a positional
// array. The aiApply queries of one plan must be asked of the same session, since neither
// aiApplyNext nor aiApplyStep is told which plan it continues.
Json ask(Session& session, const std::string& query, const Json& args = Json::array()) {
  return queries().at(query)(session, args);
}

// ops holds the names of the steps handed out, in order, including those the executor then
// refused. done holds the value under "done", or the whole reply when the run stopped on one that
// had neither "done" nor "op".
struct Ran {
  std::vector<std::string> ops;
  Json done;
};

// Drives the plan to its end as the window does: every step runs through the executor and its
// focus and rest (or its refusal) go back to the core.
Ran drive(Session& session, const std::string& diagram, const Json& proposal) {
  // The proposal crosses as text and is parsed by the core, which is why other tests can pass
  // malformed proposals such as "[1]" here.
  ask(session, "imports.aiApplyStart", {diagram, proposal.dump()});
  Ran ran;
  // The bound turns a plan that never finishes into a test failure instead of a hang. The closing
  // "done" reply uses up one turn itself, so a plan of at most 99 steps fits.
  for (int guard = 0; guard < 100; ++guard) {
    const Json next = ask(session, "imports.aiApplyNext");
    if (next.contains("done")) {
      ran.done = next["done"];
      return ran;
    }
    // A reply with neither key, such as an error object, also ends the run. It is kept whole so
    // that the ran.done.dump() in a failing expectation shows it.
    if (!next.contains("op")) {
      ran.done = next;
      return ran;
    }
    // Recorded before the edit runs, so a refused step still appears in ops.
    ran.ops.push_back(next["op"]);
    Json report;
    try {
      // The arguments go to the executor just as they were handed out. Placeholders such as
      // $diagram and $1.node must already have been replaced by real ids, because nothing here
      // fills them in.
      const Json change = optest::run(session.model(), next["op"], next["args"]);
      report = {{"focus", change.value("focus", Json())}, {"rest", change.value("rest", Json())}};
    } catch (const CoreError& e) {
      // Only the executor's own refusals become a report. Any other exception leaves drive and
      // fails the test.
      report = {{"error", e.what()}};
    }
    // The report is the only way a step's result gets back to the plan. It has to be sent before
    // the next step is asked for, because a later operation may refer to what this one made.
    ask(session, "imports.aiApplyStep", {report.dump()});
  }
  ADD_FAILURE() << "the plan never ended";
  return ran;
}

// Adds one for each matching row, so an expected count of 1 catches a table imported twice as well
// as one that is missing.
std::size_t tablesNamed(const Model& m, const std::string& name) {
  std::size_t n = 0;
  for (const auto& [id, e] : m.elements.rows()) n += text(e, "type") == "DBTable" && text(e, "name") == name;
  return n;
}

} // namespace

TEST(AiApply, DdlGoesInThroughTheImportAndOperationsFollowInOrder) {
  Session session;
  session.model() = sampleProject();
  const std::string er = erDiagram(session.model());
  // "reply" gives no step and "ddl" gives one importParsed step ahead of the operations. The
  // rename aims at $1.node, so it can only succeed once the plan has put the id of a made node
  // there; the empty failed list below shows that it did.
  const Json proposal = {{"reply", "x"},
                         {"ddl", "CREATE TABLE ai_made (id INT PRIMARY KEY, note VARCHAR(20));"},
                         {"operations", {{{"op", "addNote"}, {"args", {"$diagram", {10, 20}, "메모"}}},
                                         {{"op", "renameNode"}, {"args", {"$1.node", "바뀐 메모"}}}}}};
  const Ran ran = drive(session, er, proposal);
  EXPECT_EQ(ran.ops, (std::vector<std::string>{"importParsed", "addNote", "renameNode"}));
  EXPECT_EQ(ran.done["failed"], Json::array()) << ran.done.dump();
  // With no addDiagram among the steps, the plan ends on the diagram it started on and reports no
  // newDiagram.
  EXPECT_EQ(ran.done["diagramId"], er);
  EXPECT_FALSE(ran.done.contains("newDiagram"));
  EXPECT_EQ(tablesNamed(session.model(), "ai_made"), 1u);
}

// The model's output may have been steered by what it read: operations outside the assistant's
// list never become steps, and a step the executor refuses is reported without stopping the rest.
TEST(AiApply, RefusedOperationsAndFailedStepsAreListedAndTheRestRuns) {
  Session session;
  session.model() = sampleProject();
  const std::string er = erDiagram(session.model());
  const Model before = session.model();
  // Five operations, two of which become steps: the first three are turned away by the plan,
  // renameDiagram is handed out but refused for its unknown id, and addNote runs although its text
  // argument is left out.
  const Json proposal = {{"operations",
                          {{{"op", "deleteDiagram"}, {"args", {er}}},
                           {{"op", "deleteModel"}, {"args", {"m"}}},
                           {{"op", "eval"}, {"args", Json::array()}},
                           {{"op", "renameDiagram"}, {"args", {"no-such-diagram", "x"}}},
                           {{"op", "addNote"}, {"args", {"$diagram", {0, 0}}}}}}};
  const Ran ran = drive(session, er, proposal);
  EXPECT_EQ(ran.ops, (std::vector<std::string>{"renameDiagram", "addNote"}));
  // Three operations turned away plus one refused by the executor make 4. The size is asserted
  // first because the lines below index into the list; the entry for eval, at index 2, is checked
  // by the count alone.
  ASSERT_EQ(ran.done["failed"].size(), 4u) << ran.done.dump();
  EXPECT_NE(ran.done["failed"][0].get<std::string>().find("deleteDiagram"), std::string::npos);
  EXPECT_NE(ran.done["failed"][1].get<std::string>().find("deleteModel"), std::string::npos);
  EXPECT_NE(ran.done["failed"][3].get<std::string>().find("renameDiagram"), std::string::npos);
  // Had deleteDiagram run on er, the count would be one lower.
  EXPECT_EQ(session.model().diagrams.size(), before.diagrams.size());
}

TEST(AiApply, ANewDiagramBecomesTheDiagramOfTheLaterSteps) {
  Session session;
  session.model() = sampleProject();
  const std::string er = erDiagram(session.model());
  // The plan starts on er, yet $diagram in the second operation has to mean the diagram made by
  // the first. The placeholder is therefore resolved step by step, not once at the start.
  const Json proposal = {{"operations",
                          {{{"op", "addDiagram"}, {"args", {{{"name", "AI 다이어그램"}, {"kind", "ERDiagram"}, {"parent", {{"root", true}}}}}}},
                           {{"op", "addNote"}, {"args", {"$diagram", {0, 0}, "여기"}}}}}};
  const Ran ran = drive(session, er, proposal);
  // Asserted before the key is read, because indexing a const Json object with a missing key is
  // undefined.
  ASSERT_TRUE(ran.done.contains("newDiagram")) << ran.done.dump();
  const std::string made = ran.done["newDiagram"];
  EXPECT_EQ(ran.done["diagramId"], made);
  // The single shape is the note, which shows that it landed on the new diagram and not on er.
  EXPECT_EQ(session.model().shapes.with("diagram", made).size(), 1u);
}

TEST(AiApply, ANextWithoutAPlanOrAnUnreadableProposalIsAnError) {
  Session session;
  session.model() = sampleProject();
  // Asking for a step with no plan answers with an error object, while a bad start, as below,
  // throws CoreError.
  EXPECT_TRUE(ask(session, "imports.aiApplyNext").contains("error"));
  // "[1]" parses as JSON but is an array, not a proposal object.
  EXPECT_THROW(ask(session, "imports.aiApplyStart", {erDiagram(session.model()), "[1]"}), CoreError);
  // The proposal is valid here, so the unknown diagram alone has to cause the refusal.
  EXPECT_THROW(ask(session, "imports.aiApplyStart", {"no-such", "{}"}), CoreError);
  // An empty proposal is done at once.
  ask(session, "imports.aiApplyStart", {erDiagram(session.model()), "{}"});
  const Json next = ask(session, "imports.aiApplyNext");
  EXPECT_EQ(next["done"]["failed"], Json::array());
}

TEST(ProposalCard, ListsEveryDeletionAndRefusalWithTheCode) {
  Session session;
  session.model() = sampleProject();
  const Model& m = session.model();
  std::string table;
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "type") == "DBTable" && text(e, "name") == "orders") table = id;
  ASSERT_FALSE(table.empty());
  const Json p = {{"ddl", "CREATE TABLE a (id INT); CREATE TABLE b (id INT);"},
                  {"operations", {{{"op", "deleteElements"}, {"args", {Json::array({table})}}},
                                  {{"op", "deleteDiagram"}, {"args", {"d"}}},
                                  {{"op", "addNote"}, {"args", {"$diagram", {0, 0}, "메모"}}}}}};
  // The query gets only the proposal text, and nothing is applied to the model.
  const Json card = ask(session, "imports.proposal", {p.dump()});
  // Both CREATE TABLE statements share one item and each operation has its own: 1 + 3 = 4, in the
  // order of the proposal with the DDL first.
  ASSERT_EQ(card["items"].size(), 4u) << card.dump();
  EXPECT_EQ(card["items"][0]["tag"], "new");
  EXPECT_EQ(card["items"][1]["tag"], "delete");
  // The proposal carries only the table's id, so the name must have been looked up in the model.
  EXPECT_NE(card["items"][1]["text"].get<std::string>().find("orders"), std::string::npos);
  EXPECT_EQ(card["items"][2]["tag"], "refused");
  EXPECT_EQ(card["items"][3]["tag"], "new");
  ASSERT_EQ(card["sources"].size(), 2u);
  EXPECT_EQ(card["sources"][0]["lang"], "sql");
  EXPECT_FALSE(card["sources"][0]["tokens"].empty());
  EXPECT_NE(card["words"].get<std::string>().find("2"), std::string::npos);
  // No proposal keys: no items, the panel shows nothing.
  EXPECT_TRUE(ask(session, "imports.proposal", {Json({{"reply", "hi"}}).dump()})["items"].empty());
  // Text that is not an object gives null, unlike an object without proposal keys, which still
  // gives a card with an empty item list.
  EXPECT_TRUE(ask(session, "imports.proposal", {"[1]"}).is_null());
}

// The card says what changes in words: a table the proposal makes is one line with its name and
// its columns; renames and columns of tables already there name them; no edit's own name shows.
TEST(ProposalCard, SaysWhatChangesInWordsWithTheColumns) {
  Session session;
  session.model() = sampleProject();
  const Model& m = session.model();
  std::string orders;
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "type") == "DBTable" && text(e, "name") == "orders") orders = id;
  ASSERT_FALSE(orders.empty());
  // Six operations that should read as three lines: the first four all build the new table and
  // fold into one, while the rename and the added column of orders get a line each.
  const Json p = {{"operations",
                   {{{"op", "addTable"}, {"args", {"$diagram", {40, 40}}}},
                    {{"op", "renameNode"}, {"args", {"$1.node", "customers"}}},
                    {{"op", "addColumn"}, {"args", {"$1.node", {{"name", "id"}, {"type", "INTEGER"}, {"primaryKey", true}}}}},
                    {{"op", "addColumn"}, {"args", {"$1.node", {{"name", "email"}, {"type", "VARCHAR(80)"}}}}},
                    {{"op", "renameNode"}, {"args", {orders, "sales_orders"}}},
                    {{"op", "addColumn"}, {"args", {orders, {{"name", "note"}, {"type", "TEXT"}}}}}}}};
  const Json card = ask(session, "imports.proposal", {p.dump()});
  // The expected tag of each line, with fragments its text must contain. Only fragments are
  // compared, so the wording around them is free to change.
  const struct {
    const char* tag;
    std::vector<std::string> words;
  } lines[] = {
      {"new", {"customers", "id INTEGER", "email VARCHAR(80)"}},
      {"change", {"orders", "sales_orders"}},
      {"new", {"orders", "note TEXT"}},
  };
  ASSERT_EQ(card["items"].size(), std::size(lines)) << card.dump(1);
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    const std::string line = card["items"][i]["text"];
    EXPECT_EQ(card["items"][i]["tag"], lines[i].tag) << line;
    for (const std::string& w : lines[i].words) EXPECT_NE(line.find(w), std::string::npos) << line << " / " << w;
    // Neither operation names nor the $1 placeholder may leak into text meant for the reader.
    for (const char* op : {"addTable", "renameNode", "addColumn", "$1"}) EXPECT_EQ(line.find(op), std::string::npos) << line;
  }
  // The headline counts the six operations, not the three lines they fold into.
  EXPECT_NE(card["words"].get<std::string>().find("6"), std::string::npos) << card["words"];
}

TEST(AiSuggestions, ByDiagramKindAndNoneForAnUnknownDiagram) {
  Session session;
  session.model() = sampleProject();
  EXPECT_GE(ask(session, "imports.aiSuggestions", {erDiagram(session.model())}).size(), 2u);
  // An unknown diagram gives an empty array, neither null nor an exception.
  EXPECT_EQ(ask(session, "imports.aiSuggestions", {"no-such"}), Json::array());
}
