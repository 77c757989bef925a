/*
 * Typed getters over a decoded form, built on one lookup that yields null for a missing key. Each
 * getter tests the value's kind and falls back to an empty result, so callers need no checks of
 * their own. The list readers go through list(), and choices() passes codes through plain() so
 * that they keep a JSON form.
 */
#include "Bridge/FormObject.h"

namespace FormObject {
namespace {
// The pointer leads into the form's own map, so it holds only while that entry exists.
const JSONValue* at(const JSONValue::Object& form, const char* key) {
  const auto it = form.find(QString::fromLatin1(key));
  return it == form.end() ? nullptr : &it->second;
}
} // namespace

QString text(const JSONValue::Object& form, const char* key) {
  const JSONValue* v = at(form, key);
  return v && v->string() ? *v->string() : QString();
}

std::optional<double> number(const JSONValue::Object& form, const char* key) {
  const JSONValue* v = at(form, key);
  return v && v->number() ? std::optional<double>(*v->number()) : std::nullopt;
}

JSONValue::Array list(const JSONValue::Object& form, const char* key) {
  const JSONValue* v = at(form, key);
  return v && v->array() ? *v->array() : JSONValue::Array();
}

JSONValue::Object object(const JSONValue::Object& form, const char* key) {
  const JSONValue* v = at(form, key);
  return v && v->object() ? *v->object() : JSONValue::Object();
}

// An element that is no text keeps its place: "a", 3, "b" reads as "a", "", "b", so indexes still
// match the source list.
QStringList texts(const JSONValue::Object& form, const char* key) {
  QStringList out;
  for (const JSONValue& v : list(form, key)) out.append(v.string() ? *v.string() : QString());
  return out;
}

nlohmann::json plain(const JSONValue& value) {
  if (const double* n = value.number()) {
    // A value that survives the round trip through an integer goes out as one: 3.0 becomes 3,
    // while 2.5 stays a fraction.
    if (*n == double(static_cast<long long>(*n))) return static_cast<long long>(*n);
    return *n;
  }
  if (const auto* a = value.array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : *a) out.push_back(plain(v));
    return out;
  }
  if (const auto* o = value.object()) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [k, v] : *o) out[k.toStdString()] = plain(v);
    return out;
  }
  return value.any();
}

// A plain word serves as both label and code. A row without a code gets a null one, and entries of
// other kinds are dropped.
QList<FormChoice::Option> choices(const JSONValue::Object& lists, const char* key) {
  QList<FormChoice::Option> out;
  for (const JSONValue& v : list(lists, key)) {
    if (const auto* s = v.string()) out.append({*s, s->toStdString()});
    else if (const auto* o = v.object()) {
      const auto code = o->find(QStringLiteral("code"));
      out.append({text(*o, "label"), code == o->end() ? nlohmann::json() : plain(code->second)});
    }
  }
  return out;
}

} // namespace FormObject
