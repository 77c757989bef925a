/*
 * Turns share records to and from JSON and sums up the rights they grant in one line. Both record
 * kinds hand their five optional rights to rightsWords, which looks up each granted one through
 * rightWord. The item's own words() takes the whole-project grant when there is one and otherwise
 * gathers the lines of its diagrams. Each fromJson and toJson pair works over the same keys, so a
 * key changed in one has to change in the other.
 */
#include "KestrovaServer/SharedItem.h"

#include "KestrovaServer/JsonFields.h"
#include "KestrovaServer/Words.h"

using namespace JsonFields;

// The match is exact and case-sensitive: "saveOwner" and "SAVE_OWNER" find the same word, "View"
// finds none. L runs at each call, not when the static table is built.
std::optional<QString> rightWord(const QString& key) {
  struct Right {
    const char* key;
    const char* code;
    const char* word;
  };
  static const Right rights[] = {{"view", "VIEW", "보기"},
                                 {"edit", "EDIT", "편집"},
                                 {"saveOwner", "SAVE_OWNER", "공유자 저장소에 저장"},
                                 {"saveOwn", "SAVE_OWN", "본인 저장소에 저장"},
                                 {"print", "PRINT", "인쇄"}};
  for (const Right& r : rights)
    if (key == QLatin1String(r.key) || key == QLatin1String(r.code)) return L(r.word);
  return std::nullopt;
}

QString rightsWords(const std::optional<bool>& view, const std::optional<bool>& edit,
                    const std::optional<bool>& saveOwner, const std::optional<bool>& saveOwn,
                    const std::optional<bool>& print) {
  // This order is the order of the words. Each key must also stand in rightWord's table, because
  // the lookup below is dereferenced without a check. With view and print true, edit false and the
  // rest absent, the words for view and print are joined; with nothing granted the result is
  // empty.
  const std::pair<const std::optional<bool>*, const char*> rights[] = {
      {&view, "view"}, {&edit, "edit"}, {&saveOwner, "saveOwner"}, {&saveOwn, "saveOwn"}, {&print, "print"},
  };
  QStringList kept;
  for (const auto& [right, key] : rights) {
    if (right->value_or(false)) kept.append(*rightWord(QLatin1String(key)));
  }
  return kept.join(QStringLiteral(" \u00B7 "));
}

QString SharedItem::Permissions::words() const { return rightsWords(view, edit, saveOwner, saveOwn, print); }

QString SharedItem::Diagram::words() const { return rightsWords(view, edit, saveOwner, saveOwn, print); }

QString SharedItem::words() const {
  // A whole-project grant wins, and any diagrams listed beside it are left out of the summary.
  if (project) return project->words();
  QStringList lines;
  for (const Diagram& d : diagrams) {
    const QString line = d.words();
    // Equal lines merge, but the count below still covers all diagrams: two with view only and one
    // with view and edit give a count of 3 and two lines.
    if (!lines.contains(line)) lines.append(line);
  }
  return L("다이어그램 {0}개: {1}", qint64(diagrams.size()), lines.join(QStringLiteral(" / ")));
}

SharedItem::Permissions SharedItem::Permissions::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "SharedItem.Permissions");
  // Filled by position, so the order must follow the member declarations; the five rights share
  // one type, and a swap would still compile.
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
  // The namespace is spelled out because inside this member function a bare toJson would find the
  // member itself.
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
