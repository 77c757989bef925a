/*
 * Boils an OpenAPI document down to the facts its callers depend on, in a tree with a fixed
 * layout. apiContract walks the paths and then the component schemas, and hands each schema it
 * meets to shape, which looks through a reference with resolved before copying anything. Absent
 * keys become empty values, so a key left out and a key written empty read the same.
 */
#include "ApiContract.h"

namespace kestrova {
namespace {

const char* const kMethods[] = {"get", "put", "post", "delete", "patch", "head", "options", "trace"};

// The last part of the reference is what counts: "#/components/schemas/Order" becomes the pointer
// "/components/schemas/Order". An unknown name gives the empty object, which is static because a
// reference to it is returned.
const Json& resolved(const Json& doc, const Json& schema) {
  if (!schema.is_object() || !schema.contains("$ref") || !schema["$ref"].is_string()) return schema;
  const std::string ref = schema["$ref"];
  static const Json none = Json::object();
  const Json::json_pointer at("/components/schemas/" + ref.substr(ref.rfind('/') + 1));
  return doc.contains(at) ? doc.at(at) : none;
}

Json shape(const Json& doc, const Json& schema, int depth = 0) {
  const Json& s = resolved(doc, schema);
  Json out = {{"type", s.value("type", "")}, {"format", s.value("format", "")}, {"enum", s.value("enum", Json::array())}};
  // The limit ends a schema whose items lead back to itself: the call at depth 8 leaves items out.
  if (s.contains("items") && depth < 8) out["items"] = shape(doc, s["items"], depth + 1);
  return out;
}

} // namespace

Json apiContract(const Json& doc) {
  Json operations = Json::object();
  // Kept in a named value because items() refers to its object, and a temporary would be gone
  // before the loop body ran.
  const Json paths = doc.value("paths", Json::object());
  for (const auto& [path, item] : paths.items())
    for (const char* method : kMethods) {
      if (!item.contains(method)) continue;
      const Json& op = item[method];
      Json params = Json::object();
      for (const Json& p : op.value("parameters", Json::array()))
        params[p.value("in", "") + " " + p.value("name", "")] = {{"required", p.value("required", false)},
                                                                  {"schema", shape(doc, p.value("schema", Json::object()))}};
      Json responses = Json::object();
      const Json answers = op.value("responses", Json::object());
      for (const auto& [code, r] : answers.items()) {
        const Json& content = r.value("content", Json::object());
        // The first media type stands for the whole response; a response without content gives
        // null.
        responses[code] = content.empty() ? Json() : shape(doc, content.begin().value().value("schema", Json::object()));
      }
      operations[std::string(method) + " " + path] = {
          {"operationId", op.value("operationId", "")}, {"parameters", params}, {"responses", responses}};
    }
  Json schemas = Json::object();
  const Json all = doc.value("/components/schemas"_json_pointer, Json::object());
  for (const auto& [name, s] : all.items()) {
    Json props = Json::object();
    const Json properties = s.value("properties", Json::object());
    for (const auto& [prop, p] : properties.items()) props[prop] = shape(doc, p);
    schemas[name] = props;
  }
  return {{"title", doc.value("/info/title"_json_pointer, Json(""))},
          {"version", doc.value("/info/version"_json_pointer, Json(""))},
          {"operations", operations},
          {"schemas", schemas}};
}

} // namespace kestrova
