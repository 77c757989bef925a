/*
 * Works out which diagrams a set of change rows affects and how many records a model holds. Each
 * row is resolved to diagram ids through the model before the change, and the ids gather in a set,
 * which sorts them and drops duplicates.
 */
#include "ChangeFacts.h"

#include <set>

namespace server {
namespace {

using kestrova::Json;
using kestrova::Model;

void diagramsShowing(const Model& model, const std::string& element, std::set<std::string>& out) {
  for (const std::string& shapeId : model.shapes.with("element", element)) {
    if (const Json* shape = model.shapes.find(shapeId)) out.insert(kestrova::text(*shape, "diagram"));
  }
}

} // namespace

std::vector<std::string> diagramsTouched(const Model& before, const Json& rows) {
  std::set<std::string> out;
  for (const Json& r : rows) {
    const std::string t = r.value("t", std::string());
    const std::string k = r.value("k", std::string());
    const std::string id = r.value("id", std::string());
    // Only an insertion that carries a record object supplies new values; for other rows the old
    // record has to tell.
    const Json* row = k == "ins" && r.contains("row") && r["row"].is_object() ? &r["row"] : nullptr;
    if (t == "diagrams" || t == "documents") {
      out.insert(id);
    } else if (t == "shapes") {
      if (row) out.insert(kestrova::text(*row, "diagram"));
      // An insertion may meet an id that exists already. A shape on d1 inserted again on d2
      // reports both d1 and d2.
      if (const Json* old = before.shapes.find(id)) out.insert(kestrova::text(*old, "diagram"));
    } else if (t == "elements") {
      const std::size_t size = out.size();
      diagramsShowing(before, id, out);
      if (out.size() != size) continue;
      // Not shown itself (a column, an attribute): the diagrams of what holds it.
      std::string parent;
      if (row) parent = kestrova::text(*row, "parent");
      else if (const Json* old = before.elements.find(id)) parent = kestrova::text(*old, "parent");
      if (!parent.empty()) diagramsShowing(before, parent, out);
    }
  }
  // A diagram row without an id adds an empty string, which names no diagram.
  out.erase(std::string());
  return {out.begin(), out.end()};
}

std::int64_t recordCount(const Model& model) {
  std::int64_t n = 0;
  for (const kestrova::TableId t : kestrova::kAllTables) n += std::int64_t(model.table(t).size());
  return n;
}

} // namespace server
