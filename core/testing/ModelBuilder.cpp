/*
 * Builds a model record by record for tests, with ids and orders handed out as it goes. Most calls
 * return the id of what they made, and later calls take these ids, so parents come before
 * children, tables before foreign keys and boxes before the lines between them. Elements go
 * through element, which adds the common fields to the given properties; diagrams and shapes write
 * their own records. The free functions after the class turn a finished model into file bytes or
 * one JSON document, or look up ids in it.
 */
#include "ModelBuilder.h"

#include "Kinds.h"
#include "NativeSql.h"
#include "ProjectFile.h"

#include <algorithm>

namespace kestrova {

ModelBuilder::ModelBuilder(const std::string& projectName, const std::string& database) {
  model_.meta["name"] = projectName;
  // An empty name leaves the key out instead of storing an empty text.
  if (!database.empty()) model_.meta["database"] = database;
}

// One counter serves all prefixes, so a model, a table and a diagram made in that order get e1, e2
// and d3. The same calls give the same ids on each run.
std::string ModelBuilder::next(char prefix) { return std::string(1, prefix) + std::to_string(++counter_); }

// Counts separately for each parent, from 0 upwards. The empty parent has a count of its own, for
// elements at the top.
double ModelBuilder::nextOrd(const std::string& parent) {
  for (auto& [p, ord] : ords_)
    if (p == parent) return ++ord;
  ords_.emplace_back(parent, 0);
  return 0;
}

std::string ModelBuilder::element(const std::string& type, const std::string& parent, const std::string& name,
                                  const Json& props) {
  const std::string id = next('e');
  // The properties are copied first, so the fields set below win over properties of the same name.
  Json record = props;
  record["id"] = id;
  record["type"] = type;
  record["name"] = name;
  record["ord"] = nextOrd(parent);
  if (!parent.empty()) record["parent"] = parent;
  model_.elements.put(std::move(record));
  return id;
}

std::string ModelBuilder::model(const std::string& name, const std::string& parent) {
  return element(kind::Model, parent, name);
}

std::string ModelBuilder::package(const std::string& name, const std::string& parent) {
  return element(kind::Package, parent, name);
}

std::string ModelBuilder::diagram(const std::string& type, const std::string& name, const std::string& parent) {
  const std::string id = next('d');
  // Diagrams share one count under the word "diagrams" whatever their parent, apart from the
  // elements.
  Json record = {{"id", id}, {"type", type}, {"name", name}, {"ord", nextOrd("diagrams")}};
  if (!parent.empty()) record["parent"] = parent;
  model_.diagrams.put(std::move(record));
  return id;
}

std::string ModelBuilder::table(const std::string& parent, const std::string& name,
                                const std::vector<ColumnSpec>& columns) {
  const std::string id = element(kind::Table, parent, name);
  for (const ColumnSpec& c : columns) column(id, c);
  return id;
}

std::string ModelBuilder::column(const std::string& table, const ColumnSpec& c) {
  // A key column is stored as not nullable even if the spec says otherwise. Length and scale are
  // left out when the spec has none, so absent differs from 0.
  Json props = {{"dataType", c.type}, {"pk", c.pk}, {"nullable", c.nullable && !c.pk}, {"doc", ""}};
  if (c.length) props["length"] = *c.length;
  if (c.scale) props["scale"] = *c.scale;
  return element(kind::Column, table, c.name, props);
}

std::string ModelBuilder::view(const std::string& parent, const std::string& name, const std::string& query) {
  return element(kind::View, parent, name, {{"query", query}});
}

std::string ModelBuilder::note(const std::string& parent, const std::string& text) {
  return element(kind::Note, parent, "", {{"text", text}});
}

// The ids of the table's columns in their order. Other children are passed over, and a table
// without columns gives an empty list.
std::vector<std::string> ModelBuilder::columnsOf(const std::string& table) const {
  std::vector<const Json*> columns;
  for (const std::string& id : model_.elements.with("parent", table)) {
    const Json* e = model_.elements.find(id);
    if (text(*e, "type") == kind::Column) columns.push_back(e);
  }
  std::stable_sort(columns.begin(), columns.end(),
                   [](const Json* a, const Json* b) { return number(*a, "ord") < number(*b, "ord"); });
  std::vector<std::string> out;
  for (const Json* c : columns) out.push_back(text(*c, "id"));
  return out;
}

// Copies each key column of the parent into the child and records the pairs. A key "id" of
// "orders" becomes "orders_id" in the child, with the same type, length and scale. The parent's
// columns are listed once, before any are added, so a table may refer to itself. Without key
// columns the mapping stays empty.
std::string ModelBuilder::foreignKey(const std::string& parentTable, const std::string& childTable, bool identifying) {
  const Json* parent = model_.elements.find(parentTable);
  Json pairs = Json::array();
  for (const std::string& colId : columnsOf(parentTable)) {
    const Json& col = *model_.elements.find(colId);
    if (!flag(col, "pk")) continue;
    ColumnSpec spec{text(*parent, "name") + "_" + text(col, "name"), col.value("dataType", 27)};
    if (col.contains("length")) spec.length = col["length"].get<long long>();
    if (col.contains("scale")) spec.scale = col["scale"].get<long long>();
    // An identifying key makes the copies part of the child's own key; they are not nullable in
    // either case.
    spec.pk = identifying;
    spec.nullable = false;
    const std::string childCol = column(childTable, spec);
    pairs.push_back({{"parentColumn", colId}, {"childColumn", childCol}});
  }
  // The foreign key is stored beside the parent table, under the same parent, and points to both
  // tables by id.
  return element(kind::ForeignKey, text(*parent, "parent"), "fk_" + text(*parent, "name"),
                 {{"from", parentTable}, {"to", childTable}, {"mapping", pairs}, {"identifying", identifying},
                  {"fromMultiplicity", "1"}, {"toMultiplicity", "0..*"}, {"fromPhrase", ""}, {"toPhrase", ""},
                  {"subtype", false}, {"onDelete", "NO ACTION"}, {"onUpdate", "NO ACTION"},
                  {"syncToAssociation", 0}, {"dataModel", 1}, {"doc", ""}});
}

std::string ModelBuilder::place(const std::string& diagram, const std::string& element, double x, double y, double w,
                                double h) {
  const std::string id = next('s');
  model_.shapes.put(
      {{"id", id}, {"diagram", diagram}, {"element", element}, {"x", x}, {"y", y}, {"w", w}, {"h", h},
       {"ord", nextOrd(diagram)}});
  return id;
}

// The height follows from the columns present at this moment, 92 for three of them, so add the
// columns first.
std::string ModelBuilder::placeTable(const std::string& diagram, const std::string& table, double x, double y) {
  const double rows = static_cast<double>(columnsOf(table).size());
  return place(diagram, table, x, y, 200, 32 + 20 * rows);
}

// A line is a shape too, but has two end shapes and a list of points in place of a box. It shares
// the diagram's count with the boxes, so it comes after those already placed.
std::string ModelBuilder::line(const std::string& diagram, const std::string& element, const std::string& fromShape,
                               const std::string& toShape) {
  const std::string id = next('s');
  model_.shapes.put({{"id", id},
                     {"diagram", diagram},
                     {"element", element},
                     {"from", fromShape},
                     {"to", toShape},
                     {"points", Json::array()},
                     {"ord", nextOrd(diagram)}});
  return id;
}

std::vector<uint8_t> ModelBuilder::bytes() const { return projectBytes(model_); }

// Writes into a new database and returns its bytes, so each call gives a complete file of its own.
std::vector<uint8_t> projectBytes(const Model& model) {
  NativeSqlDb db;
  writeProject(model, db);
  return db.bytes();
}

// Rows are keyed by id, so two documents can be compared without regard to the order of insertion.
Json modelDocument(const Model& model) {
  Json all = {{"meta", model.meta}};
  for (TableId t : kAllTables) {
    Json rows = Json::object();
    for (const auto& [id, r] : model.table(t).rows()) rows[id] = r;
    all[tableName(t)] = std::move(rows);
  }
  return all;
}

// Gives the first match in the order of the rows, or an empty text if there is none, so tests
// should use names that occur once per type.
std::string elementNamed(const Model& m, const std::string& type, const std::string& name) {
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "type") == type && text(e, "name") == name) return id;
  return {};
}

// An element may be shown more than once; this gives the first of its shapes, or an empty text.
std::string shapeOf(const Model& m, const std::string& element) {
  const auto& ids = m.shapes.with("element", element);
  return ids.empty() ? "" : *ids.begin();
}

std::string erDiagram(const Model& m) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "type") == "ERDiagram") return id;
  return {};
}

} // namespace kestrova
