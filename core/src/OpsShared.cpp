#include "Ops.h"

namespace kestrova {

bool isLine(const Json& shape) { return shape.contains("from") && shape.contains("to"); }

const Json& shapeOn(const Tx& tx, const std::string& diagram, const std::string& id) {
  tx.need(TableId::Diagrams, diagram);
  const Json& shape = tx.need(TableId::Shapes, id);
  if (text(shape, "diagram") != diagram) refuse(L("'{0}' 은(는) 이 다이어그램의 도형이 아닙니다", {id}));
  return shape;
}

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

std::string nameArg(const Tx& tx, size_t i) {
  std::string name = tx.text(i);
  const auto first = name.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) refuse(L("이름이 비어 있습니다"));
  name = name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
  return name;
}

double nextOrd(const Tx& tx, TableId table, const std::string& field, const std::string& parent) {
  double ord = -1;
  for (const std::string& id : tx.with(table, field, parent))
    if (const Json* r = tx.get(table, id)) ord = std::max(ord, number(*r, "ord", -1));
  return ord + 1;
}

} // namespace kestrova
