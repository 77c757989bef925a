/*
 * Draws random models and random edit descriptions from a single engine, and rounds floating-point
 * values in JSON so that documents can be compared. The text and number generators, project
 * building and edit choice share that engine, so adding, removing or reordering a draw shifts what
 * later draws give for the same seed. A project is assembled through ModelBuilder. An edit only
 * reads the model it is given: it collects candidate ids, picks targets among them and returns an
 * operation name with its JSON arguments for the caller to run.
 */
#include "RandomEdits.h"

#include "Kinds.h"
#include "ModelBuilder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace kestrova {
namespace {

// Ids come out in the table's own iteration order. Picks are made by index into this list, so a
// different order would give other targets for the same seed.
std::vector<std::string> idsWhere(const Table& table, const std::function<bool(const Json&)>& keep) {
  std::vector<std::string> out;
  for (const auto& [id, r] : table.rows())
    if (keep(r)) out.push_back(id);
  return out;
}

// A shape counts as a line as soon as it has a "from" field, whatever the value; other shapes are
// treated as boxes.
bool isLineShape(const Json& s) { return s.contains("from"); }

} // namespace

// Rebuilds the value recursively: floats pass through decimal text, containers through their
// items, the rest is copied. With 15 digits, 0.30000000000000004 prints as "0.3" and is read back
// as 0.3, so it equals a plain 0.3.
Json roundedNumbers(const Json& value, int digits) {
  if (value.is_number_float()) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", digits, value.get<double>());
    return std::strtod(buf, nullptr);
  }
  // Integers leave here untouched. Sending 9007199254740993 through a double would turn it into a
  // neighbour and hide the very loss a comparison looks for.
  if (!value.is_structured()) return value;
  Json out = value;
  for (auto& item : out) item = roundedNumbers(item, digits);
  return out;
}

// Joins one to four pieces with spaces. The first piece is taken unconditionally and no piece is
// blank, which is what keeps the result from being blank.
std::string RandomEdits::text() {
  static const char* const pieces[] = {"주문",  "고객 테이블", "😀",   "🛒👩‍💻", "name", "Ünïcödé", "a \"quoted\" \\ text",
                                       "tab\there", "line\nbreak", "表",  "x",    "{\"json\": [1]}", "'; DROP TABLE t; --"};
  std::string out = pieces[below(std::size(pieces))];
  const std::size_t more = below(4);
  for (std::size_t i = 0; i < more; ++i) out += std::string(" ") + pieces[below(std::size(pieces))];
  // About one text in ten also gets a long tail: a short phrase repeated 50 to 449 times.
  if (chance(0.1)) {
    const std::string run = chance(0.5) ? "가나다라마바사 " : "lorem ipsum 🙂 ";
    for (std::size_t i = 0, n = 50 + below(400); i < n; ++i) out += run;
  }
  return out;
}

double RandomEdits::number() {
  switch (below(4)) {
  case 0: return 0.1 + 0.2; // 0.30000000000000004
  case 1: return std::uniform_real_distribution<double>(-5000, 5000)(rng_);
  // nextafter gives the double just above 1234.5. The added whole number is at most 99, so the sum
  // stays between 1024 and 2048, where doubles have the same spacing, and that last bit survives.
  case 2: return std::nextafter(1234.5, 1e9) + static_cast<double>(below(100));
  default: return static_cast<double>(below(2000)) / 7.0;
  }
}

Model RandomEdits::project() {
  ModelBuilder b(text(), chance(0.5) ? "PostgreSQL" : "MySQL");
  const std::string root = b.model(text());
  const std::string er = b.diagram("ERDiagram", text(), root);
  std::vector<std::string> tables, shapes;
  // Two to six tables, each with a key column "id" and up to four more. The key has to be there
  // because foreignKey copies the parent's key columns into the child.
  for (std::size_t i = 0, n = 2 + below(5); i < n; ++i) {
    std::vector<ColumnSpec> columns;
    columns.push_back({"id", 27, std::nullopt, std::nullopt, true, false});
    for (std::size_t c = 0, m = below(5); c < m; ++c) {
      ColumnSpec spec{text(), 27};
      // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold, so a length that
      // passes through a double on the way comes back changed.
      if (chance(0.5)) spec.length = static_cast<long long>(9007199254740993LL + static_cast<long long>(below(1000)));
      spec.nullable = chance(0.5);
      columns.push_back(spec);
    }
    tables.push_back(b.table(root, text(), columns));
    shapes.push_back(b.place(er, tables.back(), number(), number(), 100 + std::abs(number()), 60 + std::abs(number())));
  }
  for (std::size_t i = 1; i < tables.size(); ++i) {
    if (!chance(0.6)) continue;
    // The parent's index is below the child's, so relationships can't form a cycle or join a table
    // to itself, and the first table is never a child.
    const std::size_t parent = below(i);
    b.line(er, b.foreignKey(tables[parent], tables[i]), shapes[parent], shapes[i]);
  }
  b.place(er, b.view(root, text(), "SELECT 1"), number(), number(), 200, 80);
  b.place(er, b.note(root, text()), number(), number(), 240, 60);
  const std::string classes = b.diagram("ClassDiagram", text(), root);
  b.place(classes, b.element(kind::Class, root, text(), {{"doc", text()}}), number(), number(), 180, 90);
  return b.built();
}

// Gathers candidates by kind first, then draws one of eighteen equally likely cases. The second
// half of the pair is the argument list, in the order the operation takes it.
std::pair<std::string, Json> RandomEdits::edit(const Model& model) {
  const auto diagrams = idsWhere(model.diagrams, [](const Json&) { return true; });
  // The namespace is spelled out because the member text() hides the free function that reads a
  // field.
  const auto ers = idsWhere(model.diagrams, [](const Json& d) { return kestrova::text(d, "type") == "ERDiagram"; });
  const auto tables = idsWhere(model.elements, [](const Json& e) { return kestrova::text(e, "type") == kind::Table; });
  const auto columns = idsWhere(model.elements, [](const Json& e) { return kestrova::text(e, "type") == kind::Column; });
  const auto links = idsWhere(model.elements, [](const Json& e) { return kestrova::text(e, "type") == kind::ForeignKey; });
  const auto elements = idsWhere(model.elements, [](const Json& e) { return !isContainerKind(kestrova::text(e, "type")); });
  // Many cases below need an ER diagram, so without one the edit is to add it; this also keeps ers
  // from being indexed while empty.
  if (ers.empty()) return {"addDiagram", {{{"name", text()}, {"kind", "ERDiagram"}, {"parent", {{"root", true}}}}}};
  // One diagram is fixed for the whole edit, and boxes and lines are limited to it, so a picked
  // shape belongs to the diagram named beside it.
  const std::string er = ers[below(ers.size())];
  const auto boxes = idsWhere(model.shapes, [&](const Json& s) { return kestrova::text(s, "diagram") == er && !isLineShape(s); });
  const auto lines = idsWhere(model.shapes, [&](const Json& s) { return kestrova::text(s, "diagram") == er && isLineShape(s); });
  // With no candidates the id is the word "none", so the argument list keeps its full length.
  auto pick = [&](const std::vector<std::string>& ids) { return ids.empty() ? std::string("none") : ids[below(ids.size())]; };

  switch (below(18)) {
  // The two boxes are drawn independently and may be the same one.
  case 0: return {"move", {er, {pick(boxes), pick(boxes)}, point()}};
  case 1:
    return {"resize", {er, pick(boxes), {{"x", number()}, {"y", number()}, {"w", 20 + std::abs(number())}, {"h", 20 + std::abs(number())}}}};
  case 2: return {"renameNode", {pick(elements), text()}};
  case 3: return {"renameDiagram", {pick(diagrams), text()}};
  case 4: {
    Json spec = {{"name", text()}, {"type", 27}, {"nullable", chance(0.5)}, {"primaryKey", chance(0.2)}};
    if (chance(0.5)) spec["length"] = 9007199254740993LL - static_cast<long long>(below(100));
    return {"addColumn", {pick(tables), spec}};
  }
  case 5: return {"updateColumn", {pick(columns), chance(0.5) ? Json{{"documentation", text()}} : Json{{"name", text()}}}};
  case 6: return {"deleteColumn", {pick(columns)}};
  case 7: return {"moveColumn", {pick(columns), chance(0.5) ? 1 : -1}};
  case 8: return {chance(0.5) ? "addTable" : "addView", {er, point()}};
  case 9: return {"addNote", {er, point(), text()}};
  case 10: {
    static const char* const kinds[] = {"one-many", "one-one", "many-one", "many-many"};
    return {"addRelationship", {er, pick(boxes), pick(boxes), kinds[below(4)]}};
  }
  case 11: {
    const std::string fk = pick(links);
    // With no relationship to read the current fields from, the edit falls back to a rename of the
    // same id.
    const Json* r = model.elements.find(fk);
    if (!r) return {"renameNode", {fk, text()}};
    // Phrases, multiplicities, flags and the column mapping that aren't randomised are carried
    // over from the record, so the edit doesn't reset them.
    Json fields = {{"name", text()},
                   {"fromPhrase", text()},
                   {"toPhrase", kestrova::text(*r, "toPhrase")},
                   {"fromMultiplicity", kestrova::text(*r, "fromMultiplicity", "1")},
                   {"toMultiplicity", kestrova::text(*r, "toMultiplicity", "0..*")},
                   {"identifying", flag(*r, "identifying")},
                   {"subtype", flag(*r, "subtype")},
                   {"syncToAssociation", 0},
                   {"dataModel", 1},
                   {"documentation", text()},
                   {"onUpdate", nullptr},
                   {"onDelete", chance(0.5) ? Json("CASCADE") : Json(nullptr)},
                   {"indexColumn", nullptr},
                   {"mapping", r->value("mapping", Json::array())}};
    return {"updateForeignKey", {fk, fields}};
  }
  case 12: return {"caption", {er, pick(lines), point()}};
  case 13: return {"bends", {er, pick(lines), {point(), point(), point()}, "add"}};
  // Json::array is written out at both levels: the list has one argument, which is itself a list
  // of ids.
  case 14: return {"deleteElements", Json::array({Json::array({pick(elements)})})};
  case 15: return {"removeViews", {er, {pick(boxes)}}};
  case 16:
    return {"addDiagram", {{{"name", text()}, {"kind", chance(0.5) ? "ERDiagram" : "ClassDiagram"},
                            {"parent", chance(0.5) ? Json{{"root", true}} : Json{{"newModel", text()}}}}}};
  default: return {"order", {er, {pick(boxes)}, chance(0.5) ? "front" : "back"}};
  }
}

} // namespace kestrova
