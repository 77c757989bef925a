/*
 * Converts the login between Session and JSON, with the member as a nested object.
 */
#include "KestrovaServer/Session.h"

#include "KestrovaServer/JsonFields.h"

using namespace JsonFields;

Session Session::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "Session");
  // Filled by position: the reads must follow the order of the fields in Session, and swapped
  // strings would still compile.
  return {string(o, "server"), string(o, "token"), string(o, "key"), number(o, "offset"), record<Member>(o, "member")};
}

nlohmann::json Session::toJson() const {
  return {{"server", JsonFields::toJson(server)},
          {"token", JsonFields::toJson(token)},
          {"key", JsonFields::toJson(key)},
          {"offset", offset},
          {"member", member.toJson()}};
}
