// Names of elements and diagrams.
#include "Ops.h"

namespace kestrova {
namespace {

void renameNode(Tx& tx) {
  const std::string id = tx.text(0);
  // A blank name is refused inside nameArg, so a rename can't empty an existing name.
  const std::string name = nameArg(tx, 1);
  const Json& element = tx.need(TableId::Elements, id);
  // An unchanged name returns before the update and the label. The comparison uses the trimmed
  // text, so " Order " sent for an element named "Order" ends here.
  if (text(element, "name") == name && element.contains("name")) return;
  tx.update(TableId::Elements, id, {{"name", name}});
  tx.setLabel(L("이름 바꾸기"));
}

void renameDiagram(Tx& tx) {
  const std::string id = tx.text(0);
  const std::string name = nameArg(tx, 1);
  if (text(tx.need(TableId::Diagrams, id), "name") == name) return;
  tx.update(TableId::Diagrams, id, {{"name", name}});
  tx.setLabel(L("다이어그램 이름 바꾸기"));
}

} // namespace

void addNamingOps(OpTable& ops) {
  ops["renameNode"] = {renameNode};
  ops["renameDiagram"] = {renameDiagram};
}

} // namespace kestrova
