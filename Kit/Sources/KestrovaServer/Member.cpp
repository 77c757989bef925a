/*
 * Reads a member from JSON and writes it back under the same four keys.
 */
#include "KestrovaServer/Member.h"

#include "KestrovaServer/JsonFields.h"

using namespace JsonFields;

Member Member::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "Member");
  // All four are strings, so a swapped order would still compile and mix up the fields.
  return {string(o, "memberId"), string(o, "loginId"), string(o, "name"), string(o, "role")};
}

nlohmann::json Member::toJson() const {
  return {{"memberId", JsonFields::toJson(memberId)},
          {"loginId", JsonFields::toJson(loginId)},
          {"name", JsonFields::toJson(name)},
          {"role", JsonFields::toJson(role)}};
}
