/*
 * Checks the parameters, request body and responses of an API resource and copies them into fresh
 * JSON that holds just the fields named here, so unknown fields are dropped. The three public
 * functions share small readers that treat a missing field and null alike and refuse a wrong type
 * or an oversized value. Each passes down a path such as ".params[2].name", which ends up in the
 * refusal.
 */
#include "ApiContractFields.h"

#include "EditLimits.h"
#include "Ops.h"

#include <set>

namespace kestrova {
namespace {

// Measured in bytes, and used for parameter names as well as types.
constexpr std::size_t kMaxTypeChars = 128;

// Callers go on as if the value were good after their check, so this must not return.
[[noreturn]] void bad(const std::string& where) { refuse(L("가져올 내용의 형식이 잘못되었습니다: {0}", {where})); }

// Returns a reference into o, or to the static empty list, so o must outlive the result. The size
// is checked here, before a caller loops over the entries.
const Json& listAt(const Json& o, const char* key, const std::string& where) {
  static const Json empty = Json::array();
  if (!o.contains(key) || o[key].is_null()) return empty;
  if (!o[key].is_array() || o[key].size() > kMaxListItems) bad(where + "." + key);
  return o[key];
}

std::string textAt(const Json& o, const char* key, const std::string& where, std::size_t most) {
  if (!o.contains(key) || o[key].is_null()) return {};
  if (!o[key].is_string() || o[key].get_ref<const std::string&>().size() > most) bad(where + "." + key);
  return o[key];
}

// Accepts a real boolean only; the text "true" is refused.
bool flagAt(const Json& o, const char* key, const std::string& where) {
  if (!o.contains(key) || o[key].is_null()) return false;
  if (!o[key].is_boolean()) bad(where + "." + key);
  return o[key].get<bool>();
}

// Leaves the key out when there is no description, but keeps an empty text that was given.
void describe(const Json& from, Json& into, const std::string& where) {
  if (from.contains("description") && !from["description"].is_null())
    into["description"] = textAt(from, "description", where, kMaxBodyBytes);
}

} // namespace

Json apiParamsAt(const Json& r, const std::string& where) {
  static const std::set<std::string> places = {"path", "query", "header", "cookie", "formData"};
  const Json& list = listAt(r, "params", where);
  Json out = Json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = where + ".params[" + std::to_string(i) + "]";
    if (!list[i].is_object()) bad(at);
    const std::string name = textAt(list[i], "name", at, kMaxTypeChars);
    if (name.empty()) bad(at + ".name");
    Json p = {{"name", name}, {"in", textAt(list[i], "in", at, 16)}, {"type", textAt(list[i], "type", at, kMaxTypeChars)},
              {"required", flagAt(list[i], "required", at)}};
    // A missing "in" was read as empty text, which is not among the places, so it is refused as
    // well.
    if (!places.count(p["in"])) bad(at + ".in");
    describe(list[i], p, at);
    const Json& values = listAt(list[i], "enum", at);
    // Enum values must be texts: the number 1 refuses the edit, "1" passes. An empty list is left
    // off the result.
    for (const Json& v : values)
      if (!v.is_string() || v.get_ref<const std::string&>().size() > kMaxLineChars) bad(at + ".enum");
    if (!values.empty()) p["enum"] = values;
    out.push_back(std::move(p));
  }
  return out;
}

// A request that is present always comes back with type and required, as empty text and false when
// they were not given.
Json apiRequestAt(const Json& r, const std::string& where) {
  if (!r.contains("request") || r["request"].is_null()) return nullptr;
  const std::string at = where + ".request";
  if (!r["request"].is_object()) bad(at);
  const Json& b = r["request"];
  Json out = {{"type", textAt(b, "type", at, kMaxTypeChars)}, {"required", flagAt(b, "required", at)}};
  describe(b, out, at);
  return out;
}

Json apiResponsesAt(const Json& r, const std::string& where) {
  const Json& list = listAt(r, "responses", where);
  Json out = Json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = where + ".responses[" + std::to_string(i) + "]";
    if (!list[i].is_object()) bad(at);
    // The code has to be text, so "200" passes and the number 200 is refused.
    const std::string code = textAt(list[i], "code", at, 16);
    if (code.empty()) bad(at + ".code");
    Json o = {{"code", code}};
    describe(list[i], o, at);
    // Unlike in a request, the type key is left out when absent, so a response without a body
    // stays distinguishable.
    if (list[i].contains("type") && !list[i]["type"].is_null()) o["type"] = textAt(list[i], "type", at, kMaxTypeChars);
    out.push_back(std::move(o));
  }
  return out;
}

} // namespace kestrova
