/*
 * Checks the type of a JSON value and converts it to a Qt or plain C++ type, throwing DecodeError
 * when it does not fit. Reading a field starts with required or present, whose result goes to one
 * of the as-functions; the toJson overloads go the other way.
 */
#include "KestrovaServer/JsonFields.h"

namespace JsonFields {

const json& object(const json& value, const char* what) {
  if (!value.is_object()) throw DecodeError(std::string(what) + ": expected an object");
  return value;
}

// The pointer leads into o, so it is valid only while o lives unchanged.
const json* present(const json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) return nullptr;
  return &*it;
}

const json& required(const json& o, const char* key) {
  const json* v = present(o, key);
  if (!v) throw DecodeError(std::string(key) + ": missing");
  return *v;
}

QString asString(const json& value, const char* key) {
  if (!value.is_string()) throw DecodeError(std::string(key) + ": expected a string");
  const auto& s = value.get_ref<const std::string&>();
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

qint64 asInteger(const json& value, const char* key) {
  // is_number_integer is true for unsigned values too, so those are left out here and
  // range-checked below: 2^63 fits the unsigned type but falls through to the throw.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<qint64>();
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u <= std::uint64_t(std::numeric_limits<qint64>::max())) return qint64(u);
  } else if (value.is_number_float()) {
    // A number with an integral value counts, whatever way it was written.
    const double d = value.get<double>();
    // The upper bound is exclusive because 2^63 is one past the largest qint64; 3.0 gives 3, while
    // 3.5, NaN and infinity throw.
    if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) {
      return qint64(d);
    }
  }
  throw DecodeError(std::string(key) + ": expected an integer");
}

bool asBool(const json& value, const char* key) {
  if (!value.is_boolean()) throw DecodeError(std::string(key) + ": expected a boolean");
  return value.get<bool>();
}

double asDouble(const json& value, const char* key) {
  if (!value.is_number()) throw DecodeError(std::string(key) + ": expected a number");
  return value.get<double>();
}

QStringList asStrings(const json& value, const char* key) {
  if (!value.is_array()) throw DecodeError(std::string(key) + ": expected a list");
  QStringList out;
  out.reserve(qsizetype(value.size()));
  // One item that is not a string, null included, fails the whole list under the list's key.
  for (const json& item : value) out.append(asString(item, key));
  return out;
}

json toJson(const QString& s) { return s.toStdString(); }

json toJson(const QStringList& list) {
  json out = json::array();
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

} // namespace JsonFields
