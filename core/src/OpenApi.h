#pragma once
// OpenAPI 3 documents from the model: one operation per REST resource ("RestResource" elements
// with "method", "uri" and "summary"), one schema per class with its attributes. A resource
// linked to a class (by any relationship with "from" and "to") answers that class, and takes it
// as its request body where the method carries one. A scope without resources still gives a
// valid document with empty paths.
#include "Model.h"

#include <map>
#include <optional>
#include <string>

namespace kestrova {

struct OpenApiDocument {
  nlohmann::ordered_json document; // keys in the order the document is read
  int resources = 0;
  int operations = 0;
  // What each operation and schema of the document stands for in the model: operation key
  // (method in capitals, space, path) → REST resource id; schema key → class id.
  std::map<std::string, std::string> operationElements, schemaElements;
};

// A CoreError when `diagramId` names no diagram.
OpenApiDocument openApiDocument(const Model& model, const std::optional<std::string>& diagramId);

// {text, resources, operations}: the document as JSON (`json`) or YAML text.
Json openApiAnswer(const Model& model, const std::optional<std::string>& diagramId, bool json);

// A schema for an attribute's type as written in the model ("String", "List<Order>", "int[]");
// names of classes in `classes` (model name -> schema key) become references.
Json attributeSchema(const std::string& type, const std::map<std::string, std::string>& classes);

} // namespace kestrova
