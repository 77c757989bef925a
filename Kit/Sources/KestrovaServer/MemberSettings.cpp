/*
 * Converts the member's settings from and to JSON, with lang handled as optional in both
 * directions.
 */
#include "KestrovaServer/MemberSettings.h"

#include "KestrovaServer/JsonFields.h"

using namespace JsonFields;

MemberSettings MemberSettings::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "MemberSettings");
  return {integer(o, "trashDays"), boolean(o, "notifyMail"), maybeString(o, "lang")};
}

nlohmann::json MemberSettings::toJson() const {
  nlohmann::json o{{"trashDays", trashDays}, {"notifyMail", notifyMail}};
  // Added separately because lang may be unset, unlike the two fields above.
  putOptional(o, "lang", lang);
  return o;
}
