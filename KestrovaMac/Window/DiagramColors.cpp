/*
 * Converts the three colour choices to a JSON object and back under the same keys, so the two
 * methods must change together.
 */
#include "Window/DiagramColors.h"

nlohmann::json DiagramColors::toJson() const {
  return {{"areas", areas.toStdString()}, {"tables", tables.toStdString()}, {"others", others.toStdString()}};
}

std::optional<DiagramColors> DiagramColors::fromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  // Checked before the reads below, because operator[] on a const object needs the key to exist.
  // The choice texts themselves are not checked.
  for (const char* key : {"areas", "tables", "others"})
    if (!value.contains(key) || !value[key].is_string()) return std::nullopt;
  return DiagramColors{QString::fromStdString(value["areas"].get<std::string>()),
                       QString::fromStdString(value["tables"].get<std::string>()),
                       QString::fromStdString(value["others"].get<std::string>())};
}
