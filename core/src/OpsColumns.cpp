// Columns of tables and the properties of relationships between tables.
#include "DataTypes.h"
#include "ElementText.h"
#include "Ops.h"

#include <cmath>
#include <cstdint>
#include <set>

namespace kestrova {
namespace {

// Carries out five edits on the project model: adding, changing, deleting and moving a table's
// columns, and rewriting a relationship between two tables. Columns are elements whose "parent" is
// their table, and a relationship's "mapping" holds pairs of column ids, so deleting a column also
// has to edit relationships. Each handler checks its arguments through the transaction before it
// writes, and sets the label last. Adding and changing a column share sizeAfterEdit for length and
// scale. Changes to a column or relationship are gathered as fields to set and fields to unset,
// and when both are empty nothing is written.
bool hasColumns(const std::string& type) { return type == kind::Table || type == "ProcedureResultSet"; }

// Children of other kinds are left out, so the neighbours moveColumn swaps are both columns. The
// pointers refer to rows held by the transaction; nothing is copied.
std::vector<const Json*> columnsOf(const Tx& tx, const std::string& table) {
  std::vector<const Json*> out;
  for (const Json* e : tx.ordered(TableId::Elements, tx.with(TableId::Elements, "parent", table)))
    if (text(*e, "type") == kind::Column) out.push_back(e);
  return out;
}

// Resolves argument i to a column and refuses an id that belongs to another kind of element, so
// callers can rely on the column fields.
const Json& columnArg(const Tx& tx, size_t i) {
  const std::string id = tx.text(i);
  const Json& column = tx.need(TableId::Elements, id);
  if (text(column, "type") != kind::Column) refuse(L("'{0}' 은(는) 컬럼이 아닙니다", {id}));
  return column;
}

// The comparison is exact, so "Id" and "ID" can stand side by side. `except` is the id of the
// column being edited, which keeps its own name from counting as a clash; addColumn passes an
// empty text because its column is not stored yet.
void checkNameFree(const Tx& tx, const std::string& table, const std::string& name, const std::string& except) {
  for (const Json* c : columnsOf(tx, table))
    if (text(*c, "name") == name && text(*c, "id") != except)
      refuse(L("같은 이름의 컬럼이 이미 있습니다: {0}", {name}));
}

// A whole number of a column's size, or null for none: at least `least`. Anything else is refused,
// never stored and never taken as "none".
Json sizeValue(const Json& v, long long least, const std::string& why) {
  // Null passes through as "no size", which is how an edit clears a length or scale.
  if (v.is_null()) return v;
  long long n = 0;
  // A float is accepted when it is whole: 10.0 becomes 10, while 10.5 is refused. The 9.0e15 bound
  // keeps the cast in range and stays where a double still holds whole numbers exactly.
  if (v.is_number_integer()) n = v.get<long long>();
  else if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>() && std::fabs(v.get<double>()) < 9.0e15)
    n = static_cast<long long>(v.get<double>());
  else refuse(why);
  // An unsigned value above INT64_MAX does not fit a long long, so the original value is tested as
  // well as n.
  if (n < least || (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(INT64_MAX)))
    refuse(why + ": " + v.dump());
  return n;
}
Json lengthValue(const Json& v) { return sizeValue(v, 1, L("길이는 1 이상의 정수여야 합니다")); }
Json scaleValue(const Json& v) { return sizeValue(v, 0, L("소수 자릿수는 0 이상의 정수여야 합니다")); }

// Expects what sizeValue returns, null or an integer; other JSON would make get throw.
std::optional<long long> wholeOf(const Json& v) { return v.is_null() ? std::nullopt : std::optional<long long>(v.get<long long>()); }

// The size a column of type `code` ends with, from what it holds and what the edit gives. A type
// change brings the size the new type takes; a length or scale the edit gives wins over that, but
// only where the type takes one: in a change a size the type cannot hold is refused (never stored
// unseen); a new column's spec is only cut to what its type takes.
TypeSize sizeAfterEdit(std::optional<int> was, std::optional<int> code, TypeSize size, const Json* length,
                       const Json* scale, bool strict = true) {
  // Runs before the given length and scale are applied, so explicit values replace those the type
  // change brought.
  if (code && code != was) size = sizeAfterSwitch(was, *code, size);
  // Stays null for a column without a type, and the two "type takes no size" refusals below are
  // then skipped.
  const DataType* type = code ? dataType(*code) : nullptr;
  if (length) {
    size.length = wholeOf(lengthValue(*length));
    if (size.length && type && !type->length && strict) refuse(L("{0} 형식에는 길이가 없습니다", {type->name}));
    // A scale cannot stay without its length: clearing the length of a (10, 2) column drops the 2
    // as well.
    if (!size.length) size.scale.reset();
  }
  // Read after the length, so a scale given in the same edit is not wiped by the reset above.
  if (scale) {
    size.scale = wholeOf(scaleValue(*scale));
    if (size.scale && type && !type->scale && strict) refuse(L("{0} 형식에는 소수 자릿수가 없습니다", {type->name}));
  }
  // From here on the checks look at the size that would be stored, not at the raw input.
  size = sizeFor(code, size);
  if (scale && !scale->is_null() && !size.length && strict) refuse(L("소수 자릿수는 정밀도와 함께 적습니다"));
  // Equal values pass: length 5 with scale 5 is accepted, scale 6 is refused. This holds for new
  // columns too, whatever `strict` says.
  if (size.scale && *size.scale > *size.length)
    refuse(L("소수 자릿수({0})는 정밀도({1})보다 클 수 없습니다", {std::to_string(*size.scale), std::to_string(*size.length)}));
  return size;
}

// The column's stored fields for a size: set where there is a value, unset where there was one.
void putSize(const Json& column, const TypeSize& size, Json& set, Json& unset) {
  const std::pair<const char*, std::optional<long long>> fields[] = {{"length", size.length}, {"scale", size.scale}};
  for (const auto& [key, value] : fields) {
    // Only a field the column really has is unset, and only a differing value is set. A missing
    // field reads as null and so differs from any number. This lets updateColumn recognise an edit
    // that changes nothing.
    if (!value) {
      if (column.contains(key)) unset.push_back(key);
    } else if (column.value(key, Json()) != Json(*value)) {
      set[key] = *value;
    }
  }
}

// ["tableId", {"name", "type", "length", "scale", "nullable", "primaryKey"}]
void addColumn(Tx& tx) {
  const std::string table = tx.text(0);
  const Json& owner = tx.need(TableId::Elements, table);
  if (!hasColumns(text(owner, "type"))) refuse(L("'{0}' 에는 컬럼을 넣을 수 없습니다", {text(owner, "name")}));
  const Json& spec = tx.object(1);
  if (!spec.contains("name") || !spec["name"].is_string() || spec["name"].get<std::string>().empty())
    refuse(L("이름이 비어 있습니다"));
  const std::string name = spec["name"];
  checkNameFree(tx, table, name, "");
  // A key column is stored as not nullable even when the spec asks for "nullable": true. Without
  // "nullable" in the spec, a column outside the key allows NULL.
  const bool pk = spec.value("primaryKey", false);
  Json column = {{"id", tx.newId()},
                 {"type", kind::Column},
                 {"parent", table},
                 {"name", name},
                 {"ord", nextOrd(tx, TableId::Elements, "parent", table)},
                 {"pk", pk},
                 {"nullable", !pk && spec.value("nullable", true)},
                 {"doc", ""}};
  std::optional<int> code;
  // A missing, negative or non-integer type is not refused here; the column is simply stored
  // without "dataType".
  if (spec.contains("type") && spec["type"].is_number_integer() && spec["type"].get<int>() >= 0) {
    column["dataType"] = spec["type"];
    code = spec["type"].get<int>();
  }
  const auto given = [&](const char* key) { return spec.contains(key) ? &spec[key] : nullptr; };
  // The same code goes in as old and new type, so no type change is seen and the size starts
  // empty. With `strict` false, a size the type does not take is dropped instead of refused.
  const TypeSize size = sizeAfterEdit(code, code, {}, given("length"), given("scale"), false);
  if (size.length) column["length"] = *size.length;
  if (size.scale) column["scale"] = *size.scale;
  tx.insert(TableId::Elements, column);
  tx.setLabel(L("컬럼 추가"));
}

// ["columnId", {one or more of "name", "type", "length", "scale", "primaryKey", "nullable", "documentation"}]
void updateColumn(Tx& tx) {
  const Json& column = columnArg(tx, 0);
  const std::string id = text(column, "id");
  const Json& changes = tx.object(1);
  Json set = Json::object(), unset = Json::array();
  const std::optional<int> was = browse::columnCode(column);
  // Starts from the stored type, so an edit of the length alone is still checked against the type
  // the column has.
  std::optional<int> code = was;
  for (const auto& [key, value] : changes.items()) {
    if (key == "name") {
      if (!value.is_string() || value.get<std::string>().empty()) refuse(L("이름이 비어 있습니다"));
      checkNameFree(tx, text(column, "parent"), value, id);
      if (text(column, "name") != value) set["name"] = value;
    } else if (key == "type") {
      // Null or a negative code removes the type. The stored field is unset only if present, but
      // `code` is cleared either way, since the size is worked out from it.
      if (value.is_null() || (value.is_number_integer() && value.get<int>() < 0)) {
        if (column.contains("dataType")) unset.push_back("dataType");
        code.reset();
      } else if (!value.is_number_integer()) {
        refuse(L("데이터 형식은 코드여야 합니다"));
      } else {
        if (column.value("dataType", Json()) != value) set["dataType"] = value;
        code = value.get<int>();
      }
    } else if (key == "length" || key == "scale") {
      // Taken below, together with the type.
    } else if (key == "primaryKey") {
      if (!value.is_boolean()) refuse(L("기본 키는 참/거짓이어야 합니다"));
      if (flag(column, "pk") != value.get<bool>()) set["pk"] = value;
      if (value.get<bool>() && flag(column, "nullable")) set["nullable"] = false; // a key column is never NULL
    } else if (key == "nullable") {
      if (!value.is_boolean()) refuse(L("NULL 허용은 참/거짓이어야 합니다"));
      // Takes the key state the column will have after this edit, so the result does not depend on
      // which of the two fields is visited first. {"primaryKey": true, "nullable": true} ends not
      // nullable; {"primaryKey": false, "nullable": true} ends nullable.
      const bool pk = changes.contains("primaryKey") ? changes["primaryKey"].get<bool>() : flag(column, "pk");
      if (!pk && flag(column, "nullable") != value.get<bool>()) set["nullable"] = value;
    } else if (key == "documentation") {
      if (!value.is_string()) refuse(L("설명은 글이어야 합니다"));
      if (text(column, "doc") != value) set["doc"] = value;
    } else {
      refuse(L("컬럼에 없는 속성입니다: {0}", {key}));
    }
  }
  const auto given = [&](const char* key) { return changes.contains(key) ? &changes[key] : nullptr; };
  // Done after the loop because the size depends on the final type, wherever "type" stood among
  // the changes. It runs for every edit, also one that names neither length nor scale.
  putSize(column, sizeAfterEdit(was, code, browse::columnSize(column), given("length"), given("scale")), set, unset);
  if (set.empty() && unset.empty()) return;
  tx.update(TableId::Elements, id, set, unset);
  tx.setLabel(L("컬럼 편집"));
}

// Removes the column and the pairs of relationships that used it.
void deleteColumn(Tx& tx) {
  const Json& column = columnArg(tx, 0);
  const std::string id = text(column, "id");
  const std::string table = text(column, "parent");
  // The ids come from the base model, but each row is read again through the transaction, which
  // may no longer hold it.
  for (const auto& [fkId, fk] : tx.base().elements.rows()) {
    const Json* now = tx.get(TableId::Elements, fkId);
    if (!now || text(*now, "type") != kind::ForeignKey) continue;
    if (text(*now, "from") != table && text(*now, "to") != table) continue;
    const Json mapping = now->value("mapping", Json::array());
    Json kept = Json::array();
    for (const Json& pair : mapping)
      if (pair.value("parentColumn", std::string()) != id && pair.value("childColumn", std::string()) != id)
        kept.push_back(pair);
    // Only relationships that lost a pair are written. One that loses its last pair stays, with an
    // empty mapping.
    if (kept.size() != mapping.size()) tx.update(TableId::Elements, fkId, {{"mapping", kept}});
  }
  tx.remove(TableId::Elements, id);
  tx.setLabel(L("컬럼 삭제"));
}

// ["columnId", -1 | 1]: one place up or down among the table's columns.
void moveColumn(Tx& tx) {
  const Json& column = columnArg(tx, 0);
  const double step = tx.number(1);
  if (step != 1 && step != -1) refuse(L("컬럼은 한 칸씩만 옮길 수 있습니다"));
  const auto columns = columnsOf(tx, text(column, "parent"));
  size_t at = 0;
  while (at < columns.size() && text(*columns[at], "id") != text(column, "id")) ++at;
  // At the first or last place the move does nothing and is not an error. With three columns, at =
  // 2 and step 1 give 3 >= 3, so it returns.
  if (step < 0 ? at == 0 : at + 1 >= columns.size()) return;
  const size_t other = step < 0 ? at - 1 : at + 1;
  // Give the two columns each other's place; equal orders (older files) are spread first.
  double mine = number(*columns[at], "ord"), theirs = number(*columns[other], "ord");
  // Swapping equal orders would change nothing. Two columns that both hold 0 at places 0 and 1 get
  // 0 and 1 here, and the swap below then stores 1 and 0.
  if (mine == theirs) {
    mine = static_cast<double>(at);
    theirs = static_cast<double>(other);
  }
  // Both orders were read before this first write; reading the second one afterwards could give
  // both columns the same place.
  tx.update(TableId::Elements, text(*columns[at], "id"), {{"ord", theirs}});
  tx.update(TableId::Elements, text(*columns[other], "id"), {{"ord", mine}});
  tx.setLabel(L("컬럼 순서 바꾸기"));
}

// A referential action as stored ("SET NULL"), from any spelling of it the sheets send: any case,
// words split by blanks or "_" ("Cascade", "set_null"). Empty when it is none of them.
std::string actionNamed(const std::string& spelled) {
  static const std::set<std::string> all = {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL", "SET DEFAULT"};
  std::string out;
  bool gap = false;
  for (char c : spelled) {
    if (c == ' ' || c == '_' || c == '\t') {
      // A separator is only remembered and written before the next letter, so runs collapse and
      // leading or trailing ones vanish: " set__null " gives "SET NULL". "setnull" has no gap and
      // matches nothing.
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return all.count(out) ? out : std::string();
}

// ["fkId", {the fourteen fields of the relationship sheet}]
void updateForeignKey(Tx& tx) {
  const std::string id = tx.text(0);
  const Json& fk = tx.need(TableId::Elements, id);
  if (text(fk, "type") != kind::ForeignKey) refuse(L("'{0}' 은(는) 관계가 아닙니다", {id}));
  const Json& f = tx.object(1);
  // The sheet sends the whole relationship, not a difference: a missing or wrongly typed field
  // read by textField, boolField or intField refuses the edit.
  auto textField = [&](const char* key) -> std::string {
    if (!f.contains(key) || !f[key].is_string()) refuse(L("관계 속성 '{0}' 이(가) 글이 아닙니다", {key}));
    return f[key];
  };
  // Missing and null mean the same here, and both remove the stored value at the end.
  auto optionalText = [&](const char* key) -> Json {
    if (!f.contains(key) || f[key].is_null()) return nullptr;
    if (!f[key].is_string()) refuse(L("관계 속성 '{0}' 이(가) 글이 아닙니다", {key}));
    return f[key];
  };
  auto boolField = [&](const char* key) -> bool {
    if (!f.contains(key) || !f[key].is_boolean()) refuse(L("관계 속성 '{0}' 이(가) 참/거짓이 아닙니다", {key}));
    return f[key];
  };
  auto intField = [&](const char* key) -> long long {
    if (!f.contains(key) || !f[key].is_number_integer()) refuse(L("관계 속성 '{0}' 이(가) 정수가 아닙니다", {key}));
    return f[key];
  };
  Json next = {{"name", textField("name")},
               {"fromPhrase", textField("fromPhrase")},
               {"toPhrase", textField("toPhrase")},
               {"fromMultiplicity", textField("fromMultiplicity")},
               {"toMultiplicity", textField("toMultiplicity")},
               {"identifying", boolField("identifying")},
               {"subtype", boolField("subtype")},
               {"syncToAssociation", intField("syncToAssociation")},
               {"dataModel", intField("dataModel")},
               {"doc", textField("documentation")}};
  for (const char* key : {"onUpdate", "onDelete"}) {
    const Json v = optionalText(key);
    if (v.is_null()) {
      next[key] = v;
      continue;
    }
    // An empty text is not "no action chosen": it matches no action and is refused. Only null or a
    // missing key clears the field.
    const std::string action = actionNamed(v.get<std::string>());
    if (action.empty()) refuse(L("알 수 없는 참조 동작입니다: {0}", {v.get<std::string>()}));
    next[key] = action;
  }
  next["indexColumn"] = optionalText("indexColumn");
  const std::string parent = text(fk, "from"), child = text(fk, "to");
  // Ties a column id to one side of the relationship: parentColumn must belong to the "from"
  // table, childColumn and indexColumn to the "to" table.
  auto columnOf = [&](const Json& v, const std::string& table) {
    if (!v.is_string()) refuse(L("관계의 컬럼 짝이 잘못되었습니다"));
    const Json* c = tx.get(TableId::Elements, v.get<std::string>());
    if (!c || text(*c, "type") != kind::Column || text(*c, "parent") != table)
      refuse(L("관계의 컬럼 짝이 잘못되었습니다"));
  };
  if (!f.contains("mapping") || !f["mapping"].is_array()) refuse(L("관계 속성 '{0}' 이(가) 목록이 아닙니다", {"mapping"}));
  Json mapping = Json::array();
  std::set<std::string> childColumns;
  for (const Json& pair : f["mapping"]) {
    if (!pair.is_object()) refuse(L("관계의 컬럼 짝이 잘못되었습니다"));
    columnOf(pair.value("parentColumn", Json()), parent);
    columnOf(pair.value("childColumn", Json()), child);
    // One child column holds one referenced value; mapped twice, the key could never be met.
    const std::string& held = pair["childColumn"].get_ref<const std::string&>();
    if (!childColumns.insert(held).second) {
      const Json* c = tx.get(TableId::Elements, held);
      refuse(L("한 FK 컬럼에 참조 컬럼 둘을 짝지을 수 없습니다: {0}", {c ? text(*c, "name") : held}));
    }
    // The pair is rebuilt from its two known keys, so extra keys in the input are not stored.
    mapping.push_back({{"parentColumn", pair["parentColumn"]}, {"childColumn", pair["childColumn"]}});
  }
  next["mapping"] = mapping;
  if (!next["indexColumn"].is_null()) columnOf(next["indexColumn"], child);

  Json set = Json::object(), unset = Json::array();
  // Compares each field with the stored one, so sending the sheet back unchanged writes nothing
  // and sets no label.
  for (const auto& [key, value] : next.items()) {
    if (value.is_null()) {
      if (fk.contains(key)) unset.push_back(key);
    } else if (fk.value(key, Json()) != value) {
      set[key] = value;
    }
  }
  if (set.empty() && unset.empty()) return;
  tx.update(TableId::Elements, id, set, unset);
  tx.setLabel(L("관계 편집"));
}

} // namespace

void addColumnOps(OpTable& ops) {
  ops["addColumn"] = {addColumn};
  ops["updateColumn"] = {updateColumn};
  ops["deleteColumn"] = {deleteColumn};
  ops["moveColumn"] = {moveColumn};
  ops["updateForeignKey"] = {updateForeignKey};
}

} // namespace kestrova
