#pragma once
// The small reply records of the list calls: every field required, other keys ignored.
#include "KestrovaServer/JsonFields.h"
#include "KestrovaServer/NamedVersion.h"
#include "KestrovaServer/RecentProject.h"
#include "KestrovaServer/TrashItem.h"

#include <QStringList>

#include <vector>

// {"versions": [NamedVersion]}.
struct Versions {
  std::vector<NamedVersion> versions;
  static Versions fromJson(const nlohmann::json& value);
};

// The answer to trashing: days until the purge and its date.
struct Thrown {
  qint64 days = 0;
  QString purgeOn;
  static Thrown fromJson(const nlohmann::json& value);
};

// The trash with its retention days.
struct TrashList {
  qint64 days = 0;
  std::vector<TrashItem> items;
  static TrashList fromJson(const nlohmann::json& value);
  bool operator==(const TrashList&) const = default;
};

struct Emptied {
  qint64 deleted = 0;
  static Emptied fromJson(const nlohmann::json& value);
};

struct RecentList {
  std::vector<RecentProject> items;
  static RecentList fromJson(const nlohmann::json& value);
};

struct Tagged {
  QStringList tags;
  static Tagged fromJson(const nlohmann::json& value);
};
