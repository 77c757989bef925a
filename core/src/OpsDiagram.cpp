// New diagrams.
#include "Ops.h"

namespace kestrova {
namespace {

// [{"name", "kind", "parent": {"root": true} | {"newModel": name} | {"model": id}}]
void addDiagram(Tx& tx) {
  const Json& spec = tx.object(0);
  const std::string kind = spec.value("kind", std::string());
  if (!isDiagramType(kind)) refuse(L("알 수 없는 다이어그램 종류입니다: {0}", {kind}));
  if (!spec.contains("name") || !spec["name"].is_string()) refuse(L("이름이 비어 있습니다"));
  std::string name = spec["name"].get<std::string>();
  // Trims both ends and refuses a blank name: "  Main " has its first letter at 2 and its last at
  // 5, so four characters from 2 are kept.
  const auto first = name.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) refuse(L("이름이 비어 있습니다"));
  name = name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);

  const Json parentSpec = spec.value("parent", Json::object());
  std::string parent;
  // The first form present decides: "model" wins over "newModel", and "root" is looked at only
  // when both are missing.
  if (parentSpec.contains("model")) {
    if (!parentSpec["model"].is_string()) refuse(L("모델 id 는 글이어야 합니다"));
    parent = parentSpec["model"].get<std::string>();
    const Json& model = tx.need(TableId::Elements, parent);
    if (!isContainerKind(text(model, "type"))) refuse(L("'{0}' 은(는) 모델이 아닙니다", {parent}));
  } else if (parentSpec.contains("newModel")) {
    if (!parentSpec["newModel"].is_string()) refuse(L("모델 이름은 글이어야 합니다"));
    std::string modelName = parentSpec["newModel"].get<std::string>();
    if (modelName.find_first_not_of(" \t\r\n") == std::string::npos) refuse(L("모델 이름이 비어 있습니다"));
    parent = tx.newId();
    // The new model goes to the top level in the same transaction as the diagram, so neither is
    // created without the other.
    tx.insert(TableId::Elements, {{"id", parent},
                                  {"type", kind::Model},
                                  {"name", modelName},
                                  {"ord", nextOrd(tx, TableId::Elements, "parent", "")}});
  } else if (!parentSpec.value("root", false)) {
    refuse(L("새 다이어그램이 들어갈 곳이 없습니다"));
  }
  const std::string id = tx.newId();
  double ord = 0;
  // The order runs across all diagrams, whatever their model: with 0 and 4 present the new one
  // gets 5, and the first diagram gets 0.
  for (const auto& [key, d] : tx.base().diagrams.rows()) ord = std::max(ord, number(d, "ord") + 1);
  Json diagram = {{"id", id}, {"type", kind}, {"name", name}, {"ord", ord}};
  // A diagram at the root has no "parent" field at all, not an empty one.
  if (!parent.empty()) diagram["parent"] = parent;
  tx.insert(TableId::Diagrams, diagram);
  // Hands the new id back with the result, since it is made here and the caller cannot know it.
  tx.setRest({{"diagramId", id}});
  tx.setLabel(L("다이어그램 추가"));
}

} // namespace

void addDiagramOps(OpTable& ops) { ops["addDiagram"] = {addDiagram}; }

} // namespace kestrova
