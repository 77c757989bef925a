// What the executor refuses before anything is stored: ids that are not of the core's form,
// malformed bodies (always as the core's own error), and undo/redo rows that would leave the model
// damaged. A refused body changes nothing.
#include "CoreApi.h"
#include "CoreError.h"
#include "EditRules.h"
#include "EditServer.h"
#include "ModelBuilder.h"
#include "ModelCheck.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

struct Sample {
  // Members are initialised in the order they are declared, so the model has to come first and
  // each element before the shape looked up for it.
  Model model = sampleProject();
  std::string diagram = erDiagram(model);
  std::string customer = elementNamed(model, "DBTable", "customer");
  std::string product = elementNamed(model, "DBTable", "product");
  std::string customerShape = shapeOf(model, customer);
  std::string productShape = shapeOf(model, product);
  std::string email = elementNamed(model, "DBColumn", "email");

  // A line on the diagram and the relationship it shows.
  std::pair<std::string, std::string> line() const {
    // A shape with a "from" field is a line between two boxes; boxes have none. The first one met
    // is returned, together with the id of the element it shows.
    for (const std::string& id : model.shapes.with("diagram", diagram)) {
      const Json& s = *model.shapes.find(id);
      if (s.contains("from")) return {id, text(s, "element")};
    }
    // A diagram without lines gives two empty strings, so callers rely on the sample having at
    // least one relationship drawn.
    return {};
  }
};

// The refusal's text, or "" when the body ran.
std::string refusal(const Model& model, const Json& body) {
  // Only the core's own error counts as a refusal. Another kind of exception passes through and
  // fails the test that called this.
  try {
    execute(model, body);
  } catch (const CoreError& e) {
    return e.what();
  }
  return "";
}

// Wraps rows as the body of an undo step. Everything around the rows is the same well-formed frame
// each time, so when one body is refused and another runs, the rows make the difference.
Json step(const Json& rows) {
  return {{"op", "$rows"}, {"rows", rows}, {"label", "x"}, {"step", "undo"}, {"client", "ma"}, {"seq", 2}, {"ids", "ma-2"}};
}

} // namespace

TEST(EditRules, IdsHaveTheFormTheCoreMakes) {
  for (const char* id : {"e1", "m1k9x-7", "m1k9x-7-12", "preview", "a_b-C9"}) EXPECT_TRUE(isMadeId(id)) << id;
  // Strings holding a NUL are built with an explicit length, because a plain literal would end at
  // the NUL and test a shorter id. The others put a hyphen at an end or doubled, use a character
  // outside the accepted set, or exceed the longest length by one.
  for (const std::string id : {std::string(), std::string(1, '\0'), std::string("a\0b", 3), std::string("-a"),
                               std::string("a-"), std::string("a--b"), std::string("a b"), std::string("ä"),
                               std::string("a/b"), std::string(kMaxIdLength + 1, 'a')})
    EXPECT_FALSE(isMadeId(id)) << id;
}

TEST(EditRules, ABodyWhoseIdsPrefixIsNotAnIdIsRefusedWhole) {
  Sample s;
  const Json args = {s.diagram, s.customerShape, s.productShape, "one-many"};
  const Json good = {{"op", "addRelationship"}, {"args", args}, {"ids", "ma-1"}};
  // The unchanged body has to run first; otherwise the refusals below could come from its
  // arguments and not from the prefix.
  EXPECT_EQ(refusal(s.model, good), "");
  // Every new id would be "<ids>-<n>": a NUL, an empty or an odd prefix would make ids that cannot
  // be told apart once stored, or cannot be stored at all.
  for (const Json& ids : {Json(std::string(1, '\0')), Json(""), Json("a b"), Json("x-"), Json(std::string(200, 'a')),
                          Json(7), Json::object(), Json(nullptr)}) {
    Json body = good;
    body["ids"] = ids;
    const std::string why = refusal(s.model, body);
    // The message must name the field, so a refusal for some other reason does not pass. This also
    // covers prefixes that are not text at all: a number, an object and null.
    EXPECT_NE(why.find("ids"), std::string::npos) << ids.dump() << ": " << why;
  }
  // The client id the ids are made from is checked where bodies are built.
  Session session;
  NativeSqlDb db(projectBytes(s.model));
  session.open(db, "shop.vpp");
  // The length is given so that the NUL stays in the client id. Since new ids begin with the
  // client id, a bad one is stopped before a body exists.
  EXPECT_THROW(session.opBody("addRelationship", args, std::string("m\0", 2)), CoreError);
  EXPECT_NO_THROW(session.opBody("addRelationship", args, "m1k9x"));
}

TEST(EditRules, MalformedBodiesAreRefusedAsTheCoresOwnError) {
  Sample s;
  const auto [line, fk] = s.line();
  // Each body has a value of the wrong JSON type in one place or more, such as a number for the
  // step, a list for the label or text for a yes/no field. Reading them carelessly would raise the
  // JSON library's exception instead of the core's.
  const Json bodies[] = {
      {{"op", "addTable"}, {"args", {s.diagram, {1, 2}}}, {"ids", 5}},
      {{"op", "$rows"}, {"rows", Json::array()}, {"step", 1}},
      {{"op", "$rows"}, {"rows", Json::array()}, {"step", "undo"}, {"label", {1}}},
      {{"op", "addColumn"}, {"args", {s.customer, {{"name", "c"}, {"primaryKey", "yes"}}}}, {"ids", "t-1"}},
      {{"op", "moveMessage"}, {"args", {s.diagram, line, 5}}, {"ids", "t-1"}},
      {{"op", "addDiagram"}, {"args", {{{"name", "n"}, {"kind", 3}}}}, {"ids", "t-1"}},
  };
  Model bent = s.model;
  // The damaged route is written with applyRows and not through execute, which would refuse it.
  // Its first point is the pair "a" and 1, so moveMessage meets text where it needs a coordinate.
  applyRows(bent, Json::array({row::update("shapes", line, {{"points", {{"a", 1}, {2, 3}}}})}));
  for (const Json& body : bodies) {
    // The handlers are tried in order: the core's error comes first and must carry a message, then
    // any other standard exception is reported as a failure together with its text.
    try {
      execute(bent, body);
      ADD_FAILURE() << "ran: " << body.dump();
    } catch (const CoreError& e) {
      EXPECT_STRNE(e.what(), "") << body.dump();
    } catch (const std::exception& e) {
      ADD_FAILURE() << body.dump() << " threw " << e.what();
    }
  }
}

TEST(EditRules, TheCoresDoorRefusesTextThatIsNotUtf8OrTooDeep) {
  CoreApi api;
  NativeSqlDb db(projectBytes(sampleProject()));
  api.open(db, "shop.vpp");
  // The brackets balance, so this is valid JSON and 200 levels deep; only the depth can be the
  // reason for refusing it.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // Arguments are a JSON list in text form, and some of its items are JSON text again, hence the
  // double escaping. The byte FF never occurs in UTF-8, ED A0 80 would encode the surrogate D800,
  // and C3 needs a second byte that the closing quote does not supply.
  const struct {
    std::string method, args, says;
  } cases[] = {
      {"opBody", "[\"renameNode\", \"[\\\"e1\\\", \\\"\xff\\\"]\", \"ma\"]", "UTF-8"},
      {"opBody", "[\"renameNode\", \"[\\\"e1\\\", \\\"\xed\xa0\x80\\\"]\", \"ma\"]", "UTF-8"}, // a lone surrogate
      {"diagrams", "[\"\xc3\"]", "UTF-8"},
      {"applyRemote", "[\"" + deep + "\"]", "JSON"},
      {"applyRemote", "[\"{\\\"change\\\": \"]", "JSON"},
      {"opBody", "[\"addTable\", \"[1, [0, 0]]\", \"ma\"]", "1"},
  };
  for (const auto& c : cases) {
    try {
      api.call(c.method, c.args);
      ADD_FAILURE() << c.method << " ran";
    } catch (const CoreError& e) {
      // Each refusal must mention its own cause, so bad encoding cannot pass as bad JSON or the
      // other way round.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Korean text and emoji are UTF-8 like any other.
  EXPECT_NO_THROW(api.call("opBody", R"(["renameNode", "[\"e1\", \"주문 🛒\"]", "ma"])"));
}

TEST(EditRules, UndoRowsThatWouldDamageTheModelAreRefusedWhole) {
  Sample s;
  const auto [line, fk] = s.line();
  std::string customerId; // the key column a relationship's mapping names
  for (const std::string& id : s.model.elements.with("parent", s.customer))
    if (text(*s.model.elements.find(id), "name") == "id") customerId = id;
  // The id fits the "ma-2" prefix that the step carries, so what is left to refuse is the missing
  // type. The next record is the reverse: it has a type, but its id is a NUL.
  Json untyped = {{"id", "ma-2-1"}, {"name", "x"}};
  Json badId = {{"id", std::string(1, '\0')}, {"type", "DBTable"}, {"name", "x"}};
  // An update row takes the fields to set and then the names of fields to remove. Setting a field
  // to null and removing it are separate cases, and so is doing both to one field in the same row.
  const struct {
    const char* why;
    Json rows;
  } cases[] = {
      {"an element without type", {row::insert("elements", untyped)}},
      {"a type that is no text", {row::update("elements", s.customer, {{"type", 3}})}},
      {"a name removed", {row::update("elements", s.customer, Json::object(), {"name"})}},
      {"a shape's diagram set to null", {row::update("shapes", s.customerShape, {{"diagram", nullptr}})}},
      {"a shape's diagram removed", {row::update("shapes", s.customerShape, Json::object(), {"diagram"})}},
      {"a shape on a diagram that does not exist", {row::update("shapes", s.customerShape, {{"diagram", "nowhere"}})}},
      {"a shape of an element that does not exist", {row::update("shapes", s.customerShape, {{"element", "gone"}})}},
      {"a frame that is no number", {row::update("shapes", s.customerShape, {{"x", "10"}})}},
      {"a route of odd points", {row::update("shapes", line, {{"points", {{1}}}})}},
      {"a diagram deleted with its shapes left", {row::remove("diagrams", s.diagram)}},
      {"a table deleted with its columns left", {row::remove("elements", s.customer)}},
      {"a box deleted under its lines", {row::remove("shapes", s.productShape)}},
      {"a relationship that links nothing", {row::update("elements", fk, {{"from", "gone"}})}},
      {"a column deleted that mappings name", {row::remove("elements", customerId)}},
      {"a parent that is its own child", {row::update("elements", elementNamed(s.model, "Package", "데이터"), {{"parent", s.customer}})}},
      {"a new record whose id is not an id", {row::insert("elements", badId)}},
      {"a description of no diagram", {row::insert("documents", {{"id", "nowhere"}, {"text", "x"}})}},
      {"a field both set and removed", {row::update("shapes", s.customerShape, {{"x", 1}}, {"x"})}},
      {"a diagram of no known kind", {row::update("diagrams", s.diagram, {{"type", "Nonsense"}})}},
      {"a column pair of columns of other tables",
       {row::update("elements", fk, {{"mapping", {{{"parentColumn", s.email}, {"childColumn", s.email}}}}})}},
      {"a line to a box of an element its relationship does not link",
       {row::update("shapes", line, {{"from", shapeOf(s.model, elementNamed(s.model, "DBView", "order_summary"))}})}},
  };
  // Every case goes to the executor directly and also to one shared server as text. The server's
  // revision and model are compared once at the end, which shows that none of the refused bodies
  // left a trace.
  EditServer server(s.model);
  for (const auto& c : cases) {
    const std::string why = refusal(s.model, step(c.rows));
    EXPECT_FALSE(why.empty()) << c.why;
    EXPECT_THROW(server.post(step(c.rows).dump()), CoreError) << c.why;
  }
  EXPECT_EQ(server.revision(), 0) << "nothing refused is stored";
  EXPECT_TRUE(server.model() == s.model);

  // The same kinds of rows are fine when they keep the model whole: a diagram with everything on it.
  Json whole = Json::array();
  // The shapes go in the same step as their diagram. Removing the diagram alone is one of the
  // refused cases above, because its shapes would point at a record that is gone.
  for (const std::string& id : s.model.shapes.with("diagram", s.diagram)) whole.push_back(row::remove("shapes", id));
  whole.push_back(row::remove("diagrams", s.diagram));
  EXPECT_NO_THROW(server.post(step(whole).dump()));
  // The way back inserts the diagram ahead of its shapes. The records are copied from the sample's
  // own model, which posting to the server did not touch, so the result can be compared with it
  // exactly.
  Json back = Json::array({row::insert("diagrams", *s.model.diagrams.find(s.diagram))});
  for (const std::string& id : s.model.shapes.with("diagram", s.diagram)) back.push_back(row::insert("shapes", *s.model.shapes.find(id)));
  EXPECT_NO_THROW(server.post(step(back).dump()));
  EXPECT_TRUE(server.model() == s.model);
}

TEST(EditRules, AModelEditedOnlyByAcceptedBodiesStaysWholeAndSaves) {
  // The issue's own sequence: a refused body must leave the project savable and readable.
  Sample s;
  EditServer server(s.model);
  const Json bad = {{"op", "addRelationship"},
                    {"args", {s.diagram, s.customerShape, s.productShape, "one-many"}},
                    {"ids", std::string(1, '\0')}};
  EXPECT_THROW(server.post(bad.dump()), CoreError);
  const Json typeless = step({row::insert("elements", {{"id", "ma-3-1"}, {"name", "x"}})});
  EXPECT_THROW(server.post(typeless.dump()), CoreError);
  EXPECT_TRUE(checkModel(server.model())["ok"].get<bool>());
  NativeSqlDb db(projectBytes(server.model()));
  // Writing the model out and reading it again must give an equal model; passing the check alone
  // would not show that the project can be stored.
  EXPECT_TRUE(readProject(db, "x").model == server.model());
}

TEST(EditRules, AnEditThatWouldStoreANulIsRefusedWithItsReason) {
  Sample s;
  // The length of 3 keeps the NUL and the letter behind it; without it the string would be just
  // "a", a valid name.
  const std::string nul("a\0b", 3);
  Json nulKey = Json::object();
  nulKey[nul] = "x";
  const struct {
    const char* name;
    Json body;
  } cases[] = {
      {"node name", {{"op", "renameNode"}, {"args", {s.customer, nul}}, {"ids", "t-1"}}},
      {"diagram name", {{"op", "renameDiagram"}, {"args", {s.diagram, nul}}, {"ids", "t-1"}}},
      {"note text", {{"op", "addNote"}, {"args", {s.diagram, {100, 1000}, nul}}, {"ids", "t-1"}}},
      {"column name", {{"op", "addColumn"}, {"args", {s.customer, {{"name", nul}}}}, {"ids", "t-1"}}},
      {"undo row value", step(Json::array({row::update("elements", s.customer, {{"name", nul}})}))},
      {"undo row field name", step(Json::array({row::update("elements", s.customer, nulKey)}))},
      {"undo row meta", step(Json::array({row::update("meta", "", {{"name", nul}})}))},
  };
  for (const auto& c : cases) {
    const std::string why = refusal(s.model, c.body);
    // The reason has to name the NUL. A body refused for a wrong argument or a missing record
    // would otherwise look like a pass.
    EXPECT_NE(why.find("NUL"), std::string::npos) << c.name << ": " << why;
  }
  // The same edits without the NUL run.
  EXPECT_EQ(refusal(s.model, {{"op", "renameNode"}, {"args", {s.customer, "ab"}}, {"ids", "t-1"}}), "");
}
