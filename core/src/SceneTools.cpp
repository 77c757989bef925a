/*
 * Supplies the tool palette of a diagram and turns clicks and drags into edit requests.
 * paletteTools lists the tools with their icons, toolHint words the next step for the active tool,
 * pickToolEnd decides whether a shape may be an end of a line, and createRequest builds a JSON
 * array of an operation's name and its arguments. Tools come from the ER list, the notation
 * tables, the free drawings and the shared note. The model is only read here. An unknown diagram
 * id throws, while a tool or shape that does not fit gives null.
 */
#include "SceneTools.h"

#include "CoreError.h"
#include "Kinds.h"
#include "Notation.h"
#include "SceneFigures.h"
#include "SceneWriter.h"
#include "Words.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kestrova::scene {
namespace {

// The members point to string literals, so copies handed out by value stay valid for the whole
// run.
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

// kNote must stay the last entry, because toolsOf drops the last one by position and paletteTools
// adds the note itself. A tool placed after it would vanish from the palette, and the note would
// be listed twice.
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

// The free drawings of every diagram: shapes of no element of the model.
struct DrawTool {
  // The id names the tool in the palette and in requests, while the figure goes into the
  // addDrawing request and selects the icon: "pencil" makes a "free" drawing.
  const char* id;
  const char* figure; // what addDrawing makes
  const char* label;
  const char* vp;
};
const std::vector<DrawTool>& drawTools() {
  static const std::vector<DrawTool> tools = {{"draw-rect", "rect", "사각형", "Rectangle"},
                                              {"draw-ellipse", "ellipse", "타원", "Ellipse"},
                                              {"draw-line", "line", "선", "Line"},
                                              {"pencil", "free", "자유 그리기", "Freehand"},
                                              {"draw-text", "text", "글상자", "Text"}};
  return tools;
}
// The pointer leads into the static table and stays valid; null means that the id is not a drawing
// tool, and callers then try the other sources.
const DrawTool* drawTool(const std::string& id) {
  for (const DrawTool& t : drawTools())
    if (id == t.id) return &t;
  return nullptr;
}

// The ER diagram's own tools make tables and their relationships; the other kinds come from the
// notation tables.
std::vector<ToolDef> toolsOf(const std::string& diagramType) {
  if (diagramType == "ERDiagram") {
    // This is a copy, since the pop below must not shorten the shared static list.
    std::vector<ToolDef> tools = erTools();
    tools.pop_back(); // the note comes last, with the other common tools
    return tools;
  }
  return {};
}

const Json& diagramRecord(const Model& model, const std::string& diagramId) {
  const Json* d = model.diagrams.find(diagramId);
  // Callers use the record without a check, so a missing diagram has to end in an exception here.
  if (!d) throw CoreError(L("다이어그램이 없습니다: {0}", {diagramId}));
  return *d;
}

// Knows only the ER tools, and those only in an ER diagram, and the note, which is usable in any
// diagram. Notation and drawing tools are not found here, so callers must look those up first. The
// definition is returned by value because the list searched is a temporary.
std::optional<ToolDef> usableTool(const Model& model, const std::string& diagramId, const std::string& tool) {
  for (const ToolDef& t : toolsOf(text(diagramRecord(model, diagramId), "type")))
    if (t.id && tool == t.id) return t;
  if (tool == kNote.id) return kNote;
  return std::nullopt;
}

bool isRelationshipTool(const std::string& tool) {
  return tool == "one-many" || tool == "one-one" || tool == "many-one" || tool == "many-many";
}

// A box of the diagram (not a line) and the element it shows; null when it is neither.
const Json* boxElement(const Model& model, const std::string& diagramId, const std::string& shapeId) {
  const Json* s = model.shapes.find(shapeId);
  // A "from" key marks a line. Comparing the diagram keeps out shapes that exist but belong to
  // another diagram.
  if (!s || text(*s, "diagram") != diagramId || s->contains("from")) return nullptr;
  return model.elements.find(text(*s, "element"));
}

// A table shape of the diagram.
bool joinable(const Model& model, const std::string& diagramId, const std::string& shapeId) {
  const Json* e = boxElement(model, diagramId, shapeId);
  return e && text(*e, "type") == kind::Table;
}

// Icons are template images: only their shape counts, so they are drawn in black.
const Rgba kInk = rgb(0x000000);

// The two arms end at `end` and meet 5 units further along `dir`: from x = 1 with dir 1 the tip
// lies at x = 6, from x = 15 with dir -1 at x = 10.
void crowFoot(SceneWriter& w, Pt end, double dir) {
  PathData d;
  d.move({end.x, end.y - 4}).line({end.x + 5 * dir, end.y}).line({end.x, end.y + 4});
  w.path(d).stroke(kInk).width(1.2);
}

void bar(SceneWriter& w, double x, double y) { w.poly({{x, y - 4}, {x, y + 4}}).stroke(kInk).width(1.2); }

// Each side gets two marks. A "one" side has two bars, on the left at 3.5 and 6; a "many" side has
// a crow's foot and one bar just past its tip, on the left at 7.5 after the tip at 6. The right
// side mirrors these positions about x = 8.
void relationshipIcon(SceneWriter& w, bool manyLeft, bool manyRight) {
  w.poly({{1, 8}, {15, 8}}).stroke(kInk).width(1.2);
  if (manyLeft) crowFoot(w, {1, 8}, 1);
  else bar(w, 3.5, 8);
  bar(w, manyLeft ? 7.5 : 6, 8);
  if (manyRight) crowFoot(w, {15, 8}, -1);
  else bar(w, 12.5, 8);
  bar(w, manyRight ? 8.5 : 10, 8);
}

// Coordinates are in the 16 by 16 square that the icon scenes use. A name that matches no branch
// draws nothing, so the icon comes out empty without an error.
void namedIcon(SceneWriter& w, const std::string& icon) {
  const Box frame{1.5, 2.5, 13, 11};
  if (icon == "table" || icon == "view" || icon == "class") {
    {
      // The inner block ends this Item before the header band is begun.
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
    // The line stops near the middle of the triangle's base, at (9.5, 6.5), so that the hollow
    // triangle is not crossed.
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
  } else if (icon == "cursor") {
    PathData arrow;
    arrow.move({4, 1.5}).line({4, 13}).line({6.8, 10.4}).line({8.8, 14.6}).line({10.6, 13.8}).line({8.6, 9.7}).line({12.3, 9.5}).close();
    w.path(arrow).fill(kInk);
  } else if (icon == "relationship") {
    // The line runs to x = 11, one unit past the base of the arrowhead at x = 10, so a dash gap
    // cannot separate the two by much.
    w.poly({{1.5, 8}, {11, 8}}).stroke(kInk).width(1.2).dash(2, 1.5);
    w.poly({{14.5, 8}, {10, 5}, {10, 11}}, true).fill(kInk);
  }
}

// Callers must have checked the value with isPoint. Halves round away from zero: 12.5 becomes 13
// and -12.5 becomes -13.
std::pair<double, double> roundedPoint(const Json& at) {
  return {std::round(at[0].get<double>()), std::round(at[1].get<double>())};
}

// Guards the number conversions on JSON that comes from requests. It also accepts pairs that are
// sizes, and ignores entries after the second.
bool isPoint(const Json& v) { return v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number(); }

// The writer's text is parsed again so that the icon sits in the tool's entry as JSON rather than
// as a string. The background has alpha 0, which leaves the paper out of the tinted shape.
Json iconScene(const std::string& name, SceneWriter& w) {
  return Json::parse(w.document(name, "Icon", withAlpha(rgb(0xFFFFFF), 0), {0, 0, 16, 16}, nullptr));
}

// The figure drawn small: its outline, with the marks that tell the variants apart.
Json elementIcon(const notation::ElementKind& k) {
  SceneWriter w;
  // A kind that names an icon uses it as it is; its figure and variant are then not looked at.
  if (!k.icon.empty()) {
    namedIcon(w, k.icon);
    return iconScene(k.tool, w);
  }
  using notation::Figure;
  Box b{1.5, 3, 13, 10};
  // Round figures and diamonds get a square box so that they are not stretched, bars a flat one,
  // and actors and lifelines a tall one.
  switch (k.figure) {
  case Figure::Circle:
  case Figure::Dot:
  case Figure::Bullseye:
  case Figure::Diamond: b = {2, 2, 12, 12}; break;
  case Figure::Bar: b = {1.5, 6.5, 13, 3}; break;
  case Figure::Actor:
  case Figure::Lifeline: b = {3, 1, 10, 14}; break;
  default: break;
  }
  if (k.figure == Figure::Lifeline) {
    if (k.variant == "actor") w.path(actorPath({4, 1, 8, 8})).stroke(kInk).width(1.1);
    else w.rect({2, 1.5, 12, 5}).stroke(kInk).width(1.2);
    // The stem starts below the head: at 6.5, the lower edge of the rectangle (1.5 + 5), or at 10,
    // one unit below the actor's box, which ends at 9.
    w.poly({{8, k.variant == "actor" ? 10.0 : 6.5}, {8, 15}}).stroke(kInk).width(1.2).dash(1.5, 1.5);
  } else if (k.figure == Figure::Actor) {
    w.path(actorPath(b)).stroke(kInk).width(1.2);
  } else if (k.figure == Figure::Dot || k.figure == Figure::Bar) {
    w.path(outlinePath(k.figure, b)).fill(kInk);
  } else if (k.figure == Figure::Frame) {
    w.rect(b).stroke(kInk).width(1.2);
    w.poly({{1.5, 6.5}, {6.5, 6.5}, {8, 5}, {8, 3}}).stroke(kInk).width(1);
  } else {
    Item o = w.path(outlinePath(k.figure, b));
    o.stroke(kInk).width(k.variant == "thick" ? 2.2 : 1.2);
    if (k.area) o.dash(2, 1.2);
  }
  if (k.figure == Figure::Bullseye) w.circle({8, 8}, 3.2).fill(kInk);
  if (k.figure == Figure::Circle && k.variant == "double") w.circle({8, 8}, 4.2).stroke(kInk).width(1);
  // These marks depend on the variant alone, not on the figure, and are centred on (8, 8). They
  // come after the outline so that they lie on top of it.
  if (k.variant == "x" || k.variant == "+") {
    PathData d;
    if (k.variant == "x") d.move({5.5, 5.5}).line({10.5, 10.5}).move({10.5, 5.5}).line({5.5, 10.5});
    else d.move({8, 5}).line({8, 11}).move({5, 8}).line({11, 8});
    w.path(d).stroke(kInk).width(1.4);
  }
  if (k.variant == "o") w.circle({8, 8}, 2.8).stroke(kInk).width(1.3);
  if (k.figure == Figure::Listing) w.poly({{1.5, 7}, {14.5, 7}}).stroke(kInk).width(1);
  if (k.figure == Figure::Cylinder) w.path(cylinderRim(b)).stroke(kInk).width(1);
  return iconScene(k.tool, w);
}

// A short diagonal line with the connector's ends.
Json connectorIcon(const notation::ConnectorKind& k) {
  SceneWriter w;
  // A connector that needs just one element is drawn as a loop. Its line stops at x = 4.5, short
  // of the end mark's point at x = 3.
  if (k.single) {
    PathData d;
    d.move({3, 3}).line({13, 3}).line({13, 12}).line({4.5, 12});
    w.path(d).stroke(kInk).width(1.2);
    lineEnd(w, k.head, {3, 12}, {1, 0}, kInk, withAlpha(rgb(0xFFFFFF), 0), 1.2, 0.6, -1);
    return iconScene(k.tool, w);
  }
  const Pt a{2, 14}, b{14, 2};
  // u points from the tail at the lower left to the head at the upper right, so the tail is
  // shortened along u and the head against it.
  const Pt u = unit(b - a);
  using notation::End;
  // The palette tints every opaque pixel of an icon, so a hollow end must be left unpainted
  // inside and the line must stop at its edge rather than run through it.
  const auto size = [](End e) { return e == End::HollowDiamond || e == End::FilledDiamond ? 0.45 : 0.6; };
  // How far the line is held back from an end, to match the mark's size: 11 * 0.6 + 2 = 8.6 for a
  // hollow end, 2 * 11 * 0.45 = 9.9 for a hollow diamond, 8 * 0.6 = 4.8 for a circle. Other ends
  // return 0, and the line runs to the point itself.
  const auto reach = [&size](End e) {
    const double l = 11 * size(e);
    switch (e) {
    case End::Hollow: return l + 2;
    case End::HollowDiamond: return 2 * l;
    case End::Circle: return 8 * size(e);
    default: return 0.0;
    }
  };
  {
    Item l = w.poly({a + u * reach(k.tail), b - u * reach(k.head)});
    l.stroke(kInk).width(1.2);
    if (k.dashed) l.dash(2, 1.5);
  }
  const Rgba hollow = withAlpha(rgb(0xFFFFFF), 0);
  // The direction passed points from the end back into the line, which is why the head takes -u
  // and the tail u.
  lineEnd(w, k.head, b, u * -1, kInk, hollow, 1.2, size(k.head), -1);
  lineEnd(w, k.tail, a, u, kInk, hollow, 1.2, size(k.tail), -1);
  return iconScene(k.tool, w);
}

// A name that is none of the drawing figures falls through to the picture; paletteTools relies on
// this for "image" and "screen-capture".
Json drawIcon(const std::string& figure) {
  SceneWriter w;
  if (figure == "rect") w.rect({2, 3.5, 12, 9}).stroke(kInk).width(1.3);
  else if (figure == "ellipse") w.path(ellipsePath({1.5, 3.5, 13, 9})).stroke(kInk).width(1.3);
  else if (figure == "line") w.poly({{2, 14}, {14, 2}}).stroke(kInk).width(1.4);
  else if (figure == "free") {
    PathData d;
    d.move({2, 12}).cubic({5, 2}, {8, 16}, {14, 4});
    w.path(d).stroke(kInk).width(1.4);
  } else if (figure == "text") {
    PathData d;
    d.move({3, 3}).line({13, 3}).move({8, 3}).line({8, 14});
    w.path(d).stroke(kInk).width(1.8);
  } else {
    // A picture: a frame with a hill and a sun; the screen capture adds a corner mark.
    w.rect({1.5, 2.5, 13, 11}).stroke(kInk).width(1.2).rx(1.5);
    w.poly({{2.5, 12.5}, {6.5, 7.5}, {9.5, 10.5}, {11, 9}, {13.5, 12.5}}, true).fill(kInk);
    w.circle({11, 5.5}, 1.5).fill(kInk);
    if (figure == "screen-capture") w.rect({0.5, 0.5, 4, 4}).fill(kInk);
  }
  return iconScene(figure, w);
}

} // namespace

Json toolIcon(const std::string& icon) {
  SceneWriter w;
  namedIcon(w, icon);
  return Json::parse(w.document(icon, "Icon", withAlpha(rgb(0xFFFFFF), 0), {0, 0, 16, 16}, nullptr));
}

// The order of the array is the pointer, the ER tools, the notation's elements and connectors, the
// note, the free drawings and the pictures. Readers must expect missing keys: "id" is left out for
// a tool that is not usable yet, "edit" where nothing opens afterwards.
Json paletteTools(const Model& model, const std::string& diagramId) {
  const std::string type = text(diagramRecord(model, diagramId), "type");
  Json out = Json::array();
  const auto add = [&out](const ToolDef& t) {
    // The label goes through L on each call, as the static tables are built once and hold only the
    // source text.
    Json tool = {{"label", L(t.label)}, {"vp", t.vp}, {"mode", t.mode}, {"group", t.group}, {"icon", toolIcon(t.icon)}};
    if (t.id) tool["id"] = t.id;
    if (t.edit) tool["edit"] = t.edit;
    out.push_back(std::move(tool));
  };
  // The selection pointer heads every palette; it has no mode, so picking it only returns to
  // selection.
  out.push_back({{"id", "cursor"}, {"label", L("선택")}, {"vp", "Select"}, {"group", "diagram"}, {"icon", toolIcon("cursor")}});
  for (const ToolDef& t : toolsOf(type)) add(t);
  const notation::Notation& n = notation::of(type);
  for (const notation::ElementKind& k : n.elements) {
    Json tool = {{"id", k.tool}, {"label", L(k.label.c_str())}, {"vp", k.vp}, {"mode", "place"}, {"group", "diagram"},
                 {"icon", elementIcon(k)}};
    if (!k.edit.empty()) tool["edit"] = k.edit;
    if (k.area) tool["area"] = true;
    out.push_back(std::move(tool));
  }
  for (const notation::ConnectorKind& k : n.connectors) {
    Json tool = {{"id", k.tool}, {"label", L(k.label.c_str())}, {"vp", k.vp}, {"mode", "connect"}, {"group", "diagram"},
                 {"icon", connectorIcon(k)}};
    if (k.single) tool["single"] = true;
    out.push_back(std::move(tool));
  }
  add(kNote);
  // Here "area" is always written, false for the text box, while the notation's elements carry the
  // key only when it is true.
  for (const DrawTool& t : drawTools())
    out.push_back({{"id", t.id}, {"label", L(t.label)}, {"vp", t.vp}, {"mode", "place"}, {"group", "draw"},
                   {"area", std::string(t.figure) != "text"}, {"icon", drawIcon(t.figure)}});
  for (const auto& [id, label, vp] : {std::tuple{"image", "그림", "Image"}, std::tuple{"screen-capture", "화면 캡처", "Screen Capture"}})
    out.push_back({{"id", id}, {"label", L(label)}, {"vp", vp}, {"mode", "place"}, {"group", "draw"}, {"icon", drawIcon(id)}});
  return out;
}

// Only the presence of `first` matters, not which shape it names: it switches a connecting tool
// from its first hint to its second. Null means that the diagram has no such tool or no hint for
// it.
Json toolHint(const Model& model, const std::string& diagramId, const std::string& tool,
              const std::optional<std::string>& first) {
  const std::string type = text(diagramRecord(model, diagramId), "type");
  if (const notation::ElementKind* k = notation::elementTool(type, tool))
    return L(k->area ? "끌어서 {0}의 영역을 정하거나 놓을 곳을 누르세요" : "{0}을(를) 놓을 곳을 누르세요", {L(k->label.c_str())});
  if (const notation::ConnectorKind* k = notation::connectorTool(type, tool)) {
    if (k->single) return L("{0}: 요소를 누르세요", {L(k->label.c_str())});
    return L(first ? "{0}: 끝낼 요소를 누르세요" : "{0}: 시작할 요소를 누르세요", {L(k->label.c_str())});
  }
  if (const DrawTool* t = drawTool(tool))
    return L(std::string(t->figure) == "text" ? "글상자를 놓을 곳을 누르세요" : "끌어서 그리세요");
  // The two picture tools have to be answered before the usableTool check, which does not know
  // them and would give null.
  if (tool == "image") return L("그림을 놓을 곳을 누르세요");
  if (tool == "screen-capture") return L("캡처한 화면을 놓을 곳을 누르세요");
  if (!usableTool(model, diagramId, tool)) return nullptr;
  // The pair holds the hints for the first and the second click. For "one-many" the referenced
  // table is clicked first and the one that gets the foreign key second; "many-one" turns this
  // round.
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

// Returns the shape's own id if it may be the next end, else null. Without `first` the shape is
// judged as the start, with it as the other end.
Json pickToolEnd(const Model& model, const std::string& diagramId, const std::string& tool,
                 const std::optional<std::string>& first, const std::string& shape) {
  const std::string type = text(diagramRecord(model, diagramId), "type");
  if (const notation::ConnectorKind* k = notation::connectorTool(type, tool)) {
    const Json* e = boxElement(model, diagramId, shape);
    if (!e) return nullptr;
    const std::string t = text(*e, "type");
    if (!first || k->single) {
      // The first end: some element of the diagram could be its other end.
      for (const std::string& other : k->to)
        if (notation::joins(*k, t, other) || (k->single && notation::joins(*k, t, t))) return shape;
      return nullptr;
    }
    const Json* from = boxElement(model, diagramId, *first);
    // The order of the picks counts: the first shape is tested as the source and this one as the
    // target, so a pair may be refused one way and accepted the other.
    return from && notation::joins(*k, text(*from, "type"), t) ? Json(shape) : Json(nullptr);
  }
  if (!usableTool(model, diagramId, tool) || !isRelationshipTool(tool)) return nullptr;
  // The first end is tested again, so an id that no longer names a table of this diagram gives
  // null. Using one table for both ends is not refused.
  if (first && !joinable(model, diagramId, *first)) return nullptr;
  return joinable(model, diagramId, shape) ? Json(shape) : Json(nullptr);
}

namespace {

// The box a drawing's points need, and the points themselves.
Json drawingRequest(const std::string& diagramId, const DrawTool& t, const Json& request) {
  const Json at = request.value("at", Json());
  if (!isPoint(at)) return nullptr;
  const std::string figure = t.figure;
  if (figure == "line" || figure == "free") {
    Json path = request.value("path", Json());
    if (!path.is_array() || path.size() < 2) {
      const Json end = request.value("end", Json());
      if (!isPoint(end)) return nullptr;
      // A dragged-out area names its smaller corner; the line starts at the corner opposite the
      // release, where the drag began.
      Json start = at;
      const Json size = request.value("size", Json());
      if (isPoint(size))
        for (int i = 0; i < 2; ++i) {
          // Each axis picks the corner farther from the release. A drag from (100, 50) to (40, 90)
          // arrives as at (40, 50), size (60, 40), end (40, 90): in x the release equals a, so the
          // start is 40 + 60 = 100; in y it equals a + side, so the start stays 50.
          const double a = at[i].get<double>(), e = end[i].get<double>(), side = size[i].get<double>();
          start[i] = std::abs(e - a) < std::abs(e - (a + side)) ? a + side : a;
        }
      path = Json::array({start, end});
    }
    // The first point replaces these extremes; the path has at least two points by now.
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    Json points = Json::array();
    for (const Json& p : path) {
      // One malformed point rejects the whole drawing instead of leaving a gap in it.
      if (!isPoint(p)) return nullptr;
      const double x = p[0].get<double>(), y = p[1].get<double>();
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      points.push_back({x, y});
    }
    // The corner is floored before the size is taken, so that the box still covers the far edge.
    // From 10.6 to 30.2 the corner is 10 and the width ceil(20.2) = 21, reaching 31. The minimum
    // of 8 gives a level or upright line a box with some thickness. The points themselves stay
    // unrounded.
    x0 = std::floor(x0), y0 = std::floor(y0);
    return Json::array({"addDrawing", diagramId, figure, Json::array({x0, y0}),
                        Json::array({std::max(8.0, std::ceil(x1 - x0)), std::max(8.0, std::ceil(y1 - y0))}), points});
  }
  auto [x, y] = roundedPoint(at);
  const Json size = request.value("size", Json());
  // An area under 1 unit on either side counts as a click, and the request then names no size.
  if (isPoint(size) && size[0].get<double>() >= 1 && size[1].get<double>() >= 1)
    return Json::array({"addDrawing", diagramId, figure, Json::array({x, y}), Json::array({std::round(size[0].get<double>()), std::round(size[1].get<double>())})});
  return Json::array({"addDrawing", diagramId, figure, Json::array({x, y})});
}

} // namespace

// The tool's source decides the form of the request: connectors first, then drawings, ER
// relationships and finally boxes placed at a point. The ends are checked again here, so the
// result does not depend on pickToolEnd having been called.
Json createRequest(const Model& model, const std::string& diagramId, const Json& request) {
  if (!request.is_object()) return nullptr;
  const std::string tool = request.value("kind", std::string());
  const std::string type = text(diagramRecord(model, diagramId), "type");
  if (const notation::ConnectorKind* k = notation::connectorTool(type, tool)) {
    const Json from = request.value("from", Json()), to = request.value("to", Json());
    // The type check must come first, because both values are converted to std::string in the
    // calls below.
    if (!from.is_string() || !to.is_string()) return nullptr;
    const Json* a = boxElement(model, diagramId, from);
    const Json* b = boxElement(model, diagramId, to);
    if (!a || !b || !notation::joins(*k, text(*a, "type"), text(*b, "type"))) return nullptr;
    Json out = Json::array({"addConnector", diagramId, tool, from, to});
    // The point is optional for a connector. Reading request["at"] is allowed only after this test
    // has shown that the key exists, since request is const.
    if (isPoint(request.value("at", Json()))) {
      const auto [x, y] = roundedPoint(request["at"]);
      out.push_back(Json::array({x, y}));
    }
    return out;
  }
  if (const DrawTool* t = drawTool(tool)) return drawingRequest(diagramId, *t, request);
  if (isRelationshipTool(tool) && usableTool(model, diagramId, tool)) {
    const Json from = request.value("from", Json()), to = request.value("to", Json());
    if (!from.is_string() || !to.is_string() || !joinable(model, diagramId, from) || !joinable(model, diagramId, to))
      return nullptr;
    // The tool's id comes last here, whereas addConnector takes it right after the diagram.
    return Json::array({"addRelationship", diagramId, from, to, tool});
  }
  const Json at = request.value("at", Json());
  if (!isPoint(at)) return nullptr;
  auto [x, y] = roundedPoint(at);
  const Json size = request.value("size", Json());
  // Both sides must reach 8, so a drag of 200 by 5 is treated as a click.
  const bool dragged = isPoint(size) && size[0].get<double>() >= 8 && size[1].get<double>() >= 8;
  if (const notation::ElementKind* k = notation::elementTool(type, tool)) {
    // A click places the new box centred on the point; a dragged-out area is its frame. A
    // lifeline is tall and read by its head: the head is centred on the point, so that it lands
    // where the person looks rather than half a lifeline higher, out of view.
    if (dragged)
      return Json::array({"addElement", diagramId, tool, Json::array({x, y}),
                          Json::array({std::round(size[0].get<double>()), std::round(size[1].get<double>())})});
    // Half the size is rounded before it is subtracted, which keeps the corner whole: a box 121
    // wide clicked at x = 100 starts at 100 - 61 = 39.
    const double top = k->figure == notation::Figure::Lifeline ? y - kLifelineHead / 2 : y - std::round(k->h / 2);
    return Json::array({"addElement", diagramId, tool, Json::array({x - std::round(k->w / 2), top})});
  }
  if (!usableTool(model, diagramId, tool)) return nullptr;
  // The numbers are the sizes used to centre a new box on a click; they are not sent with the
  // request.
  static const std::map<std::string, std::pair<const char*, std::pair<double, double>>> places = {
      {"table", {"addTable", {160, 60}}}, {"view", {"addView", {160, 60}}}, {"note", {"addNote", {200, 80}}}};
  const auto place = places.find(tool);
  if (place == places.end()) return nullptr;
  // Without a size the point is the centre: a table clicked at (300, 200) gets its corner at (220,
  // 170). With a size, `at` already is the corner and stays as it is.
  if (!isPoint(size)) {
    x -= place->second.second.first / 2;
    y -= place->second.second.second / 2;
  }
  return Json::array({place->second.first, diagramId, Json::array({x, y})});
}

} // namespace kestrova::scene
