// OpenAPI documents from classes and REST resources. The real validator reads the same documents
// in tests/sql; here the content and the YAML rules are checked.
#include "CoreError.h"
#include "OpenApi.h"
#include "Queries.h"
#include "SampleProject.h"
#include "SqlTestProjects.h"
#include "YamlText.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Scans by name and answers the id of the first match, since the scopes of openApiDocument are
// ids. A name not found gives an empty string, not a failure here.
std::string diagramNamed(const Model& m, const std::string& name) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "name") == name) return id;
  return {};
}

TEST(OpenApi, AProjectWithoutResourcesGivesAnEmptyValidSkeleton) {
  ModelBuilder b("빈 프로젝트");
  b.model("m");
  const OpenApiDocument d = openApiDocument(b.built(), std::nullopt);
  EXPECT_EQ(d.resources, 0);
  EXPECT_EQ(d.operations, 0);
  EXPECT_EQ(d.document["openapi"], "3.0.3");
  EXPECT_EQ(d.document["info"]["title"], "빈 프로젝트");
  // An empty() check alone would also pass for null, so is_object() is what pins the paths to {}
  // when there is nothing to list.
  EXPECT_TRUE(d.document["paths"].is_object());
  EXPECT_TRUE(d.document["paths"].empty());
  EXPECT_FALSE(d.document.contains("components"));
  const Json yaml = openApiAnswer(b.built(), std::nullopt, false);
  // Both version numbers are quoted because yamlPlainSafe refuses them, while the Korean title
  // passes as plain. The empty map takes the inline form {}, as a bare "paths:" would read back as
  // null.
  EXPECT_EQ(yaml["text"], "openapi: \"3.0.3\"\ninfo:\n  title: 빈 프로젝트\n  version: \"1.0.0\"\npaths: {}\n");
}

TEST(OpenApi, ResourcesBecomeOperationsLinkedToTheirClasses) {
  const Model m = sqltest::restProject();
  const OpenApiDocument d = openApiDocument(m, std::nullopt);
  EXPECT_EQ(d.resources, 7);
  EXPECT_EQ(d.operations, 7);
  // The document is const, so indexing cannot add a missing key and looking one up is undefined.
  // ASSERT_TRUE on contains() ends the test before such a lookup, where EXPECT_TRUE would run on
  // into it.
  const auto& paths = d.document["paths"];
  // GET and POST of one URI share a path; "customers" got its leading slash.
  ASSERT_TRUE(paths.contains("/customers"));
  EXPECT_EQ(paths["/customers"]["get"]["responses"]["200"]["content"]["application/json"]["schema"]["$ref"],
            "#/components/schemas/Customer");
  EXPECT_EQ(paths["/customers"]["post"]["requestBody"]["content"]["application/json"]["schema"]["$ref"],
            "#/components/schemas/Customer");
  // The success code follows the method: 200 for the GET, 201 for this POST, and 204 without
  // content for the DELETE below.
  EXPECT_TRUE(paths["/customers"]["post"]["responses"].contains("201"));
  EXPECT_EQ(paths["/customers"]["get"]["summary"], "고객 목록");
  EXPECT_EQ(paths["/customers"]["post"]["summary"], "create customer"); // no summary: the name
  // Path parameters are declared; a repeated one is renamed; a fixed query stays in the key, so
  // that a resource differing from another only there keeps its own operation.
  const auto& item = paths["/customers/{id}"];
  EXPECT_EQ(item["get"]["parameters"][0]["name"], "id");
  EXPECT_EQ(item["get"]["parameters"][0]["in"], "path");
  EXPECT_EQ(item["get"]["parameters"][0]["required"], true);
  EXPECT_FALSE(item["delete"]["responses"]["204"].contains("content"));
  ASSERT_TRUE(paths.contains("/a/{id}/b/{id_2}?x=1"));
  // The two parameters are id and id_2. The fixed x=1 is part of the path key and is not declared
  // as a parameter.
  EXPECT_EQ(paths["/a/{id}/b/{id_2}?x=1"]["patch"]["parameters"].size(), 2u);
  // A method outside HTTP's becomes GET; spaces and stray braces are escaped.
  ASSERT_TRUE(paths.contains("/odd%20path/%7B/x%7D")) << paths.dump(2);
  EXPECT_TRUE(paths["/odd%20path/%7B/x%7D"].contains("get"));
  // Operation ids are distinct.
  std::set<std::string> ids;
  // One set spans all paths, because OpenAPI wants an operationId unique in the whole document and
  // not just within its path. insert().second turns false at the first repeat.
  for (const auto& [path, ops] : paths.items())
    for (const auto& [method, op] : ops.items()) EXPECT_TRUE(ids.insert(op["operationId"].get<std::string>()).second);
  // Schemas: classes by key, Korean names made ASCII with the name kept as title; references resolve.
  const auto& schemas = d.document["components"]["schemas"];
  EXPECT_EQ(schemas["Customer"]["properties"]["orders"]["items"]["$ref"], "#/components/schemas/Order");
  EXPECT_EQ(schemas["Customer"]["properties"]["joined"]["format"], "date");
  EXPECT_EQ(schemas["Customer"]["description"], "A buyer");
  EXPECT_EQ(schemas["Order"]["properties"]["lines"]["items"]["$ref"], "#/components/schemas/OrderLine");
  // Component keys may hold only ASCII letters, digits, '.', '-' and '_', so this class gets a
  // generated key. A $ref has to use that key, never the title, as the request body below does.
  ASSERT_TRUE(schemas.contains("Schema4"));
  EXPECT_EQ(schemas["Schema4"]["title"], "고객 정보");
  // Hangul stays unescaped in the path and its parameter, unlike the space and stray braces above.
  EXPECT_EQ(paths["/고객/{번호}"]["put"]["requestBody"]["content"]["application/json"]["schema"]["$ref"],
            "#/components/schemas/Schema4");
}

TEST(OpenApi, ADiagramScopeTakesItsElementsAndTheClassesTheyReach) {
  const Model m = sqltest::restProject();
  const OpenApiDocument rest = openApiDocument(m, diagramNamed(m, "REST 서비스"));
  EXPECT_EQ(rest.resources, 7);
  // Order is not on this diagram, but Customer's attributes reach it and it reaches OrderLine.
  const auto& schemas = rest.document["components"]["schemas"];
  EXPECT_TRUE(schemas.contains("Order"));
  EXPECT_TRUE(schemas.contains("OrderLine"));
  // Reach runs only from a class to the types its attributes name. OrderLine is here without
  // Customer, although Customer leads to OrderLine through Order. A diagram with no resources
  // still gets its schemas.
  const OpenApiDocument other = openApiDocument(m, diagramNamed(m, "기타"));
  EXPECT_EQ(other.resources, 0);
  EXPECT_TRUE(other.document["paths"].empty());
  EXPECT_TRUE(other.document["components"]["schemas"].contains("OrderLine"));
  EXPECT_FALSE(other.document["components"]["schemas"].contains("Customer"));
  // An unknown diagram id is refused; it does not fall back to the whole project as nullopt does.
  EXPECT_THROW(openApiDocument(m, std::string("missing")), CoreError);
}

TEST(OpenApi, QueryAnswersTextAndCounts) {
  Session s;
  s.model() = sqltest::restProject();
  // The arguments are the diagram id, null for the whole project, and then a flag: true answers
  // JSON, false YAML. Either way the document arrives as a string under "text", so JSON has to be
  // parsed a second time.
  const Json json = queries().at("openapi")(s, Json::array({nullptr, true}));
  EXPECT_EQ(json["resources"], 7);
  EXPECT_EQ(json["operations"], 7);
  const Json parsed = Json::parse(json["text"].get<std::string>());
  EXPECT_EQ(parsed["openapi"], "3.0.3");
  const Json yaml = queries().at("openapi")(s, Json::array({nullptr, false}));
  EXPECT_EQ(yaml["text"].get<std::string>().rfind("openapi: \"3.0.3\"\ninfo:\n", 0), 0u);
  // The flag must be a real boolean; a string is refused and not read as true.
  EXPECT_THROW(queries().at("openapi")(s, Json::array({nullptr, "yes"})), CoreError);
}

struct SchemaCase {
  const char* type;
  Json schema;
};

TEST(OpenApi, AttributeTypesMapToSchemas) {
  // Maps a class name to its component key, which differ when the name is not ASCII: 고객 is
  // referred to as Schema1.
  const std::map<std::string, std::string> classes = {{"Order", "Order"}, {"고객", "Schema1"}};
  // Wrappers are peeled and the inner type mapped by the same rules: List<Order> becomes an array
  // of Order references, Optional<Double> just the double, and a Map keeps only its value type.
  // Surrounding spaces are ignored, and an unknown or empty type falls back to string.
  const SchemaCase cases[] = {
      {"String", {{"type", "string"}}},
      {" long ", {{"type", "integer"}, {"format", "int64"}}},
      {"BigDecimal", {{"type", "number"}}},
      {"boolean", {{"type", "boolean"}}},
      {"LocalDateTime", {{"type", "string"}, {"format", "date-time"}}},
      {"Order", {{"$ref", "#/components/schemas/Order"}}},
      {"고객", {{"$ref", "#/components/schemas/Schema1"}}},
      {"List<Order>", {{"type", "array"}, {"items", {{"$ref", "#/components/schemas/Order"}}}}},
      {"int[]", {{"type", "array"}, {"items", {{"type", "integer"}, {"format", "int32"}}}}},
      {"Map<String, Order>", {{"type", "object"}, {"additionalProperties", {{"$ref", "#/components/schemas/Order"}}}}},
      {"Optional<Double>", {{"type", "number"}, {"format", "double"}}},
      {"Widget", {{"type", "string"}}},
      {"", {{"type", "string"}}},
  };
  for (const SchemaCase& c : cases) EXPECT_EQ(attributeSchema(c.type, classes), c.schema) << c.type;
}

struct PlainCase {
  std::string text;
  bool plain;
};

TEST(YamlText, PlainScalarsOnlyWhereNothingElseCouldBeRead) {
  // A colon matters only before a space or at the end, so "x:y" is plain while "a: b" and "end:"
  // are not. "No" is a boolean to YAML 1.1 readers. The literal holding \xA8 is split because the
  // b after it is a hex digit and would be taken into the escape.
  const PlainCase cases[] = {
      {"Customer", true},     {"고객 목록", true},   {"/customers", true}, {"application/json", true},
      {"3.0.3", false},       {"1.0.0", false},      {"true", false},      {"No", false},
      {"null", false},        {"~", false},          {"", false},          {"- dash", false},
      {"a: b", false},        {"a #b", false},       {"{id}", false},      {"/a/{id}", false},
      {"trailing ", false},   {"end:", false},       {"*ref", false},      {"@at", false},
      {"line\nbreak", false}, {"tab\there", false},  {"2024-01-01", false}, {"+1", false},
      {".5", false},          {"a\xE2\x80\xA8" "b", false}, {"x:y", true},
  };
  for (const PlainCase& c : cases) EXPECT_EQ(yamlPlainSafe(c.text), c.plain) << c.text;
}

TEST(YamlText, BlockLayout) {
  // ordered_json keeps the keys as inserted; the default json type would sort them, putting
  // "empty" before "list".
  nlohmann::ordered_json doc;
  doc["a"] = 1;
  // This braced list becomes an array because "x" is not a key and value pair. Its second element
  // holds nothing but such pairs and so becomes an object.
  doc["list"] = {"x", {{"k", "v"}, {"k2", nullptr}}, nlohmann::ordered_json::array({1, 2})};
  doc["empty"] = nlohmann::ordered_json::object();
  doc["nested"]["deep"]["leaf"] = "line\nbreak\xE2\x80\xA8";
  // Only the key needs quotes, since a bare yes could be read as a boolean; the value is a real
  // boolean and stays bare.
  doc["yes"] = true;
  // Dashes sit level with their parent key, and the first entry of a nested map or list shares the
  // dash's line, so later entries are indented two spaces to line up with it. The U+2028 separator
  // comes out as the YAML escape \L.
  EXPECT_EQ(yamlText(doc),
            "a: 1\n"
            "list:\n"
            "- x\n"
            "- k: v\n"
            "  k2: null\n"
            "- - 1\n"
            "  - 2\n"
            "empty: {}\n"
            "nested:\n"
            "  deep:\n"
            "    leaf: \"line\\nbreak\\L\"\n"
            "\"yes\": true\n");
}

} // namespace
