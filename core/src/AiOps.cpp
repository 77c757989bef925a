#include "AiOps.h"

#include <algorithm>

namespace kestrova {

const std::vector<std::string_view>& aiOps() {
  // Additions and changes of single elements, shapes and lines; no deleteDiagram, deleteModel or
  // cut: what the member did not see proposed in full must not vanish.
  static const std::vector<std::string_view> ops{
      "addTable",      "addColumn",        "updateColumn",   "moveColumn",  "deleteColumn",     "updateForeignKey",
      "addRelationship", "addElement",     "addNote",        "addConnector", "addDiagram",      "renameNode",
      "renameDiagram", "description",      "setShapeText",   "move",        "resize",           "align",
      "sameSize",      "fill",             "font",           "line",        "removeViews",      "deleteElements",
      "setDbSequence", "copyTables",       "pasteViews",
  };
  return ops;
}

bool isAiOp(std::string_view op) {
  const auto& ops = aiOps();
  return std::find(ops.begin(), ops.end(), op) != ops.end();
}

} // namespace kestrova
