#pragma once
// One entry of the recent list the server keeps for the member.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct RecentProject {
  QString projectId;
  QString name;
  QString kind;
  std::optional<QString> sourceFile;
  std::optional<QString> ownerEmail;
  std::optional<QString> ownerName;
  QString openedOn;
  bool pinned = false;

  RecentProject(QString projectId, QString name, QString kind, std::optional<QString> sourceFile,
                std::optional<QString> ownerEmail, std::optional<QString> ownerName, QString openedOn, bool pinned);

  const QString& id() const { return projectId; }
  // Exactly "shared", case and spaces included, marks a project shared with the member.
  bool shared() const { return kind == QLatin1String("shared"); }

  static RecentProject fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const RecentProject&) const = default;
};
