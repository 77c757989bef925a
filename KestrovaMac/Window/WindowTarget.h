#pragma once
// What a new window opens: a server project (with its name) or a local file, and optionally a
// diagram and a past revision. The nonce makes every request its own.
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
};
