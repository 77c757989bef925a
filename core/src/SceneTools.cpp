#include "SceneTools.h"

#include "CoreError.h"
#include "Kinds.h"
#include "SceneWriter.h"
#include "Words.h"

#include <cmath>
#include <map>

namespace kestrova::scene {
namespace {

struct ToolDef {
  const char* id;    // null: shown, not usable yet
  const char* label; // Korean source text
  const char* vp;
  const char* mode;
  const char* group;
  const char* edit; // null: nothing opens after creation
  const char* icon;
};

const ToolDef kNote = {"note", "메모", "Note", "place", "common", "text", "note"};

const std::vector<ToolDef>& erTools() {
  static const std::vector<ToolDef> tools = {
      {"table", "테이블", "Table", "place", "diagram", "name", "table"},
      {"view", "뷰", "View", "place", "diagram", "name", "view"},
      {"one-many", "일대다 관계", "One-to-Many Relationship", "connect", "diagram", nullptr, "one-many"},
      {"one-one", "일대일 관계", "One-to-One Relationship", "connect", "diagram", nullptr, "one-one"},
      {"many-one", "다대일 관계", "Many-to-One Relationship", "connect", "diagram", nullptr, "many-one"},
      {"many-many", "다대다 관계", "Many-to-Many Relationship", "connect", "diagram", nullptr, "many-many"},
      kNote,
  };
  return tools;
}

const std::vector<ToolDef>& classTools() {
  static const std::vector<ToolDef> tools = {
      {nullptr, "클래스", "Class", "place", "diagram", "name", "class"},
      {nullptr, "인터페이스", "Interface", "place", "diagram", "name", "interface"},
      {nullptr, "연관", "Association", "connect", "diagram", nullptr, "association"},
      {nullptr, "일반화", "Generalization", "connect", "diagram", nullptr, "generalization"},
      kNote,
  };
  return tools;
}

const std::vector<ToolDef>& c4Tools() {
  static const std::vector<ToolDef> tools = {
      {nullptr, "사람", "Person", "place", "diagram", "name", "person"},
      {nullptr, "소프트웨어 시스템", "Software System", "place", "diagram", "name", "system"},
      {nullptr, "컨테이너", "Container", "place", "diagram", "name", "container"},
      {nullptr, "컴포넌트", "Component", "place", "diagram", "name", "component"},
      {nullptr, "관계", "Relationship", "connect", "diagram", nullptr, "relationship"},
      kNote,
  };
  return tools;
}

std::vector<ToolDef> toolsOf(const std::string& diagramType) {
  if (diagramType == "ERDiagram") return erTools();
  if (diagramType == "ClassDiagram") return classTools();
  if (diagramType.rfind("C4model", 0) == 0) return c4Tools();
  return {kNote};
}

const Json& diagramRecord(const Model& model, const std::string& diagramId) {
  const Json* d = model.diagrams.find(diagramId);
  if (!d) throw CoreError(L("다이어그램이 없습니다: {0}", {diagramId}));
  return *d;
}

std::optional<ToolDef> usableTool(const Model& model, const std::string& diagramId, const std::string& tool) {
  for (const ToolDef& t : toolsOf(text(diagramRecord(model, diagramId), "type")))
    if (t.id && tool == t.id) return t;
  return std::nullopt;
}

bool isRelationshipTool(const std::string& tool) {
  return tool == "one-many" || tool == "one-one" || tool == "many-one" || tool == "many-many";
}

// A table shape of the diagram.
bool joinable(const Model& model, const std::string& diagramId, const std::string& shapeId) {
  const Json* s = model.shapes.find(shapeId);
  if (!s || text(*s, "diagram") != diagramId || s->contains("from")) return false;
  const Json* e = model.elements.find(text(*s, "element"));
  return e && text(*e, "type") == kind::Table;
}

// Icons are template images: only their shape counts, so they are drawn in black.
const Rgba kInk = rgb(0x000000);

void crowFoot(SceneWriter& w, Pt end, double dir) {
  PathData d;
  d.move({end.x, end.y - 4}).line({end.x + 5 * dir, end.y}).line({end.x, end.y + 4});
  w.path(d).stroke(kInk).width(1.2);
}

void bar(SceneWriter& w, double x, double y) { w.poly({{x, y - 4}, {x, y + 4}}).stroke(kInk).width(1.2); }

void relationshipIcon(SceneWriter& w, bool manyLeft, bool manyRight) {
  w.poly({{1, 8}, {15, 8}}).stroke(kInk).width(1.2);
  if (manyLeft) crowFoot(w, {1, 8}, 1);
  else bar(w, 3.5, 8);
  bar(w, manyLeft ? 7.5 : 6, 8);
  if (manyRight) crowFoot(w, {15, 8}, -1);
  else bar(w, 12.5, 8);
  bar(w, manyRight ? 8.5 : 10, 8);
}

void drawIcon(SceneWriter& w, const std::string& icon) {
  const Box frame{1.5, 2.5, 13, 11};
  if (icon == "table" || icon == "view" || icon == "class") {
    {
      Item outline = w.rect(frame);
      outline.stroke(kInk).width(1.2).rx(1.5);
      if (icon == "view") outline.dash(2, 1.2);
    }
    w.rect({1.5, 2.5, 13, 3.5}).fill(kInk).rx(1.5);
    if (icon == "class") {
      w.poly({{1.5, 9.5}, {14.5, 9.5}}).stroke(kInk).width(1);
    } else {
      w.poly({{4, 8.5}, {12, 8.5}}).stroke(kInk).width(1);
      w.poly({{4, 11}, {10, 11}}).stroke(kInk).width(1);
    }
  } else if (icon == "note") {
    PathData page;
    page.move({3, 1.5}).line({10, 1.5}).line({13.5, 5}).line({13.5, 14.5}).line({3, 14.5}).close();
    w.path(page).stroke(kInk).width(1.2);
    PathData fold;
    fold.move({10, 1.5}).line({10, 5}).line({13.5, 5});
    w.path(fold).stroke(kInk).width(1);
    w.poly({{5, 8.5}, {11.5, 8.5}}).stroke(kInk).width(1);
    w.poly({{5, 11}, {10, 11}}).stroke(kInk).width(1);
  } else if (icon == "one-many") {
    relationshipIcon(w, false, true);
  } else if (icon == "one-one") {
    relationshipIcon(w, false, false);
  } else if (icon == "many-one") {
    relationshipIcon(w, true, false);
  } else if (icon == "many-many") {
    relationshipIcon(w, true, true);
  } else if (icon == "interface") {
    w.circle({8, 5.5}, 3.5).stroke(kInk).width(1.2);
    w.poly({{8, 9}, {8, 15}}).stroke(kInk).width(1.2);
  } else if (icon == "association") {
    w.poly({{1.5, 13.5}, {14.5, 2.5}}).stroke(kInk).width(1.2);
  } else if (icon == "generalization") {
    w.poly({{1.5, 14.5}, {9.5, 6.5}}).stroke(kInk).width(1.2);
    w.poly({{14.5, 1.5}, {8, 4.5}, {11.5, 8}}, true).stroke(kInk).width(1.2);
  } else if (icon == "person") {
    w.circle({8, 4.5}, 3).fill(kInk);
    PathData body;
    body.move({2.5, 15}).line({2.5, 12}).quad({2.5, 8.5}, {6, 8.5}).line({10, 8.5}).quad({13.5, 8.5}, {13.5, 12}).line({13.5, 15}).close();
    w.path(body).fill(kInk);
  } else if (icon == "system") {
    w.rect(frame).fill(kInk).rx(2);
  } else if (icon == "container") {
    w.rect(frame).stroke(kInk).width(1.2).rx(2);
    w.rect({4, 5, 8, 6}).fill(kInk).rx(1);
  } else if (icon == "component") {
    w.rect({3.5, 2.5, 11, 11}).stroke(kInk).width(1.2).rx(1);
    w.rect({1.5, 5, 4, 2.5}).fill(kInk);
    w.rect({1.5, 9, 4, 2.5}).fill(kInk);
  } else if (icon == "relationship") {
    w.poly({{1.5, 8}, {11, 8}}).stroke(kInk).width(1.2).dash(2, 1.5);
    w.poly({{14.5, 8}, {10, 5}, {10, 11}}, true).fill(kInk);
  }
}

std::pair<double, double> roundedPoint(const Json& at) {
  return {std::round(at[0].get<double>()), std::round(at[1].get<double>())};
}

bool isPoint(const Json& v) { return v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number(); }

} // namespace

Json toolIcon(const std::string& icon) {
  SceneWriter w;
  drawIcon(w, icon);
  return Json::parse(w.document(icon, "Icon", withAlpha(rgb(0xFFFFFF), 0), {0, 0, 16, 16}, nullptr));
}

Json paletteTools(const Model& model, const std::string& diagramId) {
  Json out = Json::array();
  for (const ToolDef& t : toolsOf(text(diagramRecord(model, diagramId), "type"))) {
    Json tool = {{"label", L(t.label)}, {"vp", t.vp}, {"mode", t.mode}, {"group", t.group}, {"icon", toolIcon(t.icon)}};
    if (t.id) tool["id"] = t.id;
    if (t.edit) tool["edit"] = t.edit;
    out.push_back(std::move(tool));
  }
  return out;
}

Json toolHint(const Model& model, const std::string& diagramId, const std::string& tool,
              const std::optional<std::string>& first) {
  if (!usableTool(model, diagramId, tool)) return nullptr;
  static const std::map<std::string, std::pair<const char*, const char*>> hints = {
      {"table", {"테이블을 놓을 곳을 누르세요", nullptr}},
      {"view", {"뷰를 놓을 곳을 누르세요", nullptr}},
      {"note", {"메모를 놓을 곳을 누르세요", nullptr}},
      {"one-many", {"'하나' 쪽 테이블(참조되는 테이블)을 누르세요", "'여럿' 쪽 테이블(외래 키를 가질 테이블)을 누르세요"}},
      {"one-one", {"참조되는 테이블을 누르세요", "외래 키를 가질 테이블을 누르세요"}},
      {"many-one", {"'여럿' 쪽 테이블(외래 키를 가질 테이블)을 누르세요", "'하나' 쪽 테이블(참조되는 테이블)을 누르세요"}},
      {"many-many", {"첫 번째 테이블을 누르세요", "두 번째 테이블을 누르세요"}},
  };
  const auto it = hints.find(tool);
  if (it == hints.end()) return nullptr;
  const char* hint = first && it->second.second ? it->second.second : it->second.first;
  return L(hint);
}

Json pickToolEnd(const Model& model, const std::string& diagramId, const std::string& tool,
                 const std::optional<std::string>& first, const std::string& shape) {
  if (!usableTool(model, diagramId, tool) || !isRelationshipTool(tool)) return nullptr;
  if (first && !joinable(model, diagramId, *first)) return nullptr;
  return joinable(model, diagramId, shape) ? Json(shape) : Json(nullptr);
}

Json createRequest(const Model& model, const std::string& diagramId, const Json& request) {
  if (!request.is_object()) return nullptr;
  const std::string tool = request.value("kind", std::string());
  if (!usableTool(model, diagramId, tool)) return nullptr;
  if (isRelationshipTool(tool)) {
    const Json from = request.value("from", Json()), to = request.value("to", Json());
    if (!from.is_string() || !to.is_string() || !joinable(model, diagramId, from) || !joinable(model, diagramId, to))
      return nullptr;
    return Json::array({"addRelationship", diagramId, from, to, tool});
  }
  const Json at = request.value("at", Json());
  if (!isPoint(at)) return nullptr;
  auto [x, y] = roundedPoint(at);
  // A click places the new box centred on the point; a dragged-out area starts at its corner.
  static const std::map<std::string, std::pair<const char*, std::pair<double, double>>> places = {
      {"table", {"addTable", {160, 60}}}, {"view", {"addView", {160, 60}}}, {"note", {"addNote", {200, 80}}}};
  const auto place = places.find(tool);
  if (place == places.end()) return nullptr;
  if (!isPoint(request.value("size", Json()))) {
    x -= place->second.second.first / 2;
    y -= place->second.second.second / 2;
  }
  return Json::array({place->second.first, diagramId, Json::array({x, y})});
}

} // namespace kestrova::scene
