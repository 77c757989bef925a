// A diagram's description: set, replaced or removed as one change of its documents record.
#include "DiagramDocs.h"
#include "Ops.h"

namespace kestrova {
namespace {

// [diagramId, null | {"$bytes": base64 of the gzip-packed UTF-8 markdown}]
void setDiagramDoc(Tx& tx) {
  const std::string diagram = tx.text(0);
  tx.need(TableId::Diagrams, diagram);
  const Json* before = tx.get(TableId::Documents, diagram);
  if (!tx.has(1)) {
    if (!before) return; // nothing to remove: no change, no undo step
    tx.remove(TableId::Documents, diagram);
    tx.setLabel(L("설명서 지우기"));
    return;
  }
  const Json& value = tx.object(1);
  if (value.size() != 1 || !value.contains("$bytes") || !value["$bytes"].is_string())
    refuse(L("설명서 데이터는 {\"$bytes\": 글} 이어야 합니다"));
  const std::string& gz = value["$bytes"].get_ref<const std::string&>();
  checkDocGz(gz);
  if (before && before->value("gz", std::string()) == gz) return;
  if (before) tx.update(TableId::Documents, diagram, {{"gz", gz}}, before->contains("text") ? Json::array({"text"}) : Json::array());
  else tx.insert(TableId::Documents, {{"id", diagram}, {"gz", gz}});
  tx.setLabel(L("설명서 고치기"));
}

} // namespace

void addDocOps(OpTable& ops) { ops["setDiagramDoc"] = {setDiagramDoc}; }

} // namespace kestrova
