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
  std::vector<std::string> enumValues; // values of an enum written in place
};

struct ApiSchema {
  std::string name;
  std::optional<std::string> description;
  std::vector<ApiProp> props;
  std::vector<std::string> operations; // keys of the operations that use it
  std::optional<std::vector<std::string>> enumValues; // an enum schema: its values
};

struct ApiParam {
  std::string name, in, type, modelType;
  bool required = false;
  std::optional<std::string> description;
  std::vector<std::string> enumValues;
};

struct ApiBody {
  std::string type, modelType;
  bool required = false;
  std::optional<std::string> description;
};

struct ApiResponse {
  std::string code;
  std::optional<std::string> description, type, modelType;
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
  // Parts of the document a diagram has no place for, each named once.
  std::vector<std::string> notKept;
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

// The sheet's summary: {title, kind, version, operations, schemas, warnings, notKept, doc}, where
// doc is the payload of the edit "importOpenApi": {info: {title, version?, description?},
// resources: [{name, method, uri, summary, doc, schema?, params?, request?, responses?}],
// classes: [{name, doc, kind?, attributes: [{name, type}]}]}; an enumeration's attributes are
// its values, without a type.
Json apiImportReading(const ApiDocument& doc);
// One resource of that payload.
Json apiImportResource(const ApiOperation& op);

// The key of an operation: its method in capitals, a space and its path.
std::string apiOperationKey(const std::string& method, const std::string& path);

} // namespace kestrova
