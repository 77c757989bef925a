// New elements placed on a diagram: tables, views, notes and relationships between tables.
#include "DataTypes.h"
#include "Ops.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kestrova {
namespace {

// Handles the edits that put a new table, view or note on a diagram, or draw a relationship
// between two tables already shown there. The first three choose a size and hand the element and
// its box to placeElement. Tables and views take their width from a measurement prepared
// beforehand and read from the request body. A relationship is built here directly: foreign key
// columns in the child table first, then the relationship element that maps them, then the line
// that shows it.
constexpr const char* kTitleFont = "bold 13px sans-serif";

// The width the name needs, measured on the client; the executor only reads it.
double preparedWidth(const Tx& tx, double fallback) {
  // A missing, malformed or non-positive width gives the fallback, and the fallback is also the
  // minimum. With 160, a width of 171.2 becomes 172 and a width of 90 stays 160.
  const Json& prepared = tx.body().value("prepared", Json::object());
  const double width = prepared.is_object() ? number(prepared, "width", 0) : 0;
  return width > 0 ? std::max(fallback, std::ceil(width)) : fallback;
}

// Measures a sample name, not the one freeName will pick, and serves tables and views alike. The
// sample must measure more than 112 before the box grows past 160.
Json prepareNameWidth(const Model&, const Json&, const Measure& measure) {
  return {{"width", measure(kTitleFont, "TABLE00") + 48}};
}

// [diagramId, [x, y]]
void addTable(Tx& tx) {
  const std::string diagram = tx.text(0);
  const std::string name = freeName(tx, ownerOf(tx, diagram), kind::Table, "TABLE");
  placeElement(tx, diagram, kind::Table, name, Json::object(), {pointArg(tx, 1), {preparedWidth(tx, 160), 60}});
  tx.setLabel(L("테이블 추가"));
}

void addView(Tx& tx) {
  const std::string diagram = tx.text(0);
  const std::string name = freeName(tx, ownerOf(tx, diagram), kind::View, "VIEW");
  placeElement(tx, diagram, kind::View, name, {{"query", ""}}, {pointArg(tx, 1), {preparedWidth(tx, 160), 60}});
  tx.setLabel(L("뷰 추가"));
}

// [diagramId, [x, y], text?]
void addNote(Tx& tx) {
  const std::string diagram = tx.text(0);
  const std::string body = tx.has(2) ? tx.text(2) : "";
  // A note has no name and a fixed size, so it needs no prepared width.
  placeElement(tx, diagram, kind::Note, "", {{"text", body}}, {pointArg(tx, 1), {200, 80}});
  tx.setLabel(L("메모 추가"));
}

// `from` and `to` are the multiplicities stored for the parent and child ends, after any swap.
struct RelationKind {
  const char* from;
  const char* to;
  bool swap; // the second shape is the referenced table
};

// [diagramId, fromShapeId, toShapeId, "one-many" | "one-one" | "many-one" | "many-many"]
// The first shape's table is referenced and the second holds the foreign key, unless the kind
// reads the other way ("many-one").
void addRelationship(Tx& tx) {
  static const std::map<std::string, RelationKind> kinds = {{"one-many", {"1", "0..*", false}},
                                                            {"one-one", {"1", "0..1", false}},
                                                            {"many-one", {"1", "0..*", true}},
                                                            {"many-many", {"0..*", "0..*", false}}};
  const std::string diagram = tx.text(0);
  std::string fromShape = tx.text(1), toShape = tx.text(2);
  const std::string how = tx.text(3);
  const auto k = kinds.find(how);
  if (k == kinds.end()) refuse(L("알 수 없는 관계 종류입니다: {0}", {how}));
  // Swapped before anything is looked up, so everything below can treat fromShape as the
  // referenced table. For "many-one" drawn from A to B, B becomes the parent with "1" and A gets
  // the foreign key columns.
  if (k->second.swap) std::swap(fromShape, toShape);
  const Json& a = shapeOn(tx, diagram, fromShape);
  const Json& b = shapeOn(tx, diagram, toShape);
  const std::string parent = text(a, "element"), child = text(b, "element");
  const Json& parentTable = tx.need(TableId::Elements, parent);
  const Json& childTable = tx.need(TableId::Elements, child);
  // A shape can stand for other kinds, such as a view or a note, so both elements are checked
  // before the first write.
  if (text(parentTable, "type") != kind::Table || text(childTable, "type") != kind::Table)
    refuse(L("관계는 테이블 사이에만 그릴 수 있습니다"));

  // The child gets a column for each key column of the parent (not for many-to-many).
  Json mapping = Json::array();
  if (how != "many-many") {
    // Holds the names of all the child's elements, not only its columns, so a new column avoids
    // those too.
    std::set<std::string> names;
    for (const std::string& id : tx.with(TableId::Elements, "parent", child))
      if (const Json* c = tx.get(TableId::Elements, id)) names.insert(text(*c, "name"));
    for (const Json* c : tx.ordered(TableId::Elements, tx.with(TableId::Elements, "parent", parent))) {
      // A parent without key columns adds nothing, and the relationship is still created with an
      // empty mapping.
      if (text(*c, "type") != kind::Column || !flag(*c, "pk")) continue;
      std::string name = text(parentTable, "name") + "_" + text(*c, "name");
      // When TABLE1_ID is taken, TABLE1_ID2 is tried, then TABLE1_ID3. The chosen name joins the
      // set so the next key column cannot reuse it.
      for (int n = 2; names.count(name); ++n) name = text(parentTable, "name") + "_" + text(*c, "name") + std::to_string(n);
      names.insert(name);
      Json column = {{"id", tx.newId()}, {"type", kind::Column}, {"parent", child}, {"name", name},
                     {"ord", nextOrd(tx, TableId::Elements, "parent", child)}, {"pk", false},
                     {"nullable", false}, {"doc", ""}};
      // Only fields the key column has are copied, so an untyped key gives an untyped foreign key
      // column.
      for (const char* key : {"dataType", "length", "scale"})
        if (c->contains(key)) column[key] = (*c)[key];
      // The type code goes through referenceType and may differ from the key's, while length and
      // scale are taken over as they are.
      if (const auto type = column.find("dataType"); type != column.end() && type->is_number_integer())
        *type = referenceType(type->get<int>());
      // Inserted inside the loop so that nextOrd counts this column when it places the next one.
      tx.insert(TableId::Elements, column);
      mapping.push_back({{"parentColumn", text(*c, "id")}, {"childColumn", text(column, "id")}});
    }
  }
  // The relationship goes beside the parent table, in that table's model, not in the diagram's. A
  // table without a parent leaves the field out.
  const std::string owner = text(parentTable, "parent");
  const std::string fk = tx.newId();
  Json record = {{"id", fk}, {"type", kind::ForeignKey}, {"name", ""},
                 {"ord", nextOrd(tx, TableId::Elements, "parent", owner)},
                 {"from", parent}, {"to", child}, {"mapping", mapping},
                 {"fromMultiplicity", k->second.from}, {"toMultiplicity", k->second.to},
                 {"fromPhrase", ""}, {"toPhrase", ""}, {"identifying", false}, {"subtype", false},
                 {"syncToAssociation", 0}, {"dataModel", 1}, {"doc", ""}};
  if (!owner.empty()) record["parent"] = owner;
  tx.insert(TableId::Elements, record);
  const std::string line = tx.newId();
  // The line is a shape of its own that points to the relationship through "element". Its ends are
  // shape ids, while the relationship's "from" and "to" are table ids.
  tx.insert(TableId::Shapes, {{"id", line}, {"diagram", diagram}, {"element", fk}, {"from", fromShape},
                              {"to", toShape}, {"points", Json::array()},
                              {"ord", nextOrd(tx, TableId::Shapes, "diagram", diagram)}});
  tx.setFocus(line, fk);
  tx.setLabel(L("관계 추가"));
}

} // namespace

void addCreateOps(OpTable& ops) {
  ops["addTable"] = {addTable, prepareNameWidth};
  ops["addView"] = {addView, prepareNameWidth};
  ops["addNote"] = {addNote};
  ops["addRelationship"] = {addRelationship};
}

} // namespace kestrova
