// Deleting: shapes from one diagram, elements from the project, a diagram, an empty model or
// package. Every removal also takes what cannot stay without it (lines without their ends, the
// shapes of deleted elements), so that no edit leaves a dangling reference behind.
#include "Deletion.h"
#include "Ops.h"

namespace kestrova {
namespace {

// A non-empty list of texts, without repeats, in the order given.
std::vector<std::string> idList(const Tx& tx, size_t i) {
  const Json& list = tx.list(i);
  if (list.empty()) refuse(L("'{0}' 의 {1}번째 값이 빈 목록입니다", {tx.op(), std::to_string(i + 1)}));
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const Json& id : list) {
    if (!id.is_string()) refuse(L("'{0}' 의 {1}번째 값은 글 목록이어야 합니다", {tx.op(), std::to_string(i + 1)}));
    if (seen.insert(id.get<std::string>()).second) ids.push_back(id.get<std::string>());
  }
  return ids;
}

void removeShapes(Tx& tx, const std::set<std::string>& shapes) {
  for (const std::string& id : shapes) tx.remove(TableId::Shapes, id);
}

// [diagramId, shapeIds]: the shapes leave this diagram; their elements stay in the model.
void removeViews(Tx& tx) {
  const std::string diagram = tx.text(0);
  tx.need(TableId::Diagrams, diagram);
  std::set<std::string> shapes;
  for (const std::string& id : idList(tx, 1)) {
    const Json& shape = tx.need(TableId::Shapes, id);
    if (text(shape, "diagram") != diagram) refuse(L("도형 {0} 은(는) 이 다이어그램에 없습니다", {id}));
    shapes.insert(id);
  }
  addAttachedLines(tx.base(), shapes);
  removeShapes(tx, shapes);
  tx.setLabel("다이어그램에서 지우기");
}

// [elementIds]: the elements leave the project with everything that depends on them.
void deleteElements(Tx& tx) {
  const std::vector<std::string> ids = idList(tx, 0);
  for (const std::string& id : ids) tx.need(TableId::Elements, id);
  const Model& model = tx.base();
  const Deletion deletion = elementDeletion(model, ids);
  if (const auto why = deletionBlocker(model, ids, deletion)) refuse(*why);

  for (const auto& [id, mapping] : deletion.mappings) tx.update(TableId::Elements, id, {{"mapping", mapping}});
  for (const std::string& id : deletion.droppedIndexColumns)
    tx.update(TableId::Elements, id, Json::object(), Json::array({"indexColumn"}));
  removeShapes(tx, deletion.shapes);
  for (const std::string& id : deletion.elements) tx.remove(TableId::Elements, id);
  tx.setLabel("요소 삭제");
}

// [diagramId]: the diagram, its shapes and its description.
void deleteDiagram(Tx& tx) {
  const std::string diagram = tx.text(0);
  tx.need(TableId::Diagrams, diagram);
  for (const std::string& id : tx.with(TableId::Shapes, "diagram", diagram)) tx.remove(TableId::Shapes, id);
  tx.remove(TableId::Documents, diagram);
  tx.remove(TableId::Diagrams, diagram);
  tx.setLabel("다이어그램 삭제");
}

// [modelOrPackageId]: only an empty one, with the shapes that show it.
void deleteModel(Tx& tx) {
  const std::string id = tx.text(0);
  const Json& element = tx.need(TableId::Elements, id);
  const std::string type = text(element, "type");
  if (!isContainerKind(type)) refuse(L("「{0}」은(는) 모델이나 패키지가 아닙니다", {displayName(element)}));
  if (!isEmptyContainer(tx.base(), id))
    refuse(L("「{0}」 안에 요소나 다이어그램이 있어 지울 수 없습니다 — 먼저 안의 것을 지우거나 옮기세요",
             {displayName(element)}));
  std::set<std::string> shapes;
  for (const std::string& shape : tx.base().shapes.with("element", id)) shapes.insert(shape);
  addAttachedLines(tx.base(), shapes);
  removeShapes(tx, shapes);
  tx.remove(TableId::Elements, id);
  tx.setLabel(type == kind::Model ? "모델 삭제" : "패키지 삭제");
}

} // namespace

void addDeleteOps(OpTable& ops) {
  ops["removeViews"] = {removeViews};
  ops["deleteElements"] = {deleteElements};
  ops["deleteDiagram"] = {deleteDiagram};
  ops["deleteModel"] = {deleteModel};
}

} // namespace kestrova
