// The picture of mermaid code: read, placed by the layout engine (boxes measured as they will be
// drawn, areas fitted around what they hold, lines routed) and drawn as a diagram's scene.
#include "Mermaid.h"

#include "Scene.h"
#include "SceneLayout.h"
#include "SearchText.h"
#include "TextRules.h"

#include <cmath>
#include <map>

namespace kestrova::mermaid {
namespace {

// Every box at the size it is drawn at, placed, and every line routed between them.
void place(Sketch& s, const Measure& measure) {
  s.commit();
  std::vector<layout::Box> sizes;
  {
    scene::SceneModel view(s.model);
    scene::TextMetrics metrics(measure);
    scene::DiagramLayout laid(view, s.diagram, metrics, scene::ViewOptions{});
    for (const Json& b : s.boxes) {
      const scene::Laid* l = laid.get(text(b, "id"));
      const double w = l ? l->frame.w : number(b, "w"), h = l ? l->frame.h : number(b, "h");
      sizes.push_back({0, 0, std::ceil(w), std::ceil(h)});
    }
  }
  std::vector<layout::Link> order; // which end is laid out above
  for (const Sketch::Line& l : s.lines) order.push_back(l.downward ? layout::Link{l.from, l.to} : layout::Link{l.to, l.from});
  const std::vector<layout::Box> placed = layout::nested(sizes, s.parent, order, s.style);
  for (size_t i = 0; i < s.boxes.size(); ++i) {
    Json& b = s.boxes[i];
    b["x"] = placed[i].x;
    b["y"] = placed[i].y;
    b["w"] = placed[i].w;
    b["h"] = placed[i].h;
  }
  std::vector<layout::Link> ends;
  for (const Sketch::Line& l : s.lines) ends.push_back({l.from, l.to});
  const auto routes = layout::route(placed, s.areas, ends);
  for (size_t i = 0; i < s.lines.size(); ++i) {
    Json points = Json::array();
    for (const layout::Pt& p : routes[i]) points.push_back({p.x, p.y});
    s.lines[i].shape["points"] = std::move(points);
  }
  s.commit();
}

} // namespace

std::optional<std::string> diagramType(const std::string& firstWord) {
  static const std::map<std::string, std::string> kinds = {
      {"sequenceDiagram", "InteractionDiagram"},
      {"classDiagram", "ClassDiagram"},
      {"classDiagram-v2", "ClassDiagram"},
      {"stateDiagram", "StateDiagram"},
      {"stateDiagram-v2", "StateDiagram"},
      {"C4Context", "C4modelSystemContextDiagram"},
      {"C4Container", "C4modelContainerDiagram"},
      {"C4Component", "C4modelComponentDiagram"},
      {"C4Dynamic", "C4modelDynamicDiagram"},
      {"C4Deployment", "C4modelDeploymentDiagram"},
      {"C4Landscape", "C4modelSystemLandscapeDiagram"},
  };
  const auto it = kinds.find(firstWord);
  if (it == kinds.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> picture(const std::string& code, bool dark, const Measure& measure) {
  if (code.size() > kMostBytes) return std::nullopt;
  try {
    // The scene carries the code's names as they are: broken UTF-8 is drawn as U+FFFD rather
    // than copied into a document no JSON reader takes.
    std::vector<std::string> lines = codeLines(wellFormedUtf8(code) ? code : browse::encodeUtf8(browse::decodeUtf8(code)));
    if (lines.empty()) return std::nullopt;
    const auto type = diagramType(firstWord(lines.front()).first);
    if (!type) return std::nullopt;
    lines.erase(lines.begin());
    scene::TextMetrics metrics(measure);
    Sketch s = *type == "InteractionDiagram" ? readSequence(lines, metrics)
               : *type == "ClassDiagram"     ? readClasses(lines)
               : *type == "StateDiagram"     ? readStates(lines)
                                             : readC4(lines, *type);
    if (s.boxes.empty()) return std::nullopt;
    if (s.placed) s.commit();
    else place(s, measure);
    return scene::diagramScene(s.model, nullptr, s.diagram, dark, Json::object(), measure);
  } catch (const std::exception&) {
    // Unreadable code, or code the readers took for something the scene cannot draw.
    return std::nullopt;
  }
}

} // namespace kestrova::mermaid
