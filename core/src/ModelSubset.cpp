#include "ModelSubset.h"

#include "Deletion.h"
#include "Kinds.h"
#include "Rows.h"

#include <iterator>
#include <vector>

namespace kestrova {
namespace {

constexpr const char* pictureScheme = "kestrova-file:";

// Picture keys named after "kestrova-file:" in a text (descriptions embed their pictures so).
void picturesIn(const std::string& text, std::set<std::string>& out) {
  const std::string scheme = pictureScheme;
  for (std::size_t at = text.find(scheme); at != std::string::npos; at = text.find(scheme, at)) {
    at += scheme.size();
    std::size_t end = at;
    while (end < text.size() && text[end] != ')' && text[end] != '"' && text[end] != '\'' && text[end] != ' ' &&
           text[end] != '\n' && text[end] != '>')
      ++end;
    if (end > at) out.insert(text.substr(at, end - at));
  }
}

void picturesOf(const Json& record, std::set<std::string>& out) {
  if (const std::string p = text(record, "picture"); !p.empty()) out.insert(p);
}

void picturesInDocument(const Json& record, std::set<std::string>& out) {
  for (const auto& [key, value] : record.items()) {
    if (value.is_string()) picturesIn(value.get<std::string>(), out);
  }
}

} // namespace

Model modelSubset(const Model& model, const std::set<std::string>& diagramIds) {
  Model out;
  out.meta = model.meta;

  std::set<std::string> shown;    // elements the kept shapes show
  std::set<std::string> drawnAnywhere; // elements some shape of any diagram shows
  std::set<std::string> pictures;
  for (const auto& [id, shape] : model.shapes.rows()) {
    const std::string element = text(shape, "element");
    if (!element.empty()) drawnAnywhere.insert(element);
    if (!diagramIds.count(text(shape, "diagram"))) continue;
    if (!element.empty()) shown.insert(element);
    picturesOf(shape, pictures);
    out.shapes.put(shape);
  }

  std::set<std::string> kept;
  // A shown element brings the elements it owns that no diagram draws on their own: a table's
  // columns, a class's members and their parameters. An owned element drawn elsewhere (a
  // container inside a system, a table inside a package) is another diagram's business, and a
  // relationship is kept only where it is shown, so none leads out of the part.
  std::vector<std::string> todo(shown.begin(), shown.end());
  while (!todo.empty()) {
    const std::string id = todo.back();
    todo.pop_back();
    if (!kept.insert(id).second || !model.elements.has(id)) continue;
    for (const std::string& child : model.elements.with("parent", id)) {
      if (kept.count(child) || drawnAnywhere.count(child)) continue;
      const Json* c = model.elements.find(child);
      if (isRelationship(*c) || isContainerKind(text(*c, "type"))) continue;
      todo.push_back(child);
    }
  }

  // Owners up to the top, for the kept elements and the diagrams, so every parent resolves.
  std::vector<std::string> owners;
  for (const std::string& id : kept) {
    if (const Json* e = model.elements.find(id)) owners.push_back(text(*e, "parent"));
  }
  for (const std::string& id : diagramIds) {
    const Json* d = model.diagrams.find(id);
    if (!d) continue;
    out.diagrams.put(*d);
    owners.push_back(text(*d, "parent"));
    if (const Json* doc = model.documents.find(id)) {
      out.documents.put(*doc);
      picturesInDocument(*doc, pictures);
    }
  }
  while (!owners.empty()) {
    const std::string id = owners.back();
    owners.pop_back();
    if (id.empty() || !model.elements.has(id) || !kept.insert(id).second) continue;
    owners.push_back(text(*model.elements.find(id), "parent"));
  }

  for (const std::string& id : kept) {
    const Json* e = model.elements.find(id);
    if (!e) continue;
    picturesOf(*e, pictures);
    out.elements.put(*e);
  }
  for (const std::string& key : pictures) {
    if (const Json* p = model.pictures.find(key)) out.pictures.put(*p);
  }
  return out;
}

Json subsetRows(const Model& before, const Json& rows, const std::set<std::string>& diagramIds) {
  Model after = before;
  applyRows(after, rows);
  const Model was = modelSubset(before, diagramIds);
  const Model now = modelSubset(after, diagramIds);
  Json out = Json::array();
  if (was.meta != now.meta) {
    Json set = Json::object(), unset = Json::array();
    for (const auto& [key, value] : now.meta.items())
      if (!was.meta.contains(key) || was.meta[key] != value) set[key] = value;
    for (const auto& [key, value] : was.meta.items())
      if (!now.meta.contains(key)) unset.push_back(key);
    out.push_back(row::update("meta", "", set, unset));
  }
  // Owners before what they hold: the tables in their order for what comes or changes, and the
  // other way round for what goes.
  for (const TableId t : kAllTables) {
    const Table& old = was.table(t);
    for (const auto& [id, record] : now.table(t).rows()) {
      const Json* had = old.find(id);
      if (!had || *had != record) out.push_back(row::insert(tableName(t), record));
    }
  }
  for (auto t = std::rbegin(kAllTables); t != std::rend(kAllTables); ++t) {
    const Table& kept = now.table(*t);
    for (const auto& [id, record] : was.table(*t).rows())
      if (!kept.has(id)) out.push_back(row::remove(tableName(*t), id));
  }
  return out;
}

} // namespace kestrova
