/*
 * Builds a small model around one diagram for a reader to fill, and splits the code into
 * statements and names for it. An element must exist before its box, and two boxes before the line
 * between them, because each call takes what the earlier one returned. One counter numbers
 * elements and shapes alike and gives each added row its ord. Shapes wait in boxes and lines until
 * commit puts them into the model.
 */
#include "MermaidSketch.h"

#include "Kinds.h"

#include <cstdio>

namespace kestrova::mermaid {

Sketch::Sketch(const std::string& diagramType) {
  model.meta["name"] = "mermaid";
  root_ = next('e');
  model.elements.put({{"id", root_}, {"type", kind::Model}, {"name", "mermaid"}, {"ord", 0}});
  model.diagrams.put({{"id", diagram}, {"type", diagramType}, {"name", "mermaid"}, {"parent", root_}, {"ord", 0}});
}

// Ids sort in the order they are made, so that members keep the order they were written in.
std::string Sketch::next(char prefix) {
  // Zero padding makes text order equal number order up to six digits: e000009 sorts before
  // e000010, where e9 would sort after e10.
  char buf[24];
  std::snprintf(buf, sizeof buf, "%c%06lld", prefix, ++counter_);
  return buf;
}

std::string Sketch::element(const std::string& type, const std::string& name, Json props, const std::string& parent) {
  const std::string id = next('e');
  props["id"] = id;
  props["type"] = type;
  props["name"] = name;
  props["parent"] = parent.empty() ? root_ : parent;
  props["ord"] = counter_;
  model.elements.put(std::move(props));
  return id;
}

size_t Sketch::box(const std::string& element, double w, double h, std::optional<size_t> in, bool area) {
  if (boxes.size() >= kMostNodes) throw Unreadable("too many boxes");
  // The list is evaluated left to right, so next has already raised counter_ when ord reads it.
  // boxes, parent and areas share one index and must grow together.
  boxes.push_back({{"id", next('s')}, {"diagram", diagram}, {"element", element}, {"x", 0}, {"y", 0}, {"w", w},
                   {"h", h}, {"ord", counter_}});
  parent.push_back(in);
  areas.push_back(area);
  return boxes.size() - 1;
}

void Sketch::line(const std::string& element, size_t from, size_t to, bool downward) {
  if (lines.size() >= kMostMessages) throw Unreadable("too many lines");
  // at throws on an index that box did not return. The row stores shape ids, while Line keeps the
  // indices.
  Json row = {{"id", next('s')}, {"diagram", diagram}, {"element", element}, {"from", boxes.at(from)["id"]},
              {"to", boxes.at(to)["id"]}, {"points", Json::array()}, {"ord", counter_}};
  lines.push_back({std::move(row), from, to, downward});
}

void Sketch::commit() {
  for (const Json& b : boxes) model.shapes.put(b);
  for (const Line& l : lines) model.shapes.put(l.shape);
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool startsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }

std::vector<std::string> codeLines(const std::string& code) {
  std::vector<std::string> out;
  size_t at = 0;
  // A final newline gives one more empty line, which is dropped like the others.
  while (at <= code.size()) {
    size_t end = code.find('\n', at);
    if (end == std::string::npos) end = code.size();
    std::string line = code.substr(at, end - at);
    const size_t comment = line.find("%%");
    if (comment != std::string::npos) line.erase(comment);
    line = trim(line);
    if (!line.empty()) out.push_back(std::move(line));
    at = end + 1;
  }
  return out;
}

std::pair<std::string, std::string> firstWord(const std::string& s) {
  const size_t end = s.find_first_of(" \t");
  if (end == std::string::npos) return {s, {}};
  return {s.substr(0, end), trim(s.substr(end))};
}

std::string unquoted(const std::string& s) {
  const std::string t = trim(s);
  // The length test keeps a lone quote from counting as both ends, which would make size() - 2
  // wrap around.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
  return t;
}

std::string idOf(std::string name, const char* forbidden) {
  const size_t style = name.find(":::");
  if (style != std::string::npos) name.erase(style);
  name = trim(name);
  if (name.empty() || name.find_first_of(forbidden) != std::string::npos) throw Unreadable("not a name");
  return name;
}

std::string plainLabel(const std::string& s) {
  std::string out = s;
  for (const char* br : {"<br/>", "<br />", "<br>", "<BR>", "<BR/>"}) {
    const std::string tag = br;
    // The search resumes at the inserted space, which cannot start a tag, so the loop ends.
    for (size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at)) out.replace(at, tag.size(), " ");
  }
  return trim(out);
}

} // namespace kestrova::mermaid
