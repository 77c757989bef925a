#pragma once
// The project loaded into a window, and a past revision shown read-only.
#include "Bridge/CoreEngine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// id: a server project id, a local file's path, "new:" + name, or "past:" + id + "@r" + revision.
struct OpenedProject {
  QString id;
  QString name;
  std::optional<std::int64_t> revision; // only for a server or shared project
  QStringList access;                   // the member's rights; empty for every other kind
  QByteArray bytes;                     // the file as it was read into the core
  std::optional<QString> database;
  std::int64_t models = 0;
  QList<CoreEngine::DiagramInfo> diagrams;
  // The member may no longer read the server project (its share was withdrawn, or it went): the
  // window keeps what it last read, with no rights, until another project is read.
  bool gone = false;

  bool isLocalFile() const;
  bool isNew() const { return id.startsWith(QLatin1String("new:")); }
  bool isPast() const { return id.startsWith(QLatin1String("past:")); }
};

struct PastRevision {
  QString projectId;
  QString name;
  std::int64_t revision = 0;
  QStringList access;
  bool operator==(const PastRevision&) const = default;
};

// The server working copy through which a project without the owner's save right is edited.
struct WorkingCopy {
  QString id;
  std::int64_t revision = 0;
  bool operator==(const WorkingCopy&) const = default;
};
