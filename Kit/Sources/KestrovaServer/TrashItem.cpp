/*
 * Reads and writes one trashed project as a JSON object. The keys read with string and integer are
 * written in toJson's initializer, while those read with the maybe readers go through putOptional;
 * a field has to be handled on both sides, in the matching way, to survive a round trip.
 */
#include "KestrovaServer/TrashItem.h"

#include "KestrovaServer/JsonFields.h"

using namespace JsonFields;

TrashItem TrashItem::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "TrashItem");
  TrashItem t;
  t.projectId = string(o, "projectId");
  t.name = string(o, "name");
  t.sourceFile = maybeString(o, "sourceFile");
  t.revision = integer(o, "revision");
  t.registeredOn = maybeString(o, "registeredOn");
  t.modifiedOn = maybeString(o, "modifiedOn");
  t.trashedOn = string(o, "trashedOn");
  t.purgeOn = string(o, "purgeOn");
  t.tags = maybeStrings(o, "tags");
  return t;
}

nlohmann::json TrashItem::toJson() const {
  nlohmann::json o{{"projectId", JsonFields::toJson(projectId)}, {"name", JsonFields::toJson(name)},
                   {"revision", revision},  {"trashedOn", JsonFields::toJson(trashedOn)},
                   {"purgeOn", JsonFields::toJson(purgeOn)}};
  putOptional(o, "sourceFile", sourceFile);
  putOptional(o, "registeredOn", registeredOn);
  putOptional(o, "modifiedOn", modifiedOn);
  putOptional(o, "tags", tags);
  return o;
}
