// State diagrams in mermaid: states with their descriptions, start and end points ("[*]", one pair
// for each composite state), choice, fork and join points, composite states as areas around their
// states, and the transitions with their labels.
#include "Mermaid.h"

#include <map>

namespace kestrova::mermaid {
namespace {

// What is known while the lines are read. The values in boxes, starts and ends are indices into
// s.boxes; elements holds model ids under the same keys as boxes. scopes keeps its first entry ""
// throughout, so back() is valid.
struct States {
  Sketch s{"StateDiagram"};
  std::map<std::string, size_t> boxes; // by the id the code uses
  std::map<std::string, std::string> elements;
  std::vector<std::string> scopes{""}; // the composite states open around the line ("" the top)
  std::map<std::string, size_t> starts, ends; // by scope

  // The box of the innermost open composite, or nothing at the top. at finds it because declare
  // makes the box before it pushes the scope.
  std::optional<size_t> area() const {
    if (scopes.back().empty()) return std::nullopt;
    return boxes.at(scopes.back());
  }

  static std::string idOf(const std::string& name) { return mermaid::idOf(name, " (){}\""); }

  // The first mention of an id creates its element and box and fixes the area it sits in. Later
  // mentions get the same box back, whatever scope or type they come with; changing the kind is
  // left to retype.
  size_t state(const std::string& name, const char* type = "State") {
    const std::string id = idOf(name);
    const auto known = boxes.find(id);
    if (known != boxes.end()) return known->second;
    const bool composite = std::string(type) == "Area";
    const std::string e = s.element(type, std::string(type) == "State" || composite ? id : "");
    elements[id] = e;
    const size_t box = composite ? s.box(e, 1, 1, area(), true) : s.box(e, 140, 60, area());
    boxes[id] = box;
    return box;
  }

  // "[*]" in the current scope: its start when it leads somewhere, its end otherwise.
  size_t point(bool start) {
    // Keyed by scope, so repeated "[*]" on the same side of arrows within one composite share a
    // single point.
    auto& points = start ? starts : ends;
    const auto it = points.find(scopes.back());
    if (it != points.end()) return it->second;
    const std::string e = s.element(start ? "InitialState" : "FinalState", "");
    const size_t box = start ? s.box(e, 26, 26, area()) : s.box(e, 30, 30, area());
    points[scopes.back()] = box;
    return box;
  }

  void rename(const std::string& id, const std::string& name) {
    Json e = *s.model.elements.find(elements.at(id));
    e["name"] = name;
    s.model.elements.put(e);
  }

  // A state used before it was declared takes the declared kind.
  void retype(const std::string& id, const std::string& type) {
    // The element id and the box index stay the same, so transitions already made to this state
    // still hold. Its enclosing area stays that of the first mention.
    Json e = *s.model.elements.find(elements.at(id));
    if (text(e, "type") == type) return;
    e["type"] = type;
    if (type != "State" && type != "Area") e["name"] = "";
    s.model.elements.put(e);
    const size_t box = boxes.at(id);
    const bool area = type == "Area";
    s.areas[box] = area;
    s.boxes[box]["w"] = area ? 1 : type == "ChoicePseudostate" ? 40 : 140;
    s.boxes[box]["h"] = area ? 1 : type == "ForkJoin" ? 8 : type == "ChoicePseudostate" ? 40 : 60;
  }

  // `arrow` is where "-->" starts. "A --> B : go" has it at 2; the rest, " B : go", splits at its
  // first colon into "B" and the label "go".
  void transition(const std::string& line, size_t arrow) {
    std::string to = line.substr(arrow + 3), label;
    if (const size_t colon = to.find(':'); colon != std::string::npos) {
      label = plainLabel(to.substr(colon + 1));
      to = to.substr(0, colon);
    }
    const std::string from = trim(line.substr(0, arrow));
    to = trim(to);
    const size_t a = from == "[*]" ? point(true) : state(from);
    const size_t b = to == "[*]" ? point(false) : state(to);
    // Points have no id in the code, so both element ids are read from the boxes. The element
    // joins elements, the line shape joins boxes.
    const std::string ea = text(s.boxes[a], "element"), eb = text(s.boxes[b], "element");
    s.line(s.element("Transition", label, {{"from", ea}, {"to", eb}}), a, b);
  }

  // "state ..." lines: a name given to an id, a choice, fork or join point, or a composite state.
  void declare(std::string rest) {
    bool opens = false;
    if (!rest.empty() && rest.back() == '{') {
      opens = true;
      rest = trim(rest.substr(0, rest.size() - 1));
    }
    std::string id = rest, name;
    if (startsWith(rest, "\"")) {
      const size_t close = rest.find('"', 1);
      // The search starts at the closing quote, so an " as " inside the name is not taken for the
      // separator: "\"Same as before\" as S" gives the name "Same as before" and the id S.
      const size_t as = rest.find(" as ", close == std::string::npos ? 0 : close);
      if (close == std::string::npos || as == std::string::npos) throw Unreadable("a state name without its id");
      name = rest.substr(1, close - 1);
      id = trim(rest.substr(as + 4));
    }
    const char* type = opens ? "Area" : "State";
    if (const size_t mark = id.find("<<"); mark != std::string::npos) {
      const std::string what = id.substr(mark);
      id = trim(id.substr(0, mark));
      type = what == "<<choice>>" ? "ChoicePseudostate" : (what == "<<fork>>" || what == "<<join>>") ? "ForkJoin" : "State";
    }
    if (const size_t colon = id.find(':'); colon != std::string::npos) {
      name = trim(id.substr(0, colon)) + ": " + plainLabel(id.substr(colon + 1));
      id = trim(id.substr(0, colon));
    }
    const std::string key = idOf(id);
    // An id that an earlier transition already used is converted in place; a second box would
    // leave that transition on the wrong one.
    if (boxes.count(key)) retype(key, type);
    else state(key, type);
    if (!name.empty()) rename(key, plainLabel(name));
    // scopes also counts the top, so this refuses a composite once kMostDepth of them are open.
    if (opens && scopes.size() > kMostDepth) throw Unreadable("composite states nested too deeply");
    // Pushed last, so that the composite's own box lands in the scope around it and not in itself.
    if (opens) scopes.push_back(key);
  }
};

} // namespace

// Takes trimmed lines without the diagram's heading; a heading passed in would become a state.
// Leading words are tested first, then "-->" before ":", because a transition's label also has a
// colon.
Sketch readStates(const std::vector<std::string>& lines) {
  States st;
  bool inNote = false;
  for (const std::string& line : lines) {
    const auto [word, rest] = firstWord(line);
    if (inNote) {
      if (line == "end note") inNote = false;
      continue;
    }
    if (word == "note") {
      inNote = line.find(':') == std::string::npos; // a note of several lines runs to "end note"
      continue;
    }
    if (word == "direction") {
      // A direction inside a composite is ignored; only one at the top sets the layout. RL is laid
      // out like LR, and anything else goes down.
      if (st.scopes.size() == 1) st.s.style = rest == "LR" || rest == "RL" ? layout::Style::Right : layout::Style::Down;
    } else if (word == "classDef" || word == "class" || word == "style" || word == "title" || startsWith(word, "accTitle") ||
               startsWith(word, "accDescr") || word == "--" || word == "hide") {
      continue;
    } else if (line == "}") {
      if (st.scopes.size() == 1) throw Unreadable("a brace closes nothing");
      st.scopes.pop_back();
    } else if (word == "state") {
      st.declare(rest);
    } else if (const size_t arrow = line.find("-->"); arrow != std::string::npos) {
      st.transition(line, arrow);
    } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
      const std::string id = States::idOf(line.substr(0, colon));
      st.state(id);
      // Descriptions add up: "A : one" followed by "A : two" gives the name "A: one: two".
      const std::string name = text(*st.s.model.elements.find(st.elements[id]), "name");
      st.rename(id, name + ": " + plainLabel(line.substr(colon + 1)));
    } else {
      // A bare id declares a state. Other text ends here too, and idOf refuses it when it holds a
      // space, bracket or quote.
      st.state(line);
    }
  }
  if (st.scopes.size() != 1 || inNote) throw Unreadable("a brace left open");
  // A member of a local is not moved on return by itself; without std::move the whole sketch would
  // be copied.
  return std::move(st.s);
}

} // namespace kestrova::mermaid
