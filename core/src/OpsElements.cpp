// Elements of every notation placed by their palette tools, connectors between them, pictures and
// free drawings. What a kind is and what it may join comes from the notation tables
// (Notation.h); the edits here only check the request against them.
#include "Notation.h"
#include "Ops.h"
#include "SceneFile.h"

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

const std::string& diagramType(const Tx& tx, const std::string& diagram) {
  const Json& d = tx.need(TableId::Diagrams, diagram);
  static const std::string none;
  const auto it = d.find("type");
  return it != d.end() && it->is_string() ? it->get_ref<const std::string&>() : none;
}

// An optional [w, h] argument: both sides positive, at least 8 units.
std::pair<double, double> sizeArg(const Tx& tx, size_t i, std::pair<double, double> fallback) {
  if (!tx.has(i)) return fallback;
  const Json& s = tx.list(i);
  if (s.size() != 2 || !s[0].is_number() || !s[1].is_number() || s[0].get<double>() <= 0 || s[1].get<double>() <= 0)
    refuse(L("크기는 0보다 큰 [너비, 높이] 여야 합니다"));
  return {std::max(8.0, std::round(s[0].get<double>())), std::max(8.0, std::round(s[1].get<double>()))};
}

// [diagramId, tool, [x, y], [w, h]?]: a new element of the tool's kind, its box at [x, y].
void addElement(Tx& tx) {
  const std::string diagram = tx.text(0), tool = tx.text(1);
  const std::string& type = diagramType(tx, diagram);
  const notation::ElementKind* k = notation::elementTool(type, tool);
  if (!k) refuse(L("이 다이어그램에서 쓸 수 없는 도구입니다: {0}", {tool}));
  const auto at = pointArg(tx, 2);
  const auto size = sizeArg(tx, 3, {k->w, k->h});
  const std::string name = k->stem.empty() ? "" : freeName(tx, ownerOf(tx, diagram), k->type, k->stem);
  const std::string element = placeElement(tx, diagram, k->type, name, k->props, {at, size});
  if (k->made) k->made(tx, element);
  tx.setLabel(L("{0} 추가", {L(k->label.c_str())}));
}

// The points a message stores: level at `y` between the two lifelines (a short loop for a message
// to itself), inside the span of both.
Json messagePoints(const Json& a, const Json& b, const std::optional<double>& at, double fallback) {
  const double top = std::max(number(a, "y"), number(b, "y")) + 56;
  const double bottom = std::min(number(a, "y") + number(a, "h"), number(b, "y") + number(b, "h")) - 16;
  double y = std::round(at.value_or(fallback));
  y = std::max(top, std::min(y, std::max(top, bottom)));
  const double ax = number(a, "x") + number(a, "w") / 2, bx = number(b, "x") + number(b, "w") / 2;
  if (&a == &b || text(a, "id") == text(b, "id")) return Json::array({Json::array({ax, y}), Json::array({ax, y + 24})});
  return Json::array({Json::array({ax, y}), Json::array({bx, y})});
}

// [diagramId, tool, fromShapeId, toShapeId, [x, y]?]: a connector of the tool's kind between the
// elements of two boxes; the point says where a message runs.
void addConnector(Tx& tx) {
  const std::string diagram = tx.text(0), tool = tx.text(1), fromShape = tx.text(2), toShape = tx.text(3);
  const std::string& type = diagramType(tx, diagram);
  const notation::ConnectorKind* k = notation::connectorTool(type, tool);
  if (!k) refuse(L("이 다이어그램에서 쓸 수 없는 도구입니다: {0}", {tool}));
  const Json& a = shapeOn(tx, diagram, fromShape);
  const Json& b = shapeOn(tx, diagram, toShape);
  if (isLine(a) || isLine(b)) refuse(L("선끼리는 이을 수 없습니다"));
  if (k->single && fromShape != toShape) refuse(L("'{0}' 은(는) 도형 하나에만 그립니다", {L(k->label.c_str())}));
  const Json* from = tx.get(TableId::Elements, text(a, "element"));
  const Json* to = tx.get(TableId::Elements, text(b, "element"));
  if (!from || !to) refuse(L("모델 요소가 없는 도형은 이을 수 없습니다"));
  if (!notation::joins(*k, text(*from, "type"), text(*to, "type")))
    refuse(L("'{0}' (으)로는 {1} 에서 {2} (으)로 이을 수 없습니다", {L(k->label.c_str()), text(*from, "type"), text(*to, "type")}));

  const std::string owner = ownerOf(tx, diagram);
  const std::string element = tx.newId();
  Json record = k->props;
  record.update({{"id", element}, {"type", k->type}, {"name", ""}, {"from", text(*from, "id")}, {"to", text(*to, "id")},
                 {"ord", nextOrd(tx, TableId::Elements, "parent", owner)}});
  if (!owner.empty()) record["parent"] = owner;
  Json points = Json::array();
  if (k->type == "Message") {
    std::optional<double> at;
    if (tx.has(4)) at = pointArg(tx, 4).second;
    double lowest = 0;
    for (const std::string& id : tx.with(TableId::Shapes, "diagram", diagram)) {
      const Json* s = tx.get(TableId::Shapes, id);
      if (s && isLine(*s) && s->contains("points") && (*s)["points"].is_array())
        for (const Json& p : (*s)["points"])
          if (p.is_array() && p.size() == 2 && p[1].is_number()) lowest = std::max(lowest, p[1].get<double>());
    }
    points = messagePoints(a, b, at, lowest + 40);
  }
  if (k->type == "C4modelRelationship" && type == "C4modelDynamicDiagram") {
    // Steps of a dynamic diagram are numbered in the order they are drawn.
    int steps = 0;
    for (const std::string& id : tx.with(TableId::Shapes, "diagram", diagram)) {
      const Json* s = tx.get(TableId::Shapes, id);
      const Json* e = s ? tx.get(TableId::Elements, text(*s, "element")) : nullptr;
      if (e && text(*e, "type") == k->type) ++steps;
    }
    record["order"] = steps + 1;
  }
  tx.insert(TableId::Elements, record);
  const std::string line = tx.newId();
  tx.insert(TableId::Shapes, {{"id", line}, {"diagram", diagram}, {"element", element}, {"from", fromShape},
                              {"to", toShape}, {"points", points}, {"ord", nextOrd(tx, TableId::Shapes, "diagram", diagram)}});
  tx.setFocus(line, element);
  tx.setLabel(L("{0} 추가", {L(k->label.c_str())}));
}

// Pictures are kept as they come; a larger one is refused rather than stored in part.
constexpr size_t kPictureLimit = 24 * 1024 * 1024;

// [diagramId, [x, y], {"$bytes": base64 of the gzip-packed file}, width, height]
void addImage(Tx& tx) {
  const std::string diagram = tx.text(0);
  tx.need(TableId::Diagrams, diagram);
  const auto at = pointArg(tx, 1);
  const Json& bytes = tx.object(2);
  if (bytes.size() != 1 || !bytes.contains("$bytes") || !bytes["$bytes"].is_string())
    refuse(L("그림 데이터는 {\"$bytes\": 글} 이어야 합니다"));
  const std::string& data = bytes["$bytes"].get_ref<const std::string&>();
  if (data.size() > kPictureLimit) refuse(L("그림이 너무 큽니다"));
  const auto decoded = scene::base64Decode(data);
  if (!decoded || decoded->size() < 18 || (*decoded)[0] != 0x1F || (*decoded)[1] != 0x8B)
    refuse(L("그림 데이터가 gzip 으로 묶인 파일이 아닙니다"));
  const double w = tx.number(3), h = tx.number(4);
  if (w < 1 || h < 1 || w > 10000 || h > 10000) refuse(L("그림 크기가 잘못되었습니다"));
  const std::string picture = tx.newId();
  tx.insert(TableId::Pictures, {{"id", picture}, {"data", data}});
  const std::string shape = tx.newId();
  tx.insert(TableId::Shapes, {{"id", shape}, {"diagram", diagram}, {"x", at.first}, {"y", at.second},
                              {"w", std::round(w)}, {"h", std::round(h)}, {"picture", picture},
                              {"ord", nextOrd(tx, TableId::Shapes, "diagram", diagram)}});
  tx.setFocus(shape, "");
  tx.setLabel(L("그림 넣기"));
}

// [diagramId, figure, [x, y], [w, h], path?]: a drawing of the "draw" tools, not an element of the
// model. A line or free stroke keeps its points relative to its frame, so that it moves with it.
void addDrawing(Tx& tx) {
  static const std::set<std::string> figures = {"rect", "ellipse", "line", "free", "text"};
  const std::string diagram = tx.text(0), figure = tx.text(1);
  tx.need(TableId::Diagrams, diagram);
  if (!figures.count(figure)) refuse(L("알 수 없는 그리기 도형입니다: {0}", {figure}));
  const auto at = pointArg(tx, 2);
  const auto size = sizeArg(tx, 3, {figure == "text" ? 120.0 : 100.0, figure == "text" ? 24.0 : 60.0});
  Json shape = {{"diagram", diagram}, {"draw", figure}, {"x", at.first}, {"y", at.second}, {"w", size.first}, {"h", size.second}};
  if (figure == "line" || figure == "free") {
    const Json path = pointsArg(tx, 4);
    if (path.size() > 5000) refuse(L("선의 점이 너무 많습니다"));
    Json relative = Json::array();
    for (const Json& p : path)
      relative.push_back({std::round((p[0].get<double>() - at.first) * 100) / 100, std::round((p[1].get<double>() - at.second) * 100) / 100});
    shape["path"] = relative;
  }
  if (figure == "text") shape["text"] = "";
  const std::string id = tx.newId();
  shape["id"] = id;
  shape["ord"] = nextOrd(tx, TableId::Shapes, "diagram", diagram);
  tx.insert(TableId::Shapes, shape);
  tx.setFocus(id, "");
  tx.setLabel(L("그리기"));
}

} // namespace

void addElementOps(OpTable& ops) {
  ops["addElement"] = {addElement};
  ops["addConnector"] = {addConnector};
  ops["addImage"] = {addImage};
  ops["addDrawing"] = {addDrawing};
}

} // namespace kestrova
