#include "ChangeCheck.h"

#include "CoreError.h"
#include "Deletion.h"
#include "DiagramDocs.h"
#include "EditLimits.h"
#include "EditRules.h"
#include "Kinds.h"
#include "Words.h"

#include <optional>
#include <set>

namespace kestrova {
namespace {

enum class Value { Text, Name, DiagramKind, Number, Point, Route, Mapping };

// One field of a record: the kind of value it holds, whether every record has it and, for texts,
// the table of the record it names.
struct FieldRule {
  const char* field;
  Value value;
  bool required = false;
  std::optional<TableId> refersTo = std::nullopt;
};

const std::vector<FieldRule>& rulesOf(TableId table) {
  static const std::vector<FieldRule> elements = {
      {"type", Value::Name, true},           {"name", Value::Text, true},
      {"parent", Value::Text, false, TableId::Elements}, {"ord", Value::Number},
      {"from", Value::Text, false, TableId::Elements},   {"to", Value::Text, false, TableId::Elements},
      {"indexColumn", Value::Text, false, TableId::Elements}, {"mapping", Value::Mapping, false, TableId::Elements}};
  static const std::vector<FieldRule> diagrams = {
      {"type", Value::DiagramKind, true}, {"name", Value::Text, true}, {"parent", Value::Text, false, TableId::Elements},
      {"ord", Value::Number}};
  static const std::vector<FieldRule> shapes = {
      {"diagram", Value::Text, true, TableId::Diagrams}, {"element", Value::Text, false, TableId::Elements},
      {"from", Value::Text, false, TableId::Shapes},     {"to", Value::Text, false, TableId::Shapes},
      {"x", Value::Number}, {"y", Value::Number}, {"w", Value::Number}, {"h", Value::Number}, {"ord", Value::Number},
      {"points", Value::Route}, {"caption", Value::Point}};
  static const std::vector<FieldRule> none;
  switch (table) {
  case TableId::Elements: return elements;
  case TableId::Diagrams: return diagrams;
  case TableId::Shapes: return shapes;
  default: return none;
  }
}

[[noreturn]] void broken(TableId table, const std::string& id, const std::string& why) {
  refuse(L("이 편집은 모델을 망가뜨리므로 받아들일 수 없습니다 ({0} {1}): {2}", {tableName(table), id, why}));
}

bool isPoint(const Json& v) { return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number(); }

bool holds(const Json& v, Value kind) {
  switch (kind) {
  case Value::Text: return v.is_string();
  case Value::Name: return v.is_string() && !v.get_ref<const std::string&>().empty();
  case Value::DiagramKind: return v.is_string() && isDiagramType(v.get_ref<const std::string&>());
  case Value::Number: return v.is_number();
  case Value::Point: return isPoint(v);
  case Value::Route:
    if (!v.is_array()) return false;
    for (const Json& p : v)
      if (!isPoint(p)) return false;
    return true;
  case Value::Mapping:
    if (!v.is_array()) return false;
    for (const Json& pair : v)
      if (!pair.is_object() || !pair.value("parentColumn", Json()).is_string() ||
          !pair.value("childColumn", Json()).is_string())
        return false;
    return true;
  }
  return false;
}

const Json* fieldOf(const Json& record, const char* field) {
  const auto it = record.find(field);
  return it == record.end() ? nullptr : &*it;
}

// The ids a field names: its text, or the columns of a mapping.
std::vector<std::string> namedBy(const Json& v, Value kind) {
  if (kind == Value::Mapping) {
    std::vector<std::string> out;
    for (const Json& pair : v) {
      out.push_back(pair["parentColumn"].get<std::string>());
      out.push_back(pair["childColumn"].get<std::string>());
    }
    return out;
  }
  return {v.get<std::string>()};
}

void needRecord(const Tx& tx, TableId owner, const std::string& id, const char* field, TableId table,
                const std::string& target) {
  if (target.empty() || !tx.get(table, target))
    broken(owner, id, L("'{0}' 이(가) 가리키는 {1} {2} 이(가) 없습니다", {field, tableName(table), target}));
}

// A line's ends are shapes on its own diagram.
void checkLineEnds(const Tx& tx, const std::string& id, const Json& line) {
  const std::string diagram = text(line, "diagram");
  for (const char* end : {"from", "to"}) {
    const Json* other = line.contains(end) ? tx.get(TableId::Shapes, text(line, end)) : nullptr;
    if (other && text(*other, "diagram") != diagram)
      broken(TableId::Shapes, id, L("선의 {0} 끝 도형 {1} 이(가) 이 다이어그램에 없습니다", {end, text(line, end)}));
  }
}

// A relationship's column pairs join a column of its referenced table ("from") to one of its
// child table ("to").
void checkMapping(const Tx& tx, const std::string& id, const Json& relationship) {
  const auto mapping = relationship.find("mapping");
  if (mapping == relationship.end() || !mapping->is_array()) return;
  for (const Json& pair : *mapping) {
    for (const auto& [column, table] : {std::pair{"parentColumn", "from"}, std::pair{"childColumn", "to"}}) {
      const std::string columnId = text(pair, column);
      const Json* c = columnId.empty() ? nullptr : tx.get(TableId::Elements, columnId);
      if (c && text(*c, "parent") != text(relationship, table))
        broken(TableId::Elements, id, L("관계의 열 짝이 {0} 테이블에 없는 열 {1} 을(를) 가리킵니다", {table, columnId}));
    }
  }
}

// A line that shows a relationship joins boxes of the two elements the relationship links.
void checkLineShowsItsLink(const Tx& tx, const std::string& id, const Json& line) {
  if (!line.contains("from") && !line.contains("to")) return;
  const Json* shown = tx.get(TableId::Elements, text(line, "element"));
  if (!shown || !isRelationship(*shown)) return;
  std::set<std::string> ends;
  for (const char* end : {"from", "to"}) {
    const Json* box = tx.get(TableId::Shapes, text(line, end));
    if (!box) return; // reported as a missing end
    ends.insert(text(*box, "element"));
  }
  if (ends != std::set<std::string>{text(*shown, "from"), text(*shown, "to")})
    broken(TableId::Shapes, id, L("선의 양 끝이 관계가 잇는 요소와 다릅니다"));
}

void checkLine(const Tx& tx, const std::string& id, const Json& line) {
  checkLineEnds(tx, id, line);
  checkLineShowsItsLink(tx, id, line);
}

void checkParentChain(const Tx& tx, TableId table, const std::string& id, const Json& record) {
  std::set<std::string> seen;
  if (table == TableId::Elements) seen.insert(id);
  for (std::string at = text(record, "parent"); !at.empty();) {
    if (!seen.insert(at).second) broken(table, id, L("부모를 따라가면 제자리로 돌아옵니다"));
    const Json* parent = tx.get(TableId::Elements, at);
    if (!parent) break;
    at = text(*parent, "parent");
  }
}

// A record the edit wrote: every field it changed (all of them when the record is new).
void checkWritten(const Tx& tx, TableId table, const std::string& id, const Json& now, const Json* before) {
  if (!before && !isMadeId(id)) broken(table, id, L("새 항목의 id 가 올바르지 않습니다"));
  if (table == TableId::Documents && !tx.get(TableId::Diagrams, id))
    broken(table, id, L("설명의 다이어그램 {0} 이(가) 없습니다", {id}));
  auto changed = [&](const char* field) {
    if (!before) return true;
    const Json* a = fieldOf(*before, field);
    const Json* b = fieldOf(now, field);
    return a && b ? *a != *b : a != b;
  };
  for (const FieldRule& rule : rulesOf(table)) {
    if (!changed(rule.field)) continue;
    const Json* v = fieldOf(now, rule.field);
    if (!v) {
      if (rule.required) broken(table, id, L("'{0}' 값이 없습니다", {rule.field}));
      continue;
    }
    if (!holds(*v, rule.value)) broken(table, id, L("'{0}' 값의 종류가 잘못되었습니다", {rule.field}));
    if (!rule.refersTo) continue;
    for (const std::string& target : namedBy(*v, rule.value))
      if (rule.required || !target.empty()) needRecord(tx, table, id, rule.field, *rule.refersTo, target);
  }
  checkLimits(table, now, changed);
  // Undo steps and other members' rows are held to the same bounds as the description edit.
  if (table == TableId::Documents && changed("gz") && fieldOf(now, "gz")) {
    const Json& gz = *fieldOf(now, "gz");
    if (!gz.is_string()) broken(table, id, L("'{0}' 값의 종류가 잘못되었습니다", {"gz"}));
    checkDocGz(gz.get_ref<const std::string&>());
  }
  if (table == TableId::Elements && changed("parent")) checkParentChain(tx, table, id, now);
  if (table == TableId::Elements && (changed("mapping") || changed("from") || changed("to"))) {
    checkMapping(tx, id, now);
    // Lines of a new record are new themselves and checked as such: only an existing one's lines
    // need a second look (this keeps an edit that adds thousands of records linear).
    if (before)
      for (const std::string& line : tx.with(TableId::Shapes, "element", id))
        checkLine(tx, line, tx.need(TableId::Shapes, line));
  }
  if (table == TableId::Shapes && (changed("diagram") || changed("element") || changed("from") || changed("to"))) {
    checkLine(tx, id, now);
    // A box that goes to another diagram or shows another element changes the lines ending on it.
    if (before && (changed("diagram") || changed("element")))
      for (const char* end : {"from", "to"})
        for (const std::string& line : tx.with(TableId::Shapes, end, id))
          if (line != id) checkLine(tx, line, tx.need(TableId::Shapes, line));
  }
}

void leftBehind(TableId table, const std::string& id, TableId by, const std::string& byId) {
  broken(table, id, L("지우면 이것을 가리키는 {0} {1} 이(가) 남습니다", {tableName(by), byId}));
}

// A record the edit removed: nothing may still point at it.
void checkRemoved(const Tx& tx, TableId table, const std::string& id) {
  auto none = [&](TableId by, const char* field) {
    for (const std::string& other : tx.with(by, field, id))
      if (!(by == table && other == id)) leftBehind(table, id, by, other);
  };
  switch (table) {
  case TableId::Elements:
    none(TableId::Elements, "parent");
    none(TableId::Diagrams, "parent");
    none(TableId::Shapes, "element");
    break;
  case TableId::Diagrams:
    none(TableId::Shapes, "diagram");
    if (tx.get(TableId::Documents, id)) leftBehind(table, id, TableId::Documents, id);
    break;
  case TableId::Shapes:
    none(TableId::Shapes, "from");
    none(TableId::Shapes, "to");
    break;
  default: break;
  }
}

// Element fields that name other elements are not indexed: one pass over the elements finds any
// that still name a removed one.
void checkElementLinks(const Tx& tx, const std::set<std::string>& removed) {
  auto check = [&](const std::string& id, const Json& e) {
    for (const FieldRule& rule : rulesOf(TableId::Elements)) {
      if (rule.refersTo != TableId::Elements || std::string(rule.field) == "parent") continue;
      const Json* v = fieldOf(e, rule.field);
      if (!v || !holds(*v, rule.value)) continue;
      for (const std::string& target : namedBy(*v, rule.value))
        if (removed.count(target)) leftBehind(TableId::Elements, target, TableId::Elements, id);
    }
  };
  for (const auto& [id, stored] : tx.base().elements.rows())
    if (const Json* e = tx.get(TableId::Elements, id)) check(id, *e);
  for (const auto& [key, record] : tx.touched())
    if (key.first == TableId::Elements && record && !tx.base().elements.has(key.second)) check(key.second, *record);
}

} // namespace

void checkChange(const Tx& tx) {
  std::set<std::string> removedElements;
  for (const auto& [key, record] : tx.touched()) {
    const auto& [table, id] = key;
    const Json* before = tx.base().table(table).find(id);
    if (record) {
      checkWritten(tx, table, id, *record, before);
    } else if (before) {
      checkRemoved(tx, table, id);
      if (table == TableId::Elements) removedElements.insert(id);
    }
  }
  if (!removedElements.empty()) checkElementLinks(tx, removedElements);
}

} // namespace kestrova
