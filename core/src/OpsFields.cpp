// Single fields that the forms set on one element: documentation, C4 technology and type, the
// expression of a constraint, the text of a rule, the target of an overview, and the structured
// settings of sequences, REST resources and decision tables.
#include "Ops.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace kestrova {
namespace {

const Json& elementOf(const Tx& tx, const std::string& id, const std::vector<std::string>& types) {
  const Json& e = tx.need(TableId::Elements, id);
  if (!types.empty() && std::find(types.begin(), types.end(), text(e, "type")) == types.end())
    refuse(L("「{0}」에는 이 항목이 없습니다", {text(e, "name").empty() ? id : text(e, "name")}));
  return e;
}

void setField(Tx& tx, const std::string& id, const Json& element, const char* field, const Json& value, const char* label) {
  if (element.contains(field) && element[field] == value) return;
  tx.update(TableId::Elements, id, {{field, value}});
  tx.setLabel(L(label));
}

struct TextField {
  const char* op;
  const char* field;
  std::vector<std::string> types; // empty: any element
  const char* label;
};

const std::vector<TextField>& textFields() {
  static const std::vector<std::string> c4 = {"C4modelPerson", "C4modelSoftwareSystem", "C4modelContainer",
                                              "C4modelComponent", "C4modelDeploymentNode",
                                              "C4modelInfrastructureNode", "C4modelRelationship"};
  static const std::vector<TextField> fields = {
      {"setDocumentation", "doc", {}, "설명 바꾸기"},
      {"setTechnology", "technology", c4, "기술 바꾸기"},
      {"setC4Type", "c4Type", c4, "유형 바꾸기"},
      {"setConstraintExpression", "expression", {"DBConstraint"}, "식 바꾸기"},
      {"setRuleText", "text", {"BusinessRule"}, "규칙 글 바꾸기"},
  };
  return fields;
}

// [nodeId, text]
void setText(Tx& tx) {
  for (const TextField& f : textFields()) {
    if (tx.op() != f.op) continue;
    const std::string id = tx.text(0), value = tx.text(1);
    if (std::string(f.op) == "setConstraintExpression" && value.find_first_not_of(" \t\r\n") == std::string::npos)
      refuse(L("식이 비어 있습니다"));
    setField(tx, id, elementOf(tx, id, f.types), f.field, value, f.label);
    return;
  }
}

// [containerId, code]: 0 a plain box, 1 a database, 2 a message queue, 3 a web browser.
void setContainerType(Tx& tx) {
  const std::string id = tx.text(0);
  const Json& e = elementOf(tx, id, {"C4modelContainer"});
  const double shape = tx.number(1);
  if (shape != std::floor(shape) || shape < 0 || shape > 3) refuse(L("컨테이너 모양은 0에서 3 사이의 수여야 합니다"));
  setField(tx, id, e, "containerKind", static_cast<int>(shape), "컨테이너 모양 바꾸기");
}

// [shapeId, text]: the text of a drawn text or of a note.
void setShapeText(Tx& tx) {
  const std::string id = tx.text(0), value = tx.text(1);
  const Json& shape = tx.need(TableId::Shapes, id);
  if (const Json* e = tx.get(TableId::Elements, text(shape, "element")); e && text(*e, "type") == kind::Note) {
    setField(tx, text(*e, "id"), *e, "text", value, "글 바꾸기");
    return;
  }
  if (text(shape, "draw") != "text") refuse(L("글을 넣을 수 없는 도형입니다"));
  if (text(shape, "text") == value) return;
  tx.update(TableId::Shapes, id, {{"text", value}});
  tx.setLabel(L("글 바꾸기"));
}

// [overviewId, diagramId]
void setDiagramOverviewTarget(Tx& tx) {
  const std::string id = tx.text(0), target = tx.text(1);
  const Json& e = elementOf(tx, id, {"DiagramOverview"});
  tx.need(TableId::Diagrams, target);
  setField(tx, id, e, "target", target, "개요 대상 바꾸기");
}

// A whole number of a sequence option, given as a number or as the text the form commits. Empty
// text means none; text that is not a 64-bit whole number is refused.
std::optional<long long> sequenceNumber(const std::string& key, const Json& v) {
  if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(INT64_MAX)))
    return v.get<long long>();
  if (v.is_string()) {
    std::string t = v.get<std::string>();
    const auto first = t.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    t = t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1);
    const size_t digits = t[0] == '+' || t[0] == '-' ? 1 : 0;
    if (t.size() > digits && t.find_first_not_of("0123456789", digits) == std::string::npos) {
      errno = 0;
      char* end = nullptr;
      const long long n = std::strtoll(t.c_str(), &end, 10);
      if (errno != ERANGE) return n;
    }
  }
  refuse(L("'{0}' 은(는) 정수여야 합니다: {1}", {key, v.is_string() ? v.get<std::string>() : v.dump()}));
}

// [sequenceId, {key: value}]: the numbers of a database sequence (numbers or their texts; empty
// text clears one) and its two three-way choices (0 not given, 1 yes, 2 no).
void setDbSequence(Tx& tx) {
  static const std::set<std::string> numbers = {"start", "increment", "minValue", "maxValue", "cache"};
  static const std::set<std::string> choices = {"cycle", "order"};
  const std::string id = tx.text(0);
  const Json& e = elementOf(tx, id, {"DBSequence"});
  const Json& changes = tx.object(1);
  if (changes.empty()) refuse(L("바꿀 항목이 없습니다"));
  Json set = Json::object(), unset = Json::array();
  for (const auto& [key, value] : changes.items()) {
    Json next;
    if (numbers.count(key)) {
      if (const auto n = sequenceNumber(key, value)) next = *n;
      if (key == "increment" && next == 0) refuse(L("증가값은 0 일 수 없습니다"));
      if (key == "cache" && next.is_number_integer() && next.get<long long>() < 1) refuse(L("캐시는 1 이상이어야 합니다"));
    } else if (choices.count(key)) {
      if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 2)
        refuse(L("'{0}' 은(는) 0, 1, 2 중 하나여야 합니다", {key}));
      next = value;
    } else {
      refuse(L("시퀀스에는 '{0}' 항목이 없습니다", {key}));
    }
    if (next.is_null()) {
      if (e.contains(key)) unset.push_back(key);
    } else if (!e.contains(key) || e[key] != next) {
      set[key] = next;
    }
  }
  // The bounds as they will stand must hold the start (checked when one of them changes).
  const auto after = [&](const char* key) -> std::optional<long long> {
    if (set.contains(key)) return set[key].get<long long>();
    if (std::find(unset.begin(), unset.end(), key) != unset.end() || !e.contains(key) || !e[key].is_number_integer())
      return std::nullopt;
    return e[key].get<long long>();
  };
  const auto low = after("minValue"), high = after("maxValue"), start = after("start");
  const bool bounds = set.contains("minValue") || set.contains("maxValue") || set.contains("start");
  if (bounds && low && high && *low >= *high) refuse(L("최솟값은 최댓값보다 작아야 합니다"));
  if (bounds && start && ((low && *start < *low) || (high && *start > *high))) refuse(L("시작값이 최솟값과 최댓값 사이에 있어야 합니다"));
  if (set.empty() && unset.empty()) return;
  tx.update(TableId::Elements, id, set, unset);
  tx.setLabel(L("시퀀스 바꾸기"));
}

// [resourceId, {method? | uri? | summary?}]: the HTTP method (any case, stored in capitals), the
// URI and the summary of a REST resource.
void setRestResource(Tx& tx) {
  static const std::set<std::string> verbs = {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS", "TRACE"};
  const std::string id = tx.text(0);
  const Json& e = elementOf(tx, id, {"RestResource"});
  const Json& changes = tx.object(1);
  if (changes.empty()) refuse(L("바꿀 항목이 없습니다"));
  Json set = Json::object();
  for (const auto& [key, value] : changes.items()) {
    if (!value.is_string()) refuse(L("값은 글이어야 합니다"));
    std::string next = value.get<std::string>();
    if (key == "method") {
      for (char& c : next)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!verbs.count(next)) refuse(L("알 수 없는 HTTP 메서드입니다: {0}", {value.get<std::string>()}));
    } else if (key != "uri" && key != "summary") {
      refuse(L("REST 리소스에는 '{0}' 항목이 없습니다", {key}));
    }
    if (!e.contains(key) || e[key] != next) set[key] = next;
  }
  if (set.empty()) return;
  tx.update(TableId::Elements, id, set);
  tx.setLabel(L("REST 리소스 바꾸기"));
}

// [tableId, {conditions, actions, rules, cells}]: cells hold one row per condition and action, one
// text per rule.
void setDecisionTable(Tx& tx) {
  const std::string id = tx.text(0);
  const Json& e = elementOf(tx, id, {"DecisionTable"});
  const Json& spec = tx.object(1);
  const auto texts = [&](const char* key) {
    if (!spec.contains(key) || !spec[key].is_array()) refuse(L("결정 테이블에 '{0}' 목록이 없습니다", {key}));
    for (const Json& t : spec[key])
      if (!t.is_string()) refuse(L("결정 테이블의 '{0}' 은(는) 글 목록이어야 합니다", {key}));
    return spec[key];
  };
  const Json conditions = texts("conditions"), actions = texts("actions"), rules = texts("rules");
  if (!spec.contains("cells") || !spec["cells"].is_array() || spec["cells"].size() != conditions.size() + actions.size())
    refuse(L("결정 테이블의 칸 수가 조건과 동작 수와 맞지 않습니다"));
  for (const Json& row : spec["cells"]) {
    if (!row.is_array() || row.size() != rules.size()) refuse(L("결정 테이블의 칸 수가 규칙 수와 맞지 않습니다"));
    for (const Json& c : row)
      if (!c.is_string()) refuse(L("결정 테이블의 칸은 글이어야 합니다"));
  }
  Json set = Json::object();
  for (const char* key : {"conditions", "actions", "rules", "cells"})
    if (!e.contains(key) || e[key] != spec[key]) set[key] = spec[key];
  if (set.empty()) return;
  tx.update(TableId::Elements, id, set);
  tx.setLabel(L("결정 테이블 바꾸기"));
}

} // namespace

void addFieldOps(OpTable& ops) {
  for (const TextField& f : textFields()) ops[f.op] = {setText};
  ops["setContainerType"] = {setContainerType};
  ops["setShapeText"] = {setShapeText};
  ops["setDiagramOverviewTarget"] = {setDiagramOverviewTarget};
  ops["setDbSequence"] = {setDbSequence};
  ops["setRestResource"] = {setRestResource};
  ops["setDecisionTable"] = {setDecisionTable};
}

} // namespace kestrova
