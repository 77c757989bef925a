// The edit "importParsed": the parsed form of a DDL text (core/docs/ddl-import.md) placed on an ER
// diagram as one change. The server runs it on a body a client built, so every part of the
// payload is checked before anything is written.
#include "DataTypes.h"
#include "EditLimits.h"
#include "ImportPayload.h"
#include "Ops.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace kestrova {
namespace {

// The payload is read in full into the structs below, then each table name a foreign key uses is
// resolved to a new or an existing table, and only after that are records written. All tables go
// in before the first foreign key, because a key may point to a table that comes later in the
// list. A TableRef per table carries the column ids from the one step to the other. These limits
// bound the lists and the names.
constexpr std::size_t kMaxTables = 5000;
constexpr std::size_t kMaxColumns = 1000;
constexpr std::size_t kMaxForeignKeys = 50000;
constexpr std::size_t kMaxNameChars = 128;

// Optional fields tell "not given" from a given value, and importParsed writes only those that are
// set. After readColumn a key column is never nullable, and a dataType that is set is one
// dataType() knows.
struct InColumn {
  std::string name, doc;
  std::optional<int> dataType;
  std::optional<long long> length, scale;
  bool pk = false, nullable = true, unsignedNumber = false;
  std::optional<std::string> defaultValue;
  Json values;           // the texts an ENUM or SET takes; null for none
  bool multiple = false; // SET
  std::optional<std::string> onUpdate; // the value an update writes (MySQL's ON UPDATE CURRENT_TIMESTAMP)
  std::string charset, collation;      // as the database of the DDL names them
  bool binary = false;                 // MySQL's BINARY: the character set's binary collation
};

// After readPayload the list has at least one column and each name is a column of the same table.
// The name may be empty; importParsed then builds one.
struct InIndex {
  std::string name, kind;
  std::vector<std::string> columns;
};

struct InCheck {
  std::string name, expression;
};

struct InTable {
  std::string name, doc;
  std::string charset, collation;
  std::vector<InColumn> columns;
  std::vector<InIndex> indexes;
  std::vector<InCheck> checks;
};

// The two column lists have the same length and are paired by position: columns[i] refers to
// refColumns[i]. The table names are not yet known to exist when this is filled.
struct InForeignKey {
  std::string name, table, refTable, onDelete, onUpdate;
  std::vector<std::string> columns, refColumns;
};

struct Payload {
  std::string dialect; // the dialect the DDL was written in: "postgresql", "mysql", "oracle" or ""
  std::vector<InTable> tables;
  std::vector<InForeignKey> foreignKeys;
};

using payload::bad;
using payload::chars;
using payload::listAt;

// With required set, a missing or empty name is refused; without it both give an empty text. A
// null is refused in either case, because it is present but not a string.
std::string nameAt(const Json& o, const char* key, const std::string& where, bool required = true) {
  if (!o.contains(key)) {
    if (required) bad(where + "." + key);
    return {};
  }
  if (!o[key].is_string()) bad(where + "." + key);
  const std::string name = o[key];
  if (required && name.empty()) refuse(L("이름이 비어 있습니다: {0}", {where}));
  if (chars(name) > kMaxNameChars) refuse(L("이름이 {0}자를 넘습니다: {1}", {std::to_string(kMaxNameChars), where}));
  return name;
}

// Missing and null both give nullopt, while an empty string comes back as a value. There is no
// length limit here: a caller that stores the text has to check it.
std::optional<std::string> textAt(const Json& o, const char* key, const std::string& where) {
  if (!o.contains(key) || o[key].is_null()) return std::nullopt;
  if (!o[key].is_string()) bad(where + "." + key);
  return o[key].get<std::string>();
}

// The fallback stands in for a missing key only; an explicit null is refused.
bool flagAt(const Json& o, const char* key, bool fallback, const std::string& where) {
  if (!o.contains(key)) return fallback;
  if (!o[key].is_boolean()) bad(where + "." + key);
  return o[key].get<bool>();
}

// The bound is inclusive, so with least at 1 a length of 0 is refused, while a scale of 0 passes
// with least at 0. A number written as 10.0 is refused too, since Json holds it as floating point.
std::optional<long long> wholeAt(const Json& o, const char* key, long long least, const std::string& where) {
  if (!o.contains(key) || o[key].is_null()) return std::nullopt;
  if (!o[key].is_number_integer() || o[key].get<long long>() < least) bad(where + "." + key);
  return o[key].get<long long>();
}

// An empty list is refused, which lets importParsed call front() on an index's columns. Callers
// for whom an empty list is fine have to test for it first, as keyNamesAt does.
std::vector<std::string> namesAt(const Json& o, const char* key, const std::string& where) {
  const Json& list = listAt(o, key, where);
  if (list.empty() || list.size() > kMaxListItems) bad(where + "." + key);
  std::vector<std::string> out;
  for (const Json& n : list) {
    if (!n.is_string()) bad(where + "." + key);
    out.push_back(n);
  }
  return out;
}

// A foreign key's columns; none at all makes a relationship drawn as a line only.
std::vector<std::string> keyNamesAt(const Json& o, const char* key, const std::string& where) {
  return listAt(o, key, where).empty() ? std::vector<std::string>() : namesAt(o, key, where);
}

// A missing action gives an empty text, which importParsed leaves out of the record. An empty
// string in the payload is refused, because it is not in the set, and so is lower case.
std::string actionAt(const Json& o, const char* key, const std::string& where) {
  static const std::set<std::string> actions = {"CASCADE", "SET NULL", "SET DEFAULT", "RESTRICT", "NO ACTION"};
  const auto a = textAt(o, key, where);
  if (!a) return {};
  if (!actions.count(*a)) bad(where + "." + key);
  return *a;
}

InColumn readColumn(const Json& c, const std::string& where) {
  if (!c.is_object()) bad(where);
  InColumn out;
  out.name = nameAt(c, "name", where);
  if (c.contains("dataType") && !c["dataType"].is_null()) {
    // A code dataType() does not know is refused here, so later lookups of the same code find
    // their type.
    if (!c["dataType"].is_number_integer() || !dataType(c["dataType"].get<int>())) bad(where + ".dataType");
    out.dataType = c["dataType"].get<int>();
  }
  out.length = wholeAt(c, "length", 1, where);
  out.scale = wholeAt(c, "scale", 0, where);
  out.pk = flagAt(c, "pk", false, where);
  // The key flag has to be read first: a primary key column becomes not nullable whatever the
  // payload says, and its nullable field is then not even looked at.
  out.nullable = !out.pk && flagAt(c, "nullable", true, where);
  // The result is dropped on purpose: the field is not stored, but a value of the wrong type still
  // refuses the payload. The same goes for the column's type and the table's schema below.
  flagAt(c, "identity", false, where);
  out.unsignedNumber = flagAt(c, "unsigned", false, where);
  // Without the key, values stays null, and importParsed takes that null as "no list to write". A
  // list that is given must hold at least one text.
  if (c.contains("values")) {
    out.values = Json::array();
    for (std::string& v : namesAt(c, "values", where)) {
      if (chars(v) > kMaxLineChars) bad(where + ".values");
      out.values.push_back(std::move(v));
    }
  }
  out.multiple = flagAt(c, "multiple", false, where);
  out.onUpdate = textAt(c, "onUpdate", where);
  if (out.onUpdate && chars(*out.onUpdate) > kMaxLineChars) bad(where + ".onUpdate");
  out.charset = nameAt(c, "charset", where, false);
  out.collation = nameAt(c, "collation", where, false);
  out.binary = flagAt(c, "binary", false, where);
  textAt(c, "type", where);
  out.defaultValue = textAt(c, "default", where);
  if (out.defaultValue && chars(*out.defaultValue) > kMaxLineChars) refuse(L("기본값이 너무 깁니다: {0}", {where}));
  out.doc = textAt(c, "doc", where).value_or("");
  // This limit is in bytes, whereas the default value above is measured with chars().
  if (out.doc.size() > kMaxBodyBytes) refuse(L("설명이 너무 깁니다: {0}", {where}));
  return out;
}

// Checks whatever can be decided from the payload alone. Whether a foreign key's tables and
// columns exist is left to importParsed, since they may belong to the model instead.
Payload readPayload(const Json& parsed) {
  if (!parsed.is_object()) bad("parsed");
  Payload p;
  const Json& tables = listAt(parsed, "tables", "parsed");
  if (tables.size() > kMaxTables)
    refuse(L("한 번에 가져올 수 있는 테이블은 {0}개까지입니다: {1}개", {std::to_string(kMaxTables), std::to_string(tables.size())}));
  std::set<std::string> tableNames;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::string where = "tables[" + std::to_string(i) + "]";
    const Json& t = tables[i];
    if (!t.is_object()) bad(where);
    InTable table;
    table.name = nameAt(t, "name", where);
    // The names are compared exactly, so "Users" and "users" are two tables. A repeat is refused,
    // because importParsed keeps one TableRef per name.
    if (!tableNames.insert(table.name).second) refuse(L("같은 이름의 테이블이 두 번 있습니다: {0}", {table.name}));
    table.doc = textAt(t, "doc", where).value_or("");
    if (table.doc.size() > kMaxBodyBytes) refuse(L("설명이 너무 깁니다: {0}", {where}));
    textAt(t, "schema", where);
    table.charset = nameAt(t, "charset", where, false);
    table.collation = nameAt(t, "collation", where, false);
    const Json& columns = listAt(t, "columns", where);
    if (columns.size() > kMaxColumns)
      refuse(L("테이블 {0} 의 열이 {1}개를 넘습니다", {table.name, std::to_string(kMaxColumns)}));
    // Filled from the table's columns before its indexes are read, so that each index column can
    // be checked against it.
    std::set<std::string> columnNames;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      InColumn c = readColumn(columns[k], where + ".columns[" + std::to_string(k) + "]");
      if (!columnNames.insert(c.name).second) refuse(L("같은 이름의 컬럼이 이미 있습니다: {0}", {c.name}));
      table.columns.push_back(std::move(c));
    }
    const Json& indexes = listAt(t, "indexes", where);
    if (indexes.size() > kMaxListItems) bad(where + ".indexes");
    for (std::size_t k = 0; k < indexes.size(); ++k) {
      const std::string at = where + ".indexes[" + std::to_string(k) + "]";
      if (!indexes[k].is_object()) bad(at);
      // The name is optional and a missing kind means a plain index, but the columns are required.
      InIndex index{nameAt(indexes[k], "name", at, false), textAt(indexes[k], "kind", at).value_or("index"),
                    namesAt(indexes[k], "columns", at)};
      if (index.kind != "index" && index.kind != "unique" && index.kind != "constraint") bad(at + ".kind");
      for (const std::string& c : index.columns)
        if (!columnNames.count(c)) refuse(L("인덱스 {0} 의 열 {1} 이(가) 테이블 {2} 에 없습니다", {index.name, c, table.name}));
      table.indexes.push_back(std::move(index));
    }
    const Json& checks = listAt(t, "checks", where);
    if (checks.size() > kMaxListItems) bad(where + ".checks");
    for (std::size_t k = 0; k < checks.size(); ++k) {
      const std::string at = where + ".checks[" + std::to_string(k) + "]";
      if (!checks[k].is_object()) bad(at);
      // A missing expression is turned into an empty text so that one test below refuses both
      // cases.
      InCheck check{nameAt(checks[k], "name", at, false), textAt(checks[k], "expression", at).value_or("")};
      if (check.expression.empty()) bad(at + ".expression");
      if (chars(check.expression) > kMaxLineChars) refuse(L("CHECK 식이 너무 깁니다: {0}", {at}));
      table.checks.push_back(std::move(check));
    }
    p.tables.push_back(std::move(table));
  }
  p.dialect = textAt(parsed, "dialect", "parsed").value_or("");
  if (p.dialect != "" && p.dialect != "postgresql" && p.dialect != "mysql" && p.dialect != "oracle") bad("parsed.dialect");
  const Json& fks = listAt(parsed, "foreignKeys", "parsed");
  if (fks.size() > kMaxForeignKeys) bad("parsed.foreignKeys");
  for (std::size_t i = 0; i < fks.size(); ++i) {
    const std::string where = "foreignKeys[" + std::to_string(i) + "]";
    const Json& f = fks[i];
    if (!f.is_object()) bad(where);
    // Both table names are required while the key's own name is not. The column lists may be
    // empty, but only together, as the length test below sees to.
    InForeignKey fk{nameAt(f, "name", where, false), nameAt(f, "table", where), nameAt(f, "refTable", where),
                    actionAt(f, "onDelete", where), actionAt(f, "onUpdate", where), keyNamesAt(f, "columns", where),
                    keyNamesAt(f, "refColumns", where)};
    // importParsed walks columns and reads refColumns at the same position, so unequal lengths
    // would run past the end.
    if (fk.columns.size() != fk.refColumns.size()) bad(where + ".refColumns");
    p.foreignKeys.push_back(std::move(fk));
  }
  return p;
}

// A table an end of a foreign key names: one of the payload or one the model already has.
struct TableRef {
  // Empty until the table is inserted or looked up; importParsed uses that to load an existing
  // table only once.
  std::string id;
  bool fresh = false;
  std::unordered_map<std::string, std::string> columns; // name → id
  std::vector<std::string> keys;                        // ids of the key columns
};

// The frame of a new box: wide enough for its longest line, tall enough for its columns.
std::pair<double, double> boxSize(const InTable& t) {
  // Each column counts its name plus its type's name and 8 more, or just 4 more without a type. A
  // longest line of 30 gives a width of 32 + 225 = 257, within the bounds of 160 and 420. Three
  // columns make the height 40 + 60 = 100; a table without columns is as tall as one with a single
  // column.
  std::size_t longest = chars(t.name);
  for (const InColumn& c : t.columns) {
    const DataType* type = c.dataType ? dataType(*c.dataType) : nullptr;
    longest = std::max(longest, chars(c.name) + (type ? std::string(type->name).size() + 8 : 4));
  }
  const double w = std::clamp(std::ceil(32 + 7.5 * static_cast<double>(longest)), 160.0, 420.0);
  const double h = 40 + 20 * static_cast<double>(std::max<std::size_t>(1, t.columns.size()));
  return {w, h};
}

// The diagram to place on: an ER diagram, or one that shows tables.
void needErDiagram(const Tx& tx, const std::string& diagram) {
  const Json& d = tx.need(TableId::Diagrams, diagram);
  bool erd = text(d, "type") == "ERDiagram";
  // Only a diagram of another type needs the search through its shapes. One box of a table is
  // enough to accept it.
  if (!erd)
    for (const std::string& id : tx.with(TableId::Shapes, "diagram", diagram)) {
      const Json* s = tx.get(TableId::Shapes, id);
      const Json* e = s ? tx.get(TableId::Elements, text(*s, "element")) : nullptr;
      if (e && text(*e, "type") == kind::Table) erd = true;
    }
  if (!erd) refuse(L("ERD 다이어그램을 연 뒤에 가져올 수 있습니다."));
}

// The client's check before it sends the body: the diagram and the payload, without the placing.
void check(Tx& tx) {
  needErDiagram(tx, tx.text(0));
  readPayload(tx.object(1));
}

// [diagramId, parsed]
void importParsed(Tx& tx) {
  const std::string diagram = tx.text(0);
  needErDiagram(tx, diagram);
  const Payload p = readPayload(tx.object(1));
  const std::string owner = ownerOf(tx, diagram);

  // What the model and the diagram already hold, read before anything is written.
  std::unordered_map<std::string, std::string> existing;
  // Starting at -1 lets the first ++ord give 0 for an owner without elements.
  double ord = -1;
  for (const std::string& id : tx.with(TableId::Elements, "parent", owner)) {
    const Json* e = tx.get(TableId::Elements, id);
    if (!e) continue;
    ord = std::max(ord, number(*e, "ord", -1));
    // emplace keeps the first table met under a name, so a second one of that name in the model is
    // not used.
    if (text(*e, "type") == kind::Table) existing.emplace(text(*e, "name"), id);
  }
  DiagramBoxes shown = boxesOn(tx, diagram);
  double shapeOrd = shown.shapeOrd;
  const double lowest = shown.lowest, left = shown.left;
  const bool boxes = shown.any;
  std::unordered_map<std::string, std::string>& shapeOf = shown.shapeOf; // element → its box here

  // Holds the payload's new tables and the existing tables a foreign key names. The new ones are
  // entered first, still without an id, so the loop over the keys can tell them apart. An existing
  // table no key mentions has no entry.
  std::map<std::string, TableRef> refs;
  for (const InTable& t : p.tables)
    if (!existing.count(t.name)) refs[t.name].fresh = true;
  for (const InForeignKey& fk : p.foreignKeys)
    for (const std::string* end : {&fk.table, &fk.refTable}) {
      if (refs.count(*end) && refs[*end].fresh) continue;
      const auto it = existing.find(*end);
      // A key to a table found neither in the payload nor in the model refuses the whole import,
      // before anything is inserted. A column that cannot be found is treated more mildly below:
      // only that key is left out.
      if (it == existing.end()) refuse(L("외래 키 {0} 가 가리키는 테이블 {1} 을(를) 찾지 못했습니다", {fk.name, *end}));
      TableRef& ref = refs[*end];
      // Another key has already loaded this table's columns.
      if (!ref.id.empty()) continue;
      ref.id = it->second;
      // The existing table's columns are read so that a key between it and a new table can be
      // mapped to ids, and its key columns so that the key can be judged identifying or not.
      for (const Json* c : tx.ordered(TableId::Elements, tx.with(TableId::Elements, "parent", ref.id))) {
        if (text(*c, "type") != kind::Column) continue;
        ref.columns.emplace(text(*c, "name"), text(*c, "id"));
        if (flag(*c, "pk")) ref.keys.push_back(text(*c, "id"));
      }
    }

  // New tables in rows below the lowest box.
  const std::size_t fresh = static_cast<std::size_t>(std::count_if(p.tables.begin(), p.tables.end(), [&](const InTable& t) {
    return !existing.count(t.name);
  }));
  // Counts new tables only: with ten tables of which four exist, the square root of 6 × 1.5 = 9
  // gives 3 per row. The lower bound of 1 covers an import without new tables.
  const std::size_t perRow = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(fresh) * 1.5))));
  double x = boxes ? left : 40, y = boxes ? lowest + 80 : 40, rowHeight = 0;
  std::size_t inRow = 0;
  Json created = Json::array(), skipped = Json::array();
  std::string focusShape, focusElement;
  for (const InTable& t : p.tables) {
    // An existing table is reported and otherwise left alone; its columns are neither compared nor
    // extended.
    if (existing.count(t.name)) {
      skipped.push_back(t.name);
      continue;
    }
    TableRef& ref = refs[t.name];
    ref.id = tx.newId();
    Json table = {{"id", ref.id}, {"type", kind::Table}, {"name", t.name}, {"ord", ++ord}, {"doc", t.doc}};
    if (!owner.empty()) table["parent"] = owner;
    // What the table's words (CHECK expressions, collations) were written for.
    if (!p.dialect.empty()) table["dialect"] = p.dialect;
    if (!t.charset.empty()) table["charset"] = t.charset;
    if (!t.collation.empty()) table["collation"] = t.collation;
    tx.insert(TableId::Elements, std::move(table));
    // One counter runs through columns, indexes and checks, because all of them are children of
    // the table. With three columns numbered 0 to 2, the first index gets 3.
    double columnOrd = 0;
    for (const InColumn& c : t.columns) {
      const std::string id = tx.newId();
      Json column = {{"id", id}, {"type", kind::Column}, {"parent", ref.id}, {"name", c.name}, {"ord", columnOrd++},
                     {"pk", c.pk}, {"nullable", c.nullable}, {"doc", c.doc}};
      if (c.dataType) column["dataType"] = *c.dataType;
      const DataType* type = c.dataType ? dataType(*c.dataType) : nullptr;
      // A length is kept only if the type takes one, and a scale only if a length was given with
      // it. Otherwise the value is dropped without a message.
      if (type && type->length && c.length) column["length"] = *c.length;
      if (type && type->scale && c.length && c.scale) column["scale"] = *c.scale;
      if (c.defaultValue) column["default"] = *c.defaultValue;
      if (c.unsignedNumber) column["unsigned"] = true;
      if (!c.values.is_null()) column["values"] = c.values;
      if (c.multiple) column["multiple"] = true;
      if (c.onUpdate) column["onUpdate"] = *c.onUpdate;
      if (!c.charset.empty()) column["charset"] = c.charset;
      if (!c.collation.empty()) column["collation"] = c.collation;
      if (c.binary) column["binary"] = true;
      tx.insert(TableId::Elements, std::move(column));
      // The foreign keys and this table's indexes find their columns by name here, so the entry
      // must be made before either is written.
      ref.columns.emplace(c.name, id);
      if (c.pk) ref.keys.push_back(id);
    }
    for (const InIndex& index : t.indexes) {
      Json ids = Json::array();
      // at() finds each name, because readPayload refused indexes on columns the table does not
      // have.
      for (const std::string& c : index.columns) ids.push_back(ref.columns.at(c));
      // An index the text left unnamed gets the name PostgreSQL would give it.
      const std::string name = index.name.empty() ? t.name + "_" + index.columns.front() + "_idx" : index.name;
      tx.insert(TableId::Elements, {{"id", tx.newId()}, {"type", "DBIndex"}, {"parent", ref.id}, {"name", name},
                                    {"ord", columnOrd++}, {"kind", index.kind}, {"columns", std::move(ids)}});
    }
    // A CHECK is a constraint of its table, with the expression as read.
    for (const InCheck& check : t.checks)
      tx.insert(TableId::Elements, {{"id", tx.newId()}, {"type", "DBConstraint"}, {"parent", ref.id},
                                    {"name", check.name}, {"ord", columnOrd++}, {"expression", check.expression}});
    const auto [w, h] = boxSize(t);
    // The order matters: y moves down by the finished row's height before that height is reset.
    // With a tallest box of 100 the next row starts 160 lower.
    if (inRow == perRow) x = boxes ? left : 40, y += rowHeight + 60, rowHeight = 0, inRow = 0;
    const std::string shape = tx.newId();
    tx.insert(TableId::Shapes, {{"id", shape}, {"diagram", diagram}, {"element", ref.id}, {"x", x}, {"y", y},
                                {"w", w}, {"h", h}, {"ord", ++shapeOrd}});
    shapeOf[ref.id] = shape;
    if (focusShape.empty()) focusShape = shape, focusElement = ref.id;
    x += w + 60;
    rowHeight = std::max(rowHeight, h);
    ++inRow;
    created.push_back(t.name);
  }

  long long made = 0;
  Json unresolved = Json::array();
  for (const InForeignKey& fk : p.foreignKeys) {
    // Both lookups succeed, since the resolving loop above made an entry for either end or
    // refused.
    const TableRef& child = refs.at(fk.table);
    const TableRef& parent = refs.at(fk.refTable);
    // One new end is enough, so a key from an existing table to a new one is still added.
    if (!child.fresh && !parent.fresh) continue; // both were there before: left as they are
    Json mapping = Json::array();
    // A key without columns is never identifying. Its mapping stays an empty array, which is not
    // the null that marks a failed lookup below.
    bool identifying = !fk.columns.empty();
    for (std::size_t i = 0; i < fk.columns.size(); ++i) {
      const auto c = child.columns.find(fk.columns[i]);
      const auto pc = parent.columns.find(fk.refColumns[i]);
      if (c == child.columns.end() || pc == parent.columns.end()) {
        // A single column not found discards the pairs collected so far, so no key is stored with
        // half its mapping. The null is what the test after the loop looks for.
        mapping = Json();
        break;
      }
      // The key is identifying only if each of its child columns is part of the child's primary
      // key; one column outside it settles the matter.
      identifying = identifying && std::find(child.keys.begin(), child.keys.end(), c->second) != child.keys.end();
      mapping.push_back({{"parentColumn", pc->second}, {"childColumn", c->second}});
    }
    if (mapping.is_null()) {
      // A key without a name is reported under its child table, for example "orders → customers".
      unresolved.push_back((fk.name.empty() ? fk.table : fk.name) + " → " + fk.refTable);
      continue;
    }
    const std::string id = tx.newId();
    // The record runs from the parent to the child, the opposite of how the DDL reads, where the
    // child names the table it refers to. The multiplicities follow that direction: one parent,
    // any number of children.
    Json record = {{"id", id}, {"type", kind::ForeignKey}, {"name", fk.name}, {"ord", ++ord},
                   {"from", parent.id}, {"to", child.id}, {"mapping", std::move(mapping)},
                   {"fromMultiplicity", "1"}, {"toMultiplicity", "0..*"}, {"fromPhrase", ""}, {"toPhrase", ""},
                   {"identifying", identifying}, {"subtype", false}, {"syncToAssociation", 0}, {"dataModel", 1},
                   {"doc", ""}};
    if (!owner.empty()) record["parent"] = owner;
    if (!fk.onDelete.empty()) record["onDelete"] = fk.onDelete;
    if (!fk.onUpdate.empty()) record["onUpdate"] = fk.onUpdate;
    tx.insert(TableId::Elements, std::move(record));
    ++made;
    // An existing table may have no box on this diagram. The key is then stored and counted, but
    // no line is drawn.
    const auto a = shapeOf.find(parent.id), b = shapeOf.find(child.id);
    if (a != shapeOf.end() && b != shapeOf.end())
      tx.insert(TableId::Shapes, {{"id", tx.newId()}, {"diagram", diagram}, {"element", id}, {"from", a->second},
                                  {"to", b->second}, {"points", Json::array()}, {"ord", ++shapeOrd}});
  }
  // With no new table the loop above skipped each key, so nothing has been inserted when this
  // refuses. An empty payload ends here as well.
  if (created.empty() && made == 0)
    refuse(L("새로 넣을 테이블이 없습니다 — 모두 이미 있습니다"));
  // Lets the caller tell what was added from what was left out: existing lists the tables skipped
  // by name, unresolved the keys with a column not found.
  tx.setRest({{"report", {{"created", created}, {"foreignKeys", made}, {"existing", skipped}, {"unresolved", unresolved}}}});
  if (!focusShape.empty()) tx.setFocus(focusShape, focusElement);
  tx.setLabel(L("DDL 가져오기"));
}

} // namespace

void addImportOps(OpTable& ops) { ops["importParsed"] = {importParsed, nullptr, check}; }

} // namespace kestrova
