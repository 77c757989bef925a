/*
 * Holds one named version as a plain value with JSON conversion and memberwise comparison.
 */
#pragma once
// A name given to one revision.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct NamedVersion {
  qint64 versionId = 0;
  qint64 revision = 0;
  QString name;
  std::optional<QString> note;
  QString by;
  std::optional<QString> byName;
  QString at;

  // The identity is the version's own number, not the revision it names.
  qint64 id() const { return versionId; }

  static NamedVersion fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const NamedVersion&) const = default;
};
