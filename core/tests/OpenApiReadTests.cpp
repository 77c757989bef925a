// OpenAPI and Swagger documents from outside read into the reference model, the line map and the
// import payload; the edit "importOpenApi" drawing them on a class diagram, and refusing the
// payloads a client could build that the server must not run.
#include "ApiContract.h"
#include "CoreApi.h"
#include "CoreError.h"
#include "Kinds.h"
#include "ModelBuilder.h"
#include "OpTestSupport.h"
#include "OpenApi.h"
#include "OpenApiRead.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

using namespace kestrova;

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVA_API_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string failure(const std::string& json) {
  try {
    readApiDocument(json);
  } catch (const CoreError& e) {
    return e.what();
  }
  return "(read)";
}

const Json& operation(const Json& model, const std::string& key) {
  for (const Json& g : model["groups"])
    for (const Json& op : g["operations"])
      if (op["key"] == key) return op;
  static const Json none;
  return none;
}

const Json& schema(const Json& model, const std::string& name) {
  for (const Json& s : model["schemas"])
    if (s["name"] == name) return s;
  static const Json none;
  return none;
}

struct Project {
  Model model;
  std::string diagram, owner;
};

Project classProject() {
  ModelBuilder b("api");
  Project p;
  p.owner = b.model("Domain");
  p.diagram = b.diagram("ClassDiagram", "API", p.owner);
  const std::string book = b.element(kind::Class, p.owner, "Book");
  b.place(p.diagram, book, 100, 300, 160, 80);
  p.model = b.built();
  return p;
}

std::size_t count(const Json& rows, const char* table, const std::string& type = {}) {
  std::size_t n = 0;
  for (const Json& r : rows)
    n += r["t"] == table && r["k"] == "ins" && (type.empty() || r["row"].value("type", "") == type);
  return n;
}

} // namespace

// The 3.1 document: references through request bodies, type arrays with null, enums, arrays of
// references, and a schema that refers to itself.
TEST(OpenApiRead, ReadsAThreeOneDocumentWithItsReferences) {
  const ApiDocument doc = readApiDocument(fixture("library-3.1.json"));
  EXPECT_EQ(doc.kind, "OpenAPI 3.1");
  EXPECT_EQ(doc.spec, "OpenAPI 3.1.0");
  EXPECT_EQ(doc.title, "Library");
  EXPECT_TRUE(doc.warnings.empty());
  const Json model = apiDocModelJson(doc)["model"];
  EXPECT_EQ(model["operationCount"], 3);
  ASSERT_EQ(model["groups"].size(), 2u);
  EXPECT_EQ(model["groups"][0]["name"], "books");
  EXPECT_EQ(model["groups"][1]["name"], "shelves");
  const Json& post = operation(model, "POST /books");
  EXPECT_EQ(post["request"], Json::parse(R"({"type":"Book","required":true})"));
  EXPECT_EQ(operation(model, "GET /books")["responses"][0]["type"], "Book[]");
  EXPECT_EQ(operation(model, "GET /shelves/{shelf}/books")["params"][0],
            Json::parse(R"({"name":"shelf","in":"path","required":true,"type":"string"})"));
  const Json& book = schema(model, "Book");
  ASSERT_EQ(book["props"].size(), 5u);
  EXPECT_EQ(book["props"][0], Json::parse(R"({"name":"title","type":"string","required":true})"));
  EXPECT_EQ(book["props"][1]["type"], "string");
  EXPECT_EQ(book["props"][3]["type"], "string");
  EXPECT_EQ(book["operations"], Json::parse(R"(["GET /books","POST /books","GET /shelves/{shelf}/books"])"));
  EXPECT_EQ(schema(model, "Shelf")["props"][2]["type"], "Shelf");

  const Json reading = apiImportReading(doc);
  EXPECT_EQ(reading["operations"], 3);
  EXPECT_EQ(reading["schemas"], 2);
  EXPECT_EQ(reading["doc"]["classes"][1]["attributes"][1], Json::parse(R"({"name":"books","type":"List<Book>"})"));
  EXPECT_EQ(reading["doc"]["resources"][0]["schema"], "Book");
}

// Documents that are not what the reader takes end in a message naming what is missing.
TEST(OpenApiRead, RefusesWhatIsNotAnApiDocument) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"([1, 2])", "OpenAPI 문서가 아닙니다: 맨 위가 객체가 아닙니다"},
      {R"({"info": {"title": "x"}, "paths": {}})", "OpenAPI 3 나 Swagger 2.0 문서가 아닙니다: 'openapi' 나 'swagger' 항목이 없습니다"},
      {R"({"openapi": "2.5"})", "지원하지 않는 OpenAPI 버전입니다: 2.5"},
      {R"({"swagger": "1.2"})", "지원하지 않는 Swagger 버전입니다: 1.2"},
      {R"({"openapi": )", "문서를 JSON 으로 읽지 못했습니다"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.json), c.message) << c.json;
}

// The facade hands a reading's document beside the arguments: the answers are those of the
// document inside them, and text the arguments could not carry is refused the same way.
TEST(OpenApiRead, ADocumentBesideTheArgumentsAnswersAsOneInsideThem) {
  CoreApi api;
  const std::string doc = fixture("library-3.1.json");
  for (const char* method : {"imports.api", "imports.apiDocModel"})
    EXPECT_EQ(api.callWithDoc(method, "[{}]", 0, doc), api.call(method, Json::array({{{"doc", doc}}}).dump())) << method;
  EXPECT_NE(api.callWithDoc("imports.apiDocModel", "[{}]", 0, "{\"openapi\": ").find("JSON"), std::string::npos);

  const struct {
    std::string args;
    std::size_t at;
    std::string doc, says;
  } refused[] = {
      {"[{}]", 0, "{\"x\": \"\xff\"}", "UTF-8"},
      {"[{}]", 0, std::string("{\"x\": \"a\0b\"}", 12), "NUL"},
      {"[{}]", 1, doc, "인자가 잘못"},
      {"[1]", 0, doc, "인자가 잘못"},
      {"[{}", 0, doc, "JSON"},
  };
  for (const auto& c : refused) {
    try {
      api.callWithDoc("imports.apiDocModel", c.args, c.at, c.doc);
      ADD_FAILURE() << c.args << " ran";
    } catch (const CoreError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// An external reference and a reference cycle are warnings; unknown keys are passed over.
TEST(OpenApiRead, WarnsOfReferencesItDoesNotFollow) {
  const ApiDocument doc = readApiDocument(R"({
    "openapi": "3.0.0", "x-extra": {"a": 1},
    "info": {"title": "T", "version": "1", "x-logo": "l"},
    "paths": {"/a": {"get": {"responses": {
      "200": {"description": "ok", "content": {"application/json": {"schema": {"$ref": "other.yaml#/Thing"}}}},
      "500": {"$ref": "#/components/responses/Loop"}}}}},
    "components": {"responses": {"Loop": {"$ref": "#/components/responses/Loop2"},
                                 "Loop2": {"$ref": "#/components/responses/Loop"}}}})");
  ASSERT_EQ(doc.operations.size(), 1u);
  EXPECT_EQ(doc.operations[0].responses.size(), 1u);
  EXPECT_EQ(doc.operations[0].responses[0].type, "object");
  EXPECT_EQ(doc.warnings, (std::vector<std::string>{"문서 밖을 가리키는 참조는 따르지 않습니다: other.yaml#/Thing",
                                                    "참조가 돌고 돕니다: #/components/responses/Loop"}));
}

// Hostile shapes end quickly in an error or a bounded reading, never in a deep recursion.
TEST(OpenApiRead, DeepNestingEndsInAnError) {
  std::string deep = R"({"openapi": "3.0.0", "paths": {}, "x": )";
  for (int i = 0; i < 1000; ++i) deep += "[";
  for (int i = 0; i < 1000; ++i) deep += "]";
  deep += "}";
  EXPECT_EQ(failure(deep), "문서가 64단계보다 깊게 겹쳐 있습니다");

  // Sixty levels of arrays of arrays stay within the cap but past the type walker's bound.
  std::string items = R"({"type": "string"})";
  for (int i = 0; i < 28; ++i) items = R"({"type": "array", "items": )" + items + "}";
  const ApiDocument doc = readApiDocument(R"({"openapi": "3.0.0", "components": {"schemas": {"A": {"properties": {"p": )" +
                                          items + "}}}}}");
  ASSERT_EQ(doc.schemas.size(), 1u);
  EXPECT_LT(doc.schemas[0].props[0].type.size(), 200u);
}

// The line map turns the script side's spans into keys; the path's own line leads to its first
// operation.
TEST(OpenApiRead, LineMapKeysOperationsAndSchemas) {
  const Json reading = Json::parse(R"({"doc": "{}", "spans": [
    {"path": "/pets", "method": "get", "from": 3, "to": 8, "pathLine": 2},
    {"path": "/pets", "method": "post", "from": 9, "to": 12, "pathLine": 2},
    {"schema": "Pet", "from": 20, "to": 25},
    {"path": 5, "method": "get", "from": 1, "to": 2}]})");
  EXPECT_EQ(apiDocLinesJson(reading), Json::parse(R"([
    {"key": "GET /pets", "from": 3, "to": 8, "via": 2},
    {"key": "POST /pets", "from": 9, "to": 12},
    {"key": "#Pet", "from": 20, "to": 25}])"));
  EXPECT_EQ(apiDocLinesJson(Json::parse(R"({"error": "x"})")), Json::array());
}

// The document drawn: classes in rows below the lowest box, a resource per operation under them,
// a dependency from each resource to the class it answers, the class already there used, the enum
// written in place on a property an enumeration of its own.
TEST(ImportOpenApi, DrawsResourcesAndClassesBelowTheLowestBox) {
  Project p = classProject();
  const Json reading = apiImportReading(readApiDocument(fixture("library-3.1.json")));
  const Json change = optest::run(p.model, "importOpenApi", {p.diagram, reading["doc"]});
  const Json& report = change["rest"]["report"];
  EXPECT_EQ(report["resources"], Json::parse(R"(["GET /books","POST /books","GET /shelves/{shelf}/books"])"));
  EXPECT_EQ(report["classes"], Json::parse(R"(["Shelf","BookGenre"])"));
  EXPECT_EQ(report["reused"], Json::parse(R"(["Book"])"));
  EXPECT_EQ(change["label"], "OpenAPI 가져오기");
  EXPECT_EQ(count(change["rows"], "elements", "Class"), 1u);
  EXPECT_EQ(count(change["rows"], "elements", "Enumeration"), 1u);
  EXPECT_EQ(count(change["rows"], "elements", "Attribute"), 3u + 3u);
  EXPECT_EQ(count(change["rows"], "elements", "RestResource"), 3u);
  EXPECT_EQ(count(change["rows"], "elements", "Dependency"), 3u);
  EXPECT_EQ(count(change["rows"], "shapes"), 2u + 3u + 3u);
  for (const Json& r : change["rows"])
    if (r["t"] == "shapes" && r["row"].contains("y")) EXPECT_GE(r["row"]["y"].get<double>(), 460.0);
}

// What the model writes as OpenAPI reads back and draws the same resources and classes.
TEST(ImportOpenApi, TheModelsOwnDocumentDrawsBack) {
  const Model sample = sampleProject();
  for (const Json* d : sample.diagrams.ordered()) {
    if (text(*d, "type") != "ClassDiagram") continue;
    const OpenApiDocument written = openApiDocument(sample, text(*d, "id"));
    const ApiDocument read = readApiDocument(written.document.dump());
    EXPECT_EQ(read.operations.size(), static_cast<std::size_t>(written.operations)) << text(*d, "name");
    EXPECT_TRUE(read.warnings.empty()) << text(*d, "name");
    const Json reading = apiImportReading(read);
    if (reading["operations"] == 0 && reading["schemas"] == 0) continue;
    Project p = classProject();
    const Json change = optest::run(p.model, "importOpenApi", {p.diagram, reading["doc"]});
    EXPECT_EQ(change["rest"]["report"]["resources"].size(), read.operations.size());
  }
}

// Payloads a client could build: each refused with a message before anything is written.
TEST(ImportOpenApi, RefusesAPayloadOutsideItsBounds) {
  Project p = classProject();
  const std::string longName(129, 'n');
  Json many = Json::array();
  for (int i = 0; i < 2001; ++i) many.push_back({{"name", "C" + std::to_string(i)}});
  Json manyOps = Json::array();
  for (int i = 0; i < 2001; ++i) manyOps.push_back({{"name", "o"}, {"method", "GET"}, {"uri", "/"}});
  const struct {
    Json doc;
    const char* message;
  } cases[] = {
      {Json::object(), "문서에 오퍼레이션도 스키마도 없습니다"},
      {{{"classes", {{{"name", longName}}}}}, "이름이 128자를 넘습니다: classes[0]"},
      {{{"classes", {{{"name", ""}}}}}, "이름이 비어 있습니다: classes[0]"},
      {{{"classes", {{{"name", "A"}}, {{"name", "A"}}}}}, "같은 이름의 스키마가 두 번 있습니다: A"},
      {{{"classes", many}}, "한 번에 가져올 수 있는 스키마는 2000개까지입니다: 2001개"},
      {{{"resources", manyOps}}, "한 번에 가져올 수 있는 오퍼레이션은 2000개까지입니다: 2001개"},
      {{{"resources", {{{"name", "x"}, {"method", "FETCH"}, {"uri", "/"}}}}}, "알 수 없는 HTTP 메서드입니다: FETCH"},
      {{{"resources", {{{"name", "x"}, {"method", 1}}}}}, "가져올 내용의 형식이 잘못되었습니다: resources[0].method"},
      {{{"classes", {{{"name", "A"}, {"attributes", {{{"name", "a"}, {"type", std::string(200, 't')}}}}}}}},
       "글이 너무 깁니다: classes[0].attributes[0].type"},
  };
  for (const auto& c : cases) EXPECT_EQ(optest::refusal(p.model, "importOpenApi", {p.diagram, c.doc}), c.message) << c.doc.dump().substr(0, 80);

  ModelBuilder b("er");
  const std::string owner = b.model("Data");
  const std::string er = b.diagram("ERDiagram", "ER", owner);
  const Model erModel = b.built();
  EXPECT_EQ(optest::refusal(erModel, "importOpenApi", {er, Json{{"classes", {{{"name", "A"}}}}}}),
            "클래스 다이어그램을 연 뒤에 그릴 수 있습니다.");
}

// An API document drawn on a class diagram and written out again keeps its contract: every
// operation with its id, parameters, enums, array responses, 64-bit integers, title and version;
// what the diagram has no place for is named in the reading.
namespace {

struct Drawn {
  Model model;
  std::string diagram;
  Json reading;
  Json written; // the diagram's document as the writer gives it
};

// The document drawn on an empty class diagram, then written out for that diagram.
Drawn roundTrip(const std::string& documentText) {
  ModelBuilder b("api");
  const std::string owner = b.model("Domain");
  Drawn d{{}, b.diagram("ClassDiagram", "API", owner), {}, {}};
  d.model = b.built();
  d.reading = apiImportReading(readApiDocument(documentText));
  optest::run(d.model, "importOpenApi", {d.diagram, d.reading["doc"]});
  d.written = Json::parse(openApiDocument(d.model, d.diagram).document.dump());
  return d;
}

} // namespace

// The real document: each operation comes back under its own path and method with the same id,
// the same parameters (places, requirement, types, formats, enum values) and the same response
// codes and bodies; the schemas keep their 64-bit integers and their enums.
TEST(OpenApiRoundTrip, ARealDocumentKeepsItsContract) {
  const Json original = Json::parse(fixture("readme-petstore-3.0.json"));
  const Drawn d = roundTrip(original.dump());
  const Json was = apiContract(original), now = apiContract(d.written);
  EXPECT_EQ(now["title"], "Swagger Petstore");
  EXPECT_EQ(now["version"], "1.0.0");
  EXPECT_EQ(now["operations"].size(), 20u);
  for (const auto& [key, op] : was["operations"].items()) EXPECT_EQ(now["operations"][key], op) << key;
  // Enums written in place come back as enumerations of their own: the same values.
  for (const auto& [name, props] : was["schemas"].items()) EXPECT_EQ(now["schemas"][name], props) << name;
  EXPECT_EQ(d.written["components"]["schemas"]["Pet"]["properties"]["id"], Json::parse(R"({"type": "integer", "format": "int64"})"));
  // What no diagram holds is named before anything is drawn.
  const Json& notKept = d.reading["notKept"];
  for (const char* part : {"security", "tags", "externalDocs", "info.contact", "info.license"})
    EXPECT_NE(std::find(notKept.begin(), notKept.end(), part), notKept.end()) << part;
}

// Enumerations of their own, paths that differ only by a fixed query, query parameters written
// into a URI: each comes back as it went in.
TEST(OpenApiRoundTrip, EnumerationsAndQueriesKeepTheirPlace) {
  const Json doc = Json::parse(R"({
    "openapi": "3.0.3",
    "info": {"title": "Accounts", "version": "4.2"},
    "paths": {
      "/users/{id}/expire": {"post": {"operationId": "expire", "parameters": [
        {"name": "id", "in": "path", "required": true, "schema": {"type": "integer", "format": "int64"}}],
        "responses": {"200": {"description": "ok", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/State"}}}}}}},
      "/users/{id}/expire?tempPassword=true": {"post": {"operationId": "expireWithTemp", "parameters": [
        {"name": "id", "in": "path", "required": true, "schema": {"type": "integer", "format": "int64"}}],
        "responses": {"200": {"description": "ok"}}}}
    },
    "components": {"schemas": {"State": {"type": "string", "enum": ["ACTIVE", "LOCKED"]}}}
  })");
  const Drawn d = roundTrip(doc.dump());
  const Json& w = d.written;
  EXPECT_EQ(w["info"]["title"], "Accounts");
  EXPECT_EQ(w["info"]["version"], "4.2");
  EXPECT_EQ(w["paths"]["/users/{id}/expire"]["post"]["operationId"], "expire");
  EXPECT_EQ(w["paths"]["/users/{id}/expire?tempPassword=true"]["post"]["operationId"], "expireWithTemp");
  EXPECT_EQ(w["paths"]["/users/{id}/expire"]["post"]["parameters"][0]["schema"]["format"], "int64");
  EXPECT_EQ(w["components"]["schemas"]["State"], Json::parse(R"({"type": "string", "enum": ["ACTIVE", "LOCKED"]})"));
  std::size_t enumerations = 0;
  for (const auto& [id, e] : d.model.elements.rows()) enumerations += text(e, "type") == "Enumeration";
  EXPECT_EQ(enumerations, 1u);

  // A URI drawn by hand: "name={name}" pieces are query parameters, other pieces stay in the path.
  ModelBuilder b("api");
  const std::string owner = b.model("Domain");
  const std::string diagram = b.diagram("ClassDiagram", "API", owner);
  const struct {
    const char* uri;
    const char* path;
    const char* query; // the query parameter written, or empty
  } cases[] = {
      {"/users", "/users", ""},
      {"/users?tempPassword=true", "/users?tempPassword=true", ""},
      {"/users/{id}?limit={limit}", "/users/{id}", "limit"},
      {"/users/{id}?limit={limit}&sort=asc", "/users/{id}?sort=asc", "limit"},
  };
  for (const auto& c : cases) {
    const std::string r = b.element("RestResource", owner, c.uri, {{"method", "GET"}, {"uri", c.uri}});
    b.place(diagram, r, 0, 0, 200, 70);
  }
  const Json written = Json::parse(openApiDocument(b.built(), diagram).document.dump());
  for (const auto& c : cases) {
    ASSERT_TRUE(written["paths"].contains(c.path)) << c.uri;
    const Json params = written["paths"][c.path]["get"].value("parameters", Json::array());
    bool found = !*c.query;
    for (const Json& p : params) found = found || (p["name"] == c.query && p["in"] == "query");
    EXPECT_TRUE(found) << c.uri;
  }
}
