/*
 * Converts one page of history between ProjectHistory and JSON, reading the entries of items as
 * HistoryItem and those of versions as NamedVersion.
 */
#include "KestrovaServer/ProjectHistory.h"

#include "KestrovaServer/JsonFields.h"

using namespace JsonFields;

ProjectHistory ProjectHistory::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "ProjectHistory");
  ProjectHistory h;
  h.projectId = string(o, "projectId");
  h.revision = integer(o, "revision");
  h.floor = integer(o, "floor");
  h.items = list<HistoryItem>(o, "items");
  h.next = maybeInteger(o, "next");
  h.versions = list<NamedVersion>(o, "versions");
  return h;
}

nlohmann::json ProjectHistory::toJson() const {
  nlohmann::json o{{"projectId", JsonFields::toJson(projectId)}, {"revision", revision}, {"floor", floor},
                   {"items", JsonFields::toJson(items)}, {"versions", JsonFields::toJson(versions)}};
  // Kept out of the initializer above because it may hold no value, which is how the last page is
  // told.
  putOptional(o, "next", next);
  return o;
}
