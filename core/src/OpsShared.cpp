/*
 * Checks the arguments of diagram edits, works out free names and order numbers, and creates a
 * model element together with its box. The checking helpers refuse bad input before they return a
 * value, so a caller can run them ahead of its first write. Placing an element takes the owner
 * from the diagram, then numbers the element among the owner's children and the shape among the
 * diagram's shapes. Nothing is kept between calls: all state is in the transaction passed in.
 */
#include "Ops.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kestrova {

// Only the presence of both fields counts, not their values; a shape with just one of them is
// treated as a box.
bool isLine(const Json& shape) { return shape.contains("from") && shape.contains("to"); }

const Json& shapeOn(const Tx& tx, const std::string& diagram, const std::string& id) {
  tx.need(TableId::Diagrams, diagram);
  const Json& shape = tx.need(TableId::Shapes, id);
  if (text(shape, "diagram") != diagram) refuse(L("'{0}' 은(는) 이 다이어그램의 도형이 아닙니다", {id}));
  return shape;
}

// Points are copied as sent, without the rounding that pointArg does.
Json pointsArg(const Tx& tx, size_t i) {
  const Json& list = tx.list(i);
  if (list.size() < 2) refuse(L("선에는 점이 두 개 이상 있어야 합니다"));
  Json points = Json::array();
  for (const Json& p : list) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
      refuse(L("점은 [x, y] 두 수여야 합니다"));
    points.push_back(p);
  }
  return points;
}

// Trims spaces, tabs and line breaks at both ends and keeps those inside.
std::string nameArg(const Tx& tx, size_t i) {
  std::string name = tx.text(i);
  const auto first = name.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) refuse(L("이름이 비어 있습니다"));
  name = name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
  return name;
}

// Starting from -1 makes the first record 0. Gaps aren't filled: ords 0, 1 and 4 give 5.
double nextOrd(const Tx& tx, TableId table, const std::string& field, const std::string& parent) {
  double ord = -1;
  for (const std::string& id : tx.with(table, field, parent))
    if (const Json* r = tx.get(table, id)) ord = std::max(ord, number(*r, "ord", -1));
  return ord + 1;
}

DiagramBoxes boxesOn(const Tx& tx, const std::string& diagram) {
  DiagramBoxes out;
  for (const std::string& id : tx.with(TableId::Shapes, "diagram", diagram)) {
    const Json* s = tx.get(TableId::Shapes, id);
    if (!s) continue;
    // Taken before lines are skipped, so shapeOrd covers lines too, while the bounds cover boxes
    // only.
    out.shapeOrd = std::max(out.shapeOrd, number(*s, "ord", -1));
    if (isLine(*s)) continue;
    const double y = number(*s, "y") + number(*s, "h");
    out.lowest = out.any ? std::max(out.lowest, y) : y;
    out.left = out.any ? std::min(out.left, number(*s, "x")) : number(*s, "x");
    out.any = true;
    // emplace keeps the first shape when an element is shown twice.
    out.shapeOf.emplace(text(*s, "element"), id);
  }
  return out;
}

std::string ownerOf(const Tx& tx, const std::string& diagram) { return text(tx.need(TableId::Diagrams, diagram), "parent"); }

std::pair<double, double> pointArg(const Tx& tx, size_t i) {
  const Json& at = tx.list(i);
  if (at.size() != 2 || !at[0].is_number() || !at[1].is_number()) refuse(L("위치는 [x, y] 여야 합니다"));
  return {std::round(at[0].get<double>()), std::round(at[1].get<double>())};
}

std::string freeName(const Tx& tx, const std::string& owner, const std::string& type, const std::string& stem) {
  std::set<std::string> used;
  for (const std::string& id : tx.with(TableId::Elements, "parent", owner)) {
    const Json* e = tx.get(TableId::Elements, id);
    if (e && text(*e, "type") == type) used.insert(text(*e, "name"));
  }
  // Takes the first gap: with "Class1" and "Class3" in use, the stem "Class" gives "Class2". The
  // same name on another type doesn't count.
  for (int n = 1;; ++n)
    if (!used.count(stem + std::to_string(n))) return stem + std::to_string(n);
}

std::string placeElement(Tx& tx, const std::string& diagram, const std::string& type, const std::string& name,
                         Json props, const Spot& spot) {
  const std::string owner = ownerOf(tx, diagram);
  const std::string element = tx.newId();
  Json record = std::move(props);
  // update overwrites, so these fields win over the same keys in props.
  record.update({{"id", element}, {"type", type}, {"name", name}, {"ord", nextOrd(tx, TableId::Elements, "parent", owner)}});
  if (!owner.empty()) record["parent"] = owner;
  tx.insert(TableId::Elements, record);
  const std::string shape = tx.newId();
  tx.insert(TableId::Shapes, {{"id", shape}, {"diagram", diagram}, {"element", element}, {"x", spot.at.first},
                              {"y", spot.at.second}, {"w", spot.size.first}, {"h", spot.size.second},
                              {"ord", nextOrd(tx, TableId::Shapes, "diagram", diagram)}});
  tx.setFocus(shape, element);
  return element;
}

} // namespace kestrova
