/*
 * Converts between parsed JSON and the variant-based value, recursing through arrays and objects
 * in both directions. Numbers become doubles on the way in, and any() turns exactly held whole
 * ones back into integers. objectOf() parses text and hands out the top-level object alone.
 */
#include "JSONValue.h"

#include <cmath>

JSONValue JSONValue::decode(const nlohmann::json& json) {
  using T = nlohmann::json::value_t;
  switch (json.type()) {
  case T::boolean:
    return JSONValue(json.get<bool>());
  case T::number_integer:
  case T::number_unsigned:
  case T::number_float:
    // Integers beyond 2^53 may round here: 9007199254740993 is held as 9007199254740992.
    return JSONValue(json.get<double>());
  case T::string: {
    const auto& s = json.get_ref<const std::string&>();
    return JSONValue(QString::fromUtf8(s.data(), qsizetype(s.size())));
  }
  case T::array: {
    Array items;
    items.reserve(json.size());
    for (const auto& item : json) items.push_back(decode(item));
    return JSONValue(std::move(items));
  }
  case T::object: {
    Object members;
    for (const auto& [key, item] : json.items()) members.emplace(QString::fromStdString(key), decode(item));
    return JSONValue(std::move(members));
  }
  default:
    return JSONValue();
  }
}

nlohmann::json JSONValue::any() const {
  // kind() is the variant's index, so the enum must keep the order of the variant's alternatives;
  // otherwise the accessors dereferenced below would return null.
  switch (kind()) {
  case Null:
    return nullptr;
  case Bool:
    return *boolean();
  case Number: {
    // Whole numbers that a double holds exactly go back as integers: the same number to the
    // script, and plainer for native readers.
    const double d = *number();
    // The limit is 2^53. Infinity fails it and NaN fails the comparison with its truncation, so
    // neither reaches the integer conversion.
    if (std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0) return std::int64_t(d);
    return d;
  }
  case String:
    return string()->toStdString();
  case ArrayKind: {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : *array()) out.push_back(item.any());
    return out;
  }
  case ObjectKind: {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, item] : *object()) out[key.toStdString()] = item.any();
    return out;
  }
  }
  return nullptr;
}

std::optional<JSONValue::Object> JSONValue::objectOf(const QByteArray& text) {
  // With exceptions turned off, malformed text gives a discarded value, which is no object and so
  // ends in the same empty answer.
  const auto parsed = nlohmann::json::parse(text.toStdString(), nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  JSONValue decoded = decode(parsed);
  return std::move(*std::get_if<Object>(&decoded.value_));
}
