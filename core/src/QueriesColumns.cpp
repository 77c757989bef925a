// What the column editor and the relationship sheet show.
#include "DataTypes.h"
#include "ElementText.h"
#include "Kinds.h"
#include "Queries.h"
#include "Words.h"

#include <algorithm>
#include <set>

namespace kestrova {
namespace {

// Returns pointers into the model's own elements, so they are for use while the model stays
// unchanged. An unknown table id simply gives an empty list.
std::vector<const Json*> columnsOf(const Model& model, const std::string& table) {
  std::vector<const Json*> out;
  for (const std::string& id : model.elements.with("parent", table)) {
    const Json* e = model.elements.find(id);
    if (e && text(*e, "type") == kind::Column) out.push_back(e);
  }
  // Stable, so columns that share an "ord" keep the order in which the parent lookup gave them.
  std::stable_sort(out.begin(), out.end(), [](const Json* a, const Json* b) { return number(*a, "ord") < number(*b, "ord"); });
  return out;
}

// A project that names no database is treated as PostgreSQL.
std::string dialectOf(const Model& model) { return text(model.meta, "database", "PostgreSQL"); }

// [tableId] → {columns, types, unused}, or null for anything without columns.
Json columns(const Session& session, const Json& args) {
  const Model& model = session.model();
  // A missing or non-text id throws, while an id the model does not hold answers null.
  const Json* table = model.elements.find(queryText(args, 0, "columns"));
  if (!table || (text(*table, "type") != kind::Table && text(*table, "type") != "ProcedureResultSet")) return nullptr;
  Json list = Json::array();
  std::set<std::string> names;
  for (const Json* c : columnsOf(model, text(*table, "id"))) {
    // A column without a "nullable" entry counts as nullable.
    Json row = {{"id", text(*c, "id")}, {"name", text(*c, "name")}, {"pk", flag(*c, "pk")},
                {"nullable", flag(*c, "nullable", true)}, {"doc", text(*c, "doc")}};
    // The type is sent as its integer code, the same code the "types" list below carries. Without
    // an integer code the row has no "type" key at all.
    if (c->contains("dataType") && (*c)["dataType"].is_number_integer()) row["type"] = (*c)["dataType"];
    browse::putColumnSize(row, *c);
    list.push_back(std::move(row));
    names.insert(text(*c, "name"));
  }
  Json types = Json::array();
  for (int code : dialectTypes(dialectOf(model))) {
    const DataType* t = dataType(code);
    // "size": how many numbers the type's size takes: none, a length, or a precision and a scale.
    types.push_back({{"code", code},
                      {"label", std::string(t->name) + " · " + L(t->description)},
                      {"size", t->length ? (t->scale ? 2 : 1) : 0}});
  }
  std::string unused;
  // Takes the lowest free number: with COLUMN1 and COLUMN3 present the answer is COLUMN2. The loop
  // ends because the set of names is finite.
  for (int n = 1; unused.empty(); ++n)
    if (!names.count("COLUMN" + std::to_string(n))) unused = "COLUMN" + std::to_string(n);
  return {{"columns", list}, {"types", types}, {"unused", unused}};
}

// One end of the relationship. If the table is gone the answer still has its id, with an empty
// name, so the sheet's data keeps its form. Unlike in columns(), "type" here is display text from
// browse::columnType, not a code.
Json fkTable(const Model& model, const std::string& id) {
  const Json* table = model.elements.find(id);
  Json cols = Json::array();
  for (const Json* c : columnsOf(model, id)) {
    const std::string type = browse::columnType(*c);
    cols.push_back({{"id", text(*c, "id")}, {"name", text(*c, "name")}, {"type", type}, {"primaryKey", flag(*c, "pk")}});
  }
  return {{"id", id}, {"name", table ? text(*table, "name") : ""}, {"columns", cols}};
}

// [diagramId | null, shapeId | elementId] → the relationship sheet's data, or null.
Json fkSpec(const Session& session, const Json& args) {
  const Model& model = session.model();
  // Called only for its check: the diagram may be left out or null, but a value of another type is
  // refused. The result does not depend on which diagram is given.
  queryOptionalText(args, 0, "fkSpec");
  std::string id = queryText(args, 1, "fkSpec");
  // A shape id is swapped for the id of the element it shows, so from here on, and in "fkId", id
  // means the element.
  if (const Json* shape = model.shapes.find(id)) id = text(*shape, "element");
  const Json* fk = model.elements.find(id);
  if (!fk || text(*fk, "type") != kind::ForeignKey) return nullptr;

  Json mapping = Json::array();
  // Entries that are not objects are skipped, and a pair lacking one side gets an empty text for
  // it.
  for (const Json& pair : fk->value("mapping", Json::array()))
    if (pair.is_object())
      mapping.push_back({{"parentColumn", pair.value("parentColumn", std::string())},
                         {"childColumn", pair.value("childColumn", std::string())}});
  // Absent multiplicities read as "1" at the parent and "0..*" at the child; both are among the
  // cardinality values offered below.
  Json fields = {{"name", text(*fk, "name")},
                 {"fromPhrase", text(*fk, "fromPhrase")},
                 {"toPhrase", text(*fk, "toPhrase")},
                 {"fromMultiplicity", text(*fk, "fromMultiplicity", "1")},
                 {"toMultiplicity", text(*fk, "toMultiplicity", "0..*")},
                 {"identifying", flag(*fk, "identifying")},
                 {"subtype", flag(*fk, "subtype")},
                 {"syncToAssociation", fk->value("syncToAssociation", 0)},
                 {"dataModel", fk->value("dataModel", 1)},
                 {"documentation", text(*fk, "doc")},
                 {"mapping", mapping}};
  // These keys are left out when not stored as text, so the receiver can tell unset from empty.
  for (const char* key : {"indexColumn", "onUpdate", "onDelete"})
    if (fk->contains(key) && (*fk)[key].is_string()) fields[key] = (*fk)[key];

  // The key's "to" end is the child, which holds the referencing columns, and "from" is the
  // parent. Index candidates therefore come from the child's columns.
  const Json child = fkTable(model, text(*fk, "to"));
  Json candidates = Json::array();
  for (const Json& c : child["columns"]) candidates.push_back({{"id", c["id"]}, {"name", c["name"]}});
  // Only the label goes through L(); the value stays the plain text that the multiplicity fields
  // use.
  Json cardinalities = Json::array();
  for (const auto& [value, label] : std::vector<std::pair<const char*, const char*>>{
           {"0..1", "0..1 (없거나 하나)"}, {"1", "1 (정확히 하나)"}, {"0..*", "0..* (없거나 여럿)"}, {"1..*", "1..* (하나 이상)"}})
    cardinalities.push_back({{"value", value}, {"label", L(label)}});
  return {{"fkId", id},
          {"fields", fields},
          {"parent", fkTable(model, text(*fk, "from"))},
          {"child", child},
          {"indexCandidates", candidates},
          {"cardinalities", cardinalities},
          {"physicalFrom", {"0..1", "1"}},
          {"dataModels", {{{"value", 1}, {"label", L("논리")}}, {{"value", 2}, {"label", L("물리")}}}},
          {"actions", {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL", "SET DEFAULT"}}};
}

} // namespace

void addColumnQueries(QueryTable& q) {
  q["columns"] = columns;
  q["fkSpec"] = fkSpec;
}

} // namespace kestrova
