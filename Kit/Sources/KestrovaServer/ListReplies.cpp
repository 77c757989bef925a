/*
 * Turns the JSON replies of the list calls into plain structs. Each reader passes the value
 * through object() with its type's name, then picks the fields by key.
 */
#include "KestrovaServer/ListReplies.h"

using namespace JsonFields;

Versions Versions::fromJson(const nlohmann::json& value) {
  return {list<NamedVersion>(object(value, "Versions"), "versions")};
}

Thrown Thrown::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "Thrown");
  // Fields are filled by position, so this order must follow the declaration in the struct.
  return {integer(o, "days"), string(o, "purgeOn")};
}

TrashList TrashList::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "TrashList");
  return {integer(o, "days"), list<TrashItem>(o, "items")};
}

Emptied Emptied::fromJson(const nlohmann::json& value) { return {integer(object(value, "Emptied"), "deleted")}; }

RecentList RecentList::fromJson(const nlohmann::json& value) {
  return {list<RecentProject>(object(value, "RecentList"), "items")};
}

Tagged Tagged::fromJson(const nlohmann::json& value) { return {strings(object(value, "Tagged"), "tags")}; }
