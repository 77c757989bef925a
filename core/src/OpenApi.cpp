/*
 * Turns REST resources and classes of the model into an OpenAPI document, for one diagram or the
 * whole project. openApiDocument gives every class a schema key, links resources to classes,
 * builds one operation per method and path, and then writes the schemas. That order matters:
 * references are made from the keys, and the classes that operations call for are known once the
 * paths are done. keptContract writes what a resource has stored; when nothing is stored, the
 * method and the linked class decide. openApiAnswer renders the result as JSON or YAML text.
 */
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

// Compares ASCII ranges directly, so the result does not depend on the locale and the bytes of a
// multi-byte UTF-8 character are refused.
bool alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Schema keys may hold only letters, digits, ".", "-" and "_".
std::string schemaKey(const std::string& name, int n, std::set<std::string>& used) {
  // A run of other characters becomes one "_", and such a run at the start or end leaves nothing:
  // " Order  Line!" gives "Order_Line".
  std::string key;
  for (char c : name) {
    if (alnum(c) || c == '.' || c == '-' || c == '_') key += c;
    else if (!key.empty() && key.back() != '_') key += '_';
  }
  while (!key.empty() && key.back() == '_') key.pop_back();
  // A name such as "--" passes the filter yet says nothing, and a name wholly in Korean leaves an
  // empty key. Both fall back to the number, for example "Schema3".
  bool meaningful = false;
  for (char c : key) meaningful = meaningful || alnum(c);
  if (!meaningful) key = "Schema" + std::to_string(n);
  std::string unique = key;
  // Numbering starts at 2 and skips keys already taken, so a second "Order" becomes "Order_2", or
  // "Order_3" if a class had that name before it.
  for (int k = 2; used.count(unique); ++k) unique = key + "_" + std::to_string(k);
  used.insert(unique);
  return unique;
}

// path starts with "/", and the names in params are exactly the ones that stand in braces in it,
// in the same order and without repeats.
struct PathTemplate {
  std::string path;
  std::vector<std::string> params, query; // path parameters; query parameters written "name={name}"
};

// Takes an unsigned char so that the shift gives an index from 0 to 15; a space, 0x20, becomes
// "%20".
std::string percent(unsigned char c) {
  static const char* hex = "0123456789ABCDEF";
  return std::string("%") + hex[c >> 4] + hex[c & 15];
}

// The query of a URI: pieces "name={name}" are query parameters; any other piece ("a=true")
// stays in the path key, so that two resources that differ only there stay two operations.
std::string queryPart(const std::string& query, std::vector<std::string>& params) {
  std::string kept;
  size_t start = 0;
  // The bound includes the size so that the last piece is handled too; then start moves past the
  // end and the loop stops. For "id={id}&a=true" params gets "id" and "a=true" is returned. Empty
  // pieces, as in "a=1&&b=2", are dropped.
  while (start <= query.size()) {
    const size_t amp = std::min(query.find('&', start), query.size());
    const std::string piece = query.substr(start, amp - start);
    const size_t eq = piece.find('=');
    const std::string name = piece.substr(0, eq);
    if (eq != std::string::npos && !name.empty() && piece.substr(eq + 1) == "{" + name + "}") params.push_back(name);
    else if (!piece.empty()) kept += (kept.empty() ? "" : "&") + piece;
    start = amp + 1;
  }
  return kept;
}

// The resource's URI as a path key: leading "/", no fragment, spaces and control characters
// escaped, "{name}" kept as a parameter (a repeated name gets a number), any other brace escaped.
PathTemplate pathTemplate(const std::string& uri) {
  std::string raw = trimmed(uri);
  // The fragment goes first, so a "?" behind the "#" is not taken for the start of a query.
  const size_t hash = raw.find('#');
  if (hash != std::string::npos) raw.erase(hash);
  PathTemplate out;
  const size_t question = raw.find('?');
  if (question != std::string::npos) {
    const std::string kept = queryPart(raw.substr(question + 1), out.query);
    raw.erase(question);
    if (!kept.empty()) raw += "?" + kept;
  }
  std::set<std::string> seen;
  out.path = "/";
  // out.path already holds the leading slash, so one in the input is skipped: "pets" and "/pets"
  // give the same key, and an empty URI gives "/".
  size_t i = raw.empty() || raw[0] != '/' ? 0 : 1;
  for (; i < raw.size(); ++i) {
    // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass the test for control
    // characters below; unsigned, it reaches the last branch and is kept as it is.
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '{') {
      const size_t close = raw.find('}', i + 1);
      const std::string name = close == std::string::npos ? "" : raw.substr(i + 1, close - i - 1);
      // A name that is empty, unclosed, padded with spaces or holds "{" or "/" is no parameter;
      // then just this brace is escaped and the scan goes on with the next character.
      // "/a/{id}/b/{id}" becomes "/a/{id}/b/{id_2}".
      if (!name.empty() && name.find_first_of("{/") == std::string::npos && trimmed(name) == name) {
        std::string unique = name;
        for (int k = 2; seen.count(unique); ++k) unique = name + "_" + std::to_string(k);
        seen.insert(unique);
        out.params.push_back(unique);
        out.path += "{" + unique + "}";
        // Stops on the closing brace, and the loop's own step moves past it; otherwise that brace
        // would be escaped as a stray one.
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

// The resource's name when it reads as an operation id (as an imported document's did), else
// one made of the method and the path.
std::string operationIdOf(const std::string& name, const std::string& method, const std::string& path,
                          std::set<std::string>& used) {
  bool word = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (char c : name) word = word && (alnum(c) || c == '_' || c == '-' || c == '.');
  // The insert both tests and claims the name, so a second resource with the same name falls
  // through to the id made from the method and path.
  if (word && used.insert(name).second) return name;
  // Starting from the method, which the caller has checked to be a known one, keeps id from being
  // empty, so back() is valid and the trimming loop stops at a letter. "get" with "/pets/{id}"
  // gives "get_pets_id".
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

// The same prefix is written out in attributeSchema and in both places where openApiDocument
// matches references to classes. They have to change together, or referenced classes would no
// longer be found.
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
  // The lookup is exact, so the caller must pass lower case. A type not in the table gives null,
  // which attributeSchema turns into a string schema.
  const auto it = table.find(lower);
  return it == table.end() ? Json() : it->second;
}

// Walks the whole value, nested objects and arrays included, and gathers each distinct "$ref"
// string once.
void collectRefs(const Json& schema, std::set<std::string>& into) {
  if (schema.is_object()) {
    const auto it = schema.find("$ref");
    if (it != schema.end() && it->is_string()) into.insert(it->get<std::string>());
    for (const auto& [key, value] : schema.items()) collectRefs(value, into);
  } else if (schema.is_array()) {
    for (const Json& v : schema) collectRefs(v, into);
  }
}

// The schema of a parameter or body type the resource keeps; enum values go on the value or on
// the items of an array.
Json typedSchema(const std::string& type, const Json& values, const std::map<std::string, std::string>& classes) {
  Json schema = attributeSchema(type, classes);
  if (values.is_array() && !values.empty()) {
    // For "string[]" the values belong to the items, since the array itself is not one of them. A
    // reference gets no enum, because OpenAPI 3.0 ignores members beside "$ref".
    Json& at = schema.contains("items") ? schema["items"] : schema;
    if (!at.contains("$ref")) at["enum"] = values;
  }
  return schema;
}

// Goes through text because Json and Ordered are different types; the members keep the order in
// which j writes them.
Ordered ordered(const Json& j) { return Ordered::parse(j.dump()); }

// The class a kept type names ("Pet", "List<Pet>", "Pet[]"), and the type naming another in its
// place with the same shape.
std::string namedClass(const std::string& type) {
  const std::string t = trimmed(type);
  // The 6 covers "List<" and ">": "List<Pet>" has 9 characters and leaves 3. One layer is removed,
  // so "Pet[][]" gives "Pet[]", which then matches no ordinary class name. renamedClass has to
  // test the same shapes in the same order, or the type would change its form.
  if (t.rfind("List<", 0) == 0 && t.back() == '>') return trimmed(t.substr(5, t.size() - 6));
  if (t.size() > 2 && t.compare(t.size() - 2, 2, "[]") == 0) return trimmed(t.substr(0, t.size() - 2));
  return t;
}
std::string renamedClass(const std::string& type, const std::string& to) {
  const std::string t = trimmed(type);
  if (t.rfind("List<", 0) == 0 && t.back() == '>') return "List<" + to + ">";
  if (t.size() > 2 && t.compare(t.size() - 2, 2, "[]") == 0) return to + "[]";
  return to;
}

// The class an operation answers (its first success response naming one) or else takes follows
// the resource's link, which the diagram shows and the document pane edits: another linked class
// takes its place.
void followLink(Json& r, const std::string& linked, const std::map<std::string, std::string>& classes) {
  const auto names = [&](const Json& body) {
    return body.is_object() && body.contains("type") && body["type"].is_string() && classes.count(namedClass(body["type"]));
  };
  // Points into r, so the type can be replaced in place. The first response whose code begins with
  // 2 and whose type names a known class wins, and the request is looked at just when there is
  // none.
  Json* at = nullptr;
  if (r.contains("responses") && r["responses"].is_array())
    for (Json& a : r["responses"])
      if (!at && text(a, "code").rfind('2', 0) == 0 && names(a)) at = &a;
  if (!at && r.contains("request") && names(r["request"])) at = &r["request"];
  // Without a link, or with one to the class already named, the stored type stands. Otherwise
  // "List<Pet>" linked to Cat becomes "List<Cat>".
  if (!at || linked.empty() || namedClass((*at)["type"]) == linked) return;
  (*at)["type"] = renamedClass((*at)["type"], linked);
}

// The operation's parameters, request body and responses as the resource keeps them (an
// imported document's); false when it keeps none, and the writer makes them from the method.
bool keptContract(Json r, const std::string& linked, const PathTemplate& path,
                  const std::map<std::string, std::string>& classes, Ordered& op) {
  const bool kept = r.contains("params") || r.contains("request") || r.contains("responses");
  // r was passed by value, so this changes a copy and the resource in the model keeps its stored
  // type.
  followLink(r, linked, classes);
  Ordered params = Ordered::array();
  // Entries in written combine place and name, so a header "id" does not stop the path parameter
  // "id" from being added.
  std::set<std::string> inPath(path.params.begin(), path.params.end()), written;
  if (r.contains("params") && r["params"].is_array())
    for (const Json& p : r["params"]) {
      const std::string name = text(p, "name"), in = text(p, "in");
      if (in == "path" && !inPath.count(name)) continue; // the URI no longer names it
      if (in == "formData") continue;                     // a Swagger form field: no parameter here
      Ordered o;
      o["name"] = name;
      o["in"] = in;
      if (!text(p, "description").empty()) o["description"] = text(p, "description");
      // OpenAPI demands that a path parameter be required, whatever the resource has stored.
      o["required"] = in == "path" || flag(p, "required");
      o["schema"] = ordered(typedSchema(text(p, "type"), p.value("enum", Json()), classes));
      params.push_back(o);
      written.insert(in + " " + name);
    }
  for (const std::string& p : path.params)
    if (!written.count("path " + p))
      params.push_back({{"name", p}, {"in", "path"}, {"required", true}, {"schema", {{"type", "string"}}}});
  for (const std::string& q : path.query)
    if (!written.count("query " + q)) params.push_back({{"name", q}, {"in", "query"}, {"schema", {{"type", "string"}}}});
  if (!params.empty()) op["parameters"] = params;
  // The parameters are already in op by now, so the caller gets them even on false and adds just
  // the body and the response.
  if (!kept) return false;
  if (r.contains("request") && r["request"].is_object()) {
    const Json& b = r["request"];
    Ordered body;
    if (!text(b, "description").empty()) body["description"] = text(b, "description");
    body["required"] = flag(b, "required");
    body["content"]["application/json"]["schema"] = ordered(attributeSchema(text(b, "type"), classes));
    op["requestBody"] = body;
  }
  Ordered responses = Ordered::object();
  if (r.contains("responses") && r["responses"].is_array())
    for (const Json& a : r["responses"]) {
      Ordered o;
      // OpenAPI requires a description on each response, so it is written even when empty.
      o["description"] = text(a, "description");
      if (a.contains("type") && a["type"].is_string())
        o["content"]["application/json"]["schema"] = ordered(attributeSchema(text(a, "type"), classes));
      // Responses are keyed by code, so a later one with the same code replaces the earlier.
      responses[text(a, "code")] = o;
    }
  // An operation must have at least one response, so a resource that keeps just parameters gets an
  // empty default.
  if (responses.empty()) responses["default"] = {{"description", ""}};
  op["responses"] = responses;
  return true;
}

// Holds pointers taken from the element tree and owns none of the elements.
struct Scope {
  std::vector<const Json*> resources;
  std::vector<const Json*> classes; // in scope, tree order
};

} // namespace

Json attributeSchema(const std::string& typeText, const std::map<std::string, std::string>& classes) {
  const std::string type = trimmed(typeText);
  if (type.empty()) return {{"type", "string"}};
  // Tested before the generic form, so "List<Pet>[]" is an array of arrays. Each recursive call
  // gets a shorter text, which ends the recursion.
  if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0)
    return {{"type", "array"}, {"items", attributeSchema(type.substr(0, type.size() - 2), classes)}};
  const size_t open = type.find('<');
  if (open != std::string::npos && type.back() == '>') {
    const std::string outer = lowerAscii(trimmed(type.substr(0, open)));
    const std::string inner = type.substr(open + 1, type.size() - open - 2);
    if (outer == "map" || outer == "dictionary" || outer == "hashmap") {
      // The cut is at the first comma, so "Map<String, Map<String, Int>>" keeps its whole inner
      // map as the value type; the recursive call trims the space in front.
      const size_t comma = inner.find(',');
      const std::string valueType = comma == std::string::npos ? inner : inner.substr(comma + 1);
      return {{"type", "object"}, {"additionalProperties", attributeSchema(valueType, classes)}};
    }
    if (outer == "optional") return attributeSchema(inner, classes);
    // Any other outer name, such as List or Set, is taken as an array of the inner type.
    return {{"type", "array"}, {"items", attributeSchema(inner, classes)}};
  }
  // Classes come before the built-in names and match by exact case, so a model class named "Date"
  // is referenced and not turned into a date string.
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
    if (type == kind::Class || type == "Interface" || type == "Enumeration") {
      // The counter and the used keys cover classes outside the scope too, so a class has the same
      // key whichever diagram is exported.
      const std::string key = schemaKey(textRef(*e, "name"), ++n, usedKeys);
      keyById[textRef(*e, "id")] = key;
      // emplace keeps the first entry, so when two classes share a name, attribute types that name
      // it refer to the one that comes first in the tree.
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
    // The relationship may be drawn in either direction, and emplace lets later ones for the same
    // resource pass without effect.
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
    if (const Json* d = model.diagrams.find(*diagramId)) {
      info["description"] = textRef(*d, "name");
      // A diagram drawn from a document keeps that document's title, version and description.
      const Json api = d->value("api", Json());
      if (api.is_object() && !text(api, "title").empty()) {
        info["title"] = text(api, "title");
        // A missing version leaves "1.0.0" in place, while a missing description removes the
        // diagram's name set above.
        if (api.contains("version")) info["version"] = text(api, "version");
        if (api.contains("description")) info["description"] = text(api, "description");
        else info.erase("description");
      }
    }
  doc["info"] = info;

  std::set<std::string> wanted; // class ids whose schemas the document needs
  for (const Json* c : inScope.classes) wanted.insert(textRef(*c, "id"));

  Ordered paths = Ordered::object();
  std::set<std::string> operationIds;
  static const std::set<std::string> methods = {"get", "put", "post", "delete", "options", "head", "patch", "trace"};
  for (const Json* r : inScope.resources) {
    // Counted before the duplicate check, so resources can be larger than operations.
    ++out.resources;
    std::string method = lowerAscii(trimmed(textRef(*r, "method")));
    if (!methods.count(method)) method = "get";
    const PathTemplate path = pathTemplate(textRef(*r, "uri"));
    // Skipping before operationIdOf runs means a duplicate claims no operation id.
    if (paths.contains(path.path) && paths[path.path].contains(method)) continue; // one operation per method and path
    Ordered op;
    op["operationId"] = operationIdOf(textRef(*r, "name"), method, path.path, operationIds);
    const std::string summary = trimmed(textRef(*r, "summary"));
    op["summary"] = summary.empty() ? textRef(*r, "name") : summary;
    const std::string doc = trimmed(textRef(*r, "doc"));
    if (!doc.empty()) op["description"] = doc;
    const auto link = linked.find(textRef(*r, "id"));
    const bool hasClass = link != linked.end();
    if (hasClass) wanted.insert(link->second);
    const Json* linkedClass = hasClass ? model.elements.find(link->second) : nullptr;
    if (keptContract(*r, linkedClass ? trimmed(textRef(*linkedClass, "name")) : std::string(), path, keyByName, op)) {
      // Stored types can name classes outside the scope, and without this step their references
      // would point to schemas that are not written.
      std::set<std::string> refs;
      collectRefs(Json::parse(op.dump()), refs);
      for (const std::string& ref : refs)
        for (const auto& [classId, key] : keyById)
          if (ref == "#/components/schemas/" + key) wanted.insert(classId);
      paths[path.path][method] = op;
      out.operationElements[apiOperationKey(method, path.path)] = textRef(*r, "id");
      ++out.operations;
      continue;
    }
    // With nothing stored, the linked class serves as the body of the methods that send one. Its
    // key is sure to exist, because linked takes only ids found in keyById.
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
    // A 204 response and the answer to head carry no body in HTTP, so no schema is given; options
    // is treated the same way.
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
    // Ends cycles: when Order has an attribute of type Customer and Customer one of type Order,
    // each is still built once.
    if (!done.insert(id).second) continue;
    const Json* cls = model.elements.find(id);
    if (!cls) continue;
    Ordered schema;
    const bool enumeration = textRef(*cls, "type") == "Enumeration";
    schema["type"] = enumeration ? "string" : "object";
    const std::string& name = textRef(*cls, "name");
    // The title keeps the real name where the key had to differ, as with "Order Line" and
    // "Order_Line".
    if (name != keyById[id]) schema["title"] = name;
    const std::string doc = trimmed(textRef(*cls, "doc"));
    if (!doc.empty()) schema["description"] = doc;
    if (enumeration) {
      // An enumeration's attributes are its values.
      Ordered values = Ordered::array();
      for (const Json* a : tree.children(id))
        if (textRef(*a, "type") == kind::Attribute && !trimmed(textRef(*a, "name")).empty()) values.push_back(textRef(*a, "name"));
      schema["enum"] = values;
      schemas[id] = schema;
      continue;
    }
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
      // Properties are keyed by name, so of two attributes with the same name the later one's type
      // remains.
      props[textRef(*a, "name")] = Ordered::parse(s.dump());
    }
    if (!props.empty()) schema["properties"] = props;
    schemas[id] = schema;
  }
  if (!schemas.empty()) {
    Ordered list = Ordered::object();
    // The work list runs from its end and schemas is sorted by id, so this second pass over the
    // tree is what puts the schemas in model order.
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
  // The false argument leaves non-ASCII text such as Korean unescaped, and the replace handler
  // writes a replacement character for bytes that are not valid UTF-8 where this dump would
  // otherwise throw.
  const std::string text = json ? d.document.dump(2, ' ', false, Ordered::error_handler_t::replace) + "\n" : yamlText(d.document);
  return {{"text", text}, {"resources", d.resources}, {"operations", d.operations}};
}

} // namespace kestrova
