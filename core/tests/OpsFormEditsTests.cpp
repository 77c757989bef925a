// The edits of the element forms and the table sheet, run by the executor as the server runs
// them: what each one stores, what reaches the DDL and the OpenAPI document, undo, and what is
// refused without a trace.
#include "CoreError.h"
#include "ElementText.h"
#include "FormEditProject.h"
#include "OpenApi.h"
#include "Queries.h"
#include "SqlGenerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace kestrova;
using namespace kestrova::formedits;

namespace {

// Reads the schema of the whole project out of the model on each call and returns the create
// script for the dialect. Calling it after every edit therefore shows that edit's effect on the
// SQL, with no earlier result kept in between.
std::string ddl(const Model& model, const std::string& dialect) {
  SqlOptions o;
  o.dialect = dialect;
  return generateSql(readSchema(model, SqlScope::project()), o).create;
}

// Returns the ids of one parent's children of one type in the order the forms show them. The pairs
// sort by ord first and by id second, so siblings with the same ord still come out in a fixed
// order.
std::vector<std::string> childrenOf(const Model& m, const std::string& parent, const std::string& type) {
  std::vector<std::pair<double, std::string>> found;
  // The parent index gives every child in id order, attributes and operations together, so the
  // type is filtered here and the place among siblings has to be recovered by sorting on ord.
  for (const std::string& id : m.elements.with("parent", parent))
    if (const Json* e = m.elements.find(id); e && text(*e, "type") == type) found.push_back({number(*e, "ord"), id});
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

// One edit that must be accepted. op and args go to Member::run as they stand, and check receives
// the member after the edit together with the change that run returned. The checks capture the
// project by reference, so the steps must not outlive it.
struct Step {
  const char* what;
  std::string op;
  Json args;
  std::function<void(const Member&, const Json& change)> check;
};

// Runs each step on its own, checks what it stored, then undoes it and finds the model as it was.
void runAndUndo(const Project& p, const std::vector<Step>& steps) {
  // A fresh Member is made from p.model in every round, so no step sees what another stored. Steps
  // can be added or reordered without touching the expectations of the rest.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Member m(p.model);
    Json change;
    try {
      change = m.run(s.op, s.args);
    } catch (const CoreError& e) {
      // A refusal is reported under the step's name and the loop goes on. check and undo are
      // skipped, because there is no change to look at and no edit to take back.
      ADD_FAILURE() << "refused: " << e.what();
      continue;
    }
    s.check(m, change);
    // One undo has to be enough, so an operation that left two undo steps behind would fail here.
    // The member's session and the server hold separate models, and both must be back at the
    // start.
    m.undo();
    EXPECT_TRUE(m.session.model() == p.model);
    EXPECT_TRUE(m.server.model() == p.model);
  }
}

} // namespace

// Each args value is the JSON array of positional arguments: the id of the parent or the element
// first, then an object of fields or a distance to move. A field object may name just some of the
// fields.
TEST(FormEdits, ClassAttributesAndOperationsWithStructuredParameters) {
  const Project p = project();
  // The first parameter has no id and the second brings its own, which covers both paths: the
  // executor has to make an id for the one and leave "kept" alone for the other.
  const Json parameters = Json::array({{{"name", "reason"}, {"type", "String"}, {"direction", "in"}},
                                       {{"id", "kept"}, {"name", "code"}, {"type", "int"}, {"direction", "out"}}});
  runAndUndo(p, {
      {"add an attribute", "addAttribute", {p.invoice},
       [&](const Member& m, const Json& change) {
         // The change carries the id of the new element in focus.nodeId. The id is made during the
         // run, so this is how the check finds the record.
         const std::string id = change["focus"]["nodeId"];
         EXPECT_EQ(text(m.record(id), "type"), "Attribute");
         EXPECT_EQ(text(m.record(id), "parent"), p.invoice);
         // A new attribute goes behind its siblings, so it has to be the last one in ord order.
         EXPECT_EQ(childrenOf(m.session.model(), p.invoice, "Attribute").back(), id);
       }},
      {"update an attribute", "updateAttribute", {p.number, {{"name", " no "}, {"type", "int"}, {"visibility", 1}, {"multiplicity", "1"}}},
       [&](const Member& m, const Json&) {
         // What is sent is not stored letter for letter: " no " loses its outer spaces, the field
         // type is kept as dataType, and visibility code 1 becomes the word "protected".
         const Json& a = m.record(p.number);
         EXPECT_EQ(text(a, "name"), "no");
         EXPECT_EQ(text(a, "dataType"), "int");
         EXPECT_EQ(text(a, "visibility"), "protected");
         EXPECT_EQ(text(a, "multiplicity"), "1");
       }},
      {"move an attribute up", "moveAttribute", {p.issued, -1},
       [&](const Member& m, const Json&) {
         // The invoice starts with number before issued, so a move of -1 on issued swaps the two.
         EXPECT_EQ(childrenOf(m.session.model(), p.invoice, "Attribute"), (std::vector<std::string>{p.issued, p.number}));
       }},
      {"delete an attribute", "deleteAttribute", {p.number},
       [&](const Member& m, const Json&) { EXPECT_EQ(m.session.model().elements.find(p.number), nullptr); }},
      {"add an operation with parameters", "addOperation",
       {p.invoice, {{"name", "cancel"}, {"returnType", "Boolean"}, {"parameters", parameters}}},
       [&](const Member& m, const Json& change) {
         // The record is looked up by the id in the change, since the operation did not exist
         // before the run.
         const Json& o = m.record(change["focus"]["nodeId"]);
         EXPECT_EQ(text(o, "name"), "cancel");
         EXPECT_EQ(text(o, "returnType"), "Boolean");
         // This has to be an ASSERT, because the lines below index both entries and reading past
         // the end of a const array is undefined. A failure leaves just this lambda, so runAndUndo
         // still undoes the step.
         ASSERT_EQ(o["parameters"].size(), 2u);
         EXPECT_FALSE(text(o["parameters"][0], "id").empty()); // made by the executor
         // The whole object is compared, so a lost field, a changed id or an extra field would all
         // show.
         EXPECT_EQ(o["parameters"][1], Json({{"id", "kept"}, {"name", "code"}, {"type", "int"}, {"direction", "out"}}));
       }},
      {"update an operation's parameters", "updateOperation", {p.total, {{"parameters", parameters}, {"visibility", 2}}},
       [&](const Member& m, const Json&) {
         // The name is not among the sent fields; the change replaces the parameter list and turns
         // visibility code 2 into "private".
         const Json& o = m.record(p.total);
         EXPECT_EQ(o["parameters"].size(), 2u);
         EXPECT_EQ(text(o["parameters"][0], "direction"), "in");
         EXPECT_EQ(text(o, "visibility"), "private");
       }},
      // The operation form sends directions as codes; they are stored as the words the scene reads.
      {"parameters with direction codes", "updateOperation",
       {p.total, {{"parameters", {{{"name", "a"}, {"direction", 1}}, {{"name", "b"}, {"direction", 3}}}}}},
       [&](const Member& m, const Json&) {
         // Code 1 is stored as "out" and code 3 as "return". The words "in" and "out" are taken as
         // they are in the steps above, so both spellings end up as the same stored form.
         const Json& o = m.record(p.total);
         EXPECT_EQ(text(o["parameters"][0], "direction"), "out");
         EXPECT_EQ(text(o["parameters"][1], "direction"), "return");
       }},
      {"move an operation up", "moveOperation", {p.send, -1},
       [&](const Member& m, const Json&) {
         // Operations are moved among operations: send and total change places although the
         // attributes are children of the same class.
         EXPECT_EQ(childrenOf(m.session.model(), p.invoice, "Operation"), (std::vector<std::string>{p.send, p.total}));
         // The attributes keep their order.
         EXPECT_EQ(childrenOf(m.session.model(), p.invoice, "Attribute"), (std::vector<std::string>{p.number, p.issued}));
       }},
      {"delete an operation", "deleteOperation", {p.total},
       [&](const Member& m, const Json&) { EXPECT_EQ(m.session.model().elements.find(p.total), nullptr); }},
  });
}

// All edits run on one Member, so the order of the undos matters. The index is added, every update
// is undone before the next, the deletion is undone, and the last undo takes back the add itself.
TEST(FormEdits, IndexesOfTheTableSheetReachTheDdl) {
  const Project p = project();
  // The index the sheet adds, as it stands after the add.
  Member m(p.model);
  // The name is sent empty on purpose: the executor then has to make one, and the first made name
  // is INDEX1, which the statements below count on.
  const std::string index = m.run("addIndex", {p.account, {{"name", ""}, {"kind", "unique"}, {"columns", {p.email}}}})["focus"]["nodeId"];
  EXPECT_EQ(text(m.record(index), "name"), "INDEX1");
  EXPECT_NE(ddl(m.session.model(), "postgresql").find("CREATE UNIQUE INDEX INDEX1 ON account (email);"), std::string::npos)
      << ddl(m.session.model(), "postgresql");
  // A copy is needed, because the session's model changes with each update below and every undo is
  // compared with this state.
  const Model added = m.session.model();

  // Each change names a single field and the others must stay as added. Changing the name, for
  // example, leaves the index unique on email. Kind "constraint" moves the index out of CREATE
  // INDEX into an ALTER TABLE, and the columns appear in the order sent: nick, then email.
  const std::vector<std::pair<Json, std::string>> updates = {
      {{{"name", "account_email"}}, "CREATE UNIQUE INDEX account_email ON account (email);"},
      {{{"kind", "constraint"}}, "ALTER TABLE account ADD CONSTRAINT INDEX1 UNIQUE (email);"},
      {{{"kind", "index"}}, "CREATE INDEX INDEX1 ON account (email);"},
      {{{"columns", {p.nick, p.email}}}, "CREATE UNIQUE INDEX INDEX1 ON account (nick, email);"},
  };
  // Every update starts from the added index, since the one before has been undone. The expected
  // statements therefore do not build on each other.
  for (const auto& [change, statement] : updates) {
    SCOPED_TRACE(change.dump());
    m.run("updateIndex", {index, change});
    const std::string sql = ddl(m.session.model(), "postgresql");
    EXPECT_NE(sql.find(statement), std::string::npos) << sql;
    m.undo();
    EXPECT_TRUE(m.session.model() == added);
  }
  m.run("deleteIndex", {index});
  // The search is for the bare word in the whole script, so it holds as long as nothing else in
  // this project's PostgreSQL script contains INDEX.
  EXPECT_EQ(ddl(m.session.model(), "postgresql").find("INDEX"), std::string::npos);
  m.undo();
  EXPECT_TRUE(m.server.model() == added);
  // The undo before this one brought the deleted index back. The updates were undone inside the
  // loop, so the add is the one edit left, and this returns the server to the project as built.
  m.undo();
  EXPECT_TRUE(m.server.model() == p.model);
}

// The edits add up on one Member. start goes in before the bounds: an option is checked against
// what is already stored, and 100 lies between the later minimum of 10 and maximum of 100000. A
// start outside its bounds is refused, as the list of refused edits shows.
TEST(FormEdits, SequenceOptionsReachTheDdlOfEachDialect) {
  const Project p = project();
  Member m(p.model);
  // As the sequence form sends them: one option a time, numbers as the committed text.
  for (const Json& change : {Json{{"start", "100"}}, Json{{"minValue", " 10 "}}, Json{{"maxValue", "+100000"}},
                             Json{{"cache", "20"}}, Json{{"cycle", 1}}, Json{{"order", 1}}, Json{{"increment", -1}}})
    m.run("setDbSequence", {p.sequence, change});
  const Json& s = m.record(p.sequence);
  // The numbers were sent as text but are compared with integers, so a stored "100" would fail. "
  // 10 " loses its spaces and "+100000" its sign.
  EXPECT_EQ(s["start"], 100);
  EXPECT_EQ(s["minValue"], 10);
  EXPECT_EQ(s["maxValue"], 100000);
  // The part that both dialects write alike. The searches below add the end of the statement:
  // PostgreSQL must stop right after CYCLE and leave the order option out, while Oracle goes on
  // with ORDER.
  const std::string options = "START WITH 100 INCREMENT BY -1 MINVALUE 10 MAXVALUE 100000 CACHE 20 CYCLE";
  EXPECT_NE(ddl(m.session.model(), "postgresql").find("CREATE SEQUENCE invoice_seq " + options + ";"), std::string::npos)
      << ddl(m.session.model(), "postgresql");
  EXPECT_NE(ddl(m.session.model(), "oracle").find("CREATE SEQUENCE invoice_seq " + options + " ORDER;"), std::string::npos)
      << ddl(m.session.model(), "oracle");

  // "No" is written as the dialect spells it; an emptied option leaves the sequence.
  m.run("setDbSequence", {p.sequence, {{"cycle", 2}}});
  m.run("setDbSequence", {p.sequence, {{"order", 2}}});
  m.run("setDbSequence", {p.sequence, {{"cache", ""}}});
  EXPECT_FALSE(m.record(p.sequence).contains("cache"));
  // The text starts at MAXVALUE so that it also proves the cache is gone: CACHE 20 stood between
  // MAXVALUE and the cycle clause and would break the match.
  EXPECT_NE(ddl(m.session.model(), "postgresql").find("MAXVALUE 100000 NO CYCLE;"), std::string::npos);
  EXPECT_NE(ddl(m.session.model(), "oracle").find("MAXVALUE 100000 NOCYCLE NOORDER;"), std::string::npos);
  // A choice has three codes: 1 writes the clause, 2 writes its negation, and 0 leaves it out, so
  // that MAXVALUE 100000 is directly followed by the semicolon.
  m.run("setDbSequence", {p.sequence, {{"cycle", 0}}});
  EXPECT_NE(ddl(m.session.model(), "postgresql").find("MAXVALUE 100000;"), std::string::npos);

  // One undo for every run: seven in the loop above and four after it. Adding or removing a
  // setDbSequence call in this test changes this number.
  for (int i = 0; i < 11; ++i) m.undo();
  EXPECT_TRUE(m.session.model() == p.model);
  EXPECT_TRUE(m.server.model() == p.model);
}

// Three edits to one resource, followed through to the generated document. The method is sent as
// "post", stored as "POST", and appears in the document as the lower-case key that OpenAPI uses.
TEST(FormEdits, RestResourceReachesTheOpenApiDocument) {
  const Project p = project();
  Member m(p.model);
  m.run("setRestResource", {p.resource, {{"method", "post"}}});
  m.run("setRestResource", {p.resource, {{"uri", "/invoices/{id}"}}});
  m.run("setRestResource", {p.resource, {{"summary", "청구서 보내기"}}});
  EXPECT_EQ(text(m.record(p.resource), "method"), "POST");
  // The answer is JSON whose text field holds the document as a string, so the document has to be
  // parsed out of it before its paths can be looked at.
  const Json document = Json::parse(openApiAnswer(m.session.model(), std::nullopt, true)["text"].get<std::string>());
  // An ASSERT, because the next line reads this path from a const document, where asking for a
  // missing key is undefined.
  ASSERT_TRUE(document["paths"].contains("/invoices/{id}")) << document.dump(2);
  EXPECT_EQ(document["paths"]["/invoices/{id}"]["post"]["summary"], "청구서 보내기");
  // The resource has moved from its old path and must not be listed under both. After the three
  // undos the old path has to be back.
  EXPECT_FALSE(document["paths"].contains("/invoices"));
  for (int i = 0; i < 3; ++i) m.undo();
  EXPECT_TRUE(m.server.model() == p.model);
  EXPECT_TRUE(Json::parse(openApiAnswer(m.session.model(), std::nullopt, true)["text"].get<std::string>())["paths"].contains("/invoices"));
}

// The relationship sheet sends the actions as it spells them; they are stored as the SQL spells them.
TEST(FormEdits, ForeignKeyActionsInTheSheetsSpelling) {
  const Project p = project();
  Member m(p.model);
  // The full set of fields, as the sheet sends it even when just the actions change. "Cascade" and
  // "no_action" differ from the stored words in case and in the underscore, and both differences
  // have to be evened out.
  const Json fields = {{"name", "login_account"}, {"fromPhrase", ""}, {"toPhrase", ""}, {"fromMultiplicity", "1"},
                       {"toMultiplicity", "0..*"}, {"indexColumn", nullptr}, {"identifying", false}, {"subtype", false},
                       {"onUpdate", "no_action"}, {"onDelete", "Cascade"}, {"syncToAssociation", 0}, {"dataModel", 2},
                       {"documentation", ""}, {"mapping", {{{"parentColumn", p.loginId}, {"childColumn", p.accountLogin}}}}};
  m.run("updateForeignKey", {p.fk, fields});
  EXPECT_EQ(text(m.record(p.fk), "onDelete"), "CASCADE");
  EXPECT_EQ(text(m.record(p.fk), "onUpdate"), "NO ACTION");
  SqlOptions o;
  // The dialect stays at its default here. The clause is looked for with the delete action before
  // the update action, which is the order the generator writes them in.
  o.withConstraint = true;
  const std::string sql = generateSql(readSchema(m.session.model(), SqlScope::project()), o).create;
  EXPECT_NE(sql.find("ON DELETE CASCADE ON UPDATE NO ACTION"), std::string::npos) << sql;
  m.undo();
  EXPECT_TRUE(m.server.model() == p.model);
}

// Each refused edit leaves the model, on the server and in the member's core, as it was, and says why.
TEST(FormEdits, RefusedEditsSayWhyAndStoreNothing) {
  const Project p = project();
  // Valid foreign key fields without a mapping; withFk adds one, so that each case below has a
  // single thing wrong with it.
  const Json fkFields = {{"name", ""}, {"fromPhrase", ""}, {"toPhrase", ""}, {"fromMultiplicity", "1"},
                         {"toMultiplicity", "0..*"}, {"indexColumn", nullptr}, {"identifying", false}, {"subtype", false},
                         {"onUpdate", nullptr}, {"onDelete", nullptr}, {"syncToAssociation", 0}, {"dataModel", 2},
                         {"documentation", ""}};
  // The default mapping is set before f[key], so that the key "mapping" can replace it.
  // withFk("onDelete", "Explode") keeps the valid mapping and spoils the action, while
  // withFk("mapping", ...) puts in the one that maps a child column twice.
  auto withFk = [&](const char* key, const Json& value) {
    Json f = fkFields;
    f["mapping"] = {{{"parentColumn", p.loginId}, {"childColumn", p.accountLogin}}};
    f[key] = value;
    return f;
  };
  // 1001 parameters, each well formed, so that it is their number that gets refused.
  Json tooManyParameters = Json::array();
  for (int i = 0; i < 1001; ++i) tooManyParameters.push_back({{"name", "p" + std::to_string(i)}});
  // says is a piece of the expected message and not all of it. It is long enough to tell the
  // reasons apart, so a case refused on other grounds fails. Oversized values go one past a round
  // limit: 16385 characters is 16384 and one more, 1048577 is 1 MiB and one more.
  const struct {
    const char* what;
    std::string op;
    Json args;
    std::string says;
  } cases[] = {
      {"negative length", "updateColumn", {p.email, {{"length", -5}}}, "길이는 1 이상의 정수"},
      {"zero length", "updateColumn", {p.email, {{"length", 0}}}, "길이는 1 이상의 정수"},
      {"unreadable length", "updateColumn", {p.email, {{"length", "12a"}}}, "길이는 1 이상의 정수"},
      {"fractional length", "updateColumn", {p.email, {{"length", 2.5}}}, "길이는 1 이상의 정수"},
      {"negative length of a new column", "addColumn", {p.account, {{"name", "c"}, {"type", 27}, {"length", -1}}}, "길이는 1 이상의 정수"},
      {"child column mapped twice", "updateForeignKey",
       {p.fk, withFk("mapping", {{{"parentColumn", p.loginId}, {"childColumn", p.accountLogin}},
                                 {{"parentColumn", p.loginId}, {"childColumn", p.accountLogin}}})},
       "한 FK 컬럼에 참조 컬럼 둘을"},
      {"unknown action", "updateForeignKey", {p.fk, withFk("onDelete", "Explode")}, "알 수 없는 참조 동작"},
      {"unknown index kind", "addIndex", {p.account, {{"name", ""}, {"kind", "primary"}, {"columns", {p.email}}}}, "인덱스 종류는"},
      {"index kind as a number", "addIndex", {p.account, {{"kind", 1}, {"columns", {p.email}}}}, "인덱스 종류는"},
      {"index on another table's column", "addIndex", {p.account, {{"kind", "index"}, {"columns", {p.loginId}}}}, "이 테이블의 컬럼이 아닙니다"},
      {"sequence number that is not one", "setDbSequence", {p.sequence, {{"start", "12a"}}}, "'start' 는 정수여야"},
      {"sequence number past 64 bits", "setDbSequence", {p.sequence, {{"maxValue", "99999999999999999999"}}}, "'maxValue' 는 정수여야"},
      {"sequence choice out of range", "setDbSequence", {p.sequence, {{"cycle", 3}}}, "0, 1, 2 중 하나"},
      {"sequence counting by zero", "setDbSequence", {p.sequence, {{"increment", "0"}}}, "증가값은 0 일 수 없습니다"},
      {"sequence starting below its minimum", "setDbSequence", {p.sequence, {{"minValue", "50"}}}, "시작값이 최솟값과 최댓값 사이"},
      {"unknown sequence option", "setDbSequence", {p.sequence, {{"owner", "x"}}}, "시퀀스에는 'owner' 항목이 없습니다"},
      {"unknown HTTP method", "setRestResource", {p.resource, {{"method", "FETCH"}}}, "알 수 없는 HTTP 메서드"},
      {"unknown REST field", "setRestResource", {p.resource, {{"path", "/x"}}}, "REST 리소스에는 'path' 항목이"},
      {"an attribute moved as an operation", "moveOperation", {p.number, -1}, "오퍼레이션이 아닙니다"},
      {"a move of two places", "moveAttribute", {p.issued, -2}, "-1 이나 +1"},
      {"visibility code out of range", "updateAttribute", {p.number, {{"visibility", 7}}}, "가시성은 0에서 3"},
      {"unknown parameter direction", "updateOperation", {p.total, {{"parameters", {{{"name", "a"}, {"direction", "sideways"}}}}}}, "알 수 없는 파라미터 방향"},
      {"direction code out of range", "updateOperation", {p.total, {{"parameters", {{{"name", "a"}, {"direction", 4}}}}}}, "알 수 없는 파라미터 방향"},
      {"name past the longest line", "renameNode", {p.account, std::string(16385, 'n')}, "'name' 이 너무 깁니다"},
      {"documentation past 1 MiB", "setDocumentation", {p.invoice, std::string(1048577, 'd')}, "'doc' 가 너무 깁니다"},
      {"too many parameters", "updateOperation", {p.total, {{"parameters", tooManyParameters}}}, "'parameters' 의 항목이 너무 많습니다"},
      {"length of a type that takes none", "updateColumn", {p.loginId, {{"length", 10}}}, "INTEGER 형식에는 길이가 없습니다"},
      {"scale of a type that takes none", "updateColumn", {p.email, {{"scale", 2}}}, "VARCHAR 형식에는 소수 자릿수가 없습니다"},
      {"scale past the precision", "updateColumn", {p.email, {{"type", 5}, {"length", 4}, {"scale", 6}}}, "소수 자릿수(6)는 정밀도(4)보다"},
      {"negative scale", "updateColumn", {p.email, {{"type", 5}, {"length", 4}, {"scale", -1}}}, "소수 자릿수는 0 이상의 정수"},
      {"scale without a precision", "updateColumn", {p.email, {{"type", 5}, {"length", nullptr}, {"scale", 2}}}, "소수 자릿수는 정밀도와 함께"},
      {"decision table set on a class", "setDecisionTable",
       {p.invoice, {{"conditions", Json::array()}, {"actions", Json::array()}, {"rules", Json::array()}, {"cells", Json::array()}}},
       "이 항목이 없습니다"},
  };
  // Each case has its own Member, so nothing accepted by mistake can spoil the next one. In the
  // size cases the whole change is judged together: type 5 with length 4 and scale 6 is refused
  // because 6 exceeds 4, not because of either number alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Member m(p.model);
    try {
      m.run(c.op, c.args);
      // Reached when run returns without throwing. An exception of another kind than CoreError is
      // not caught here and fails the test too.
      ADD_FAILURE() << "accepted";
    } catch (const CoreError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_TRUE(m.server.model() == p.model);
    EXPECT_TRUE(m.session.model() == p.model);
    // Equal models would not reveal an edit that was stored but changed nothing, so the server's
    // revision must not have moved either.
    EXPECT_EQ(m.server.revision(), 0);
  }
}

// A column's size follows its type: switching types brings the size the new type takes (none for
// a type without one), a precision and a scale are kept together, and the record, the text every
// view shows, the column list's answer and the DDL all say the same.
TEST(FormEdits, AColumnsSizeFollowsItsType) {
  const Project p = project();
  Member m(p.model);
  // The steps build on each other, so their order is part of the test. NUMERIC(10,2) keeps its
  // size as DECIMAL, and sending length 12 alone keeps scale 2. DECIMAL(12) becomes VARCHAR(255),
  // not VARCHAR(12), but CHAR keeps the 255. Clearing the length of DECIMAL(8,3) takes the scale
  // away with it.
  const struct {
    const char* what;
    Json change;
    // The size expected after the step, not the one sent. An empty value means that the record
    // must not have the key at all.
    std::optional<long long> length, scale;
    const char* shown;
    const char* postgres;
    const char* mysql;
  } steps[] = {
      {"as built", Json::object(), 200, {}, "VARCHAR(200)", "email VARCHAR(200)", "email VARCHAR(200)"},
      {"to INTEGER", {{"type", 2}}, {}, {}, "INTEGER", "email INTEGER", "email INT"},
      {"to TIMESTAMP", {{"type", 11}}, {}, {}, "TIMESTAMP", "email TIMESTAMP", "email DATETIME"},
      {"to NUMERIC", {{"type", 5}}, {}, {}, "NUMERIC", "email NUMERIC", "email DECIMAL"},
      {"precision and scale", {{"length", 10}, {"scale", 2}}, 10, 2, "NUMERIC(10,2)", "email NUMERIC(10,2)", "email DECIMAL(10,2)"},
      {"to DECIMAL", {{"type", 4}}, 10, 2, "DECIMAL(10,2)", "email DECIMAL(10,2)", "email DECIMAL(10,2)"},
      {"precision alone", {{"length", 12}}, 12, 2, "DECIMAL(12,2)", "email DECIMAL(12,2)", "email DECIMAL(12,2)"},
      {"scale dropped", {{"scale", nullptr}}, 12, {}, "DECIMAL(12)", "email DECIMAL(12)", "email DECIMAL(12)"},
      {"to VARCHAR", {{"type", 27}}, 255, {}, "VARCHAR(255)", "email VARCHAR(255)", "email VARCHAR(255)"},
      {"to CHAR", {{"type", 14}}, 255, {}, "CHAR(255)", "email CHAR(255)", "email CHAR(255)"},
      {"to NUMERIC from text", {{"type", 5}}, {}, {}, "NUMERIC", "email NUMERIC", "email DECIMAL"},
      {"type and size at once", {{"type", 4}, {"length", 8}, {"scale", 3}}, 8, 3, "DECIMAL(8,3)", "email DECIMAL(8,3)", "email DECIMAL(8,3)"},
      {"no length", {{"length", nullptr}}, {}, {}, "DECIMAL", "email DECIMAL", "email DECIMAL"},
  };
  // An absent key gives an empty optional. A key stored with null would make get throw, so a size
  // left behind as null does not pass for a removed one.
  const auto whole = [](const Json& record, const char* key) {
    return record.contains(key) ? std::optional<long long>(record[key].get<long long>()) : std::nullopt;
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // The first row has an empty change and looks at the column before any edit.
    if (!step.change.empty()) m.run("updateColumn", {p.email, step.change});
    const Json& stored = m.record(p.email);
    EXPECT_EQ(whole(stored, "length"), step.length);
    EXPECT_EQ(whole(stored, "scale"), step.scale);
    EXPECT_EQ(browse::columnType(stored), step.shown);
    // The same query that answers the column list, called directly on the member's session, so the
    // listed size is compared with the stored one after every step.
    const Json listed = queries().at("columns")(m.session, Json::array({p.account}));
    for (const Json& row : listed["columns"])
      if (row["id"] == p.email) {
        EXPECT_EQ(whole(row, "length"), step.length);
        EXPECT_EQ(whole(row, "scale"), step.scale);
      }
    // The expected texts are searched with a comma behind them, which needs email to be followed
    // by another column and to have nothing after its type. Keep this in mind when changing the
    // account table of the sample.
    const std::string postgres = ddl(m.session.model(), "postgresql"), mysql = ddl(m.session.model(), "mysql");
    // The whole type, not the start of a longer one.
    EXPECT_NE(postgres.find(std::string(step.postgres) + ","), std::string::npos) << postgres;
    EXPECT_NE(mysql.find(std::string(step.mysql) + ","), std::string::npos) << mysql;
  }
  // The column list tells which types take a length, and which a precision and a scale.
  std::map<long long, long long> parts;
  // size tells how many numbers a type takes: none for code 2 (INTEGER), one for code 27
  // (VARCHAR), two for code 5 (NUMERIC).
  const Json listed = queries().at("columns")(m.session, Json::array({p.account}));
  for (const Json& option : listed["types"])
    parts[option["code"].get<long long>()] = option["size"].get<long long>();
  EXPECT_EQ(parts[2], 0);
  EXPECT_EQ(parts[27], 1);
  EXPECT_EQ(parts[5], 2);
}

// An undo or redo step is held to the same bounds as an operation.
TEST(FormEdits, StepsOfRowsKeepTheBoundsToo) {
  // The body is posted straight to the server, without a Member, because a step of rows names no
  // form operation. It sets the row's field directly, so the length limit that refuses the same
  // 16385-character name in renameNode has to be applied to the rows as well.
  const Project p = project();
  EditServer server(p.model);
  const Json body = {{"op", "$rows"}, {"step", "undo"}, {"label", ""},
                     {"rows", {{{"t", "elements"}, {"k", "upd"}, {"id", p.account}, {"set", {{"name", std::string(16385, 'n')}}}}}}};
  EXPECT_THROW(server.post(body.dump()), CoreError);
  EXPECT_TRUE(server.model() == p.model);
}
