#pragma once
// OpenAPI 3.0/3.1 and Swagger 2.0 documents from outside, as the script side hands them over
// (plain JSON text, keys in the order written): operations grouped by tag, schemas with their
// properties, and type texts. Only local "#/…" references are followed, each chain with cycle
// detection; any other reference is a warning. Every walk is depth bounded, so a hostile
// document ends in an error, never in a deep recursion.
#include "Model.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct ApiProp {
  std::string name, type, modelType;
  bool required = false;
  std::optional<std::string> description;
};

struct ApiSchema {
  std::string name;
  std::optional<std::string> description;
  std::vector<ApiProp> props;
  std::vector<std::string> operations; // keys of the operations that use it
};

struct ApiParam {
  std::string name, in, type;
  bool required = false;
  std::optional<std::string> description;
};

struct ApiBody {
  std::string type;
  bool required = false;
  std::optional<std::string> description;
};

struct ApiResponse {
  std::string code;
  std::optional<std::string> description, type;
};

struct ApiOperation {
  std::string key, method, path, group;
  std::optional<std::string> operationId, summary, description;
  bool deprecated = false;
  std::vector<ApiParam> params;
  std::optional<ApiBody> request;
  std::vector<ApiResponse> responses;
  std::string schema; // the schema it answers or takes, when one
};

struct ApiDocument {
  std::string spec, kind, title;
  std::optional<std::string> version, description;
  std::vector<ApiOperation> operations;
  std::vector<ApiSchema> schemas;
  std::vector<std::string> warnings;
};

// A CoreError naming what is wrong when the text is not an OpenAPI 3 or Swagger 2.0 document.
ApiDocument readApiDocument(const std::string& jsonText);
// The same for a document already held as a value (the diagram's own, as the writer made it).
ApiDocument readApiValue(const nlohmann::ordered_json& root);

// The script side's reading ({doc, spans} or {error}) as the document; a CoreError with the
// reading's own message when it failed.
ApiDocument readApiReading(const Json& reading);

// {model: {...}} for the reference page.
Json apiDocModelJson(const ApiDocument& doc);

// The line map of a reading: [{key, from, to, via?}], operations then schemas.
Json apiDocLinesJson(const Json& reading);

// The sheet's summary: {title, kind, version, operations, schemas, warnings, doc}, where doc is
// the payload of the edit "importOpenApi": {resources: [{name, method, uri, summary, doc,
// schema?}], classes: [{name, doc, attributes: [{name, type}]}]}.
Json apiImportReading(const ApiDocument& doc);

// The key of an operation: its method in capitals, a space and its path.
std::string apiOperationKey(const std::string& method, const std::string& path);

} // namespace kestrova
