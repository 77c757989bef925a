/*
 * Turns the core's document answers into native records: named fields for OpenAPI, a tolerant
 * key-by-key reading for the exporter, and raw bytes into token integers.
 */
#include "CoreExports.h"

#include <cstring>

namespace CoreRecord {

OpenApi OpenApi::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "openapi");
  return {Field::text(o, "text"), Field::integer(o, "resources"), Field::integer(o, "operations")};
}

Exported Exported::of(const nlohmann::json& answer, const QString& kind) {
  const auto text = [&answer](const char* key) -> std::optional<QString> {
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_string()) return std::nullopt;
    return Field::asText(*it, key);
  };
  const auto number = [&answer](const char* key) -> std::optional<double> {
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
  };
  // Only the name has a fallback; an absent size stays empty rather than becoming zero.
  return {text("name").value_or(QStringLiteral("Kestrova.") + kind), text("text"), number("width"), number("height")};
}

QList<qint32> int32s(const QByteArray& bytes) {
  // Ten bytes give two integers, and the copy then takes eight bytes.
  QList<qint32> out(bytes.size() / qsizetype(sizeof(qint32)));
  if (!out.isEmpty()) std::memcpy(out.data(), bytes.constData(), size_t(out.size()) * sizeof(qint32));
  return out;
}

} // namespace CoreRecord
