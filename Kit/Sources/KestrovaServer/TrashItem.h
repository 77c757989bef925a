/*
 * A plain value record of one trashed project, read from JSON, written back to it and compared
 * field by field; the optional members are those a record may lack.
 */
#pragma once
// A project in the member's trash.
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

struct TrashItem {
  QString projectId;
  QString name;
  std::optional<QString> sourceFile;
  qint64 revision = 0;
  std::optional<QString> registeredOn;
  std::optional<QString> modifiedOn;
  QString trashedOn;
  QString purgeOn;
  std::optional<QStringList> tags;

  const QString& id() const { return projectId; }

  static TrashItem fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const TrashItem&) const = default;
};
