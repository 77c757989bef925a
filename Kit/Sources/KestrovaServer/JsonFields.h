#pragma once
// Reading and writing the client's records as JSON whose keys are the field names. A required
// field that is missing, null or of another type fails the whole decoding with DecodeError; an
// optional one that is missing or null is absent; other keys are ignored; nothing gets a default.
// Written records carry required fields always and optional ones only when present.
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

class DecodeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

namespace JsonFields {

using json = nlohmann::json;

// The value must be an object; what names the record in the error.
const json& object(const json& value, const char* what);

QString asString(const json& value, const char* key);
qint64 asInteger(const json& value, const char* key);
bool asBool(const json& value, const char* key);
double asDouble(const json& value, const char* key);
QStringList asStrings(const json& value, const char* key);

// The value under key when it is present and not null.
const json* present(const json& o, const char* key);
const json& required(const json& o, const char* key);

inline QString string(const json& o, const char* key) { return asString(required(o, key), key); }
inline qint64 integer(const json& o, const char* key) { return asInteger(required(o, key), key); }
inline bool boolean(const json& o, const char* key) { return asBool(required(o, key), key); }
inline double number(const json& o, const char* key) { return asDouble(required(o, key), key); }
inline QStringList strings(const json& o, const char* key) { return asStrings(required(o, key), key); }

inline std::optional<QString> maybeString(const json& o, const char* key) {
  const json* v = present(o, key);
  return v ? std::optional(asString(*v, key)) : std::nullopt;
}
inline std::optional<qint64> maybeInteger(const json& o, const char* key) {
  const json* v = present(o, key);
  return v ? std::optional(asInteger(*v, key)) : std::nullopt;
}
inline std::optional<bool> maybeBool(const json& o, const char* key) {
  const json* v = present(o, key);
  return v ? std::optional(asBool(*v, key)) : std::nullopt;
}
inline std::optional<QStringList> maybeStrings(const json& o, const char* key) {
  const json* v = present(o, key);
  return v ? std::optional(asStrings(*v, key)) : std::nullopt;
}

template <typename T>
std::vector<T> asList(const json& value, const char* key) {
  if (!value.is_array()) throw DecodeError(std::string(key) + ": expected a list");
  std::vector<T> out;
  out.reserve(value.size());
  for (const json& item : value) out.push_back(T::fromJson(item));
  return out;
}
template <typename T>
std::vector<T> list(const json& o, const char* key) {
  return asList<T>(required(o, key), key);
}
template <typename T>
std::optional<std::vector<T>> maybeList(const json& o, const char* key) {
  const json* v = present(o, key);
  return v ? std::optional(asList<T>(*v, key)) : std::nullopt;
}
template <typename T>
T record(const json& o, const char* key) {
  return T::fromJson(required(o, key));
}
template <typename T>
std::optional<T> maybeRecord(const json& o, const char* key) {
  const json* v = present(o, key);
  return v ? std::optional(T::fromJson(*v)) : std::nullopt;
}

json toJson(const QString& s);
json toJson(const QStringList& list);
template <typename T>
json toJson(const std::vector<T>& list) {
  json out = json::array();
  for (const T& item : list) out.push_back(item.toJson());
  return out;
}

template <typename T>
void putOptional(json& o, const char* key, const std::optional<T>& value) {
  if (!value) return;
  if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QStringList>) {
    o[key] = toJson(*value);
  } else if constexpr (std::is_arithmetic_v<T>) {
    o[key] = *value;
  } else if constexpr (requires(const T& t) { t.toJson(); }) {
    o[key] = value->toJson();
  } else {
    o[key] = toJson(*value);
  }
}

} // namespace JsonFields

// A reply that wraps a list: {"items": [...]}.
template <typename T>
struct Items {
  std::vector<T> items;

  static Items fromJson(const nlohmann::json& value) {
    const auto& o = JsonFields::object(value, "Items");
    return {JsonFields::list<T>(o, "items")};
  }
  nlohmann::json toJson() const { return {{"items", JsonFields::toJson(items)}}; }
  bool operator==(const Items&) const = default;
};
