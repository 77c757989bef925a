#pragma once
// The signed-in member as the server reports it; every key required.
#include <QString>

#include <nlohmann/json.hpp>

struct Member {
  QString memberId;
  QString loginId;
  QString name;
  QString role;

  static Member fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const Member&) const = default;
};
