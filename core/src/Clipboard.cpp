#include "Clipboard.h"

#include "Deletion.h"
#include "Kinds.h"
#include "Ops.h"

#include <algorithm>
#include <map>
#include <set>

namespace kestrova {
namespace {

// Fields of a copied element that name other elements: they follow the copy where it copies them.
const std::set<std::string> kReferences = {"parent", "from", "to", "mapping", "parentColumn", "childColumn",
                                           "indexColumn", "columns", "resultSet", "returnOf"};

// Where the distance between two pasted boxes comes from: the clip keeps their frames.
constexpr double kShift = 30;

// The diagram's shape of the element, when it shows it.
std::optional<std::string> shapeOfElement(const Tx& tx, const std::string& diagram, const std::string& element) {
  for (const std::string& id : tx.with(TableId::Shapes, "element", element)) {
    const Json* s = tx.get(TableId::Shapes, id);
    if (s && text(*s, "diagram") == diagram && !isLine(*s)) return id;
  }
  return std::nullopt;
}

// A non-empty list of shape ids on the diagram, without repeats.
std::vector<std::string> chosenShapes(const Tx& tx, const std::string& diagram, size_t i) {
  const Json& list = tx.list(i);
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const Json& id : list) {
    if (!id.is_string()) refuse(L("'{0}' 의 {1}번째 값은 글 목록이어야 합니다", {tx.op(), std::to_string(i + 1)}));
    shapeOn(tx, diagram, id.get<std::string>());
    if (seen.insert(id.get<std::string>()).second) ids.push_back(id.get<std::string>());
  }
  return ids;
}

// The clip of the chosen boxes: each element once, with the frame it has here.
Json clipOf(const Tx& tx, const std::string& diagram, const std::vector<std::string>& shapes, bool cut) {
  Json tables = Json::array();
  std::set<std::string> seen;
  for (const std::string& id : shapes) {
    const Json& shape = tx.need(TableId::Shapes, id);
    if (isLine(shape)) continue;
    const std::string element = text(shape, "element");
    const Json* e = element.empty() ? nullptr : tx.get(TableId::Elements, element);
    if (!e || !seen.insert(element).second) continue;
    tables.push_back({{"id", element}, {"name", text(*e, "name")}, {"type", text(*e, "type")},
                      {"x", number(shape, "x")}, {"y", number(shape, "y")}, {"w", number(shape, "w", 120)},
                      {"h", number(shape, "h", 60)}});
  }
  if (tables.empty()) refuse(L("복사할 테이블 · 뷰가 없습니다"));
  Json clip = {{"cut", cut}, {"diagram", diagram}, {"tables", tables}};
  if (const auto project = projectIdOf(tx.base())) clip["project"] = *project;
  return clip;
}

// One entry of the clip as the paste reads it.
struct Clipped {
  std::string id;
  double x, y, w, h;
};

std::vector<Clipped> readClip(const Tx& tx, const Json& clip) {
  const Json* project = clip.contains("project") && clip["project"].is_string() ? &clip["project"] : nullptr;
  const auto here = projectIdOf(tx.base());
  if ((project != nullptr) != here.has_value() || (project && project->get<std::string>() != *here))
    refuse(L("다른 프로젝트에서 복사한 것은 붙여넣을 수 없습니다"));
  const Json tables = clip.value("tables", Json());
  if (!tables.is_array() || tables.empty()) refuse(L("붙여넣을 것이 없습니다"));
  std::vector<Clipped> out;
  for (const Json& t : tables) {
    if (!t.is_object() || !t.contains("id") || !t["id"].is_string()) refuse(L("붙여넣을 것의 형식이 잘못되었습니다"));
    out.push_back({t["id"].get<std::string>(), number(t, "x"), number(t, "y"), std::max(1.0, number(t, "w", 120)),
                   std::max(1.0, number(t, "h", 60))});
  }
  return out;
}

// How far the clip moves: to the point when one is given, else aside when it lands on the
// diagram it came from (where its boxes still stand).
std::pair<double, double> offsetOf(const Tx& tx, const std::vector<Clipped>& clip, const std::string& diagram,
                                   const Json& data, size_t at, bool aside) {
  if (tx.has(at)) {
    const auto [px, py] = pointArg(tx, at);
    double left = clip.front().x, top = clip.front().y;
    for (const Clipped& c : clip) left = std::min(left, c.x), top = std::min(top, c.y);
    return {px - left, py - top};
  }
  if (aside && data.value("diagram", Json()) == diagram) return {kShift, kShift};
  return {0, 0};
}

std::string newShape(Tx& tx, const std::string& diagram, const std::string& element, const Clipped& c,
                     std::pair<double, double> by) {
  const std::string id = tx.newId();
  tx.insert(TableId::Shapes, {{"id", id}, {"diagram", diagram}, {"element", element}, {"x", c.x + by.first},
                              {"y", c.y + by.second}, {"w", c.w}, {"h", c.h},
                              {"ord", nextOrd(tx, TableId::Shapes, "diagram", diagram)}});
  return id;
}

// Draws the relationships whose two ends are now on the diagram and one of them newly placed,
// unless the diagram already shows them.
void drawRelationships(Tx& tx, const std::string& diagram, const std::set<std::string>& placed) {
  std::vector<const Json*> links;
  for (const auto& [key, change] : tx.touched())
    if (key.first == TableId::Elements && change && change->contains("from") && change->contains("to")) links.push_back(&*change);
  for (const auto& [id, e] : tx.base().elements.rows())
    if (e.contains("from") && e.contains("to") && !tx.touched().count({TableId::Elements, id})) links.push_back(&e);
  for (const Json* link : links) {
    const std::string from = text(*link, "from"), to = text(*link, "to"), id = text(*link, "id");
    if (!placed.count(from) && !placed.count(to)) continue;
    bool shown = false;
    for (const std::string& s : tx.with(TableId::Shapes, "element", id)) {
      const Json* line = tx.get(TableId::Shapes, s);
      shown = shown || (line && text(*line, "diagram") == diagram);
    }
    const auto a = shapeOfElement(tx, diagram, from), b = shapeOfElement(tx, diagram, to);
    if (shown || !a || !b) continue;
    tx.insert(TableId::Shapes, {{"id", tx.newId()}, {"diagram", diagram}, {"element", id}, {"from", *a}, {"to", *b},
                                {"points", Json::array()}, {"ord", nextOrd(tx, TableId::Shapes, "diagram", diagram)}});
  }
}

// A copy of `record` whose references to copied elements name the copies.
Json remapped(const Json& value, const std::map<std::string, std::string>& ids, bool reference) {
  if (value.is_string()) {
    const auto it = ids.find(value.get<std::string>());
    return reference && it != ids.end() ? Json(it->second) : value;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& v : value) out.push_back(remapped(v, ids, reference));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [k, v] : value.items()) out[k] = remapped(v, ids, reference || kReferences.count(k) != 0);
    return out;
  }
  return value;
}

// The element and everything under it, in the order parents come before children.
std::vector<std::string> subtree(const Tx& tx, const std::string& id) {
  std::vector<std::string> out = {id};
  for (size_t i = 0; i < out.size(); ++i)
    for (const std::string& child : tx.with(TableId::Elements, "parent", out[i])) out.push_back(child);
  return out;
}

// Inserts copies of the elements `originals` (listed parents first) under new ids; the first
// one, the top, goes under `owner` with a free name of its kind.
void copyElements(Tx& tx, const std::vector<std::string>& originals, std::map<std::string, std::string>& ids,
                  const std::string& owner) {
  for (const std::string& id : originals) ids[id] = tx.newId();
  bool top = true;
  for (const std::string& id : originals) {
    Json record = remapped(tx.need(TableId::Elements, id), ids, false);
    record["id"] = ids[id];
    if (top) {
      const std::string parent = owner.empty() ? text(record, "parent") : owner;
      record["name"] = freeName(tx, parent, text(record, "type"), text(record, "name") + "_");
      if (parent.empty()) record.erase("parent");
      else record["parent"] = parent;
      record["ord"] = nextOrd(tx, TableId::Elements, "parent", parent);
      top = false;
    }
    tx.insert(TableId::Elements, record);
  }
}

// Whether an element above `id` is among `chosen`.
bool insideChosen(const Tx& tx, const std::string& id, const std::set<std::string>& chosen) {
  const Json* e = tx.get(TableId::Elements, id);
  for (size_t guard = 0; e && guard < tx.base().elements.size(); ++guard) {
    const std::string parent = text(*e, "parent");
    if (parent.empty()) return false;
    if (chosen.count(parent)) return true;
    e = tx.get(TableId::Elements, parent);
  }
  return false;
}

enum class Paste { Views, Copies };

// Places the clip on the diagram; answers nothing but the change.
void paste(Tx& tx, const Json& data, Paste how, bool aside) {
  const std::string diagram = tx.text(0);
  tx.need(TableId::Diagrams, diagram);
  const std::vector<Clipped> clip = readClip(tx, data);
  const auto by = offsetOf(tx, clip, diagram, data, 2, aside);
  std::set<std::string> placed;
  std::string firstShape, firstElement;
  const auto focus = [&](const std::string& shape, const std::string& element) {
    if (firstShape.empty()) firstShape = shape, firstElement = element;
  };
  if (how == Paste::Views) {
    for (const Clipped& c : clip) {
      if (!tx.get(TableId::Elements, c.id) || shapeOfElement(tx, diagram, c.id)) continue;
      focus(newShape(tx, diagram, c.id, c, by), c.id);
      placed.insert(c.id);
    }
  } else {
    std::map<std::string, std::string> ids;
    std::set<std::string> chosen;
    for (const Clipped& c : clip)
      if (tx.get(TableId::Elements, c.id)) chosen.insert(c.id);
    // An element inside another chosen one (a class in a chosen package) comes with that one's copy.
    for (const Clipped& c : clip)
      if (chosen.count(c.id) && !ids.count(c.id) && !insideChosen(tx, c.id, chosen))
        copyElements(tx, subtree(tx, c.id), ids, ownerOf(tx, diagram));
    // Relationships between two copied elements are copied with them.
    std::vector<std::string> links;
    for (const auto& [id, e] : tx.base().elements.rows())
      if (!ids.count(id) && ids.count(text(e, "from")) && ids.count(text(e, "to"))) links.push_back(id);
    for (const std::string& id : links) copyElements(tx, {id}, ids, "");
    for (const Clipped& c : clip) {
      if (!chosen.count(c.id) || placed.count(ids[c.id])) continue;
      focus(newShape(tx, diagram, ids[c.id], c, by), ids[c.id]);
      placed.insert(ids[c.id]);
    }
  }
  if (placed.empty()) refuse(L("붙여넣을 것이 없습니다 — 모두 이 다이어그램에 이미 있습니다"));
  drawRelationships(tx, diagram, placed);
  tx.setFocus(firstShape, firstElement);
  tx.setLabel("붙여넣기");
}

// [diagram, shapeIds]: the clip data, and no change.
void copyTables(Tx& tx) {
  const std::string diagram = tx.text(0);
  tx.setRest(clipOf(tx, diagram, chosenShapes(tx, diagram, 1), false));
}

// [diagram, shapeIds]: the clip data under "clip"; the boxes and their lines leave the diagram,
// their elements stay in the model.
void cutTables(Tx& tx) {
  const std::string diagram = tx.text(0);
  const std::vector<std::string> chosen = chosenShapes(tx, diagram, 1);
  const Json clip = clipOf(tx, diagram, chosen, true);
  std::set<std::string> shapes(chosen.begin(), chosen.end());
  addAttachedLines(tx.base(), shapes);
  for (const std::string& id : shapes) tx.remove(TableId::Shapes, id);
  tx.setRest({{"clip", clip}});
  tx.setLabel("잘라내기");
}

// [diagram, shapeIds]: copies of the chosen elements beside them.
void duplicateTables(Tx& tx) {
  const std::string diagram = tx.text(0);
  const Json clip = clipOf(tx, diagram, chosenShapes(tx, diagram, 1), false);
  paste(tx, clip, Paste::Copies, true);
  tx.setLabel("복제");
}

// [diagram, clip, [x, y] | null]
void pasteViews(Tx& tx) { paste(tx, tx.object(1), Paste::Views, false); }
void pasteCopies(Tx& tx) { paste(tx, tx.object(1), Paste::Copies, true); }

} // namespace

std::optional<std::string> projectIdOf(const Model& model) {
  for (const char* key : {"uid", "name"}) {
    const std::string id = text(model.meta, key);
    if (!id.empty()) return id;
  }
  return std::nullopt;
}

std::string pasteHow(const Model& model, const std::string& diagram, const std::vector<std::string>& elements) {
  if (elements.empty()) return "copy";
  for (const std::string& id : elements) {
    if (!model.elements.has(id)) return "copy";
    for (const std::string& s : model.shapes.with("element", id))
      if (text(*model.shapes.find(s), "diagram") == diagram) return "copy";
  }
  return "view";
}

std::vector<std::string> chosenTables(const Model& model, const std::string& diagram, const std::vector<std::string>& shapes) {
  std::vector<std::string> out;
  for (const std::string& id : shapes) {
    const Json* shape = model.shapes.find(id);
    if (!shape || text(*shape, "diagram") != diagram) continue;
    const std::string element = text(*shape, "element");
    const Json* e = model.elements.find(element);
    if (e && text(*e, "type") == kind::Table && std::find(out.begin(), out.end(), element) == out.end())
      out.push_back(element);
  }
  return out;
}

void addClipboardOps(OpTable& ops) {
  ops["copyTables"] = {copyTables};
  ops["cutTables"] = {cutTables};
  ops["duplicateTables"] = {duplicateTables};
  ops["pasteViews"] = {pasteViews};
  ops["pasteCopies"] = {pasteCopies};
}

} // namespace kestrova
