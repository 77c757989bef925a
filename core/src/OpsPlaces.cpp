// Boxes put at given places in one edit, and a plain relationship line between two boxes: what an
// import uses to bring a diagram as another program drew it.
#include "Ops.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kestrova {
namespace {

constexpr double kFarthest = 100000;
constexpr std::size_t kMostMoves = 5000; // as many tables as one import places

double coordinate(const Json& v) {
  if (!v.is_number() || !std::isfinite(v.get<double>())) refuse(L("자리는 수여야 합니다"));
  return std::clamp(std::round(v.get<double>()), -kFarthest, kFarthest);
}

// [diagramId, [[shapeId, x, y]], [[lineId, points]], reroute]: each box to its top-left corner, each
// named line to its bends; with reroute, the other lines at a moved box lose their bends, so that
// they are drawn straight between the boxes' new places.
void arrange(Tx& tx) {
  const std::string diagram = tx.text(0);
  tx.need(TableId::Diagrams, diagram);
  const Json& moves = tx.list(1);
  const Json& bends = tx.list(2);
  const bool reroute = tx.flag(3);
  if (moves.size() > kMostMoves || bends.size() > kMostMoves) refuse(L("한 번에 옮길 도형이 너무 많습니다"));
  std::set<std::string> moved, bent;
  for (const Json& m : moves) {
    if (!m.is_array() || m.size() != 3 || !m[0].is_string()) refuse(L("옮길 자리는 [도형, x, y] 여야 합니다"));
    const std::string id = m[0];
    const Json& shape = shapeOn(tx, diagram, id);
    if (isLine(shape)) refuse(L("선은 자리로 옮길 수 없습니다: {0}", {id}));
    if (!moved.insert(id).second) refuse(L("같은 도형을 두 번 옮깁니다: {0}", {id}));
    tx.update(TableId::Shapes, id, {{"x", coordinate(m[1])}, {"y", coordinate(m[2])}});
  }
  for (const Json& b : bends) {
    if (!b.is_array() || b.size() != 2 || !b[0].is_string() || !b[1].is_array()) refuse(L("선의 꺾임은 [선, 점 목록] 이어야 합니다"));
    const std::string id = b[0];
    if (!isLine(shapeOn(tx, diagram, id))) refuse(L("선이 아닙니다: {0}", {id}));
    if (b[1].size() > 5000) refuse(L("선의 점이 너무 많습니다"));
    Json points = Json::array();
    for (const Json& p : b[1]) {
      if (!p.is_array() || p.size() != 2) refuse(L("점은 [x, y] 여야 합니다"));
      points.push_back({coordinate(p[0]), coordinate(p[1])});
    }
    bent.insert(id);
    tx.update(TableId::Shapes, id, {{"points", points}});
  }
  if (reroute)
    for (const std::string& box : moved)
      for (const char* end : {"from", "to"})
        for (const std::string& line : tx.with(TableId::Shapes, end, box)) {
          if (bent.count(line)) continue;
          const Json& l = tx.need(TableId::Shapes, line);
          if (l.contains("points") && l["points"].is_array() && !l["points"].empty())
            tx.update(TableId::Shapes, line, {{"points", Json::array()}});
          bent.insert(line);
        }
  tx.setLabel(L("자리 옮기기"));
}

// [diagramId, kind, fromShapeId, toShapeId]: a relationship of `kind` ("Generalization": from the
// subtype to the supertype) between the elements of two boxes, with its line. An element of that
// kind already joining the two is reused, so that the line on a second diagram shows the same one.
void addSimpleRelationship(Tx& tx) {
  const std::string diagram = tx.text(0), how = tx.text(1), fromShape = tx.text(2), toShape = tx.text(3);
  if (how != kind::Generalization) refuse(L("알 수 없는 관계 종류입니다: {0}", {how}));
  const Json& a = shapeOn(tx, diagram, fromShape);
  const Json& b = shapeOn(tx, diagram, toShape);
  if (isLine(a) || isLine(b)) refuse(L("선끼리는 이을 수 없습니다"));
  if (fromShape == toShape) refuse(L("도형을 자기 자신과 이을 수 없습니다"));
  const std::string from = text(a, "element"), to = text(b, "element");
  if (!tx.get(TableId::Elements, from) || !tx.get(TableId::Elements, to)) refuse(L("모델 요소가 없는 도형은 이을 수 없습니다"));

  std::string element;
  for (const std::string& id : tx.with(TableId::Elements, "type", how)) {
    const Json* e = tx.get(TableId::Elements, id);
    if (e && text(*e, "from") == from && text(*e, "to") == to) element = id;
  }
  if (!element.empty())
    for (const std::string& line : tx.with(TableId::Shapes, "element", element))
      if (const Json* s = tx.get(TableId::Shapes, line); s && text(*s, "diagram") == diagram)
        refuse(L("이 관계는 이미 그려져 있습니다"));
  if (element.empty()) {
    const std::string owner = ownerOf(tx, diagram);
    element = tx.newId();
    Json record = {{"id", element}, {"type", how}, {"name", ""}, {"from", from}, {"to", to},
                   {"ord", nextOrd(tx, TableId::Elements, "parent", owner)}};
    if (!owner.empty()) record["parent"] = owner;
    tx.insert(TableId::Elements, std::move(record));
  }
  const std::string line = tx.newId();
  tx.insert(TableId::Shapes, {{"id", line}, {"diagram", diagram}, {"element", element}, {"from", fromShape}, {"to", toShape},
                              {"points", Json::array()}, {"ord", nextOrd(tx, TableId::Shapes, "diagram", diagram)}});
  tx.setFocus(line, element);
  tx.setLabel(L("일반화 추가"));
}

} // namespace

void addPlaceOps(OpTable& ops) {
  ops["arrange"] = {arrange};
  ops["addSimpleRelationship"] = {addSimpleRelationship};
}

} // namespace kestrova
