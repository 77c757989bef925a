// The table specification sheet's data: general facts, columns, indexes and relationships.
#include "Forms.h"

#include "ElementText.h"
#include "Inspect.h"
#include "Kinds.h"

namespace kestrova::forms {
namespace {

// The position is the stored code: 0 is "index", 1 "unique" and 2 "constraint".
const char* const kIndexKinds[] = {"index", "unique", "constraint"};

// Stored as a word of kIndexKinds or as its code.
std::string indexKind(const Json& index) {
  // Code 1 and the word "unique" both give "unique". A missing kind, an unknown word or a code
  // such as 7 falls back to "index". The upper bound 3 is the length of kIndexKinds and has to
  // change with it.
  const Json v = index.value("kind", Json());
  if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() < 3) return kIndexKinds[v.get<long long>()];
  if (v.is_string())
    for (const char* k : kIndexKinds)
      if (v.get<std::string>() == k) return k;
  return kIndexKinds[0];
}

// The element an id names: itself, or the element behind a shape (on the diagram when given).
const Json* elementOf(const Model& model, const std::optional<std::string>& diagram, const std::string& id) {
  // An element id is tried first and is accepted whatever the diagram; the diagram only limits the
  // lookup by shape id.
  if (const Json* e = model.elements.find(id)) return e;
  const Json* shape = model.shapes.find(id);
  if (!shape || (diagram && text(*shape, "diagram") != *diagram)) return nullptr;
  return model.elements.find(text(*shape, "element"));
}

} // namespace

Json tableSpec(const Model& model, const std::optional<std::string>& diagram, const std::string& id) {
  const Json* e = elementOf(model, diagram, id);
  if (!e) return nullptr;
  const std::string type = text(*e, "type");
  if (type != kind::Table && type != kind::View) return nullptr;
  // Taken from the element, because `id` may be that of a shape, and the children and
  // relationships are looked up by element id.
  const std::string tableId = text(*e, "id");
  Json spec = {{"id", tableId}, {"name", text(*e, "name")}, {"view", type == kind::View}, {"type", browse::kindName(type)}};
  if (!text(*e, "author").empty()) spec["author"] = text(*e, "author");
  // A text is shown as stored and a number is formatted by timeText(). With neither, the key is
  // left out.
  if (!text(*e, "modified").empty())
    spec["modified"] = text(*e, "modified");
  else if (e->contains("modified") && (*e)["modified"].is_number())
    spec["modified"] = browse::timeText((*e)["modified"].get<double>());

  Json columns = Json::array(), allColumns = Json::array(), indexes = Json::array();
  // Read once and walked twice, so columns and indexes keep the same record order.
  const auto children = browse::orderedRecords(model.elements, model.elements.with("parent", tableId));
  for (const Json* c : children) {
    if (text(*c, "type") != kind::Column) continue;
    columns.push_back({{"id", text(*c, "id")}, {"name", text(*c, "name")}, {"type", browse::columnType(*c)}});
    allColumns.push_back({{"id", text(*c, "id")}, {"name", text(*c, "name")}, {"pk", flag(*c, "pk")}});
  }
  for (const Json* c : children) {
    if (text(*c, "type") != "DBIndex") continue;
    Json cols = Json::array();
    // References are resolved by id in the whole model. Entries that are not strings or no longer
    // name an element are skipped, so ["c1", 5, "gone"] lists only c1 if that is the one that
    // exists.
    for (const Json& ref : c->value("columns", Json::array()))
      if (const Json* col = ref.is_string() ? model.elements.find(ref.get<std::string>()) : nullptr)
        cols.push_back({{"id", text(*col, "id")}, {"name", text(*col, "name")}});
    indexes.push_back({{"id", text(*c, "id")}, {"name", text(*c, "name")}, {"kind", indexKind(*c)}, {"columns", cols}});
  }
  Json relationships = Json::array();
  // An end that no longer exists gives an empty name, so the relationship still keeps its row.
  const auto tableName = [&](const std::string& end) {
    const Json* t = model.elements.find(end);
    return t ? browse::elementName(model, *t) : std::string();
  };
  // The "from" end is shown as the parent table and the "to" end as the child.
  for (const Json* fk : browse::relationshipsOf(model, tableId))
    relationships.push_back({{"name", browse::elementName(model, *fk)},
                             {"parent", tableName(text(*fk, "from"))},
                             {"child", tableName(text(*fk, "to"))},
                             {"fk", text(*fk, "id")}});
  spec["columns"] = std::move(columns);
  spec["indexes"] = std::move(indexes);
  spec["allColumns"] = std::move(allColumns);
  spec["relationships"] = std::move(relationships);
  return spec;
}

} // namespace kestrova::forms
