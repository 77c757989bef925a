// A class diagram brought in line with an edited copy of its own OpenAPI document: the plan of
// ordinary edits, the edits run as the server runs them, the moves after them, and the same text
// planned again needing nothing more; the payloads a client could build that the server refuses.
#include "ApiSync.h"
#include "CoreError.h"
#include "Kinds.h"
#include "ModelBuilder.h"
#include "OpTestSupport.h"
#include "OpenApi.h"
#include "OpenApiRead.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace kestrova;
using Ordered = nlohmann::ordered_json;

namespace {

// Read in binary mode so that the bytes, line endings included, reach the parser unchanged. The
// directory comes from a macro that must be defined as a string when this is compiled.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVA_API_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the script side hands over for a JSON text.
Json reading(const Ordered& doc) { return {{"doc", doc.dump()}, {"spans", Json::array()}}; }

std::string diagramNamed(const Model& m, const std::string& name) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "name") == name) return id;
  return {};
}

// The sample project with the library document drawn on its domain class diagram.
struct Drawn {
  // Must be declared before diagram, whose initializer searches it; members are initialized in
  // declaration order.
  Model model = sampleProject();
  std::string diagram = diagramNamed(model, "도메인 클래스");
  Drawn() {
    // Takes the import route: the text is read, turned into an import reading, and its "doc" part
    // becomes the argument of the importOpenApi edit.
    const Json doc = apiImportReading(readApiDocument(fixture("library-3.1.json")))["doc"];
    optest::run(model, "importOpenApi", {diagram, doc});
  }
  // Generated from the model on each call, so after apply it shows the edited diagram and not the
  // fixture.
  Ordered document() const { return openApiDocument(model, diagram).document; }
  Json plan(const Ordered& doc) const { return apiSyncPlan(model, diagram, reading(doc)); }
  // The key is the upper-case method, a space and the path, as in "GET /books". A key the document
  // does not have makes at() throw.
  std::string resource(const std::string& key) const { return openApiDocument(model, diagram).operationElements.at(key); }
};

// needs is itself JSON text, listing the element ids a step depends on. One missing id is enough
// to answer false; an empty list answers true.
bool present(const Model& m, const std::string& needs) {
  const Json condition = Json::parse(needs);
  for (const Json& id : condition["elements"])
    if (!m.elements.has(id)) return false;
  return true;
}

// Runs a plan's steps and then its moves as the window does; answers how many edits ran.
int apply(Model& m, const std::string& diagram, const Json& plan) {
  int edits = 0;
  for (const Json& s : plan["steps"]) {
    // An earlier step may have removed what this one needs. Such a step is skipped and does not
    // count as an edit.
    if (s.contains("needs") && !present(m, s["needs"])) continue;
    optest::run(m, s["op"], s["args"]);
    ++edits;
  }
  // Asked for only after the steps have run, because the moves are worked out from the model as
  // the steps left it. The list is computed once, before the first move is run.
  for (const Json& move : apiSyncMoves(m, diagram, plan)) {
    optest::run(m, move["op"], move["args"]);
    ++edits;
  }
  return edits;
}

Ordered schemaRef(const std::string& name) {
  Ordered r = Ordered::object();
  r["$ref"] = "#/components/schemas/" + name;
  return r;
}

// An empty schema name leaves the response without content, so the operation refers to no class.
// No operation id is set either.
Ordered getOperation(const std::string& summary, const std::string& schema) {
  Ordered op;
  op["summary"] = summary;
  op["responses"]["200"]["description"] = "OK";
  if (!schema.empty()) op["responses"]["200"]["content"]["application/json"]["schema"] = schemaRef(schema);
  return op;
}

std::size_t listSize(const Json& plan, const char* key) { return plan[key].size(); }

} // namespace

// The document a class diagram gives, applied unchanged, plans no step and warns of nothing.
TEST(ApiSync, EveryClassDiagramsOwnDocumentPlansNothing) {
  // Each case keeps its own copy of the model, paired with the diagram to test.
  std::vector<std::pair<Model, std::string>> cases;
  const Model sample = sampleProject();
  for (const auto& [id, d] : sample.diagrams.rows())
    if (text(d, "type") == "ClassDiagram") cases.emplace_back(sample, id);
  const Drawn drawn;
  cases.emplace_back(drawn.model, drawn.diagram);
  // The drawn library adds one case, so the sample project itself must supply at least two class
  // diagrams. Without this check, a sample with none would leave the loop little to test.
  ASSERT_GE(cases.size(), 3u);
  for (const auto& [model, diagram] : cases) {
    // A round trip: the document generated from the diagram is planned against that same diagram,
    // so a step here means that writing and planning disagree about something.
    const Json plan = apiSyncPlan(model, diagram, reading(openApiDocument(model, diagram).document));
    ASSERT_FALSE(plan.contains("error")) << plan.dump();
    EXPECT_TRUE(plan["steps"].empty()) << diagram << ": " << plan["steps"].dump();
    EXPECT_TRUE(plan["warnings"].empty()) << diagram << ": " << plan["warnings"].dump();
  }
}

// Each edit of the text becomes edits of the diagram; the same text planned again needs nothing.
TEST(ApiSync, AnEditedDocumentIsAppliedAndThenPlansNothing) {
  const struct {
    const char* name;
    // Changes the diagram's own document in place, as a user editing the text would.
    std::function<void(Ordered&)> edit;
    // The expected lengths of the plan's lists of the same names. The first three count
    // operations, so a case that only touches a schema has zeros there.
    std::size_t added, changed, removed, schemasRemoved;
    // Looks at the diagram after the plan has been applied.
    std::function<void(const Drawn&)> check;
  } cases[] = {
      {"summary", [](Ordered& d) { d["paths"]["/books"]["get"]["summary"] = "Every book"; }, 0, 1, 0, 0,
       [](const Drawn& w) { EXPECT_EQ(text(*w.model.elements.find(w.resource("GET /books")), "summary"), "Every book"); }},
      {"description", [](Ordered& d) { d["paths"]["/books"]["get"]["description"] = "Sorted by title.\n"; }, 0, 1, 0, 0,
       [](const Drawn& w) { EXPECT_EQ(text(*w.model.elements.find(w.resource("GET /books")), "doc"), "Sorted by title."); }},
      {"new path to a class there",
       [](Ordered& d) { d["paths"]["/shelves"]["get"] = getOperation("All shelves", "Shelf"); }, 1, 0, 0, 0,
       [](const Drawn& w) { EXPECT_EQ(w.document()["paths"]["/shelves"]["get"]["summary"], "All shelves"); }},
      {"new path to a new class",
       [](Ordered& d) {
         // The operation refers to Author, so the schema has to be defined in the same edit. Only
         // the operation is counted: added is 1 although a class is made as well.
         d["paths"]["/authors"]["get"] = getOperation("Authors", "Author");
         d["components"]["schemas"]["Author"]["type"] = "object";
         d["components"]["schemas"]["Author"]["properties"]["name"]["type"] = "string";
       },
       1, 0, 0, 0, [](const Drawn& w) { EXPECT_TRUE(w.document()["components"]["schemas"].contains("Author")); }},
      {"a path removed", [](Ordered& d) { d["paths"].erase("/shelves/{shelf}/books"); }, 0, 0, 1, 0,
       [](const Drawn& w) { EXPECT_FALSE(w.document()["paths"].contains("/shelves/{shelf}/books")); }},
      {"a path moved, its operation id kept",
       [](Ordered& d) {
         // Copied by value, because the erase on the next line destroys the original. The move is
         // expected as one change, not as one addition and one removal.
         Ordered op = d["paths"]["/books"]["get"];
         d["paths"]["/books"].erase("get");
         d["paths"]["/library/books"]["get"] = op;
       },
       0, 1, 0, 0, [](const Drawn& w) { EXPECT_TRUE(w.document()["paths"].contains("/library/books")); }},
      {"properties added, retyped and removed",
       [](Ordered& d) {
         // One property is removed, one retyped and one added. All four counts stay 0 since no
         // operation changes and no schema goes away, yet the plan must still have steps, which
         // the check on apply's result makes sure of.
         Ordered& props = d["components"]["schemas"]["Shelf"]["properties"];
         props.erase("label");
         props["books"] = Ordered::parse(R"({"type": "integer", "format": "int64"})");
         props["floor"] = Ordered::parse(R"({"type": "boolean"})");
       },
       0, 0, 0, 0,
       [](const Drawn& w) {
         const Ordered props = w.document()["components"]["schemas"]["Shelf"]["properties"];
         EXPECT_FALSE(props.contains("label"));
         EXPECT_EQ(props["books"]["format"], "int64");
         EXPECT_EQ(props["floor"]["type"], "boolean");
       }},
      {"a query parameter added",
       [](Ordered& d) {
         d["paths"]["/books"]["get"]["parameters"] =
             Ordered::parse(R"([{"name": "q", "in": "query", "schema": {"type": "integer", "format": "int64"}}])");
       },
       0, 1, 0, 0,
       [](const Drawn& w) {
         // A copy, because the document it is taken from is a temporary that is gone after this
         // statement.
         const Ordered p = w.document()["paths"]["/books"]["get"]["parameters"][0];
         EXPECT_EQ(p["in"], "query");
         EXPECT_EQ(p["schema"]["format"], "int64");
       }},
      {"a link to another class",
       [](Ordered& d) { d["paths"]["/books"]["get"] = getOperation("All books", "Shelf"); }, 0, 1, 0, 0,
       [](const Drawn& w) {
         EXPECT_EQ(w.document()["paths"]["/books"]["get"]["responses"]["200"]["content"]["application/json"]["schema"]["$ref"],
                   "#/components/schemas/Shelf");
       }},
      {"a link to a new class",
       [](Ordered& d) {
         // Replaces the whole operation under the same method and path, so it counts as 1 changed
         // and 0 added, even though the link leads to a class that has yet to be made.
         d["paths"]["/books"]["get"] = getOperation("All books", "Catalogue");
         d["components"]["schemas"]["Catalogue"]["type"] = "object";
       },
       0, 1, 0, 0,
       [](const Drawn& w) {
         EXPECT_EQ(w.document()["paths"]["/books"]["get"]["responses"]["200"]["content"]["application/json"]["schema"]["$ref"],
                   "#/components/schemas/Catalogue");
       }},
      {"a schema and its uses removed",
       [](Ordered& d) {
         // Book's shelf property goes together with the schema, so that it does not point to
         // something the document no longer defines.
         d["components"]["schemas"].erase("Shelf");
         d["components"]["schemas"]["Book"]["properties"].erase("shelf");
       },
       0, 0, 0, 1, [](const Drawn& w) { EXPECT_FALSE(w.document()["components"]["schemas"].contains("Shelf")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drawn afresh for each case, so that no edit carries over into the next.
    Drawn w;
    // Starts from the generated document and not from the fixture, so the case's edit is the only
    // difference the plan can find.
    Ordered edited = w.document();
    c.edit(edited);
    const Json plan = w.plan(edited);
    ASSERT_FALSE(plan.contains("error")) << plan.dump();
    EXPECT_EQ(listSize(plan, "added"), c.added) << plan.dump();
    EXPECT_EQ(listSize(plan, "changed"), c.changed) << plan.dump();
    EXPECT_EQ(listSize(plan, "removed"), c.removed) << plan.dump();
    EXPECT_EQ(listSize(plan, "schemasRemoved"), c.schemasRemoved) << plan.dump();
    EXPECT_FALSE(plan["summary"].get<std::string>().empty());
    // Guards the check that follows: a plan that did nothing would make an empty second plan
    // meaningless.
    ASSERT_GT(apply(w.model, w.diagram, plan), 0) << plan.dump();
    c.check(w);
    // The same text against the updated model. Steps left over here would mean that applying a
    // document never settles.
    const Json again = w.plan(edited);
    EXPECT_TRUE(again["steps"].empty()) << again.dump();
  }
}

// A moved operation keeps its resource, and with it its box and links.
TEST(ApiSync, AMovedOperationKeepsItsResource) {
  Drawn w;
  // The element id is noted before the move, so that an element updated in place can be told from
  // one deleted and made again.
  const std::string before = w.resource("GET /books");
  Ordered edited = w.document();
  Ordered op = edited["paths"]["/books"]["get"];
  edited["paths"]["/books"].erase("get");
  // The path stays and only the method changes, unlike the table case above, where the path
  // changes and the method stays.
  edited["paths"]["/books"]["put"] = op;
  apply(w.model, w.diagram, w.plan(edited));
  EXPECT_EQ(w.resource("PUT /books"), before);
  EXPECT_EQ(text(*w.model.elements.find(before), "method"), "PUT");
}

// What the diagram cannot hold is named, not applied; a document it cannot take is an error.
TEST(ApiSync, WarningsAndErrors) {
  Drawn w;
  Ordered edited = w.document();
  edited["info"]["title"] = "Other";
  edited["paths"]["/books"]["get"]["deprecated"] = true;
  const Json plan = w.plan(edited);
  // The title and the deprecated flag give one warning each, hence 2, and no step at all.
  EXPECT_TRUE(plan["steps"].empty()) << plan.dump();
  EXPECT_EQ(plan["warnings"].size(), 2u) << plan.dump();

  const std::string er = diagramNamed(w.model, "주문 관리");
  // The document is a good one; the diagram is refused because it is an ER diagram.
  EXPECT_TRUE(apiSyncPlan(w.model, er, reading(w.document())).contains("error"));
  // An error from the reading side is handed on word for word instead of being planned.
  EXPECT_EQ(apiSyncPlan(w.model, w.diagram, {{"error", "YAML 3번째 줄: x"}})["error"], "YAML 3번째 줄: x");
  EXPECT_TRUE(apiSyncPlan(w.model, w.diagram, reading(Ordered::parse(R"({"title": "x"})"))).contains("error"));
  Ordered many = w.document();
  // The loop includes 2000, so it adds 2001 operations and exceeds the limit whatever the document
  // already held. The message has to name the limit.
  for (int i = 0; i <= 2000; ++i) many["paths"]["/p" + std::to_string(i)]["get"] = getOperation("x", "");
  EXPECT_TRUE(apiSyncPlan(w.model, w.diagram, reading(many))["error"].get<std::string>().find("2000") != std::string::npos);
}

// The shape of an operation or a schema on the diagram; none for what the diagram does not show.
TEST(ApiSync, ShapesOfOperationsAndSchemas) {
  const Drawn w;
  // apiShape answers with a shape id, while the document's maps hold element ids, so the two are
  // compared through the shape's element.
  const auto elementOf = [&](const std::string& shape) { return text(*w.model.shapes.find(shape), "element"); };
  // The caller gives either a method and path or a schema name, and leaves the other unset. The
  // method is lower case here, as in the document, though the resource key spells it GET.
  const std::string get = apiShape(w.model, w.diagram, "get", "/books", std::nullopt);
  ASSERT_FALSE(get.empty());
  EXPECT_EQ(elementOf(get), w.resource("GET /books"));
  const std::string shelf = apiShape(w.model, w.diagram, std::nullopt, std::nullopt, "Shelf");
  ASSERT_FALSE(shelf.empty());
  EXPECT_EQ(text(*w.model.elements.find(elementOf(shelf)), "name"), "Shelf");
  // /books is on the diagram but has no delete operation, so the answer is an empty string. An
  // unknown diagram, below, gives the same and does not throw.
  EXPECT_EQ(apiShape(w.model, w.diagram, "delete", "/books", std::nullopt), "");
  EXPECT_EQ(apiShape(w.model, "nope", "get", "/books", std::nullopt), "");
}

// Payloads a client could build are checked before anything is written.
TEST(ApiSync, BuiltPayloadsAreRefused) {
  // Const, so no case can change the model that the following cases run against.
  const Drawn w;
  const std::string resource = w.resource("GET /books");
  const std::string shelf = openApiDocument(w.model, w.diagram).schemaElements.at("Shelf");
  Json many = Json::array();
  // 2001 entries, one over the limit. They all repeat one valid id, and the expected refusal is
  // the one about the size.
  for (int i = 0; i <= 2000; ++i) many.push_back({{"id", resource}});
  const std::string er = diagramNamed(w.model, "주문 관리");
  // Builds the pairs explicitly, because a braced list of two-string lists would turn into a JSON
  // object instead of an array of arrays.
  const auto links = [](std::vector<std::pair<std::string, std::string>> pairs) {
    Json out = Json::array();
    for (const auto& [a, b] : pairs) out.push_back(Json::array({a, b}));
    return out;
  };
  // Each row gives an edit, its arguments and a fragment of the expected refusal. Some sit just
  // past a rule: a name of 129 characters against a limit of 128, a name of one blank that counts
  // as empty, and a second link for a resource that is a repeat even though its target is empty.
  const struct {
    const char* op;
    Json args;
    const char* refusal;
  } cases[] = {
      {"updateApi", {w.diagram, {{"resources", {{{"id", resource}, {"colour", "red"}}}}}}, "형식이 잘못되었습니다"},
      {"updateApi", {w.diagram, {{"resources", many}}}, "2000개까지"},
      {"updateApi", {w.diagram, {{"resources", {{{"id", shelf}, {"summary", "x"}}}}}}, "바꿀 수 없는 요소"},
      {"updateApi", {w.diagram, {{"resources", {{{"id", resource}, {"method", "FETCH"}}}}}}, "HTTP 메서드"},
      {"updateApi", {w.diagram, {{"resources", {{{"id", resource}, {"summary", 3}}}}}}, "형식이 잘못되었습니다"},
      {"updateApi", {w.diagram, {{"classes", {{{"id", shelf}, {"attributes", {{{"name", std::string(129, 'a')}}}}}}}}}, "128자"},
      {"updateApi", {w.diagram, {{"classes", {{{"id", shelf}, {"attributes", {{{"name", "a"}}, {{"name", "a"}}}}}}}}}, "두 번"},
      {"updateApi", {w.diagram, {{"classes", {{{"id", shelf}, {"attributes", {{{"name", " "}}}}}}}}}, "비어 있습니다"},
      {"updateApi", {er, {{"resources", {{{"id", resource}}}}}}, "클래스 다이어그램"},
      {"updateApi", {w.diagram, Json::object()}, "바꿀 항목이 없습니다"},
      {"linkApi", {w.diagram, links({{resource, resource}})}, "바꿀 수 없는 요소"},
      {"linkApi", {w.diagram, Json::array({Json::array({resource})})}, "형식이 잘못되었습니다"},
      {"linkApi", {w.diagram, links({{resource, shelf}, {resource, ""}})}, "두 번"},
      {"linkApi", {w.diagram, links({{"gone", shelf}})}, "없"},
  };
  // The fragment must occur in the refusal's message, so a case refused for some other reason
  // fails too. The refusal in the output line is worked out again only when the expectation fails.
  for (const auto& c : cases)
    EXPECT_NE(optest::refusal(w.model, c.op, c.args).find(c.refusal), std::string::npos)
        << c.op << " " << c.args.dump() << ": " << optest::refusal(w.model, c.op, c.args);
}
