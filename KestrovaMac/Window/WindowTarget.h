#pragma once
// What a new window opens: a server project (with its name) or a local file, and optionally a
// diagram and a past revision. The nonce makes every request its own: two windows on the same
// project still have distinct targets.
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

struct WindowTarget {
  QString nonce = QUuid::createUuid().toString(QUuid::WithoutBraces);
  std::optional<QString> project;
  std::optional<QString> name;
  std::optional<QString> local;
  std::optional<QString> diagram;
  std::optional<std::int64_t> revision;
  // Opened in edit mode when the member may edit (a project just made); never kept.
  bool editing = false;

  bool operator==(const WindowTarget&) const = default;

  // The identity of what the target asks for: "past:" + project + "@r" + revision, the project
  // id, "local:" + path, or none. name and diagram never enter it.
  std::optional<QString> opens() const {
    if (project && revision) return QStringLiteral("past:") + *project + QStringLiteral("@r") + QString::number(*revision);
    if (project) return *project;
    if (local) return QStringLiteral("local:") + *local;
    return std::nullopt;
  }
};
