/*
 * Declares a listed project as a plain value with JSON conversion and memberwise comparison, and
 * lets its nested Person be the key of both Qt and standard hash containers.
 */
#pragma once
// One of the member's own projects, as the server lists it.
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

struct ProjectItem {
  // A member the project is shared with.
  struct Person {
    QString loginId;
    std::optional<QString> name;

    static Person fromJson(const nlohmann::json& value);
    nlohmann::json toJson() const;
    bool operator==(const Person&) const = default;
  };

  QString projectId;
  QString name;
  std::optional<QString> sourceFile;
  qint64 revision = 0;
  std::optional<QString> registeredOn;
  std::optional<QString> modifiedOn;
  // No value and an empty list are two states, and operator== tells them apart.
  std::optional<std::vector<Person>> sharedWith;
  std::optional<QString> lastSharedOn;
  std::optional<QStringList> tags;

  const QString& id() const { return projectId; }

  static ProjectItem fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const ProjectItem&) const = default;
};

// Stands in the namespace of ProjectItem, where argument-dependent lookup from Qt's containers
// finds it.
size_t qHash(const ProjectItem::Person& person, size_t seed = 0);

// Forwards to qHash, so a change of Person's fields needs only one hash function adapted.
template <>
struct std::hash<ProjectItem::Person> {
  size_t operator()(const ProjectItem::Person& person) const { return qHash(person); }
};
