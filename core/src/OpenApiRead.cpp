/*
 * Turns a parsed OpenAPI 3 or Swagger 2.0 document into an ApiDocument, then writes that as JSON
 * for a page or as an import reading of resources and classes. Text is checked for depth, parsed
 * and passed to readDocument, which walks the paths first and the schemas second. One Reader is
 * shared by the whole walk: it follows references against the document root and gathers the
 * warnings and the list of parts not kept, which are moved into the result at the end. The path
 * walk gives an operation the name of a schema, and once the schemas are read that name links the
 * two. The functions at the end need nothing but a finished ApiDocument, or the raw reading with
 * its line spans.
 */
#include "OpenApiRead.h"

#include "AsciiText.h"
#include "CoreError.h"
#include "JsonDepth.h"
#include "Words.h"

#include <algorithm>
#include <map>
#include <set>

namespace kestrova {
namespace {

using Ordered = nlohmann::ordered_json;

// Deepest schema nesting (items in items, allOf in allOf, ...) that a type text follows.
constexpr int kMaxSchemaDepth = 16;
// Longest chain of references followed from one place.
constexpr int kMaxRefHops = 32;

// The keys of a path item that are read as operations; others, such as "parameters" or "summary",
// are not. Operations of one path come out in this order, whatever order the document has them in.
const char* const kMethods[] = {"get", "put", "post", "delete", "options", "head", "patch", "trace"};

// A missing key, a value that is not a string and an object that is not one give the same empty
// answer, so callers need no type checks of their own.
std::optional<std::string> textOf(const Ordered& o, const char* key) {
  if (!o.is_object()) return std::nullopt;
  const auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A flag counts as set just when it is a real boolean true; the string "true" or the number 1
// reads as false.
bool flagOf(const Ordered& o, const char* key) {
  if (!o.is_object()) return false;
  const auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// A missing member comes back as a shared null value, so lookups can be chained: member(member(o,
// "a"), "b") ends in null when any step fails. The result is a reference into the document, not a
// copy, so it holds only as long as the document does.
const Ordered& member(const Ordered& o, const char* key) {
  static const Ordered none;
  if (!o.is_object()) return none;
  const auto it = o.find(key);
  return it == o.end() ? none : *it;
}

// The values of an enum written on the schema itself, or on the items of an array of one.
std::vector<std::string> enumOf(const Ordered& schema) {
  const Ordered* at = &member(schema, "enum");
  if (!at->is_array()) at = &member(member(schema, "items"), "enum");
  std::vector<std::string> out;
  if (!at->is_array()) return out;
  // Values that are not strings are kept as their JSON text, so 1 becomes "1" and true becomes
  // "true". A null, which marks a nullable enum, is no value of its own.
  for (const Ordered& v : *at)
    if (!v.is_null()) out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
  return out;
}

// Undoes the escapes of a JSON pointer token: "~1" is "/" and "~0" is "~". Both are handled in one
// pass from the left, so "~01" gives "~1"; two separate replacements, "~0" first, would wrongly
// turn it into "/".
std::string unescapePointer(const std::string& token) {
  std::string out;
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
      out += token[i + 1] == '0' ? '~' : '/';
      ++i;
    } else {
      out += token[i];
    }
  }
  return out;
}

// Holds the document root by reference, so the root must outlive the reader. The pointers given
// out by pointer and resolve lead into that root and must not be used after it is gone.
class Reader {
public:
  explicit Reader(const Ordered& root) : root_(root) {}

  std::vector<std::string> warnings;

  // The value a local reference points at; nothing (and a warning) for any other reference or
  // one that leads nowhere.
  const Ordered* pointer(const std::string& ref) {
    if (ref.rfind("#/", 0) != 0) {
      warn(L("문서 밖을 가리키는 참조는 따르지 않습니다: {0}", {ref}));
      return nullptr;
    }
    const Ordered* at = &root_;
    // Starts after "#/". The loop runs while start is at most the length, so that a reference
    // ending in "/" still gets its last, empty token looked up as a key.
    std::size_t start = 2;
    while (start <= ref.size()) {
      const std::size_t slash = ref.find('/', start);
      const std::string token = unescapePointer(ref.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
      if (at->is_object()) {
        const auto it = at->find(token);
        if (it == at->end()) at = nullptr;
        else at = &*it;
      } else if (at->is_array() && !token.empty() && token.find_first_not_of("0123456789") == std::string::npos &&
                 token.size() < 9 && std::stoul(token) < at->size()) {
        // An array step takes digits alone and at most eight of them, so the number is at most
        // 99999999 and std::stoul can neither throw nor overflow.
        at = &(*at)[std::stoul(token)];
      } else {
        at = nullptr;
      }
      // This must come before the next turn, which would read through the null pointer.
      if (!at) break;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    if (!at) warn(L("참조가 가리키는 것이 없습니다: {0}", {ref}));
    return at;
  }

  // Follows a chain of "$ref" objects to the value at its end; a cycle or an unknown target
  // gives nothing.
  const Ordered* resolve(const Ordered& value) {
    // A value without "$ref" is returned as it is, so callers may pass anything, also the null
    // that member gives for a missing key; they still have to check the type of what comes back.
    const Ordered* at = &value;
    std::set<std::string> seen;
    for (int hop = 0; hop < kMaxRefHops; ++hop) {
      const auto ref = textOf(*at, "$ref");
      if (!ref) return at;
      // The texts of the references are compared: A to B to A stops when A's text turns up again.
      if (!seen.insert(*ref).second) {
        warn(L("참조가 돌고 돕니다: {0}", {*ref}));
        return nullptr;
      }
      at = pointer(*ref);
      if (!at) return nullptr;
    }
    warn(L("참조가 너무 길게 이어집니다"));
    return nullptr;
  }

  // The schema name a reference names: the last part of a local reference.
  static std::string refName(const std::string& ref) {
    const std::size_t slash = ref.rfind('/');
    return unescapePointer(slash == std::string::npos ? ref : ref.substr(slash + 1));
  }

  // The type text shown on the page ("string", "integer(int64)", "Order[]", "map<string, Tag>").
  std::string typeText(const Ordered& schema, int depth = 0) {
    // References are named here, not entered, so a schema that refers to itself cannot loop; the
    // depth limit covers schemas nested in place. Missing items of an array arrive here as null
    // and read as "object", which makes "object[]".
    if (depth > kMaxSchemaDepth || !schema.is_object()) return "object";
    if (const auto ref = textOf(schema, "$ref")) {
      if (ref->rfind("#/", 0) != 0) {
        warn(L("문서 밖을 가리키는 참조는 따르지 않습니다: {0}", {*ref}));
        return "object";
      }
      return refName(*ref);
    }
    // Combinations are tried before "type", so a schema with both shows its parts. An allOf of a
    // reference to Pet and a plain string gives "Pet & string"; the same parts under oneOf give
    // "Pet | string". An empty list is passed over.
    for (const char* combine : {"allOf", "oneOf", "anyOf"}) {
      const Ordered& parts = member(schema, combine);
      if (!parts.is_array() || parts.empty()) continue;
      std::string out;
      const char* join = std::string(combine) == "allOf" ? " & " : " | ";
      for (const Ordered& part : parts) out += (out.empty() ? "" : join) + typeText(part, depth + 1);
      return out;
    }
    std::string type;
    const Ordered& t = member(schema, "type");
    if (t.is_string()) type = t.get<std::string>();
    else if (t.is_array())
      for (const Ordered& v : t)
        if (v.is_string() && v.get<std::string>() != "null") type = v.get<std::string>();
    if (type == "array") return typeText(member(schema, "items"), depth + 1) + "[]";
    if (type.empty() || type == "object") {
      // A boolean additionalProperties names no value type, so just an object here makes a map. An
      // enum without a type is shown as "string".
      const Ordered& extra = member(schema, "additionalProperties");
      if (extra.is_object()) return "map<string, " + typeText(extra, depth + 1) + ">";
      if (member(schema, "enum").is_array()) return "string";
      return "object";
    }
    if (const auto format = textOf(schema, "format")) return type + "(" + *format + ")";
    return type;
  }

  // The same type as an attribute type of the model ("String", "long", "List<Order>").
  std::string modelType(const Ordered& schema, int depth = 0) {
    // Works like typeText, but must end in one type the model can hold, so formats pick a type
    // word instead of being appended and references stay plain names.
    if (depth > kMaxSchemaDepth || !schema.is_object()) return "Object";
    if (const auto ref = textOf(schema, "$ref")) return ref->rfind("#/", 0) == 0 ? refName(*ref) : "Object";
    for (const char* combine : {"allOf", "oneOf", "anyOf"}) {
      const Ordered& parts = member(schema, combine);
      // A combination of one part is just a wrapper around it, so allOf with a single reference to
      // Pet gives "Pet". With two or more parts no single name fits and the answer is "Object".
      if (parts.is_array() && parts.size() == 1) return modelType(parts[0], depth + 1);
      if (parts.is_array() && !parts.empty()) return "Object";
    }
    const std::string type = textOf(schema, "type").value_or("");
    const std::string format = textOf(schema, "format").value_or("");
    if (type == "array") return "List<" + modelType(member(schema, "items"), depth + 1) + ">";
    if (type == "string") {
      if (format == "date") return "Date";
      if (format == "date-time") return "DateTime";
      if (format == "uuid") return "UUID";
      return "String";
    }
    // "int64" gives "long"; an integer with another format or none gives "int". In the same way a
    // number is a "double" unless its format is "float".
    if (type == "integer") return format == "int64" ? "long" : "int";
    if (type == "number") return format == "float" ? "float" : "double";
    if (type == "boolean") return "boolean";
    const Ordered& extra = member(schema, "additionalProperties");
    if (extra.is_object()) return "Map<String, " + modelType(extra, depth + 1) + ">";
    if (member(schema, "enum").is_array()) return "String";
    return "Object";
  }

  // The properties of an object schema, allOf parts merged in order (references followed).
  void properties(const Ordered& schema, std::vector<ApiProp>& into, std::set<const Ordered*>& seen, int depth = 0) {
    // Fills the list recursively. The set holds the addresses of schemas already merged, which
    // ends a cycle through allOf and takes a part reached twice just once; it has to be shared by
    // the whole recursion.
    if (depth > kMaxSchemaDepth) return;
    const Ordered* s = resolve(schema);
    if (!s || !s->is_object() || !seen.insert(s).second) return;
    const Ordered& all = member(*s, "allOf");
    // Inherited parts go first, so that the schema's own properties, added below, can replace
    // them.
    if (all.is_array())
      for (const Ordered& part : all) properties(part, into, seen, depth + 1);
    std::set<std::string> required;
    const Ordered& req = member(*s, "required");
    if (req.is_array())
      for (const Ordered& r : req)
        if (r.is_string()) required.insert(r.get<std::string>());
    const Ordered& props = member(*s, "properties");
    if (!props.is_object()) return;
    for (const auto& item : props.items()) {
      const std::string name = item.key();
      const Ordered& p = item.value();
      // The property's reference is not followed here: its type is the referenced name, and enumOf
      // finds nothing on it, so a referenced enum is not copied onto the property.
      ApiProp prop{name, typeText(p), modelType(p), required.count(name) > 0, textOf(p, "description"), enumOf(p)};
      const auto same = std::find_if(into.begin(), into.end(), [&](const ApiProp& q) { return q.name == name; });
      // A property defined again replaces the earlier one in its old position. If a part has id
      // and name and the schema redefines id, the order stays id, name, with the later id.
      if (same != into.end()) *same = std::move(prop);
      else into.push_back(std::move(prop));
    }
  }

  // A part of the document the diagram has no place for.
  void lose(const std::string& what) {
    // Repeats are dropped and the list stops at 100 entries, so callers may report the same loss
    // for every operation without checking first.
    if (notKept.size() < 100 && std::find(notKept.begin(), notKept.end(), what) == notKept.end()) notKept.push_back(what);
  }
  std::vector<std::string> notKept;

  void warn(const std::string& w) {
    if (warnings.size() < 100 && std::find(warnings.begin(), warnings.end(), w) == warnings.end()) warnings.push_back(w);
  }

private:
  const Ordered& root_;
};

// The first tag names the group; without a usable one the first path segment does. "/pets/{id}"
// gives "pets", while "/" and "/{id}" give "default", because a placeholder is no name for a
// group.
std::string groupOf(const Ordered& op, const std::string& path) {
  const Ordered& tags = member(op, "tags");
  if (tags.is_array() && !tags.empty() && tags[0].is_string() && !tags[0].get<std::string>().empty())
    return tags[0].get<std::string>();
  std::size_t a = path.find_first_not_of('/');
  if (a == std::string::npos) return "default";
  const std::size_t b = path.find('/', a);
  const std::string first = path.substr(a, b == std::string::npos ? std::string::npos : b - a);
  return first.empty() || first[0] == '{' ? "default" : first;
}

// The first schema of a media-type map (application/json first) in OpenAPI 3.
const Ordered* contentSchema(const Ordered& content) {
  if (!content.is_object() || content.empty()) return nullptr;
  const auto json = content.find("application/json");
  // Without JSON the first media type in the document's own order is taken; the ordered JSON type
  // keeps that order, where the plain one would sort by name.
  const Ordered& media = json != content.end() ? *json : content.begin().value();
  const Ordered& schema = member(media, "schema");
  return schema.is_object() ? &schema : nullptr;
}

// The schema name an operation answers or takes: a reference, or the items of an array of one.
std::string schemaNameOf(const Ordered* schema) {
  // Gives an empty name for a schema written in place, since there is nothing to link to. {"type":
  // "array", "items": {"$ref": "#/components/schemas/Order"}} gives "Order", the same as a direct
  // reference.
  if (!schema) return {};
  if (const auto ref = textOf(*schema, "$ref")) return ref->rfind("#/", 0) == 0 ? Reader::refName(*ref) : "";
  if (textOf(*schema, "type").value_or("") == "array") {
    const Ordered& items = member(*schema, "items");
    if (const auto ref = textOf(items, "$ref")) return ref->rfind("#/", 0) == 0 ? Reader::refName(*ref) : "";
  }
  return {};
}

// A body written in place with properties of its own: the diagram keeps only its type word.
void unnamed(Reader& r, const std::string& key, const Ordered& schema) {
  const Ordered& items = member(schema, "items");
  // For an array the items are looked at, since that is where the properties of an element stand.
  // A reference is not a loss: its schema is read under its own name.
  const Ordered& at = textOf(schema, "type").value_or("") == "array" ? items : schema;
  if (!textOf(at, "$ref") && member(at, "properties").is_object() && !member(at, "properties").empty())
    r.lose(L("{0}: 이름 없는 스키마", {key}));
}

// Collects one operation, with the path item passed in for the parameters it shares with its
// neighbours. The method is kept as the lower-case key it was found under, while the key has it in
// capitals: "get" and "/pets" give "GET /pets".
ApiOperation readOperation(Reader& r, bool swagger, const std::string& path, const std::string& method,
                           const Ordered& op, const Ordered& pathItem) {
  ApiOperation out;
  out.method = method;
  out.path = path;
  out.key = apiOperationKey(method, path);
  out.group = groupOf(op, path);
  out.operationId = textOf(op, "operationId");
  out.summary = textOf(op, "summary");
  out.description = textOf(op, "description");
  out.deprecated = flagOf(op, "deprecated");
  std::string requestSchema, responseSchema;

  // Path-level parameters first; an operation's own one of the same name and place wins.
  std::vector<const Ordered*> params;
  for (const Ordered* list : {&member(pathItem, "parameters"), &member(op, "parameters")}) {
    if (!list->is_array()) continue;
    for (const Ordered& p : *list) {
      const Ordered* resolved = r.resolve(p);
      if (!resolved || !resolved->is_object()) continue;
      // References are resolved before this comparison, so a parameter written in place can
      // replace a shared one that was referenced. The name alone is not enough: "id" in the path
      // and "id" in the query are two parameters.
      const auto same = std::find_if(params.begin(), params.end(), [&](const Ordered* q) {
        return textOf(*q, "name") == textOf(*resolved, "name") && textOf(*q, "in") == textOf(*resolved, "in");
      });
      if (same != params.end()) *same = resolved;
      else params.push_back(resolved);
    }
  }
  for (const Ordered* p : params) {
    const std::string in = textOf(*p, "in").value_or("");
    const Ordered& schema = member(*p, "schema");
    // Swagger 2.0 sends the body as a parameter with "in" set to "body". It becomes the request,
    // as requestBody does below, and is left out of the parameter list.
    if (swagger && in == "body") {
      out.request = ApiBody{r.typeText(schema), r.modelType(schema), flagOf(*p, "required"), textOf(*p, "description")};
      requestSchema = schemaNameOf(schema.is_object() ? &schema : nullptr);
      continue;
    }
    // Swagger 2.0 keeps the type on the parameter itself.
    const Ordered& typed = schema.is_object() ? schema : *p;
    // Resolved for the enum values below and for the warning a broken reference leaves. Values are
    // taken just from a type written in place; a referenced one is shown by name.
    const Ordered* resolvedType = r.resolve(typed);
    out.params.push_back(ApiParam{textOf(*p, "name").value_or(""), in, r.typeText(typed), r.modelType(typed),
                                  flagOf(*p, "required"), textOf(*p, "description"),
                                  resolvedType && !textOf(typed, "$ref") ? enumOf(*resolvedType) : std::vector<std::string>()});
  }
  if (!swagger) {
    // A missing requestBody reaches resolve as null and comes back as a null value, not a null
    // pointer, so the object test is what skips it. A body without a usable schema is still
    // recorded, with type "object".
    if (const Ordered* body = r.resolve(member(op, "requestBody")); body && body->is_object()) {
      const Ordered* schema = contentSchema(member(*body, "content"));
      out.request = ApiBody{schema ? r.typeText(*schema) : "object", schema ? r.modelType(*schema) : "Object",
                            flagOf(*body, "required"), textOf(*body, "description")};
      requestSchema = schemaNameOf(schema);
      if (schema) unnamed(r, out.key, *schema);
    }
  }
  const Ordered& responses = member(op, "responses");
  if (responses.is_object())
    for (const auto& [code, value] : responses.items()) {
      // Keys starting with "x-" are extensions, not status codes.
      if (code.rfind("x-", 0) == 0) continue;
      const Ordered* resp = r.resolve(value);
      if (!resp || !resp->is_object()) continue;
      const Ordered* schema = swagger ? (member(*resp, "schema").is_object() ? &member(*resp, "schema") : nullptr)
                                      : contentSchema(member(*resp, "content"));
      ApiResponse response{code, textOf(*resp, "description"), std::nullopt, std::nullopt};
      if (schema) response.type = r.typeText(*schema), response.modelType = r.modelType(*schema), unnamed(r, out.key, *schema);
      if (member(*resp, "headers").is_object() && !member(*resp, "headers").empty())
        r.lose(L("{0}: 응답 헤더", {out.key}));
      if (member(*resp, "links").is_object() && !member(*resp, "links").empty()) r.lose(L("{0}: 응답 링크", {out.key}));
      // The first 2xx answer that names a schema wins. A "201" without a body leaves the name
      // empty, so a later "202" can still set it; "default" and error codes are not considered.
      if (responseSchema.empty() && !code.empty() && code[0] == '2') responseSchema = schemaNameOf(schema);
      out.responses.push_back(std::move(response));
    }
  // The answer goes before the request. A post that takes NewPet and returns Pet is linked to Pet;
  // with a bare 204 it is linked to NewPet.
  out.schema = responseSchema.empty() ? requestSchema : responseSchema;
  if (out.deprecated) r.lose(L("{0}: deprecated", {out.key}));
  if (member(op, "security").is_array()) r.lose("security");
  if (member(op, "callbacks").is_object()) r.lose(L("{0}: callbacks", {out.key}));
  if (member(op, "tags").is_array() && !member(op, "tags").empty()) r.lose("tags");
  return out;
}

// Throws a CoreError when the document cannot be read at all: no object at the top, no version
// entry or an unsupported one. Smaller faults below that, such as a broken reference, become
// warnings and reading goes on.
ApiDocument readDocument(const Ordered& root) {
  if (!root.is_object()) throw CoreError(L("OpenAPI 문서가 아닙니다: 맨 위가 객체가 아닙니다"));
  ApiDocument out;
  bool swagger = false;
  if (const auto v = textOf(root, "openapi")) {
    if (v->rfind("3.", 0) != 0) throw CoreError(L("지원하지 않는 OpenAPI 버전입니다: {0}", {*v}));
    // The spec keeps the full version and the kind a short one: "3.1.0" gives "OpenAPI 3.1.0" and
    // "OpenAPI 3.1".
    out.spec = "OpenAPI " + *v;
    out.kind = v->rfind("3.1", 0) == 0 ? "OpenAPI 3.1" : "OpenAPI 3.0";
  } else if (const auto s = textOf(root, "swagger")) {
    if (*s != "2.0") throw CoreError(L("지원하지 않는 Swagger 버전입니다: {0}", {*s}));
    swagger = true;
    out.spec = "Swagger 2.0";
    out.kind = "Swagger 2.0";
  } else {
    throw CoreError(L("OpenAPI 3 나 Swagger 2.0 문서가 아닙니다: 'openapi' 나 'swagger' 항목이 없습니다"));
  }
  const Ordered& info = member(root, "info");
  out.title = textOf(info, "title").value_or("");
  out.version = textOf(info, "version");
  out.description = textOf(info, "description");

  Reader r(root);
  const Ordered& paths = member(root, "paths");
  if (paths.is_object())
    for (const auto& [path, item] : paths.items()) {
      const Ordered* pathItem = r.resolve(item);
      if (!pathItem || !pathItem->is_object()) continue;
      for (const char* method : kMethods) {
        const Ordered& op = member(*pathItem, method);
        // The whole path item goes along because its shared parameters belong to the operation
        // too.
        if (op.is_object()) out.operations.push_back(readOperation(r, swagger, path, method, op, *pathItem));
      }
    }
  const Ordered& schemas = swagger ? member(root, "definitions") : member(member(root, "components"), "schemas");
  // Positions are stored instead of pointers, because the schema list still grows and may move its
  // elements.
  std::map<std::string, std::size_t> schemaAt;
  if (schemas.is_object())
    for (const auto& [name, value] : schemas.items()) {
      ApiSchema schema{name, textOf(value, "description"), {}, {}, std::nullopt};
      // A fresh set for each schema: a base used by both Cat and Dog has to be merged into both,
      // and a set kept across schemas would leave it out of the second.
      std::set<const Ordered*> seen;
      r.properties(value, schema.props, seen);
      // Just a schema that is itself an enum, with no properties, gets values here, which later
      // makes it an enumeration and not a class. An array of enum values does not count, though
      // enumOf would read one.
      if (const Ordered* s = r.resolve(value); s && member(*s, "enum").is_array() && !member(*s, "properties").is_object())
        schema.enumValues = enumOf(*s);
      for (const ApiProp& p : schema.props)
        if (p.required) {
          // One note per schema is enough, hence the break after the first required property.
          r.lose(L("{0}: 필수 속성 표시", {name}));
          break;
        }
      schemaAt[name] = out.schemas.size();
      out.schemas.push_back(std::move(schema));
    }
  // Runs after the schemas are read, since operations were read first and know just a name. A name
  // that is not among the schemas is left without a link.
  for (const ApiOperation& op : out.operations) {
    const auto at = schemaAt.find(op.schema);
    if (at != schemaAt.end()) out.schemas[at->second].operations.push_back(op.key);
  }
  for (const char* part : {"servers", "host", "basePath", "security", "tags", "externalDocs"})
    if (root.contains(part)) r.lose(part);
  if (member(member(root, "components"), "securitySchemes").is_object() || member(root, "securityDefinitions").is_object())
    r.lose("security");
  for (const char* part : {"contact", "license", "termsOfService"})
    if (info.contains(part)) r.lose(std::string("info.") + part);
  // Moved out last: both passes above may still add to these lists.
  out.warnings = std::move(r.warnings);
  out.notKept = std::move(r.notKept);
  return out;
}

// Leaves the key out when there is no value, so readers of the JSON see a missing key and not a
// null or an empty string.
void putOptional(Json& o, const char* key, const std::optional<std::string>& v) {
  if (v) o[key] = *v;
}

} // namespace

// The one place that builds the key, shared by the operations and the line spans so that the two
// match. Capitals make "get" and "GET" the same operation.
std::string apiOperationKey(const std::string& method, const std::string& path) { return upperAscii(method) + " " + path; }

ApiDocument readApiDocument(const std::string& jsonText) {
  // The depth is measured on the text, before the parser builds any value from it.
  if (!jsonDepthWithin(jsonText)) throw CoreError(L("문서가 {0}단계보다 깊게 겹쳐 있습니다", {std::to_string(kMaxJsonDepth)}));
  // The false turns exceptions off, so bad JSON comes back as a discarded value, which is tested
  // next and reported as a CoreError like the other failures.
  const Ordered root = Ordered::parse(jsonText, nullptr, false);
  if (root.is_discarded()) throw CoreError(L("문서를 JSON 으로 읽지 못했습니다"));
  return readDocument(root);
}

ApiDocument readApiValue(const Ordered& root) { return readDocument(root); }

// Takes the result of an earlier reading step: an object with the document as JSON text in "doc",
// or a message in "error". The error is looked at first and becomes the text of the exception,
// even when a "doc" is there too.
ApiDocument readApiReading(const Json& reading) {
  if (!reading.is_object()) throw CoreError(L("문서를 읽지 못했습니다"));
  if (reading.contains("error") && reading["error"].is_string()) throw CoreError(reading["error"].get<std::string>());
  if (!reading.contains("doc") || !reading["doc"].is_string()) throw CoreError(L("문서를 읽지 못했습니다"));
  return readApiDocument(reading["doc"].get<std::string>());
}

// Builds the page's JSON with the display types, not the model types. Groups stand in the order
// their first operation appears, and operations keep their order within a group.
Json apiDocModelJson(const ApiDocument& doc) {
  Json groups = Json::array();
  std::map<std::string, std::size_t> groupAt;
  for (const ApiOperation& op : doc.operations) {
    Json params = Json::array();
    for (const ApiParam& p : op.params) {
      Json o = {{"name", p.name}, {"in", p.in}, {"required", p.required}, {"type", p.type}};
      putOptional(o, "description", p.description);
      params.push_back(std::move(o));
    }
    Json responses = Json::array();
    for (const ApiResponse& r : op.responses) {
      Json o = {{"code", r.code}};
      putOptional(o, "description", r.description);
      putOptional(o, "type", r.type);
      responses.push_back(std::move(o));
    }
    Json o = {{"key", op.key}, {"method", op.method}, {"path", op.path}, {"deprecated", op.deprecated},
              {"params", std::move(params)}, {"responses", std::move(responses)}};
    putOptional(o, "operationId", op.operationId);
    putOptional(o, "summary", op.summary);
    putOptional(o, "description", op.description);
    if (op.request) {
      Json body = {{"type", op.request->type}, {"required", op.request->required}};
      putOptional(body, "description", op.request->description);
      o["request"] = std::move(body);
    }
    auto at = groupAt.find(op.group);
    if (at == groupAt.end()) {
      // The size is taken before the push below, so it is the index the new group is about to get.
      at = groupAt.emplace(op.group, groups.size()).first;
      groups.push_back({{"name", op.group}, {"operations", Json::array()}});
    }
    groups[at->second]["operations"].push_back(std::move(o));
  }
  Json schemas = Json::array();
  for (const ApiSchema& s : doc.schemas) {
    Json props = Json::array();
    for (const ApiProp& p : s.props) {
      Json o = {{"name", p.name}, {"type", p.type}, {"required", p.required}};
      putOptional(o, "description", p.description);
      props.push_back(std::move(o));
    }
    Json o = {{"name", s.name}, {"props", std::move(props)}, {"operations", s.operations}};
    putOptional(o, "description", s.description);
    schemas.push_back(std::move(o));
  }
  Json model = {{"title", doc.title}, {"spec", doc.spec}, {"groups", std::move(groups)}, {"schemas", std::move(schemas)},
                {"operationCount", static_cast<long long>(doc.operations.size())}};
  putOptional(model, "version", doc.version);
  putOptional(model, "description", doc.description);
  return {{"model", std::move(model)}};
}

// Entries that lack what they need are skipped one by one, and a reading without spans gives an
// empty array, so missing line numbers never stop the page.
Json apiDocLinesJson(const Json& reading) {
  Json out = Json::array();
  if (!reading.is_object() || !reading.contains("spans") || !reading["spans"].is_array()) return out;
  std::set<std::string> pathsSeen;
  for (const Json& s : reading["spans"]) {
    if (!s.is_object() || !s.contains("from") || !s.contains("to") || !s["from"].is_number_integer() ||
        !s["to"].is_number_integer())
      continue;
    Json entry;
    if (s.contains("schema") && s["schema"].is_string()) {
      // The "#" keeps schema keys apart from operation keys: "#Pet" beside "GET /pets".
      entry = {{"key", "#" + s["schema"].get<std::string>()}, {"from", s["from"]}, {"to", s["to"]}};
    } else if (s.contains("path") && s["path"].is_string() && s.contains("method") && s["method"].is_string()) {
      entry = {{"key", apiOperationKey(s["method"].get<std::string>(), s["path"].get<std::string>())},
               {"from", s["from"]}, {"to", s["to"]}};
      // The path's own line leads to its first operation.
      if (s.contains("pathLine") && s["pathLine"].is_number_integer() && pathsSeen.insert(s["path"].get<std::string>()).second)
        entry["via"] = s["pathLine"];
    } else {
      continue;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

namespace {

// An enum written in place on a property becomes an enumeration of its own, named after the
// schema and the property ("Pet" + "status" → "PetStatus"), so that its values are kept.
std::string enumName(const std::string& schema, const std::string& prop, std::set<std::string>& used) {
  std::string name = schema;
  bool up = true;
  for (char c : prop) {
    // Characters other than ASCII letters and digits are dropped and make the next letter a
    // capital: "Pet" and "order_status" give "PetOrderStatus". A property without any such
    // character adds nothing, and the number added below then tells the name from the schema's.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      up = true;
      continue;
    }
    name += up && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    up = false;
  }
  std::string unique = name;
  // Counting starts at 2: if "PetStatus" is taken the next is "PetStatus2", then "PetStatus3". The
  // name is recorded in the caller's set, so later calls avoid it too.
  for (int k = 2; used.count(unique); ++k) unique = name + std::to_string(k);
  used.insert(unique);
  return unique;
}

Json enumerationClass(const std::string& name, const std::string& doc, const std::vector<std::string>& values) {
  Json literals = Json::array();
  std::set<std::string> seen;
  for (const std::string& v : values)
    if (!v.empty() && v.size() <= 128 && seen.insert(v).second) literals.push_back({{"name", v}});
  return {{"name", name}, {"doc", doc}, {"kind", "Enumeration"}, {"attributes", std::move(literals)}};
}

} // namespace

// Writes one operation for the import, with model types such as "List<Order>" where the page shows
// "Order[]". Without an operationId the key, such as "GET /pets", serves as the name. Empty parts
// are left out, so "schema", "params", "request" and "responses" may be missing.
Json apiImportResource(const ApiOperation& op) {
  Json r = {{"name", op.operationId.value_or(op.key)}, {"method", upperAscii(op.method)},
            {"uri", op.path}, {"summary", op.summary.value_or("")}, {"doc", op.description.value_or("")}};
  if (!op.schema.empty()) r["schema"] = op.schema;
  Json params = Json::array();
  for (const ApiParam& p : op.params) {
    Json o = {{"name", p.name}, {"in", p.in}, {"type", p.modelType}, {"required", p.required}};
    putOptional(o, "description", p.description);
    if (!p.enumValues.empty()) o["enum"] = p.enumValues;
    params.push_back(std::move(o));
  }
  if (!params.empty()) r["params"] = std::move(params);
  if (op.request) {
    Json body = {{"type", op.request->modelType}, {"required", op.request->required}};
    putOptional(body, "description", op.request->description);
    r["request"] = std::move(body);
  }
  Json responses = Json::array();
  for (const ApiResponse& a : op.responses) {
    Json o = {{"code", a.code}};
    putOptional(o, "description", a.description);
    putOptional(o, "type", a.modelType);
    responses.push_back(std::move(o));
  }
  if (!responses.empty()) r["responses"] = std::move(responses);
  return r;
}

Json apiImportReading(const ApiDocument& doc) {
  std::set<std::string> used;
  // All schema names are reserved before any enumeration is named; otherwise the enum of Pet's
  // "status" could take the name of a schema "PetStatus" that comes later.
  for (const ApiSchema& s : doc.schemas) used.insert(s.name);
  Json classes = Json::array(), enumerations = Json::array();
  for (const ApiSchema& s : doc.schemas) {
    if (s.enumValues) {
      classes.push_back(enumerationClass(s.name, s.description.value_or(""), *s.enumValues));
      continue;
    }
    Json attributes = Json::array();
    for (const ApiProp& p : s.props) {
      std::string type = p.modelType;
      if (!p.enumValues.empty()) {
        const std::string name = enumName(s.name, p.name, used);
        enumerations.push_back(enumerationClass(name, p.description.value_or(""), p.enumValues));
        // The enum replaces the element type, not the list around it: "tags" on Pet as
        // "List<String>" with enum items becomes "List<PetTags>", and a plain "String" becomes the
        // enumeration's name.
        type = type.rfind("List<", 0) == 0 ? "List<" + name + ">" : name;
      }
      attributes.push_back({{"name", p.name}, {"type", type}});
    }
    classes.push_back({{"name", s.name}, {"doc", s.description.value_or("")}, {"attributes", std::move(attributes)}});
  }
  // The enumerations made from properties follow the classes of the schemas, so those keep the
  // document's order.
  for (Json& e : enumerations) classes.push_back(std::move(e));

  Json resources = Json::array();
  for (const ApiOperation& op : doc.operations) resources.push_back(apiImportResource(op));
  Json info = {{"title", doc.title}};
  putOptional(info, "version", doc.version);
  putOptional(info, "description", doc.description);
  Json answer = {{"title", doc.title}, {"kind", doc.kind}, {"version", doc.version.value_or("")},
                 {"operations", static_cast<long long>(doc.operations.size())},
                 {"schemas", static_cast<long long>(doc.schemas.size())}, {"warnings", doc.warnings},
                 {"notKept", doc.notKept},
                 {"doc", {{"info", std::move(info)}, {"resources", std::move(resources)}, {"classes", std::move(classes)}}}};
  return answer;
}

} // namespace kestrova
