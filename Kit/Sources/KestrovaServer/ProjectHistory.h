#pragma once
// One page of a project's revision history, newest first, with its named versions.
#include "KestrovaServer/HistoryItem.h"
#include "KestrovaServer/NamedVersion.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

struct ProjectHistory {
  QString projectId;
  qint64 revision = 0;
  qint64 floor = 0;
  std::vector<HistoryItem> items;
  std::optional<qint64> next; // absent on the last page
  std::vector<NamedVersion> versions;

  static ProjectHistory fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const ProjectHistory&) const = default;
};
