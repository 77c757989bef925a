/*
 * Turns model records into the names, labels, paths and type texts shown to people, and puts lists
 * of records in display order. Labels and owner paths build on elementName, which falls back to
 * other content when a record has no name. Column types pass from the stored code through
 * columnSize to typeText. The model is only read; putColumnSize writes to the JSON its caller
 * supplies, and sortByOrd reorders the caller's list.
 */
#include "ElementText.h"

#include "DataTypes.h"
#include "Kinds.h"
#include "Notation.h"
#include "SearchText.h"
#include "Words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

namespace kestrova::browse {
namespace {

struct KindInfo {
  const char* type;
  const char* name; // Korean source text
};

// In the order their folders are listed under a model or package.
constexpr KindInfo kKinds[] = {
    {kind::Model, "모델"},
    {kind::Package, "패키지"},
    {kind::Table, "테이블"},
    {kind::View, "뷰"},
    {kind::ForeignKey, "관계"},
    {"ProcedureContainer", "프로시저 묶음"},
    {"DBTriggerContainer", "트리거 묶음"},
    {"ProcedureResultSet", "결과 집합"},
    {kind::Column, "컬럼"},
    {kind::Class, "클래스"},
    {"Interface", "인터페이스"},
    {kind::Attribute, "속성"},
    {kind::Operation, "오퍼레이션"},
    {kind::Association, "연관"},
    {kind::Generalization, "일반화"},
    {"InteractionLifeLine", "생명선"},
    {"InteractionActor", "액터"},
    {"Message", "메시지"},
    {"CombinedFragment", "결합 조각"},
    {"InteractionOperand", "피연산자"},
    {kind::C4Person, "사람"},
    {kind::C4System, "소프트웨어 시스템"},
    {kind::C4Container, "컨테이너"},
    {kind::C4Component, "컴포넌트"},
    {kind::C4Relationship, "C4 관계"},
    {kind::Note, "메모"},
};

const KindInfo* kindInfo(const std::string& type) {
  for (const KindInfo& k : kKinds)
    if (type == k.type) return &k;
  return nullptr;
}

// A relation is recognised by having both end fields, whatever its type, so kinds from other
// notations count too.
bool isRelation(const Json& e) { return e.contains("from") && e.contains("to"); }

std::string endName(const Model& model, const Json& e, const char* field) {
  const Json* end = model.elements.find(text(e, field));
  return end ? elementName(model, *end) : L("(없음)");
}

} // namespace

std::string kindName(const std::string& type) {
  if (const KindInfo* k = kindInfo(type)) return L(k->name);
  // The kinds of the other notations are named as their palettes name them.
  if (const notation::ElementKind* e = notation::figureOf(type)) return L(e->label.c_str());
  if (const notation::ConnectorKind* c = notation::connectorOf(type)) return L(c->label.c_str());
  return type;
}

// The rank is the position in kKinds, so moving an entry there changes the order. Types not listed
// share the rank after the last entry.
int kindRank(const std::string& type) {
  const auto n = static_cast<int>(std::size(kKinds));
  for (int i = 0; i < n; ++i)
    if (type == kKinds[i].type) return i;
  return n;
}

// Foreign keys and columns are worded by their flags. Unlike kindName, this does not consult the
// other notations: a type outside kKinds becomes the general word for an element.
std::string storedText(const Json& e) {
  const std::string type = text(e, "type");
  if (type == kind::ForeignKey) return flag(e, "identifying") ? L("식별 관계") : L("비식별 관계");
  if (type == kind::Column) return flag(e, "pk") ? L("기본 키 컬럼") : L("컬럼");
  return kindInfo(type) ? kindName(type) : L("요소");
}

// The fallbacks run in order: own name, a note's clipped text, the two ends of a relation, then a
// placeholder. The result is therefore not empty, even for a blank note.
std::string elementName(const Model& model, const Json& e) {
  const std::string name = text(e, "name");
  if (!name.empty()) return name;
  if (text(e, "type") == kind::Note) {
    const std::string line = clipLine(text(e, "text"), 40);
    return line.empty() ? L("메모") : line;
  }
  if (isRelation(e)) return endName(model, e, "from") + " → " + endName(model, e, "to");
  return L("(이름 없음)");
}

std::string elementLabel(const Model& model, const Json& e) {
  const std::string type = text(e, "type");
  const std::string name = elementName(model, e);
  if (type == kind::Column) {
    const std::string sqlType = columnType(e);
    return sqlType.empty() ? name : name + " : " + sqlType;
  }
  if (type == kind::Attribute) {
    const std::string dataType = text(e, "dataType");
    return dataType.empty() ? name : name + " : " + dataType;
  }
  if (type == kind::Operation) {
    const std::string returns = text(e, "returnType");
    return name + "()" + (returns.empty() ? "" : " : " + returns);
  }
  // An unnamed relation already has its ends as its name, so they are added in parentheses only
  // beside a name of its own.
  if (isRelation(e) && !text(e, "name").empty())
    return name + " (" + endName(model, e, "from") + " → " + endName(model, e, "to") + ")";
  return name;
}

// Starts at the parent, so the element's own name is not part of the path. Names are gathered from
// the inside out and joined in reverse: owners "sales", then "shop" give "shop/sales". Without a
// parent the path is empty.
std::string ownerPath(const Model& model, const Json& e) {
  std::vector<std::string> names;
  std::string at = text(e, "parent");
  // A damaged file may hold a cycle of owners; the walk stops after as many steps as there are elements.
  for (size_t guard = 0; !at.empty() && guard < model.elements.size(); ++guard) {
    const Json* owner = model.elements.find(at);
    // An owner id that has no record ends the walk, and the names found so far still form the
    // path.
    if (!owner) break;
    names.push_back(elementName(model, *owner));
    at = text(*owner, "parent");
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

bool hasOwnName(const Json& e) { return text(e, "type") != kind::Note; }

namespace {
// Rounds to the nearest whole number, halves away from zero, so 2.5 gives 3. A missing field or
// one that is not a number gives no value, which differs from a stored 0.
std::optional<long long> whole(const Json& record, const char* field) {
  const Json* value = fieldOf(record, field);
  if (!value || !value->is_number()) return std::nullopt;
  return static_cast<long long>(std::llround(value->get<double>()));
}
} // namespace

// For a column "dataType" is a numeric code, whereas elementLabel reads the same field of an
// attribute as text.
std::optional<int> columnCode(const Json& column) {
  const auto code = whole(column, "dataType");
  return code ? std::optional<int>(static_cast<int>(*code)) : std::nullopt;
}

// The stored length and scale go through sizeFor together with the type code, so columnType and
// putColumnSize work from the same size.
TypeSize columnSize(const Json& column) {
  return sizeFor(columnCode(column), {whole(column, "length"), whole(column, "scale")});
}

// A part without a value is not written, so a key already in `out` keeps its old value.
void putColumnSize(Json& out, const Json& column) {
  const TypeSize size = columnSize(column);
  if (size.length) out["length"] = *size.length;
  if (size.scale) out["scale"] = *size.scale;
}

std::string columnType(const Json& column) {
  const auto code = columnCode(column);
  if (!code) return std::string();
  const TypeSize size = columnSize(column);
  return typeText(*code, size.length, size.scale);
}

std::string numberText(double value) {
  if (!std::isfinite(value)) return "";
  // Below 1e15 a whole double is exact and fits long long, so it prints without decimals.
  if (std::fabs(value) < 1e15 && value == std::floor(value)) return std::to_string(static_cast<long long>(value));
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string out = buffer;
  while (!out.empty() && out.back() == '0') out.pop_back();
  // The point stops the zero trimming, which protects the whole part: 10.004 prints as "10.00",
  // shrinks to "10." and ends as "10", while 2.5 goes from "2.50" to "2.5".
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

std::string yesNo(bool value) { return value ? L("예") : L("아니요"); }

// Returns a reference into the record, without a copy, so it must not outlive the record or a
// change to that field. A missing or non-text field yields one shared empty string.
const std::string& textRef(const Json& record, const char* field) {
  static const std::string none;
  const Json* value = fieldOf(record, field);
  return value && value->is_string() ? value->get_ref<const std::string&>() : none;
}

// Reads each "ord" once before sorting, so comparisons do no JSON lookups. The sort is stable, and
// the pointers must not be null.
void sortByOrd(std::vector<const Json*>& records) {
  std::vector<std::pair<double, const Json*>> keyed;
  keyed.reserve(records.size());
  for (const Json* r : records) keyed.emplace_back(number(*r, "ord"), r);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) records[i] = keyed[i].second;
}

// Ids without a record in the table are dropped, so the result may be shorter than `ids`.
std::vector<const Json*> orderedRecords(const Table& table, const std::set<std::string>& ids) {
  std::vector<const Json*> out;
  out.reserve(ids.size());
  for (const std::string& id : ids)
    if (const Json* r = table.find(id)) out.push_back(r);
  sortByOrd(out); // `ids` come in id order, which stays among equal "ord"s
  return out;
}

std::vector<const Json*> relationshipsOf(const Model& model, const std::string& tableId) {
  // Relationships may live in any package; their ends are indexed, so this stays linear in the
  // table's own relationships (a document of every table asks once a table).
  std::set<std::string> ids;
  // A relationship from a table to itself turns up under both ends; the set keeps it once.
  for (const char* end : {"from", "to"})
    for (const std::string& id : model.elements.with(end, tableId))
      if (const Json* e = model.elements.find(id); e && textRef(*e, "type") == kind::ForeignKey) ids.insert(id);
  return orderedRecords(model.elements, ids);
}

} // namespace kestrova::browse
