// Members listed inside a box and edited in its form: attributes and operations of classes,
// stored procedures, triggers and indexes. Each family is one row of a table: its element kind,
// the kinds that may own it, what a new one starts with and which fields an update may set.
#include "Ops.h"
#include "ParameterText.h"

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

// Visibility codes of the forms, in their order.
const char* const kVisibilities[] = {"public", "protected", "private", "package"};

// Turns a form's code into the stored word by its place in kVisibilities, so 2 becomes "private";
// a known word passes unchanged. Null is let through and makes updateMember remove the field.
Json visibilityValue(const Json& v) {
  if (v.is_null()) return nullptr;
  if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() < 4) return kVisibilities[v.get<long long>()];
  if (v.is_string() && std::find(std::begin(kVisibilities), std::end(kVisibilities), v.get<std::string>()) != std::end(kVisibilities))
    return v;
  refuse(L("가시성은 0에서 3 사이의 수여야 합니다"));
}

Json textValue(const Json& v) {
  if (!v.is_string()) refuse(L("값은 글이어야 합니다"));
  return v;
}

// Trims blanks at both ends and refuses what is then empty: "  total sum " becomes "total sum",
// with the inner space kept. Since a first non-blank exists at that point, the search for the last
// one always finds something.
Json nameValue(const Json& v) {
  std::string name = textValue(v);
  const auto first = name.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) refuse(L("이름이 비어 있습니다"));
  return name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
}

// Kinds of an index, as the table sheet names them.
Json indexKindValue(const Json& v) {
  static const std::set<std::string> kinds = {"index", "unique", "constraint"};
  if (!v.is_string() || !kinds.count(v.get<std::string>())) refuse(L("인덱스 종류는 index, unique, constraint 중 하나여야 합니다"));
  return v;
}

// Accepts whole numbers from 0 to 99; 100 and fractions such as 1.5 are refused.
Json codeValue(const Json& v) {
  if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 99) refuse(L("종류 코드는 0 이상의 정수여야 합니다"));
  return v;
}

// Parameter rows: objects with a "name" and text fields; a row without an id gets one.
Json parameterRows(Tx& tx, const Json& v, bool operation) {
  // The result is a complete new list built from known fields only, so other keys of a row are
  // dropped. A name must be text but may be empty.
  if (!v.is_array()) refuse(L("파라미터는 목록이어야 합니다"));
  static const std::set<std::string> directions = {"in", "out", "inout", "return"};
  Json rows = Json::array();
  for (const Json& p : v) {
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) refuse(L("파라미터마다 이름이 있어야 합니다"));
    // An id sent by the caller is kept, which lets a row stay the same parameter across edits. A
    // row without one gets a fresh id, so such a list differs from the stored one even when its
    // texts are equal.
    Json row = {{"id", p.contains("id") && p["id"].is_string() && !p["id"].get<std::string>().empty() ? p["id"] : Json(tx.newId())},
                {"name", p["name"]},
                {"type", p.contains("type") && p["type"].is_string() ? p["type"] : Json("")}};
    if (operation) {
      // Stored as a word; the forms send the direction's code (0 in, 1 out, 2 inout, 3 return).
      const Json given = p.value("direction", Json("in"));
      // A value that is not text is turned into its printed form first, so a code outside the
      // table, such as 7, stays "7", fails the lookup below and appears in the message.
      std::string direction = given.is_string() ? given.get<std::string>() : given.dump();
      if (given.is_number_integer()) {
        const long long code = given.get<long long>();
        if (code >= 0 && code < static_cast<long long>(std::size(params::kDirections))) direction = params::kDirections[code];
      }
      if (!directions.count(direction)) refuse(L("알 수 없는 파라미터 방향입니다: {0}", {direction}));
      row["direction"] = direction;
    } else {
      // Procedure parameters carry a numeric kind instead of a direction; a missing or non-integer
      // one becomes 0 rather than being refused.
      row["kind"] = p.contains("kind") && p["kind"].is_number_integer() ? p["kind"] : Json(0);
    }
    rows.push_back(row);
  }
  return rows;
}

// One row describes a family to all four handlers. Its name is the part used in operation names,
// while type is what the element record stores; they differ for "Procedure" and
// "DBStoredProcedure".
struct MemberKind {
  const char* name;  // the operations are add<name>, update<name>, delete<name>, move<name>
  const char* type;
  std::vector<std::string> owners;
  const char* stem;
  const char* label; // Korean source text of the member
  // Copied into each new record before the request's fields, which may overwrite these values.
  Json starts;       // fields every new one starts with
};

const std::vector<MemberKind>& memberKinds() {
  // Static, so the references handed out by kindNamed stay valid. A new row gets its four
  // operations from addMemberOps, but each key an update may set also needs a branch in
  // fieldValue.
  static const std::vector<MemberKind> kinds = {
      {"Attribute", "Attribute", {"Class", "Interface", "Enumeration"}, "attribute", "속성",
       {{"dataType", ""}, {"visibility", "private"}, {"multiplicity", ""}}},
      {"Operation", "Operation", {"Class", "Interface"}, "operation", "오퍼레이션",
       {{"returnType", ""}, {"visibility", "public"}, {"parameters", Json::array()}}},
      {"Procedure", "DBStoredProcedure", {"DBStoredProcedureContainer"}, "procedure", "프로시저",
       {{"procedureType", 0}, {"parameters", Json::array()}, {"createStatement", ""}, {"comment", ""}, {"resultSet", ""}}},
      {"Trigger", "DBTrigger", {"DBTriggerContainer"}, "trigger", "트리거", {{"createStatement", ""}}},
      {"Index", "DBIndex", {"DBTable"}, "INDEX", "인덱스", {{"kind", "index"}, {"columns", Json::array()}}},
  };
  return kinds;
}

const MemberKind& kindNamed(const std::string& name) {
  for (const MemberKind& k : memberKinds())
    if (name == k.name) return k;
  refuse(L("알 수 없는 작업입니다: {0}", {name}));
}

// The family an operation acts on: the text after its verb.
const MemberKind& kindOf(const Tx& tx, size_t verb) { return kindNamed(tx.op().substr(verb)); }

// Refuses an id that exists but belongs to another family, so updateIndex cannot touch a trigger.
// With orOperation an "Operation" is accepted as well, which moveMember uses for moveAttribute.
const Json& memberOf(const Tx& tx, const MemberKind& k, const std::string& id, bool orOperation = false) {
  const Json& m = tx.need(TableId::Elements, id);
  const std::string type = text(m, "type");
  if (type != k.type && !(orOperation && type == "Operation"))
    refuse(L("「{0}」은(는) {1}이(가) 아닙니다", {text(m, "name"), L(k.label)}));
  return m;
}

// Column ids of an index: columns of its own table, each once.
Json indexColumns(const Tx& tx, const std::string& table, const Json& v) {
  if (!v.is_array()) refuse(L("인덱스 컬럼은 id 목록이어야 합니다"));
  std::set<std::string> seen;
  for (const Json& c : v) {
    if (!c.is_string()) refuse(L("인덱스 컬럼은 id 목록이어야 합니다"));
    // The parent test keeps an index from naming a column of another table. The list is returned
    // as sent, so the order of the columns is preserved.
    const Json* column = tx.get(TableId::Elements, c.get<std::string>());
    if (!column || text(*column, "type") != kind::Column || text(*column, "parent") != table)
      refuse(L("「{0}」은(는) 이 테이블의 컬럼이 아닙니다", {c.get<std::string>()}));
    if (!seen.insert(c.get<std::string>()).second) refuse(L("같은 컬럼이 인덱스에 두 번 있습니다"));
  }
  return v;
}

// The stored field and its checked value for one key of an update.
std::pair<std::string, Json> fieldValue(Tx& tx, const MemberKind& k, const Json& member, const std::string& key, const Json& v) {
  // The key of a form and the stored field can differ: "documentation" is kept as "doc", and an
  // attribute's "type" as "dataType", because "type" in the record is the kind of element. Callers
  // must store under the returned name. A key that no branch accepts for this family ends in the
  // refusal at the bottom.
  const std::string type = k.type;
  if (key == "name") return {"name", nameValue(v)};
  if (key == "documentation") return {"doc", textValue(v)};
  if ((type == "Attribute" || type == "Operation") && key == "visibility") return {"visibility", visibilityValue(v)};
  if (type == "Attribute" && key == "type") return {"dataType", textValue(v)};
  if (type == "Attribute" && key == "multiplicity") return {"multiplicity", textValue(v)};
  if (type == "Operation" && key == "returnType") return {"returnType", textValue(v)};
  if (type == "Operation" && key == "parameters") return {"parameters", parameterRows(tx, v, true)};
  if (type == "DBStoredProcedure" && key == "parameters") return {"parameters", parameterRows(tx, v, false)};
  if (type == "DBStoredProcedure" && key == "procedureType") return {"procedureType", codeValue(v)};
  if (type == "DBStoredProcedure" && key == "resultSet") {
    // Null becomes an empty text here, so an update stores "" instead of removing the field.
    if (v.is_null()) return {"resultSet", ""}; // no result set
    const std::string id = textValue(v);
    if (!id.empty()) {
      const Json* set = tx.get(TableId::Elements, id);
      // An id that is not empty must name an existing result set element; an empty one skips the
      // lookup and means none.
      if (!set || text(*set, "type") != "DBStoredProcedureResultSet") refuse(L("결과 집합이 없습니다: {0}", {id}));
    }
    return {"resultSet", id};
  }
  if ((type == "DBStoredProcedure" || type == "DBTrigger") && key == "createStatement") return {"createStatement", textValue(v)};
  if (type == "DBStoredProcedure" && key == "comment") return {"comment", textValue(v)};
  if (type == "DBIndex" && key == "kind") return {"kind", indexKindValue(v)};
  if (type == "DBIndex" && key == "columns") return {"columns", indexColumns(tx, text(member, "parent"), v)};
  refuse(L("{0}에는 '{1}' 항목이 없습니다", {L(k.label), key}));
}

// [ownerId] (an index: [tableId, {name?, kind?, columns?}])
void addMember(Tx& tx) {
  // The number is the length of the verb: "addIndex" without its first 3 characters gives "Index".
  // It is 6 for update and delete and 4 for move, and must match the names built in addMemberOps.
  const MemberKind& k = kindOf(tx, 3);
  const std::string owner = tx.text(0);
  const Json& parent = tx.need(TableId::Elements, owner);
  // Ownership follows the table: an Enumeration may get an attribute but not an operation.
  if (std::find(k.owners.begin(), k.owners.end(), text(parent, "type")) == k.owners.end())
    refuse(L("「{0}」에는 {1}을(를) 더할 수 없습니다", {text(parent, "name"), L(k.label)}));
  const std::string id = tx.newId();
  Json record = k.starts;
  // These fields go in before the request's own, because fieldValue reads "parent" from this
  // record to check the columns of a new index.
  record.update({{"id", id}, {"type", k.type}, {"parent", owner}, {"name", freeName(tx, owner, k.type, k.stem)},
                 {"ord", nextOrd(tx, TableId::Elements, "parent", owner)}});
  if (tx.has(1)) {
    for (const auto& [key, value] : tx.object(1).items()) {
      // Only a truly empty name is skipped; one made of blanks reaches nameValue and is refused.
      if (key == "name" && value.is_string() && value.get<std::string>().empty()) continue; // keep the free name
      auto [field, checked] = fieldValue(tx, k, record, key, value);
      record[field] = checked;
    }
  }
  // Inserted after every field has been checked, so a refused value leaves no half-filled member.
  tx.insert(TableId::Elements, record);
  // The first argument is the shape to focus, the second the element; a member is listed inside
  // its owner's box and has no shape made here.
  tx.setFocus("", id);
  tx.setLabel(L("{0} 추가", {L(k.label)}));
}

// [memberId, {key: value}]
void updateMember(Tx& tx) {
  const MemberKind& k = kindOf(tx, 6);
  const std::string id = tx.text(0);
  const Json& member = memberOf(tx, k, id);
  const Json& changes = tx.object(1);
  if (changes.empty()) refuse(L("바꿀 항목이 없습니다"));
  // Changes are gathered first and written in one update, so a bad key is refused before anything
  // is stored.
  Json set = Json::object(), unset = Json::array();
  for (const auto& [key, value] : changes.items()) {
    auto [field, checked] = fieldValue(tx, k, member, key, value);
    // Among the checks in fieldValue only the one for visibility can return null. On a member with
    // "public", null removes the field, 0 maps to the same word and changes nothing, and 1 stores
    // "protected".
    if (checked.is_null()) {
      if (member.contains(field)) unset.push_back(field);
    } else if (!member.contains(field) || member[field] != checked) {
      set[field] = checked;
    }
  }
  if (set.empty() && unset.empty()) return;
  tx.update(TableId::Elements, id, set, unset);
  tx.setLabel(L("{0} 바꾸기", {L(k.label)}));
}

// [memberId]
void deleteMember(Tx& tx) {
  const MemberKind& k = kindOf(tx, 6);
  const std::string id = tx.text(0);
  // Called for its checks alone: the id must exist and be of this family.
  memberOf(tx, k, id);
  // Shapes that show the member go first, so none is left pointing at a removed element.
  for (const std::string& shape : tx.with(TableId::Shapes, "element", id)) tx.remove(TableId::Shapes, shape);
  tx.remove(TableId::Elements, id);
  tx.setLabel(L("{0} 삭제", {L(k.label)}));
}

// [memberId, -1 | +1]: one place up or down among the owner's members of the same kind.
void moveMember(Tx& tx) {
  const MemberKind& k = kindOf(tx, 4);
  const std::string id = tx.text(0);
  // The comparison builds a std::string so that the texts are compared, not the addresses of two
  // literals.
  const Json& member = memberOf(tx, k, id, k.type == std::string("Attribute"));
  const double step = tx.number(1);
  if (step != 1 && step != -1) refuse(L("옮기는 칸은 -1 이나 +1 이어야 합니다"));
  // The member's own type, not the family's, selects the siblings, so an operation moved through
  // moveAttribute changes places with operations.
  const std::string type = text(member, "type");
  // Other kinds under the same owner are left out, and one step can jump over them. With an
  // attribute at 0, an operation at 1 and an attribute at 2, moving the first down swaps 0 and 2.
  std::vector<const Json*> siblings;
  for (const Json* s : tx.ordered(TableId::Elements, tx.with(TableId::Elements, "parent", text(member, "parent"))))
    if (text(*s, "type") == type) siblings.push_back(s);
  const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const Json* s) { return text(*s, "id") == id; });
  const long i = at - siblings.begin(), j = i + static_cast<long>(step);
  // The first member moved up or the last moved down stays put, without an update or a label.
  if (j < 0 || j >= static_cast<long>(siblings.size())) return;
  const std::string other = text(*siblings[static_cast<size_t>(j)], "id");
  // The other id and both orders are copied before the first update, so the swap does not depend
  // on records being changed. Orders 2 and 5 become 5 and 2; two equal orders of 0 with a step of
  // +1 give the moved member 1 and leave the other at 0.
  const double mine = number(*siblings[static_cast<size_t>(i)], "ord"), theirs = number(*siblings[static_cast<size_t>(j)], "ord");
  // Equal orders (members of older files) get distinct ones so that the swap shows.
  tx.update(TableId::Elements, id, {{"ord", theirs == mine ? theirs + step : theirs}});
  tx.update(TableId::Elements, other, {{"ord", mine}});
  tx.setLabel(L("{0} 옮기기", {L(k.label)}));
}

} // namespace

// Registers one shared handler per verb under each family's name; the handler finds its family
// again from tx.op().
void addMemberOps(OpTable& ops) {
  for (const MemberKind& k : memberKinds()) {
    const std::string name = k.name;
    ops["add" + name] = {addMember};
    ops["update" + name] = {updateMember};
    ops["delete" + name] = {deleteMember};
    ops["move" + name] = {moveMember};
  }
}

} // namespace kestrova
