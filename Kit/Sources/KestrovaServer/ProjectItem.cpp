/*
 * Reads and writes a listed project as JSON and hashes the people it is shared with. The project's
 * conversion covers its own fields and takes the shared list as Person elements, which have a
 * conversion of their own.
 */
#include "KestrovaServer/ProjectItem.h"

#include "KestrovaServer/JsonFields.h"

#include <QHashFunctions>

using namespace JsonFields;

ProjectItem::Person ProjectItem::Person::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "ProjectItem.Person");
  return {string(o, "loginId"), maybeString(o, "name")};
}

nlohmann::json ProjectItem::Person::toJson() const {
  nlohmann::json o{{"loginId", JsonFields::toJson(loginId)}};
  putOptional(o, "name", name);
  return o;
}

// Must cover no more than Person's operator== compares, or equal persons could hash differently
// and be missed in a hash container. A field added to Person takes part in the comparison by
// itself, but here only when added by hand.
size_t qHash(const ProjectItem::Person& person, size_t seed) {
  QtPrivate::QHashCombine combine;
  seed = combine(seed, person.loginId);
  // A missing name and an empty one compare unequal, yet value_or turns both into an empty string;
  // hashing the presence as well tells them apart.
  seed = combine(seed, person.name.has_value());
  return combine(seed, person.name.value_or(QString()));
}

ProjectItem ProjectItem::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "ProjectItem");
  ProjectItem p;
  p.projectId = string(o, "projectId");
  p.name = string(o, "name");
  p.sourceFile = maybeString(o, "sourceFile");
  p.revision = integer(o, "revision");
  p.registeredOn = maybeString(o, "registeredOn");
  p.modifiedOn = maybeString(o, "modifiedOn");
  p.sharedWith = maybeList<Person>(o, "sharedWith");
  p.lastSharedOn = maybeString(o, "lastSharedOn");
  p.tags = maybeStrings(o, "tags");
  return p;
}

nlohmann::json ProjectItem::toJson() const {
  nlohmann::json o{{"projectId", JsonFields::toJson(projectId)}, {"name", JsonFields::toJson(name)}, {"revision", revision}};
  putOptional(o, "sourceFile", sourceFile);
  putOptional(o, "registeredOn", registeredOn);
  putOptional(o, "modifiedOn", modifiedOn);
  // A list that is present but empty still sets the key, so it stays distinct from no list.
  if (sharedWith) o["sharedWith"] = JsonFields::toJson(*sharedWith);
  putOptional(o, "lastSharedOn", lastSharedOn);
  putOptional(o, "tags", tags);
  return o;
}
