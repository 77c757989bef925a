// C4 diagrams in mermaid: people, systems, containers and components (outside ones too),
// boundaries and deployment nodes as areas around what they hold, and the relationships (numbered
// in dynamic diagrams). Style and layout calls are read past.
#include "Mermaid.h"

#include <map>

namespace kestrova::mermaid {
namespace {

// "Name(a, "b, c", $tag="x")" → Name and its positional arguments, unquoted; none when the line is
// no call.
std::optional<std::pair<std::string, std::vector<std::string>>> callOf(const std::string& line) {
  // The first "(" and the last ")" bound the arguments, so parentheses inside a label stay part of
  // it.
  const size_t open = line.find('(');
  const size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  // Only nothing or an opening brace may follow the call. The brace is not returned: readC4 looks
  // for it again in the line.
  const std::string tail = trim(line.substr(close + 1));
  if (!tail.empty() && tail != "{") return std::nullopt;
  std::vector<std::string> args;
  std::string cur;
  bool quoted = false;
  // A "$name=..." argument is dropped without leaving a gap, while an empty one keeps its place as
  // an empty string, so that the later arguments are still found by position.
  const auto push = [&] {
    const std::string t = trim(cur);
    if (!t.empty() && t[0] != '$') args.push_back(plainLabel(unquoted(t)));
    else if (t.empty()) args.emplace_back();
    cur.clear();
  };
  for (size_t i = open + 1; i < close; ++i) {
    const char c = line[i];
    // The quote marks stay in `cur`, so a quoted text that begins with "$" is not taken for a
    // named argument; unquoted() gets them afterwards.
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) push();
    else cur += c;
  }
  // The last argument has no comma after it. "Name()" therefore gives one empty argument, not
  // none.
  push();
  return std::make_pair(trim(line.substr(0, open)), args);
}

std::string arg(const std::vector<std::string>& args, size_t i) { return i < args.size() ? args[i] : std::string(); }

struct Shape {
  const char* type;
  double w, h;
  int container = -1; // a container's kind: 0 plain, 1 database, 2 queue
  bool technology = false; // the third argument is the technology (the description follows)
  bool area = false;
};

// Built once, on first use. The keys carry no "_Ext": the reader takes that ending off before it
// looks here.
const std::map<std::string, Shape>& shapes() {
  static const std::map<std::string, Shape> all = [] {
    std::map<std::string, Shape> m;
    m["Person"] = {"C4modelPerson", 160, 170};
    for (const char* s : {"System", "SystemDb", "SystemQueue"}) m[s] = {"C4modelSoftwareSystem", 200, 120};
    m["Container"] = {"C4modelContainer", 200, 120, 0, true};
    m["ContainerDb"] = {"C4modelContainer", 200, 120, 1, true};
    m["ContainerQueue"] = {"C4modelContainer", 200, 120, 2, true};
    for (const char* s : {"Component", "ComponentDb", "ComponentQueue"}) m[s] = {"C4modelComponent", 200, 110, -1, true};
    m["Enterprise_Boundary"] = {"C4modelEnterpriseBoundary", 1, 1, -1, false, true};
    m["System_Boundary"] = {"C4modelSystemBoundary", 1, 1, -1, false, true};
    m["Container_Boundary"] = {"C4modelContainerBoundary", 1, 1, -1, false, true};
    m["Boundary"] = {"C4modelGroup", 1, 1, -1, false, true};
    for (const char* s : {"Deployment_Node", "Node", "Node_L", "Node_R"}) m[s] = {"C4modelDeploymentNode", 1, 1, -1, true, true};
    return m;
  }();
  return all;
}

bool ignored(const std::string& name) {
  return startsWith(name, "Update") || startsWith(name, "Add") || startsWith(name, "SHOW_") || startsWith(name, "HIDE_") ||
         startsWith(name, "LAYOUT_");
}

} // namespace

// A single pass from top to bottom: a relationship finds only the elements declared above it, and
// an element lies in the boundary that is innermost open at its line.
Sketch readC4(const std::vector<std::string>& lines, const std::string& diagramType) {
  Sketch s(diagramType);
  std::map<std::string, size_t> boxes; // by alias
  std::vector<size_t> open;            // the boundaries around the line
  const bool dynamic = diagramType == "C4modelDynamicDiagram";
  long long step = 0;
  for (const std::string& line : lines) {
    const std::string word = firstWord(line).first;
    if (word == "title" || startsWith(word, "accTitle") || startsWith(word, "accDescr")) continue;
    if (line == "}") {
      if (open.empty()) throw Unreadable("a brace closes nothing");
      open.pop_back();
      continue;
    }
    const auto call = callOf(line);
    if (!call) throw Unreadable("a line that is no call");
    const auto& [name, args] = *call;
    if (ignored(name)) continue;
    const bool relation = startsWith(name, "Rel") || name == "BiRel";
    if (relation) {
      const bool indexed = name == "RelIndex";
      // RelIndex has its number first, which moves everything else by one: RelIndex(3, a, b,
      // "calls") gives at = 1, the ends from arguments 1 and 2, the label from 3 and the order 3.
      // Rel_Back(a, b) swaps the ends and runs from b to a.
      const size_t at = indexed ? 1 : 0;
      const bool back = name == "Rel_Back";
      const auto a = boxes.find(arg(args, back ? at + 1 : at)), b = boxes.find(arg(args, back ? at : at + 1));
      // Skipped before `step` moves on, so the relationships that are drawn stay numbered without
      // gaps.
      if (a == boxes.end() || b == boxes.end()) continue; // a relationship to nothing drawn
      Json props = {{"from", text(s.boxes[a->second], "element")}, {"to", text(s.boxes[b->second], "element")},
                    {"technology", arg(args, at + 3)}};
      if (dynamic) props["order"] = indexed ? std::atoll(arg(args, 0).c_str()) : ++step;
      s.line(s.element("C4modelRelationship", arg(args, at + 2), props), a->second, b->second);
      continue;
    }
    std::string base = name;
    // The length test keeps a bare "_Ext" from becoming an empty name. "ContainerDb_Ext" is looked
    // up as "ContainerDb" and marked external.
    const bool external = base.size() > 4 && base.compare(base.size() - 4, 4, "_Ext") == 0;
    if (external) base.erase(base.size() - 4);
    const auto kind = shapes().find(base);
    if (kind == shapes().end()) throw Unreadable("an unknown call");
    const Shape& k = kind->second;
    const std::string alias = arg(args, 0);
    // Relationships name their ends by alias, so a second element with the same one would make
    // them ambiguous.
    if (alias.empty() || boxes.count(alias)) throw Unreadable("an element without its own alias");
    Json props = Json::object();
    if (external) props["external"] = true;
    if (k.container >= 0) props["containerKind"] = k.container;
    if (k.technology) props["technology"] = arg(args, 2);
    // Container(a, "Web", "Go", "Serves pages") has its technology in argument 2 and its
    // description in 3; System(a, "Shop", "Sells") has its description in 2. Areas get no
    // description.
    if (!k.area) props["description"] = arg(args, k.technology ? 3 : 2);
    std::optional<size_t> in;
    if (!open.empty()) in = open.back();
    // An element without a label shows its alias.
    const size_t box = s.box(s.element(k.type, arg(args, 1).empty() ? alias : arg(args, 1), props), k.w, k.h, in, k.area);
    boxes[alias] = box;
    if (trim(line.substr(line.rfind(')') + 1)) == "{") {
      if (!k.area) throw Unreadable("a brace after an element that holds nothing");
      if (open.size() >= kMostDepth) throw Unreadable("boundaries nested too deeply");
      // Opened only after its own box is made, so that the area becomes the parent of what follows
      // and not of itself.
      open.push_back(box);
    }
  }
  if (!open.empty()) throw Unreadable("a brace left open");
  return s;
}

} // namespace kestrova::mermaid
