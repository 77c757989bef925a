#pragma once
// How diagrams are coloured: one choice ("adapt", "original", "hidden" for areas) per shape group.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct DiagramColors {
  QString areas = QStringLiteral("adapt");
  QString tables = QStringLiteral("adapt");
  QString others = QStringLiteral("adapt");
  bool operator==(const DiagramColors&) const = default;

  nlohmann::json toJson() const;
  // All three keys as strings, else none.
  static std::optional<DiagramColors> fromJson(const nlohmann::json& value);
};
