/*
 * Walks the elements, diagrams, shapes and documents of a model and notes references that do not
 * resolve, parent loops, and lines that join other elements than their relationship does. One
 * Report is handed through the row checks and gathers findings in call order, which becomes the
 * order of the result. The checks only read the model and carry on after a finding, so one record
 * can yield several problems.
 */
#include "ModelCheck.h"

#include "Deletion.h"
#include "Kinds.h"
#include "Words.h"

#include <set>

namespace kestrova {
namespace {

class Report {
public:
  void add(TableId table, const std::string& id, const std::string& message) {
    problems_.push_back({{"table", tableName(table)}, {"id", id}, {"text", message}});
  }
  Json problems() const { return problems_; }

private:
  Json problems_ = Json::array();
};

// False for an unknown column as well as for one owned elsewhere; only the direct parent counts.
bool partOf(const Model& model, const std::string& column, const std::string& owner) {
  const Json* c = model.elements.find(column);
  return c && text(*c, "parent") == owner;
}

void checkElement(const Model& model, const Json& e, Report& report) {
  const std::string id = text(e, "id");
  if (text(e, "type").empty()) report.add(TableId::Elements, id, L("종류가 없는 요소입니다"));
  const std::string parent = text(e, "parent");
  if (!parent.empty() && !model.elements.has(parent)) {
    report.add(TableId::Elements, id, L("부모 요소 {0} 이(가) 없습니다", {parent}));
  } else {
    // The walk starts with the element itself in the set, so with A under B and B under A,
    // checking A visits B and then fails to insert A again. A row that merely hangs below such a
    // loop is reported too. The lookup before each step up keeps the loop header from
    // dereferencing a null find; a missing higher ancestor is reported at the row that names it.
    std::set<std::string> seen{id};
    for (std::string at = parent; !at.empty(); at = text(*model.elements.find(at), "parent")) {
      if (!seen.insert(at).second) {
        report.add(TableId::Elements, id, L("부모를 따라가면 제자리로 돌아옵니다"));
        break;
      }
      if (!model.elements.has(at)) break;
    }
  }
  if (!isRelationship(e)) return;
  for (const char* end : {"from", "to"}) {
    const std::string target = text(e, end);
    if (!model.elements.has(target)) report.add(TableId::Elements, id, L("관계의 {0} 끝 요소 {1} 이(가) 없습니다", {end, target}));
  }
  const auto mapping = e.find("mapping");
  if (mapping == e.end() || !mapping->is_array()) return;
  for (const Json& pair : *mapping) {
    const std::string parentColumn = text(pair, "parentColumn"), childColumn = text(pair, "childColumn");
    if (!partOf(model, parentColumn, text(e, "from")))
      report.add(TableId::Elements, id, L("관계의 열 짝이 참조 테이블에 없는 열 {0} 을(를) 가리킵니다", {parentColumn}));
    if (!partOf(model, childColumn, text(e, "to")))
      report.add(TableId::Elements, id, L("관계의 열 짝이 자식 테이블에 없는 열 {0} 을(를) 가리킵니다", {childColumn}));
  }
}

void checkDiagram(const Model& model, const Json& d, Report& report) {
  const std::string id = text(d, "id");
  if (!isDiagramType(text(d, "type")))
    report.add(TableId::Diagrams, id, L("알 수 없는 다이어그램 종류입니다: {0}", {text(d, "type")}));
  const std::string parent = text(d, "parent");
  if (!parent.empty() && !model.elements.has(parent))
    report.add(TableId::Diagrams, id, L("다이어그램의 부모 {0} 이(가) 없습니다", {parent}));
}

void checkShape(const Model& model, const Json& s, Report& report) {
  const std::string id = text(s, "id");
  const std::string diagram = text(s, "diagram");
  if (!model.diagrams.has(diagram)) report.add(TableId::Shapes, id, L("도형의 다이어그램 {0} 이(가) 없습니다", {diagram}));
  const std::string element = text(s, "element");
  const Json* shown = element.empty() ? nullptr : model.elements.find(element);
  if (!element.empty() && !shown) report.add(TableId::Shapes, id, L("도형이 보여 주는 요소 {0} 이(가) 없습니다", {element}));
  // Either field alone makes the shape a line; the absent one then reads as empty text and is
  // looked up like any other id.
  if (!s.contains("from") && !s.contains("to")) return;
  // A set, so direction does not matter: a line drawn from B to A matches a relationship from A to
  // B, and one from A to itself gives {A} on both sides.
  std::set<std::string> ends;
  bool whole = true;
  for (const char* end : {"from", "to"}) {
    const std::string other = text(s, end);
    const Json* o = model.shapes.find(other);
    if (!o || text(*o, "diagram") != diagram) {
      report.add(TableId::Shapes, id, L("선의 {0} 끝 도형 {1} 이(가) 이 다이어그램에 없습니다", {end, other}));
      whole = false;
    } else {
      ends.insert(text(*o, "element"));
    }
  }
  // Only a line with both ends found is compared, as a partial set would add a second, misleading
  // problem.
  if (whole && shown && isRelationship(*shown) &&
      ends != std::set<std::string>{text(*shown, "from"), text(*shown, "to")})
    report.add(TableId::Shapes, id, L("선의 양 끝이 관계가 잇는 요소와 다릅니다"));
}

} // namespace

Json checkModel(const Model& model) {
  Report report;
  for (const auto& [id, e] : model.elements.rows()) checkElement(model, e, report);
  for (const auto& [id, d] : model.diagrams.rows()) checkDiagram(model, d, report);
  for (const auto& [id, s] : model.shapes.rows()) checkShape(model, s, report);
  // Documents are stored under their diagram's id, so the row id itself is the reference. Pictures
  // are only counted.
  for (const auto& [id, doc] : model.documents.rows())
    if (!model.diagrams.has(id)) report.add(TableId::Documents, id, L("설명의 다이어그램 {0} 이(가) 없습니다", {id}));
  Json problems = report.problems();
  Json counts = Json::object();
  for (TableId t : kAllTables) counts[tableName(t)] = model.table(t).size();
  return {{"ok", problems.empty()}, {"counts", counts}, {"problems", problems}};
}

} // namespace kestrova
