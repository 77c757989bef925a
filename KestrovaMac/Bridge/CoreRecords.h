#pragma once
// The records that the modelling core answers as JSON, decoded strictly: a required field that
// is missing, null or of another JSON type fails the whole answer; an optional field that is
// missing or null is none; keys a record does not name are ignored. Integers are whole JSON
// numbers in the signed 64-bit range (1.5 is not one, nor is true).
#include "JSONValue.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace CoreRecord {

// The error of an answer that does not fit its record (or is not JSON at all).
class DecodeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Strict field readers over one JSON object, for the records below and for other subsystems
// that decode core answers of their own.
namespace Field {
// The object itself; DecodeError when the value is not an object.
const nlohmann::json& object(const nlohmann::json& value, const char* what);
// The member, or null when it is missing or JSON null.
const nlohmann::json* find(const nlohmann::json& object, const char* key);
QString text(const nlohmann::json& object, const char* key);
std::optional<QString> optionalText(const nlohmann::json& object, const char* key);
std::int64_t integer(const nlohmann::json& object, const char* key);
std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, const char* key);
bool boolean(const nlohmann::json& object, const char* key);
// The member itself; DecodeError when it is missing or null.
const nlohmann::json& required(const nlohmann::json& object, const char* key);
// The member as an array: required, or none when missing or null; DecodeError for another type.
const nlohmann::json& array(const nlohmann::json& object, const char* key);
const nlohmann::json* optionalArray(const nlohmann::json& object, const char* key);
QList<QString> textList(const nlohmann::json& object, const char* key);
std::optional<QList<QString>> optionalTextList(const nlohmann::json& object, const char* key);
// The readers of single values, with `key` naming the value in errors.
QString asText(const nlohmann::json& value, const std::string& key);
std::int64_t asInteger(const nlohmann::json& value, const std::string& key);
bool asBoolean(const nlohmann::json& value, const std::string& key);
} // namespace Field

// Parses answer text as JSON; DecodeError when it is not JSON.
nlohmann::json parse(const QByteArray& utf8);

struct DiagramInfo {
  QString id; // the identity where lists key their rows
  QString name;
  QString type;
  std::int64_t shapes = 0;
  std::optional<QString> parent;
  QString path;

  static DiagramInfo decode(const nlohmann::json& json);
  bool operator==(const DiagramInfo&) const = default;
};

struct EditState {
  bool canUndo = false;
  bool canRedo = false;
  std::optional<QString> undo;
  std::optional<QString> redo;
  bool dirty = false;
  std::int64_t edits = 0;

  static EditState decode(const nlohmann::json& json);
  bool operator==(const EditState&) const = default;
};

struct Focus {
  QString shapeId;
  QString nodeId;

  static Focus decode(const nlohmann::json& json);
  bool operator==(const Focus&) const = default;
};

struct Opened {
  QString name;
  std::int64_t warnings = 0;
  std::optional<QMap<QString, std::int64_t>> ms;
  std::optional<QString> database;
  std::int64_t models = 0;
  QList<DiagramInfo> diagrams;

  static Opened decode(const nlohmann::json& json);
  bool operator==(const Opened&) const = default;
};

struct Applied {
  std::optional<std::int64_t> revision;
  std::optional<QString> label;
  std::optional<JSONValue> rest;
  std::optional<Focus> focus;
  bool model = false;
  std::optional<QList<DiagramInfo>> diagrams;
  std::optional<std::int64_t> models;
  EditState state;
  std::optional<QString> edit; // the name of the undo step this edit made, when it made one

  static Applied decode(const nlohmann::json& json);
  bool operator==(const Applied&) const = default;
};

struct Stepped {
  QString label;
  QString body;
  bool model = false;
  std::optional<QList<DiagramInfo>> diagrams;
  std::optional<std::int64_t> models;
  EditState state;

  static Stepped decode(const nlohmann::json& json);
  bool operator==(const Stepped&) const = default;
};

// Over all six fields in declaration order; an absent parent hashes as its own marker.
size_t qHash(const DiagramInfo& info, size_t seed = 0) noexcept;

} // namespace CoreRecord

template <>
struct std::hash<CoreRecord::DiagramInfo> {
  size_t operator()(const CoreRecord::DiagramInfo& info) const noexcept { return CoreRecord::qHash(info); }
};

namespace CoreRecord {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<QList<T>> : std::true_type {};

// Each element of a JSON array decoded with T::decode; one bad element fails the whole list.
template <class T>
QList<T> records(const nlohmann::json& array) {
  QList<T> out;
  out.reserve(qsizetype(array.size()));
  for (const auto& item : array) out.push_back(T::decode(item));
  return out;
}

// One member of a record and the key of the field it is read from.
template <class T, class M>
struct At {
  M T::*member;
  const char* key;
};
template <class T, class M>
constexpr At<T, M> at(M T::*member, const char* key) {
  return {member, key};
}

namespace Field {
// The field `key` of the object read as M, by the strict reader of its type: a text, an integer,
// a flag, a list of texts or of records, an optional text, integer or record, or a record.
template <class M>
M as(const nlohmann::json& object, const char* key) {
  if constexpr (std::is_same_v<M, QString>) return text(object, key);
  else if constexpr (std::is_same_v<M, std::optional<QString>>) return optionalText(object, key);
  else if constexpr (std::is_same_v<M, std::int64_t>) return integer(object, key);
  else if constexpr (std::is_same_v<M, std::optional<std::int64_t>>) return optionalInteger(object, key);
  else if constexpr (std::is_same_v<M, bool>) return boolean(object, key);
  else if constexpr (std::is_same_v<M, QList<QString>>) return textList(object, key);
  else if constexpr (IsList<M>::value) return records<typename M::value_type>(array(object, key));
  else if constexpr (IsOptional<M>::value) {
    const nlohmann::json* value = find(object, key);
    return value ? M(M::value_type::decode(*value)) : std::nullopt;
  } else return M::decode(required(object, key));
}
} // namespace Field

// A record read member by member from its (already checked) object, in the order given, so that
// the first field that does not fit names the error; members not given keep their defaults.
template <class T, class... M>
T readMembers(const nlohmann::json& object, At<T, M>... members) {
  T out;
  ((out.*(members.member) = Field::as<M>(object, members.key)), ...);
  return out;
}

// One parsed JSON value as T: a record (T::decode), a text, JSONValue, nlohmann::json itself, a
// QList of one of them (a JSON array), or std::optional of one, which JSON null gives as none.
template <class T>
T decodeAs(const nlohmann::json& json) {
  if constexpr (IsOptional<T>::value) {
    if (json.is_null()) return std::nullopt;
    return decodeAs<typename T::value_type>(json);
  } else if constexpr (IsList<T>::value) {
    if (!json.is_array()) throw DecodeError("expected an array");
    T out;
    out.reserve(qsizetype(json.size()));
    for (const auto& item : json) out.push_back(decodeAs<typename T::value_type>(item));
    return out;
  } else if constexpr (std::is_same_v<T, QString>) {
    return Field::asText(json, "text");
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return json;
  } else if constexpr (std::is_same_v<T, JSONValue>) {
    return JSONValue::decode(json);
  } else {
    return T::decode(json);
  }
}

// An answer's UTF-8 JSON text as T; DecodeError when it is not JSON or does not fit.
template <class T>
T decodeText(const QByteArray& utf8) {
  const nlohmann::json json = parse(utf8);
  try {
    return decodeAs<T>(json);
  } catch (const nlohmann::json::exception& e) {
    throw DecodeError(e.what());
  }
}

} // namespace CoreRecord
