/*
 * Holds the revision's fields as a plain value with JSON conversion both ways and memberwise
 * equality.
 */
#pragma once
// One saved revision of a project.
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

struct HistoryItem {
  qint64 revision = 0;
  QString by;
  std::optional<QString> byName;
  std::optional<QString> label;
  QString at;
  qint64 rows = 0;
  QStringList diagrams;

  // Computed, so toJson writes no separate id.
  qint64 id() const { return revision; }

  static HistoryItem fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const HistoryItem&) const = default;
};
