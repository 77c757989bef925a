// Delete plans and their conditions, the comparison with a past revision, and the model check.
// A plan names the delete operations of OpsDelete.cpp; every step after the first carries the
// condition under which it still makes sense, for the window to ask `has` at its turn.
#include "Comparison.h"
#include "CoreError.h"
#include "Deletion.h"
#include "Kinds.h"
#include "ModelCheck.h"
#include "Queries.h"
#include "Words.h"

#include <algorithm>

namespace kestrova {
namespace {

// A step of a plan; `needs` is left out when null.
Json step(const char* op, Json args, const Json& needs = nullptr) {
  Json s = {{"op", op}, {"args", std::move(args)}};
  if (!needs.is_null()) s["needs"] = needs.dump();
  return s;
}

Json refusal(const std::string& why) { return {{"steps", Json::array()}, {"refusal", why}}; }

// The shape ids of deletePlan: JSON text of a list of texts (a list itself is taken too).
std::vector<std::string> shapeIds(const Json& args) {
  if (args.size() < 2) throw CoreError(L("'{0}' 의 {1}번째 값은 글이어야 합니다", {"deletePlan", "2"}));
  Json list = args[1];
  if (list.is_string()) list = Json::parse(list.get<std::string>(), nullptr, false);
  if (!list.is_array()) throw CoreError(L("고른 도형 목록이 올바른 JSON 목록이 아닙니다"));
  std::vector<std::string> ids;
  for (const Json& id : list) {
    if (!id.is_string()) throw CoreError(L("고른 도형 목록에는 도형 id 만 올 수 있습니다"));
    if (std::find(ids.begin(), ids.end(), id.get<std::string>()) == ids.end()) ids.push_back(id.get<std::string>());
  }
  return ids;
}

void addOnce(std::vector<std::string>& list, const std::string& id) {
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

size_t depth(const Model& model, std::string id) {
  size_t n = 0;
  for (const Json* e; n <= model.elements.size() && (e = model.elements.find(id)); ++n) id = text(*e, "parent");
  return n;
}

// The ask of a plan that reaches beyond the diagram on show; none when it does not.
std::optional<std::string> askFor(const Model& model, const std::string& diagram, const std::set<std::string>& shapes,
                                  const std::vector<std::string>& elements) {
  std::set<std::string> others;
  for (const std::string& id : shapes) {
    const std::string on = text(*model.shapes.find(id), "diagram");
    if (on != diagram) others.insert(on);
  }
  if (others.empty()) return std::nullopt;
  const std::string count = std::to_string(others.size());
  if (elements.size() == 1)
    return L("「{0}」을(를) 프로젝트에서 지울까요? 다른 다이어그램 {1}개에서도 함께 사라집니다.",
             {displayName(*model.elements.find(elements[0])), count});
  return L("고른 요소 {0}개를 프로젝트에서 지울까요? 다른 다이어그램 {1}개에서도 함께 사라집니다.",
           {std::to_string(elements.size()), count});
}

// [diagramId, shapeIdsJsonText] -> {steps, ask?, refusal?}. Shapes that show an element delete it
// from the project; shapes that show none only leave the diagram.
Json deletePlan(const Session& session, const Json& args) {
  const std::string diagram = queryText(args, 0, "deletePlan");
  const std::vector<std::string> ids = shapeIds(args);
  if (ids.empty()) return {{"steps", Json::array()}};
  const Model& model = session.model();
  if (!model.diagrams.has(diagram)) return refusal(L("다이어그램이 더 이상 없습니다: {0}", {diagram}));

  std::vector<std::string> elements, containers, viewsOnly;
  for (const std::string& id : ids) {
    const Json* shape = model.shapes.find(id);
    if (!shape || text(*shape, "diagram") != diagram) continue; // already gone, e.g. by another member
    const Json* element = model.elements.find(text(*shape, "element"));
    if (!element) addOnce(viewsOnly, id);
    else if (isContainerKind(text(*element, "type"))) addOnce(containers, text(*element, "id"));
    else addOnce(elements, text(*element, "id"));
  }
  if (elements.empty() && containers.empty() && viewsOnly.empty())
    return refusal(L("고른 도형이 이 다이어그램에 더 이상 없습니다"));

  const Deletion deletion = elementDeletion(model, elements);
  if (const auto why = deletionBlocker(model, elements, deletion)) return refusal(*why);
  // A model or package goes only when nothing but the deleted elements and the other chosen
  // models or packages is inside; the innermost goes first.
  std::stable_sort(containers.begin(), containers.end(),
                   [&](const std::string& a, const std::string& b) { return depth(model, a) > depth(model, b); });
  for (const std::string& id : containers) {
    bool empty = model.diagrams.with("parent", id).empty();
    for (const std::string& child : model.elements.with("parent", id))
      empty = empty && (deletion.elements.count(child) ||
                        std::find(containers.begin(), containers.end(), child) != containers.end());
    if (!empty)
      return refusal(L("「{0}」 안에 다른 요소나 다이어그램이 있어 프로젝트에서 지울 수 없습니다 — 이 다이어그램에서만 지우기를 쓰세요",
                       {displayName(*model.elements.find(id))}));
  }

  Json steps = Json::array();
  std::set<std::string> gone = deletion.shapes;
  if (!elements.empty()) steps.push_back(step("deleteElements", Json::array({elements})));
  for (const std::string& id : containers) {
    steps.push_back(step("deleteModel", Json::array({id}), steps.empty() ? Json() : Json{{"elements", Json::array({id})}}));
    std::set<std::string> shapes(model.shapes.with("element", id).begin(), model.shapes.with("element", id).end());
    addAttachedLines(model, shapes);
    gone.insert(shapes.begin(), shapes.end());
  }
  Json rest = Json::array();
  for (const std::string& id : viewsOnly)
    if (!gone.count(id)) rest.push_back(id);
  if (!rest.empty())
    steps.push_back(step("removeViews", Json::array({diagram, rest}),
                         steps.empty() ? Json() : Json{{"diagrams", Json::array({diagram})}, {"shapes", rest}}));

  Json plan = {{"steps", steps}};
  std::vector<std::string> named = elements;
  named.insert(named.end(), containers.begin(), containers.end());
  if (const auto ask = askFor(model, diagram, gone, named)) plan["ask"] = *ask;
  return plan;
}

// An element that stands on its own in a model or package (not a column or member of another).
bool standsAlone(const Model& model, const Json& element) {
  const Json* parent = model.elements.find(text(element, "parent"));
  return !parent || isContainerKind(text(*parent, "type"));
}

// [diagramId, elements] -> {steps, deleting, kept, ask} or {refusal}. With elements, the
// diagram's elements that are shown on no other diagram go too; models, packages and
// relationships between elements that stay are kept.
Json diagramDeletePlan(const Session& session, const Json& args) {
  const std::string diagram = queryText(args, 0, "diagramDeletePlan");
  if (args.size() < 2 || !args[1].is_boolean())
    throw CoreError(L("'{0}' 의 {1}번째 값은 참/거짓이어야 합니다", {"diagramDeletePlan", "2"}));
  const bool withElements = args[1].get<bool>();
  const Model& model = session.model();
  const Json* d = model.diagrams.find(diagram);
  if (!d) return {{"refusal", L("다이어그램이 더 이상 없습니다: {0}", {diagram})}};
  const std::string name = text(*d, "name");

  // The diagram's elements in painting order, once each.
  std::vector<const Json*> shapes;
  for (const std::string& id : model.shapes.with("diagram", diagram)) shapes.push_back(model.shapes.find(id));
  std::stable_sort(shapes.begin(), shapes.end(),
                   [](const Json* a, const Json* b) { return number(*a, "ord") < number(*b, "ord"); });
  std::vector<std::string> shown;
  for (const Json* shape : shapes)
    if (model.elements.has(text(*shape, "element"))) addOnce(shown, text(*shape, "element"));

  std::vector<std::string> onlyHere;
  if (withElements) {
    for (const std::string& id : shown) {
      const Json& e = *model.elements.find(id);
      if (isContainerKind(text(e, "type")) || isRelationship(e)) continue;
      bool elsewhere = false;
      for (const std::string& s : model.shapes.with("element", id))
        elsewhere = elsewhere || text(*model.shapes.find(s), "diagram") != diagram;
      if (!elsewhere) onlyHere.push_back(id);
    }
  }
  const Deletion deletion = elementDeletion(model, onlyHere);
  if (const auto why = deletionBlocker(model, onlyHere, deletion)) return {{"refusal", *why}};

  Json deleting = Json::array(), kept = Json::array(), steps = Json::array();
  for (const std::string& id : shown)
    if (deletion.elements.count(id)) deleting.push_back(displayName(*model.elements.find(id)));
  for (const std::string& id : deletion.elements) { // relationships that go along without being shown here
    const Json& e = *model.elements.find(id);
    if (std::find(shown.begin(), shown.end(), id) == shown.end() && standsAlone(model, e))
      deleting.push_back(displayName(e));
  }
  for (const std::string& id : shown)
    if (!deletion.elements.count(id)) kept.push_back(displayName(*model.elements.find(id)));

  if (!onlyHere.empty()) steps.push_back(step("deleteElements", Json::array({onlyHere})));
  steps.push_back(step("deleteDiagram", Json::array({diagram}), steps.empty() ? Json() : Json{{"diagrams", Json::array({diagram})}}));
  const std::string ask = withElements ? L("다이어그램 「{0}」과(와) 이 다이어그램에만 있는 요소를 지울까요?", {name})
                                       : L("다이어그램 「{0}」을(를) 지울까요? 요소는 모델에 남습니다.", {name});
  return {{"steps", steps}, {"deleting", deleting}, {"kept", kept}, {"ask", ask}};
}

// [needs]: the condition of a plan's step, JSON text of {"elements": [...], "shapes": [...],
// "diagrams": [...]}; true when every record named still exists.
Json has(const Session& session, const Json& args) {
  const std::string needs = queryText(args, 0, "has");
  const Json condition = Json::parse(needs, nullptr, false);
  if (!condition.is_object()) throw CoreError(L("알 수 없는 조건입니다: {0}", {needs}));
  bool all = true;
  for (const auto& [key, ids] : condition.items()) {
    const auto table = tableByName(key);
    if (!table || *table == TableId::Documents || *table == TableId::Pictures || !ids.is_array())
      throw CoreError(L("알 수 없는 조건입니다: {0}", {needs}));
    for (const Json& id : ids) {
      if (!id.is_string()) throw CoreError(L("알 수 없는 조건입니다: {0}", {needs}));
      all = all && session.model().table(*table).has(id.get<std::string>());
    }
  }
  return all;
}

// [diagramId] -> {added, changed, removed} against the past revision held, or null without one.
Json compareCounts(const Session& session, const Json& args) {
  const std::string diagram = queryText(args, 0, "compareCounts");
  const auto past = heldComparison(session);
  if (!past || (!past->diagrams.has(diagram) && !session.model().diagrams.has(diagram))) return nullptr;
  return differenceCounts(diagramDifferences(*past, session.model(), diagram));
}

Json check(const Session& session, const Json&) { return checkModel(session.model()); }

} // namespace

void addDeleteQueries(QueryTable& q) {
  q["deletePlan"] = deletePlan;
  q["diagramDeletePlan"] = diagramDeletePlan;
  q["has"] = has;
  q["compareCounts"] = compareCounts;
  q["check"] = check;
}

// [] with a past project: holds it beside the open one and answers the differences over all
// diagrams; without one: lets the held one go and answers null.
Json comparePast(const Session& session, const Model* past, const Json& args) {
  (void)args;
  holdComparison(session, past);
  if (!past) return nullptr;
  std::set<std::string> diagrams;
  for (const auto& [id, d] : past->diagrams.rows()) diagrams.insert(id);
  for (const auto& [id, d] : session.model().diagrams.rows()) diagrams.insert(id);
  size_t added = 0, changed = 0, removed = 0;
  for (const std::string& id : diagrams) {
    const DiagramDifferences d = diagramDifferences(*past, session.model(), id);
    added += d.added.size();
    changed += d.changed.size();
    removed += d.removed.size();
  }
  return {{"added", added}, {"changed", changed}, {"removed", removed}};
}

} // namespace kestrova
