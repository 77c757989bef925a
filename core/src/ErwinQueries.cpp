// The ERwin import's questions: the file read and kept, then, one step at a time, what the import
// does with it in the new project (which diagrams, which boxes move where, which lines to draw).
#include "CoreError.h"
#include "ErwinNames.h"
#include "ErwinReader.h"
#include "Kinds.h"
#include "Queries.h"
#include "Words.h"

#include <set>
#include <unordered_map>

namespace kestrova {
namespace {

const erwin::File& held(const Session& session) {
  const auto file = session.heldErwin();
  if (!file) throw CoreError(L("ERwin 파일을 먼저 읽어야 합니다"));
  return *file;
}

std::size_t index(const Json& args, std::size_t i, const char* query) {
  if (i >= args.size() || !args[i].is_number_integer() || args[i].get<long long>() < 0)
    throw CoreError(L("'{0}' 의 {1}번째 인자는 0 이상의 정수여야 합니다", {query, std::to_string(i + 1)}));
  return static_cast<std::size_t>(args[i].get<long long>());
}

const erwin::Area* areaAt(const erwin::File& file, std::size_t i) { return i < file.areas.size() ? &file.areas[i] : nullptr; }

bool isLineShape(const Json& shape) { return shape.contains("from") || shape.contains("to"); }

// The table boxes of a diagram by their tables' names (the first box of a table shown twice).
std::unordered_map<std::string, std::string> boxes(const Model& model, const std::string& diagram) {
  if (!model.diagrams.has(diagram)) throw CoreError(L("다이어그램이 없습니다: {0}", {diagram}));
  std::unordered_map<std::string, std::string> out;
  for (const Json* s : model.shapes.ordered()) {
    if (text(*s, "diagram") != diagram || isLineShape(*s)) continue;
    const Json* e = model.elements.find(text(*s, "element"));
    if (e && text(*e, "type") == kind::Table) out.emplace(text(*e, "name"), text(*s, "id"));
  }
  return out;
}

// The summary of the tree's file, which the session keeps, or {error}.
Json readTree(const Session& session, const erwin::Node& tree) {
  try {
    auto file = std::make_shared<erwin::File>(erwin::read(tree));
    Json answer = erwin::summary(*file);
    session.holdErwin(std::move(file));
    return answer;
  } catch (const CoreError& e) {
    return {{"error", e.what()}};
  }
}

// [tree]: the facade's compact tree of the XML; the summary, or {error}.
Json readQuery(const Session& session, const Json& args) {
  if (args.empty()) throw CoreError(L("'{0}' 의 인자가 잘못되었습니다", {"imports.erwinRead"}));
  return readTree(session, erwin::treeOf(args[0]));
}

// [udps]
Json parsedQuery(const Session& session, const Json& args) {
  const bool udps = !args.empty() && args[0].is_boolean() ? args[0].get<bool>() : true;
  return erwin::parsed(held(session), udps);
}

// [first diagram, area index]: the addDiagram request of that subject area, beside the first one.
Json newDiagramQuery(const Session& session, const Json& args) {
  const erwin::File& file = held(session);
  const std::string first = queryText(args, 0, "imports.erwinNewDiagram");
  const Json* d = session.model().diagrams.find(first);
  if (!d) throw CoreError(L("다이어그램이 없습니다: {0}", {first}));
  const erwin::Area* area = areaAt(file, index(args, 1, "imports.erwinNewDiagram"));
  const std::string parent = text(*d, "parent");
  return {{"name", area ? area->name : std::string("ERD")},
          {"kind", "ERDiagram"},
          {"parent", parent.empty() ? Json{{"root", true}} : Json{{"model", parent}}}};
}

// [first diagram, area index]: the boxes of the area's tables there.
Json areaShapesQuery(const Session& session, const Json& args) {
  const erwin::File& file = held(session);
  const auto shown = boxes(session.model(), queryText(args, 0, "imports.erwinAreaShapes"));
  Json ids = Json::array();
  if (const erwin::Area* area = areaAt(file, index(args, 1, "imports.erwinAreaShapes")))
    for (const std::string& name : area->entities)
      if (const auto it = shown.find(name); it != shown.end()) ids.push_back(it->second);
  return ids;
}

// [first diagram]: the boxes that are not of the first subject area (none when the file has none).
Json leavingQuery(const Session& session, const Json& args) {
  const erwin::File& file = held(session);
  const auto shown = boxes(session.model(), queryText(args, 0, "imports.erwinLeaving"));
  Json ids = Json::array();
  if (file.areas.empty()) return ids;
  const std::set<std::string> staying(file.areas.front().entities.begin(), file.areas.front().entities.end());
  std::set<std::string> leaving;
  for (const auto& [name, shape] : shown)
    if (!staying.count(name)) leaving.insert(shape);
  for (const std::string& id : leaving) ids.push_back(id);
  return ids;
}

// [diagram, area index]: [[shape, x, y]] for the arrange edit, the places the area gave its tables.
Json movesQuery(const Session& session, const Json& args) {
  const erwin::File& file = held(session);
  const auto shown = boxes(session.model(), queryText(args, 0, "imports.erwinMoves"));
  Json moves = Json::array();
  if (const erwin::Area* area = areaAt(file, index(args, 1, "imports.erwinMoves")))
    for (const std::string& name : area->entities) {
      const auto box = shown.find(name);
      const auto place = area->places.find(name);
      if (box != shown.end() && place != area->places.end())
        moves.push_back({box->second, place->second.first, place->second.second});
    }
  return moves;
}

// [diagram]: [subtype box, supertype box] of each generalization not drawn there yet.
Json generalizationsQuery(const Session& session, const Json& args) {
  const erwin::File& file = held(session);
  const Model& model = session.model();
  const std::string diagram = queryText(args, 0, "imports.erwinGeneralizations");
  const auto shown = boxes(model, diagram);
  std::set<std::pair<std::string, std::string>> drawn;
  for (const Json* s : model.shapes.ordered()) {
    if (text(*s, "diagram") != diagram || !isLineShape(*s)) continue;
    const Json* e = model.elements.find(text(*s, "element"));
    if (e && text(*e, "type") == kind::Generalization) drawn.emplace(text(*s, "from"), text(*s, "to"));
  }
  Json pairs = Json::array();
  for (const auto& [sub, super] : file.generalizations) {
    const auto a = shown.find(sub), b = shown.find(super);
    if (a == shown.end() || b == shown.end() || !drawn.emplace(a->second, b->second).second) continue;
    pairs.push_back({a->second, b->second});
  }
  return pairs;
}

// [diagram]: whether it has lines to tidy.
Json canTidyQuery(const Session& session, const Json& args) {
  const Model& model = session.model();
  const std::string diagram = queryText(args, 0, "imports.erwinCanTidy");
  for (const Json* s : model.shapes.ordered())
    if (text(*s, "diagram") == diagram && isLineShape(*s)) return true;
  return false;
}

// [diagrams made]: the closing summary, naming relationships that were left out.
Json doneQuery(const Session& session, const Json& args) {
  const erwin::File& file = held(session);
  const std::size_t diagrams = index(args, 0, "imports.erwinDone");
  std::string out = L("ERwin 파일을 가져왔습니다 — 테이블 {0}개, 관계 {1}개, 다이어그램 {2}장.",
                      {std::to_string(file.tables.size()), std::to_string(file.foreignKeys.size() + file.generalizations.size()),
                       std::to_string(diagrams)});
  if (!file.skipped.empty()) {
    std::string names;
    for (std::size_t i = 0; i < file.skipped.size() && i < 10; ++i) names += (i ? ", " : "") + file.skipped[i];
    if (file.skipped.size() > 10) names += L(" 외 {0}개", {std::to_string(file.skipped.size() - 10)});
    out += " " + L("옮기지 못한 관계: {0}.", {names});
  }
  return out;
}

Json namesQuery(const Session&, const Json&) { return erwin::keptNames(); }

} // namespace

Json readErwinText(const Session& session, std::string_view argsJson) {
  // A file read before goes first: two large files held at once would grow the module's memory,
  // which never shrinks, by a whole file for every read in a row.
  session.holdErwin(nullptr);
  const auto tree = erwin::firstTreeOf(argsJson, "imports.erwinRead");
  if (!tree) throw CoreError(L("'{0}' 의 인자가 잘못되었습니다", {"imports.erwinRead"}));
  return readTree(session, *tree);
}

void addErwinQueries(QueryTable& q) {
  q["imports.erwinNames"] = namesQuery;
  q["imports.erwinRead"] = readQuery;
  q["imports.erwinParsed"] = parsedQuery;
  q["imports.erwinNewDiagram"] = newDiagramQuery;
  q["imports.erwinAreaShapes"] = areaShapesQuery;
  q["imports.erwinLeaving"] = leavingQuery;
  q["imports.erwinMoves"] = movesQuery;
  q["imports.erwinGeneralizations"] = generalizationsQuery;
  q["imports.erwinCanTidy"] = canTidyQuery;
  q["imports.erwinDone"] = doneQuery;
}

} // namespace kestrova
