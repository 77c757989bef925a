#include "KestrovaServer/SharedItem.h"

#include "KestrovaServer/JsonFields.h"
#include "KestrovaServer/Words.h"

using namespace JsonFields;

QString rightsWords(const std::optional<bool>& view, const std::optional<bool>& edit,
                    const std::optional<bool>& saveOwner, const std::optional<bool>& saveOwn,
                    const std::optional<bool>& print) {
  const std::pair<const std::optional<bool>*, QString> rights[] = {
      {&view, L("보기")},
      {&edit, L("편집")},
      {&saveOwner, L("공유자 저장소에 저장")},
      {&saveOwn, L("본인 저장소에 저장")},
      {&print, L("인쇄")},
  };
  QStringList kept;
  for (const auto& [right, word] : rights) {
    if (right->value_or(false)) kept.append(word);
  }
  return kept.join(QStringLiteral(" \u00B7 "));
}

QString SharedItem::Permissions::words() const { return rightsWords(view, edit, saveOwner, saveOwn, print); }

QString SharedItem::Diagram::words() const { return rightsWords(view, edit, saveOwner, saveOwn, print); }

QString SharedItem::words() const {
  if (project) return project->words();
  QStringList lines;
  for (const Diagram& d : diagrams) {
    const QString line = d.words();
    if (!lines.contains(line)) lines.append(line);
  }
  return L("다이어그램 {0}개: {1}", qint64(diagrams.size()), lines.join(QStringLiteral(" / ")));
}

SharedItem::Permissions SharedItem::Permissions::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "SharedItem.Permissions");
  return {maybeBool(o, "view"), maybeBool(o, "edit"), maybeBool(o, "saveOwner"), maybeBool(o, "saveOwn"),
          maybeBool(o, "print")};
}

nlohmann::json SharedItem::Permissions::toJson() const {
  nlohmann::json o = nlohmann::json::object();
  putOptional(o, "view", view);
  putOptional(o, "edit", edit);
  putOptional(o, "saveOwner", saveOwner);
  putOptional(o, "saveOwn", saveOwn);
  putOptional(o, "print", print);
  return o;
}

SharedItem::Diagram SharedItem::Diagram::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "SharedItem.Diagram");
  return {string(o, "diagramId"), maybeBool(o, "view"),    maybeBool(o, "edit"),
          maybeBool(o, "saveOwner"), maybeBool(o, "saveOwn"), maybeBool(o, "print")};
}

nlohmann::json SharedItem::Diagram::toJson() const {
  nlohmann::json o{{"diagramId", JsonFields::toJson(diagramId)}};
  putOptional(o, "view", view);
  putOptional(o, "edit", edit);
  putOptional(o, "saveOwner", saveOwner);
  putOptional(o, "saveOwn", saveOwn);
  putOptional(o, "print", print);
  return o;
}

SharedItem SharedItem::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "SharedItem");
  SharedItem s;
  s.projectId = string(o, "projectId");
  s.name = string(o, "name");
  s.ownerEmail = string(o, "ownerEmail");
  s.ownerName = maybeString(o, "ownerName");
  s.project = maybeRecord<Permissions>(o, "project");
  s.diagrams = list<Diagram>(o, "diagrams");
  s.sharedOn = maybeString(o, "sharedOn");
  s.registeredOn = maybeString(o, "registeredOn");
  s.modifiedOn = maybeString(o, "modifiedOn");
  s.tags = maybeStrings(o, "tags");
  return s;
}

nlohmann::json SharedItem::toJson() const {
  nlohmann::json o{{"projectId", JsonFields::toJson(projectId)},
                   {"name", JsonFields::toJson(name)},
                   {"ownerEmail", JsonFields::toJson(ownerEmail)},
                   {"diagrams", JsonFields::toJson(diagrams)}};
  putOptional(o, "ownerName", ownerName);
  putOptional(o, "project", project);
  putOptional(o, "sharedOn", sharedOn);
  putOptional(o, "registeredOn", registeredOn);
  putOptional(o, "modifiedOn", modifiedOn);
  putOptional(o, "tags", tags);
  return o;
}
