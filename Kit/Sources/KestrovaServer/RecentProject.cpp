/*
 * Builds an entry of the recent list from its fields or from JSON, and writes it back under the
 * same keys. Declaring a constructor leaves the type without a default one, so fromJson gathers
 * the fields in locals and passes them on together instead of filling an empty object.
 */
#include "KestrovaServer/RecentProject.h"

#include "KestrovaServer/JsonFields.h"

using namespace JsonFields;

// The parameters bear the members' names: outside the parentheses the name means the member,
// inside them the parameter. Inside this function's body the names would mean the parameters,
// which have been moved from by then.
RecentProject::RecentProject(QString projectId, QString name, QString kind, std::optional<QString> sourceFile,
                             std::optional<QString> ownerEmail, std::optional<QString> ownerName, QString openedOn,
                             bool pinned)
    : projectId(std::move(projectId)), name(std::move(name)), kind(std::move(kind)), sourceFile(std::move(sourceFile)),
      ownerEmail(std::move(ownerEmail)), ownerName(std::move(ownerName)), openedOn(std::move(openedOn)),
      pinned(pinned) {}

RecentProject RecentProject::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "RecentProject");
  QString id = string(o, "projectId");
  QString name = string(o, "name");
  QString kind = string(o, "kind");
  auto sourceFile = maybeString(o, "sourceFile");
  auto ownerEmail = maybeString(o, "ownerEmail");
  auto ownerName = maybeString(o, "ownerName");
  QString openedOn = string(o, "openedOn");
  const bool pinned = boolean(o, "pinned");
  // The order is that of the constructor's parameters. Neighbours share a type, three strings and
  // then three optional strings, so swapping two of them would still compile.
  return {std::move(id), std::move(name), std::move(kind), std::move(sourceFile), std::move(ownerEmail),
          std::move(ownerName), std::move(openedOn), pinned};
}

nlohmann::json RecentProject::toJson() const {
  nlohmann::json o{{"projectId", JsonFields::toJson(projectId)}, {"name", JsonFields::toJson(name)},
                   {"kind", JsonFields::toJson(kind)},           {"openedOn", JsonFields::toJson(openedOn)},
                   {"pinned", pinned}};
  putOptional(o, "sourceFile", sourceFile);
  putOptional(o, "ownerEmail", ownerEmail);
  putOptional(o, "ownerName", ownerName);
  return o;
}
