#pragma once
// A decoded JSON value for the free-form parts of core answers. Numbers are doubles, whether the
// JSON wrote them with a fraction or not; any() gives the value back for an argument list, so
// it crosses to the core again as the JSON it came from.
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <variant>
#include <vector>

class JSONValue {
public:
  using Array = std::vector<JSONValue>;
  using Object = std::map<QString, JSONValue>;
  enum Kind { Null, Bool, Number, String, ArrayKind, ObjectKind };

  JSONValue() = default; // null
  explicit JSONValue(bool value) : value_(value) {}
  JSONValue(const char*) = delete; // would silently become a bool
  explicit JSONValue(double value) : value_(value) {}
  explicit JSONValue(QString value) : value_(std::move(value)) {}
  explicit JSONValue(Array value) : value_(std::move(value)) {}
  explicit JSONValue(Object value) : value_(std::move(value)) {}

  static JSONValue decode(const nlohmann::json& json);
  // The object of a JSON text; none when the text is no JSON object.
  static std::optional<Object> objectOf(const QByteArray& text);
  nlohmann::json any() const;

  Kind kind() const { return Kind(value_.index()); }
  bool isNull() const { return kind() == Null; }
  const bool* boolean() const { return std::get_if<bool>(&value_); }
  const double* number() const { return std::get_if<double>(&value_); }
  const QString* string() const { return std::get_if<QString>(&value_); }
  const Array* array() const { return std::get_if<Array>(&value_); }
  const Object* object() const { return std::get_if<Object>(&value_); }

  bool operator==(const JSONValue& other) const = default;

private:
  std::variant<std::monostate, bool, double, QString, Array, Object> value_;
};
