/*
 * Converts a NamedVersion from and to JSON with the same seven keys in both directions, of which
 * note and byName may be missing.
 */
#include "KestrovaServer/NamedVersion.h"

#include "KestrovaServer/JsonFields.h"

using namespace JsonFields;

NamedVersion NamedVersion::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "NamedVersion");
  NamedVersion v;
  v.versionId = integer(o, "versionId");
  v.revision = integer(o, "revision");
  v.name = string(o, "name");
  v.note = maybeString(o, "note");
  v.by = string(o, "by");
  v.byName = maybeString(o, "byName");
  v.at = string(o, "at");
  return v;
}

nlohmann::json NamedVersion::toJson() const {
  // Inside the class the member toJson hides the JsonFields functions of that name despite the
  // using directive, hence the qualifier.
  nlohmann::json o{{"versionId", versionId}, {"revision", revision}, {"name", JsonFields::toJson(name)},
                   {"by", JsonFields::toJson(by)}, {"at", JsonFields::toJson(at)}};
  putOptional(o, "note", note);
  putOptional(o, "byName", byName);
  return o;
}
