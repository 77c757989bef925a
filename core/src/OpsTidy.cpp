// Automatic arrangement of a diagram as one edit: the relationship lines alone, or the boxes with
// their lines (layers, around a centre table, or the C4 layouts with their areas fitted).
#include "CoreError.h"
#include "Layout.h"
#include "Ops.h"
#include "SceneLayout.h"

#include <cmath>
#include <map>

namespace kestrova {
namespace {

constexpr size_t kMostBoxes = 5000;
constexpr size_t kMostLines = 20000;
// Bounds for one side of a box. prepare clamps to the same range that read checks, so the sizes it
// produces pass.
constexpr double kLeast = 1, kMost = 20000;

// Searching backwards from position 0 can match only at the start of the string.
bool startsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

// The kinds a table diagram can be arranged around.
bool centreKind(const std::string& type) {
  static const std::set<std::string> kinds = {"DBTable", "DBView", "Class", "NOTE", "DBSequence",
                                              "DBStoredProcedureContainer", "DBTriggerContainer",
                                              "DBStoredProcedureResultSet", "Interface", "RestResource"};
  return kinds.count(type) != 0;
}

// A shape whose element isn't found counts as "Shape". That isn't a centre kind, so such a shape
// can't be the centre of a table diagram, though it passes as a C4 hub.
std::string typeOf(const Tx& tx, const Json& shape) {
  const Json* e = tx.get(TableId::Elements, text(shape, "element"));
  return e ? text(*e, "type") : std::string("Shape");
}

// An area is recognised by its look in the scene or, failing that, by the area mark of its
// notation kind.
bool isArea(const Tx& tx, const Json& shape) {
  const Json* e = tx.get(TableId::Elements, text(shape, "element"));
  const std::string type = e ? text(*e, "type") : std::string();
  if (scene::lookOf(type, e) == scene::Look::Area) return true;
  const notation::ElementKind* k = type.empty() ? nullptr : notation::figureOf(type);
  return k && k->area;
}

// What the arguments ask for, checked.
struct Ask {
  std::string diagram, type;
  bool tables = false, c4 = false;
  std::optional<std::string> centre; // the centre table, or the C4 hub
  layout::Style style = layout::Style::Down;
  // boxes[i] and frames[i] describe the same box: the stored record, and the rectangle the layout
  // works with. Both must keep the same order.
  std::vector<const Json*> boxes, lines;
  std::vector<layout::Box> frames;
};

// Turns the arguments into an Ask and refuses what can't be arranged. It writes nothing, which
// lets check and tidy share the same rules.
Ask read(const Tx& tx) {
  Ask ask;
  ask.diagram = tx.text(0);
  ask.type = text(tx.need(TableId::Diagrams, ask.diagram), "type");
  if (!isDiagramType(ask.type) || ask.type == "InteractionDiagram") refuse(L("이 다이어그램은 자동 정리할 수 없습니다."));
  ask.c4 = startsWith(ask.type, "C4model");
  const std::string mode = tx.text(1);
  if (mode != "lines" && mode != "tables") refuse(L("알 수 없는 정리 방식입니다: {0}", {mode}));
  ask.tables = mode == "tables";
  const size_t count = tx.args().size();
  if (count != 2 && count != 4) refuse(L("자동 정리의 인자는 다이어그램과 방식, 또는 그 뒤에 중심과 배치입니다"));
  // Routing the lines alone is open to each type that passed the test above; moving boxes is
  // limited to these.
  if (ask.tables && ask.type != "ERDiagram" && ask.type != "ClassDiagram" && !ask.c4)
    refuse(L("이 다이어그램은 자동 정리할 수 없습니다."));
  if (count == 4) {
    if (!ask.tables) refuse(L("중심을 두는 정리는 배치까지 하는 정리입니다"));
    const std::string how = tx.text(3);
    static const std::map<std::string, layout::Style> c4Styles = {
        {"down", layout::Style::Down}, {"right", layout::Style::Right}, {"grid", layout::Style::Grid}, {"radial", layout::Style::Radial}};
    if (ask.c4) {
      const auto it = c4Styles.find(how);
      if (it == c4Styles.end()) refuse(L("알 수 없는 배치입니다: {0}", {how}));
      ask.style = it->second;
      // The hub is optional on a C4 diagram, whereas the other diagrams below must name a centre.
      if (tx.has(2)) ask.centre = tx.text(2);
    } else {
      if (how != "layered" && how != "radial") refuse(L("알 수 없는 배치입니다: {0}", {how}));
      ask.style = how == "radial" ? layout::Style::Radial : layout::Style::Down;
      ask.centre = tx.text(2);
    }
  }
  if (ask.centre) {
    const Json* shape = tx.get(TableId::Shapes, *ask.centre);
    if (!shape || text(*shape, "diagram") != ask.diagram || isLine(*shape))
      refuse(L("가운데 둘 도형이 이 다이어그램에 없습니다: {0}", {*ask.centre}));
    const std::string type = typeOf(tx, *shape);
    if (ask.c4 ? type == kind::C4Relationship : !centreKind(type))
      refuse(L("이 도형은 가운데 둘 수 없습니다: {0}", {*ask.centre}));
  }

  for (const Json* s : tx.ordered(TableId::Shapes, tx.with(TableId::Shapes, "diagram", ask.diagram)))
    (isLine(*s) ? ask.lines : ask.boxes).push_back(s);
  // The limits are inclusive: exactly 5000 boxes and 20000 lines still pass.
  if (ask.boxes.size() > kMostBoxes || ask.lines.size() > kMostLines)
    refuse(L("다이어그램이 너무 커서 자동 정리하지 않습니다 (상자 {0}개, 선 {1}개까지)",
             {std::to_string(kMostBoxes), std::to_string(kMostLines)}));

  // The drawn sizes the client measured: stored frames are smaller than what is drawn.
  const Json& prepared = tx.body().value("prepared", Json::object());
  const Json* sizes = prepared.is_object() && prepared.contains("sizes") ? &prepared["sizes"] : nullptr;
  // Sizes are required even when only lines are routed, since the routes depend on the drawn
  // boxes.
  if (!sizes || !sizes->is_object()) refuse(L("자동 정리에 상자의 크기가 없습니다"));
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < ask.boxes.size(); ++i) index[text(*ask.boxes[i], "id")] = i;
  // Stored frames are the starting point, so a box missing from the sizes keeps its stored width
  // and height, raised to at least 1.
  for (const Json* b : ask.boxes) ask.frames.push_back({number(*b, "x"), number(*b, "y"), std::max(kLeast, number(*b, "w", 1)), std::max(kLeast, number(*b, "h", 1))});
  for (const auto& [id, size] : sizes->items()) {
    const auto it = index.find(id);
    // The index holds boxes only, so a size sent for a line or for a shape of another diagram is
    // refused.
    if (it == index.end()) refuse(L("이 다이어그램의 상자가 아닌 크기가 있습니다: {0}", {id}));
    if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number())
      refuse(L("상자의 크기는 [너비, 높이] 여야 합니다: {0}", {id}));
    const double w = size[0].get<double>(), h = size[1].get<double>();
    if (!std::isfinite(w) || !std::isfinite(h) || w < kLeast || h < kLeast || w > kMost || h > kMost)
      refuse(L("상자의 크기가 1 에서 20000 사이가 아닙니다: {0}", {id}));
    ask.frames[it->second].w = w;
    ask.frames[it->second].h = h;
  }
  return ask;
}

// Runs the checks of read and drops the result, so a bad request is refused without any change.
void check(Tx& tx) { read(tx); }

void tidy(Tx& tx) {
  Ask ask = read(tx);
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < ask.boxes.size(); ++i) index[text(*ask.boxes[i], "id")] = i;
  std::vector<layout::Link> links;
  std::vector<const Json*> linked;
  for (const Json* l : ask.lines) {
    const auto a = index.find(text(*l, "from")), b = index.find(text(*l, "to"));
    if (a == index.end() || b == index.end()) continue; // a line that ends on a line keeps its way
    // links and linked grow together, so the route at position i later belongs to the line at
    // position i.
    links.push_back({a->second, b->second});
    linked.push_back(l);
  }
  std::vector<bool> open(ask.boxes.size());
  for (size_t i = 0; i < ask.boxes.size(); ++i) open[i] = isArea(tx, *ask.boxes[i]);

  // When only lines are tidied this copy stays as it is, and the routes are drawn between the
  // boxes where they stand.
  std::vector<layout::Box> placed = ask.frames;
  bool changed = false;
  if (ask.tables && !ask.boxes.empty()) {
    // The bounds are taken before the layout, because their rounded corner is what positions the
    // nested result afterwards.
    const layout::Box before = layout::boundsOf(ask.frames);
    if (ask.centre && !ask.c4) {
      placed = layout::aroundCentre(ask.frames, links, index.at(*ask.centre), ask.style);
    } else {
      // What lies wholly inside an area belongs to the smallest such area.
      std::vector<std::optional<size_t>> parent(ask.boxes.size());
      for (size_t i = 0; i < ask.boxes.size(); ++i)
        for (size_t j = 0; j < ask.boxes.size(); ++j) {
          if (i == j || !open[j]) continue;
          const layout::Box &in = ask.frames[i], &a = ask.frames[j];
          // Touching edges count as inside.
          if (in.x < a.x || in.y < a.y || in.right() > a.right() || in.bottom() > a.bottom()) continue;
          // A container must be larger. For equal sizes only the later box goes into the earlier
          // one: if boxes 2 and 5 are identical areas, 5 gets parent 2 and 2 doesn't get 5.
          // Otherwise each would be the other's parent and the nesting would be a cycle.
          if (in.w * in.h >= a.w * a.h && !(in.w * in.h == a.w * a.h && i > j)) continue;
          // Inside both a 400 by 400 and a 200 by 200 area, a box gets the smaller as its parent,
          // whichever comes first.
          if (!parent[i] || a.w * a.h < ask.frames[*parent[i]].w * ask.frames[*parent[i]].h) parent[i] = j;
        }
      std::optional<size_t> hub;
      // The lookup can't fail, since read accepted the centre only as a box on this diagram.
      if (ask.centre) hub = index.at(*ask.centre);
      placed = layout::shifted(layout::nested(ask.frames, parent, links, ask.style, hub),
                               {std::round(before.x), std::round(before.y)});
    }
    for (size_t i = 0; i < ask.boxes.size(); ++i) {
      const Json& s = *ask.boxes[i];
      Json set = Json::object();
      // Only fields that differ from the stored record are written, so a box that stays put adds
      // no update.
      if (number(s, "x") != placed[i].x) set["x"] = placed[i].x;
      if (number(s, "y") != placed[i].y) set["y"] = placed[i].y;
      // Areas are fitted around what they hold.
      if (open[i] && placed[i].w != ask.frames[i].w) set["w"] = placed[i].w;
      // Only areas get a new size. The measured size of other boxes serves the layout and isn't
      // stored.
      if (open[i] && placed[i].h != ask.frames[i].h) set["h"] = placed[i].h;
      if (set.empty()) continue;
      tx.update(TableId::Shapes, text(s, "id"), set);
      changed = true;
    }
  }

  // Routing comes after the boxes have their final places, otherwise the lines would follow the
  // old ones.
  const std::vector<std::vector<layout::Pt>> routes = layout::route(placed, open, links);
  for (size_t i = 0; i < linked.size(); ++i) {
    Json points = Json::array();
    for (const layout::Pt& p : routes[i]) points.push_back({p.x, p.y});
    const Json& line = *linked[i];
    // A line with the same bends is skipped, unless it has a stored caption place to drop.
    if (line.value("points", Json::array()) == points && !line.contains("caption")) continue;
    // A stored caption place belongs to the old route; the scene places it on the new one.
    Json unset = Json::array();
    if (line.contains("caption")) unset.push_back("caption");
    tx.update(TableId::Shapes, text(line, "id"), {{"points", points}}, unset);
    changed = true;
  }

  // These count what was routed and laid out, not what changed, and are reported even if nothing
  // moved.
  Json rest = {{"routed", static_cast<long long>(links.size())}};
  if (ask.tables) rest["tables"] = static_cast<long long>(ask.boxes.size());
  else rest["moved"] = 0;
  tx.setRest(rest);
  // A diagram that was already tidy gets no label.
  if (changed) tx.setLabel(L("자동 정리"));
}

// The size each box is drawn at on the client, where texts are measured.
Json prepare(const Model& model, const Json& args, const Measure& measure) {
  Json sizes = Json::object();
  // Malformed arguments give an empty set of sizes here instead of a refusal.
  if (!args.is_array() || args.empty() || !args[0].is_string()) return {{"sizes", sizes}};
  const std::string diagram = args[0].get<std::string>();
  scene::SceneModel view(model);
  scene::TextMetrics metrics(measure);
  scene::DiagramLayout laid(view, diagram, metrics, scene::ViewOptions{});
  for (const Json* s : laid.shapes()) {
    if (isLine(*s)) continue;
    const scene::Laid* l = laid.get(text(*s, "id"));
    // A box without a layout is left out, and read then falls back to its stored size.
    if (!l) continue;
    // The larger of the drawn and the stored size is rounded up: drawn 150.2 and stored 120 give
    // 151.
    const double w = std::clamp(std::ceil(std::max(l->frame.w, number(*s, "w", 1))), kLeast, kMost);
    const double h = std::clamp(std::ceil(std::max(l->frame.h, number(*s, "h", 1))), kLeast, kMost);
    sizes[text(*s, "id")] = {w, h};
  }
  return {{"sizes", sizes}};
}

} // namespace

// The object prepare returns has the form that read expects under "prepared", so a change to one
// needs the same change in the other.
void addTidyOps(OpTable& ops) { ops["tidy"] = {tidy, prepare, check}; }

} // namespace kestrova
