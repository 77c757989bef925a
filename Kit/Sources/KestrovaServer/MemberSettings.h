#pragma once
// The member's settings as the server stores them.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct MemberSettings {
  qint64 trashDays = 0;
  bool notifyMail = false;
  std::optional<QString> lang;

  static MemberSettings fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const MemberSettings&) const = default;
};
