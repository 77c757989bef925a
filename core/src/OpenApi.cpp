#include "OpenApi.h"

#include "AsciiText.h"
#include "CoreError.h"
#include "ElementText.h"
#include "Kinds.h"
#include "OpenApiRead.h"
#include "SqlSchema.h"
#include "Words.h"
#include "YamlText.h"

#include <cctype>
#include <set>

namespace kestrova {
namespace {

using browse::textRef;
using Ordered = nlohmann::ordered_json;

constexpr const char* kRestResource = "RestResource";

bool alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Schema keys may hold only letters, digits, ".", "-" and "_".
std::string schemaKey(const std::string& name, int n, std::set<std::string>& used) {
  std::string key;
  for (char c : name) {
    if (alnum(c) || c == '.' || c == '-' || c == '_') key += c;
    else if (!key.empty() && key.back() != '_') key += '_';
  }
  while (!key.empty() && key.back() == '_') key.pop_back();
  bool meaningful = false;
  for (char c : key) meaningful = meaningful || alnum(c);
  if (!meaningful) key = "Schema" + std::to_string(n);
  std::string unique = key;
  for (int k = 2; used.count(unique); ++k) unique = key + "_" + std::to_string(k);
  used.insert(unique);
  return unique;
}

struct PathTemplate {
  std::string path;
  std::vector<std::string> params;
};

std::string percent(unsigned char c) {
  static const char* hex = "0123456789ABCDEF";
  return std::string("%") + hex[c >> 4] + hex[c & 15];
}

// The resource's URI as a path key: leading "/", no query or fragment, spaces and control
// characters escaped, "{name}" kept as a parameter (a repeated name gets a number), any other
// brace escaped.
PathTemplate pathTemplate(const std::string& uri) {
  std::string raw = trimmed(uri);
  const size_t cut = raw.find_first_of("?#");
  if (cut != std::string::npos) raw.erase(cut);
  PathTemplate out;
  std::set<std::string> seen;
  out.path = "/";
  size_t i = raw.empty() || raw[0] != '/' ? 0 : 1;
  for (; i < raw.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '{') {
      const size_t close = raw.find('}', i + 1);
      const std::string name = close == std::string::npos ? "" : raw.substr(i + 1, close - i - 1);
      if (!name.empty() && name.find_first_of("{/") == std::string::npos && trimmed(name) == name) {
        std::string unique = name;
        for (int k = 2; seen.count(unique); ++k) unique = name + "_" + std::to_string(k);
        seen.insert(unique);
        out.params.push_back(unique);
        out.path += "{" + unique + "}";
        i = close;
        continue;
      }
      out.path += percent(c);
    } else if (c == '}' || c <= 0x20 || c == 0x7F || c == '%') {
      // A lone "%" would read as the start of an escape.
      out.path += c == '%' && i + 2 < raw.size() && isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
                          isxdigit(static_cast<unsigned char>(raw[i + 2]))
                      ? std::string(1, '%')
                      : percent(c);
    } else {
      out.path += static_cast<char>(c);
    }
  }
  return out;
}

std::string operationIdOf(const std::string& method, const std::string& path, std::set<std::string>& used) {
  std::string id = method;
  for (char c : path) {
    if (alnum(c)) id += c;
    else if (id.back() != '_') id += '_';
  }
  while (id.back() == '_') id.pop_back();
  std::string unique = id;
  for (int k = 2; used.count(unique); ++k) unique = id + "_" + std::to_string(k);
  used.insert(unique);
  return unique;
}

Ordered schemaRef(const std::string& key) {
  Ordered r = Ordered::object();
  r["$ref"] = "#/components/schemas/" + key;
  return r;
}

// Attribute type names mapped to JSON schema types, compared in lower case.
Json primitive(const std::string& lower) {
  static const std::map<std::string, Json> table = {
      {"string", {{"type", "string"}}},          {"str", {{"type", "string"}}},
      {"char", {{"type", "string"}}},            {"character", {{"type", "string"}}},
      {"text", {{"type", "string"}}},            {"varchar", {{"type", "string"}}},
      {"int", {{"type", "integer"}, {"format", "int32"}}},
      {"integer", {{"type", "integer"}, {"format", "int32"}}},
      {"short", {{"type", "integer"}, {"format", "int32"}}},
      {"byte", {{"type", "integer"}, {"format", "int32"}}},
      {"long", {{"type", "integer"}, {"format", "int64"}}},
      {"biginteger", {{"type", "integer"}}},
      {"float", {{"type", "number"}, {"format", "float"}}},
      {"double", {{"type", "number"}, {"format", "double"}}},
      {"bigdecimal", {{"type", "number"}}},      {"decimal", {{"type", "number"}}},
      {"number", {{"type", "number"}}},          {"boolean", {{"type", "boolean"}}},
      {"bool", {{"type", "boolean"}}},
      {"date", {{"type", "string"}, {"format", "date"}}},
      {"localdate", {{"type", "string"}, {"format", "date"}}},
      {"datetime", {{"type", "string"}, {"format", "date-time"}}},
      {"localdatetime", {{"type", "string"}, {"format", "date-time"}}},
      {"offsetdatetime", {{"type", "string"}, {"format", "date-time"}}},
      {"zoneddatetime", {{"type", "string"}, {"format", "date-time"}}},
      {"instant", {{"type", "string"}, {"format", "date-time"}}},
      {"timestamp", {{"type", "string"}, {"format", "date-time"}}},
      {"uuid", {{"type", "string"}, {"format", "uuid"}}},
      {"object", {{"type", "object"}}},
  };
  const auto it = table.find(lower);
  return it == table.end() ? Json() : it->second;
}

void collectRefs(const Json& schema, std::set<std::string>& into) {
  if (schema.is_object()) {
    const auto it = schema.find("$ref");
    if (it != schema.end() && it->is_string()) into.insert(it->get<std::string>());
    for (const auto& [key, value] : schema.items()) collectRefs(value, into);
  } else if (schema.is_array()) {
    for (const Json& v : schema) collectRefs(v, into);
  }
}

struct Scope {
  std::vector<const Json*> resources;
  std::vector<const Json*> classes; // in scope, tree order
};

} // namespace

Json attributeSchema(const std::string& typeText, const std::map<std::string, std::string>& classes) {
  const std::string type = trimmed(typeText);
  if (type.empty()) return {{"type", "string"}};
  if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0)
    return {{"type", "array"}, {"items", attributeSchema(type.substr(0, type.size() - 2), classes)}};
  const size_t open = type.find('<');
  if (open != std::string::npos && type.back() == '>') {
    const std::string outer = lowerAscii(trimmed(type.substr(0, open)));
    const std::string inner = type.substr(open + 1, type.size() - open - 2);
    if (outer == "map" || outer == "dictionary" || outer == "hashmap") {
      const size_t comma = inner.find(',');
      const std::string valueType = comma == std::string::npos ? inner : inner.substr(comma + 1);
      return {{"type", "object"}, {"additionalProperties", attributeSchema(valueType, classes)}};
    }
    if (outer == "optional") return attributeSchema(inner, classes);
    return {{"type", "array"}, {"items", attributeSchema(inner, classes)}};
  }
  const auto cls = classes.find(type);
  if (cls != classes.end()) return {{"$ref", "#/components/schemas/" + cls->second}};
  Json p = primitive(lowerAscii(type));
  return p.is_null() ? Json{{"type", "string"}} : p;
}

OpenApiDocument openApiDocument(const Model& model, const std::optional<std::string>& diagramId) {
  const SqlScope scope = diagramId ? SqlScope::diagram(model, *diagramId) : SqlScope::project();
  const ElementTree tree(model);
  const std::vector<const Json*>& all = tree.inOrder();

  // Every class of the model gets its schema key up front, so that references resolve; the
  // document holds those in scope and those they reach.
  std::map<std::string, std::string> keyById, keyByName;
  std::set<std::string> usedKeys;
  Scope inScope;
  int n = 0;
  for (const Json* e : all) {
    const std::string& type = textRef(*e, "type");
    if (type == kind::Class || type == "Interface") {
      const std::string key = schemaKey(textRef(*e, "name"), ++n, usedKeys);
      keyById[textRef(*e, "id")] = key;
      keyByName.emplace(trimmed(textRef(*e, "name")), key);
      if (scope.covers(textRef(*e, "id"))) inScope.classes.push_back(e);
    } else if (type == kRestResource && scope.covers(textRef(*e, "id"))) {
      inScope.resources.push_back(e);
    }
  }

  // The class each resource is linked to, by the first relationship between them.
  std::map<std::string, std::string> linked;
  std::set<std::string> resourceIds;
  for (const Json* r : inScope.resources) resourceIds.insert(textRef(*r, "id"));
  for (const Json* e : all) {
    const std::string& from = textRef(*e, "from");
    const std::string& to = textRef(*e, "to");
    if (from.empty() || to.empty()) continue;
    if (resourceIds.count(from) && keyById.count(to)) linked.emplace(from, to);
    else if (resourceIds.count(to) && keyById.count(from)) linked.emplace(to, from);
  }

  OpenApiDocument out;
  Ordered doc;
  doc["openapi"] = "3.0.3";
  const std::string project = trimmed(text(model.meta, "name"));
  Ordered info;
  info["title"] = project.empty() ? std::string("Kestrova") : project;
  info["version"] = "1.0.0";
  if (diagramId)
    if (const Json* d = model.diagrams.find(*diagramId)) info["description"] = textRef(*d, "name");
  doc["info"] = info;

  std::set<std::string> wanted; // class ids whose schemas the document needs
  for (const Json* c : inScope.classes) wanted.insert(textRef(*c, "id"));

  Ordered paths = Ordered::object();
  std::set<std::string> operationIds;
  static const std::set<std::string> methods = {"get", "put", "post", "delete", "options", "head", "patch", "trace"};
  for (const Json* r : inScope.resources) {
    ++out.resources;
    std::string method = lowerAscii(trimmed(textRef(*r, "method")));
    if (!methods.count(method)) method = "get";
    const PathTemplate path = pathTemplate(textRef(*r, "uri"));
    if (paths.contains(path.path) && paths[path.path].contains(method)) continue; // one operation per method and path
    Ordered op;
    op["operationId"] = operationIdOf(method, path.path, operationIds);
    const std::string summary = trimmed(textRef(*r, "summary"));
    op["summary"] = summary.empty() ? textRef(*r, "name") : summary;
    const std::string doc = trimmed(textRef(*r, "doc"));
    if (!doc.empty()) op["description"] = doc;
    if (!path.params.empty()) {
      Ordered params = Ordered::array();
      for (const std::string& p : path.params)
        params.push_back({{"name", p}, {"in", "path"}, {"required", true}, {"schema", {{"type", "string"}}}});
      op["parameters"] = params;
    }
    const auto link = linked.find(textRef(*r, "id"));
    const bool hasClass = link != linked.end();
    if (hasClass) wanted.insert(link->second);
    if (hasClass && (method == "post" || method == "put" || method == "patch")) {
      Ordered body;
      body["required"] = true;
      body["content"]["application/json"]["schema"] = schemaRef(keyById[link->second]);
      op["requestBody"] = body;
    }
    Ordered response;
    std::string code = "200";
    if (method == "post") code = "201";
    if (method == "delete") code = "204";
    response["description"] = code == "201" ? "Created" : code == "204" ? "No Content" : "OK";
    if (hasClass && code != "204" && method != "head" && method != "options")
      response["content"]["application/json"]["schema"] = schemaRef(keyById[link->second]);
    op["responses"][code] = response;
    paths[path.path][method] = op;
    out.operationElements[apiOperationKey(method, path.path)] = textRef(*r, "id");
    ++out.operations;
  }
  doc["paths"] = paths;

  // The schemas: those wanted, then the classes their attributes reach, in model order.
  std::map<std::string, std::string> idByRef;
  for (const auto& [classId, key] : keyById) idByRef["#/components/schemas/" + key] = classId;
  std::map<std::string, Ordered> schemas;
  std::vector<std::string> pending(wanted.begin(), wanted.end());
  std::set<std::string> done;
  while (!pending.empty()) {
    const std::string id = pending.back();
    pending.pop_back();
    if (!done.insert(id).second) continue;
    const Json* cls = model.elements.find(id);
    if (!cls) continue;
    Ordered schema;
    schema["type"] = "object";
    const std::string& name = textRef(*cls, "name");
    if (name != keyById[id]) schema["title"] = name;
    const std::string doc = trimmed(textRef(*cls, "doc"));
    if (!doc.empty()) schema["description"] = doc;
    Ordered props = Ordered::object();
    for (const Json* a : tree.children(id)) {
      if (textRef(*a, "type") != kind::Attribute || trimmed(textRef(*a, "name")).empty()) continue;
      const Json s = attributeSchema(textRef(*a, "dataType"), keyByName);
      // Follow references to classes outside the scope so that every reference resolves.
      std::set<std::string> refs;
      collectRefs(s, refs);
      for (const std::string& r : refs) {
        const auto target = idByRef.find(r);
        if (target != idByRef.end()) pending.push_back(target->second);
      }
      props[textRef(*a, "name")] = Ordered::parse(s.dump());
    }
    if (!props.empty()) schema["properties"] = props;
    schemas[id] = schema;
  }
  if (!schemas.empty()) {
    Ordered list = Ordered::object();
    for (const Json* e : all) {
      const auto it = schemas.find(textRef(*e, "id"));
      if (it == schemas.end()) continue;
      list[keyById[it->first]] = it->second;
      out.schemaElements[keyById[it->first]] = it->first;
    }
    doc["components"]["schemas"] = list;
  }
  out.document = std::move(doc);
  return out;
}

Json openApiAnswer(const Model& model, const std::optional<std::string>& diagramId, bool json) {
  const OpenApiDocument d = openApiDocument(model, diagramId);
  const std::string text = json ? d.document.dump(2, ' ', false, Ordered::error_handler_t::replace) + "\n" : yamlText(d.document);
  return {{"text", text}, {"resources", d.resources}, {"operations", d.operations}};
}

} // namespace kestrova
