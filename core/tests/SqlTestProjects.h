#pragma once
// Projects for the SQL and OpenAPI tests, shared by the unit tests and the tests that run the
// generated SQL on real databases (tests/sql).
#include "Kinds.h"
#include "ModelBuilder.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kestrova::sqltest {

inline ColumnSpec col(const std::string& name, int type, std::optional<long long> length = {}, bool pk = false,
                      bool nullable = true, std::optional<long long> scale = {}) {
  ColumnSpec c;
  c.name = name;
  c.type = type;
  c.length = length;
  c.scale = scale;
  c.pk = pk;
  c.nullable = nullable;
  return c;
}

// Names every dialect has to quote (reserved words, mixed case, spaces, Korean, quote
// characters, text that would end a statement), with relationships of every action, indexes,
// comments and defaults. A table "victim" must still exist after the DDL has run.
inline Model hostileNamesProject() {
  ModelBuilder b("Names");
  const std::string root = b.model("names");
  const std::string diagram = b.diagram("ERDiagram", "names", root);
  const std::string victim = b.table(root, "victim", {col("id", 23, {}, true, false)}); // counts by itself
  const std::string order = b.table(root, "order",
                                    {col("select", 1, {}, true, false), col("group", 27, 20, false, false),
                                     col("Mixed Case", 27, 40, false, true), col("number", 2, {}, false, true),
                                     col("user", 27, 30, false, true), col("level", 3, {}, false, true),
                                     col("comment", 15, {}, false, true)});
  const std::string item = b.table(root, "OrderItem", {col("ID", 1, {}, true, false), col("position", 2, {}, false, true)});
  const std::string line = b.table(root, "order line", {col("line no", 1, {}, true, false), col("size", 4, 10, false, true)});
  const std::string customer = b.table(root, "고객", {col("고객번호", 1, {}, true, false), col("이름", 27, 60, false, false)});
  const std::string detail = b.table(root, "주문 상세", {col("상세 번호", 1, {}, true, false)});
  const std::string evil = b.table(root, "x\"; DROP TABLE victim; --",
                                   {col("y`; DROP TABLE victim; --", 1, {}, true, false), col("it's", 27, 10, false, true)});
  const std::string back = b.table(root, "back\\slash", {col("a\\b", 1, {}, true, false)});
  const std::string upper = b.table(root, "UPPER_ONLY", {col("KEY", 1, {}, true, false), col("DESC", 27, 10, false, true)});
  b.table(root, "table", {col("key", 1, {}, true, false)});

  auto set = [&](const std::string& id, const Json& fields) {
    Json record = *b.built().elements.find(id);
    for (const auto& [k, v] : fields.items()) record[k] = v;
    b.built().elements.put(record);
  };
  set(order, {{"doc", "It's a \\ \"doc\"\nwith two lines"}});
  for (const std::string& c : b.columnsOf(order)) {
    const Json& record = *b.built().elements.find(c);
    if (text(record, "name") == "group") set(c, {{"doc", "O'Reilly\\n"}, {"default", "'oob'"}});
  }

  // Relationships with every action; a SET NULL one needs a nullable child column.
  const std::string fk1 = b.foreignKey(order, item);
  set(fk1, {{"name", "order items"}, {"onDelete", "CASCADE"}, {"onUpdate", "SET DEFAULT"}});
  const std::string fk2 = b.foreignKey(customer, detail);
  set(fk2, {{"name", "고객 상세"}, {"onDelete", "SET NULL"}, {"onUpdate", "CASCADE"}});
  for (const std::string& c : b.columnsOf(detail)) {
    const Json& record = *b.built().elements.find(c);
    if (text(record, "name") != "상세 번호") set(c, {{"nullable", true}});
  }
  const std::string fk3 = b.foreignKey(line, evil);
  set(fk3, {{"name", "x\"; DROP TABLE victim; --"}, {"onDelete", "RESTRICT"}, {"onUpdate", "NO ACTION"}});
  const std::string fk4 = b.foreignKey(back, upper);
  set(fk4, {{"name", ""}});

  // Indexes of each kind.
  const auto columnsOf = [&](const std::string& table) { return b.columnsOf(table); };
  b.element("DBIndex", customer, "", {{"kind", "unique"}, {"columns", Json::array({columnsOf(customer)[1]})}});
  b.element("DBIndex", order, "ix order group", {{"kind", "index"}, {"columns", Json::array({columnsOf(order)[1], columnsOf(order)[2]})}});
  b.element("DBIndex", item, "", {{"kind", "constraint"}, {"columns", Json::array({columnsOf(item)[1]})}});

  const std::string view = b.view(root, "order view", "SELECT 1 AS one;");
  double x = 0;
  for (const std::string& t : {victim, order, item, line, customer, detail, evil, back, upper}) {
    b.placeTable(diagram, t, x, 0);
    x += 250;
  }
  b.place(diagram, view, 0, 400, 200, 60);
  return b.built();
}

// Classes and REST resources: a customer resource set linked to its class, an order class
// reached only through an attribute, Korean names and URIs that need cleaning.
inline Model restProject() {
  ModelBuilder b("REST 샘플");
  const std::string root = b.model("api");
  const std::string diagram = b.diagram("ClassDiagram", "REST 서비스", root);
  const std::string other = b.diagram("ClassDiagram", "기타", root);
  const std::string customer = b.element(kind::Class, root, "Customer", {{"doc", "A buyer"}});
  b.element(kind::Attribute, customer, "id", {{"dataType", "long"}});
  b.element(kind::Attribute, customer, "email", {{"dataType", "String"}});
  b.element(kind::Attribute, customer, "orders", {{"dataType", "List<Order>"}});
  b.element(kind::Attribute, customer, "joined", {{"dataType", "LocalDate"}});
  const std::string order = b.element(kind::Class, root, "Order");
  b.element(kind::Attribute, order, "total", {{"dataType", "BigDecimal"}});
  b.element(kind::Attribute, order, "lines", {{"dataType", "OrderLine[]"}});
  const std::string lineClass = b.element(kind::Class, root, "OrderLine");
  b.element(kind::Attribute, lineClass, "qty", {{"dataType", "int"}});
  const std::string korean = b.element(kind::Class, root, "고객 정보");
  b.element(kind::Attribute, korean, "이름", {{"dataType", "string"}});

  auto resource = [&](const std::string& name, const std::string& method, const std::string& uri,
                      const std::string& summary) {
    return b.element("RestResource", root, name, {{"method", method}, {"uri", uri}, {"summary", summary}});
  };
  const std::string list = resource("list customers", "GET", "/customers", "고객 목록");
  const std::string create = resource("create customer", "POST", "customers", "");
  const std::string read = resource("read customer", "GET", "/customers/{id}", "One: customer");
  const std::string remove = resource("delete customer", "DELETE", "/customers/{id}", "");
  const std::string twice = resource("nested", "patch", "/a/{id}/b/{id}?x=1", "- starts with a dash");
  const std::string odd = resource("odd", "FETCH", "/odd path/{/x}", "");
  const std::string koreanRes = resource("한글", "PUT", "/고객/{번호}", "yes");
  for (const std::string& r : {list, create, read})
    b.element(kind::Association, root, "", {{"from", r}, {"to", customer}});
  b.element(kind::Association, root, "", {{"from", korean}, {"to", koreanRes}});

  double x = 0;
  for (const std::string& e : {customer, korean, list, create, read, remove, twice, odd, koreanRes}) {
    b.place(diagram, e, x, 0, 160, 80);
    x += 200;
  }
  b.place(other, order, 0, 0, 160, 80);
  return b.built();
}

} // namespace kestrova::sqltest

namespace kestrova::sqltest {

// Names of the fault models: plain, or (for the model that holds every fault at once) reserved
// words, mixed case, spaces and Korean. Long names stay long either way.
struct FaultNames {
  bool hostile = false;
  size_t tables = 0;
  std::string table(const std::string& plain) {
    static const char* const names[] = {"order", "Select Me", "user", "주문 상세", "Group By", "table", "고객",
                                        "desc", "Mixed Case", "from where", "KEY", "값 목록", "level", "number",
                                        "index", "comment", "Check", "거래 내역", "limit", "Value Set", "sequence"};
    if (!hostile) return plain;
    if (plain.size() > 40) return "Order " + plain;
    const size_t i = tables++;
    const std::string name = names[i % std::size(names)];
    return i < std::size(names) ? name : name + " " + std::to_string(i);
  }
  std::string column(const std::string& plain) const {
    static const std::map<std::string, std::string> names = {
        {"id", "select"}, {"name", "Group"}, {"seq", "순번"}, {"a", "from"}, {"code", "Where Clause"},
        {"body", "comment"}, {"at", "timestamp"}, {"flag", "check"}, {"amount", "금액 합계"}, {"n", "Number N"}};
    if (!hostile) return plain;
    const auto it = names.find(plain);
    return it != names.end() ? it->second : plain.size() > 40 ? plain : "Col " + plain;
  }
};

struct FaultProject {
  const char* name;
  Model model;
};

namespace fault {

inline void set(ModelBuilder& b, const std::string& id, const Json& fields) {
  Json record = *b.built().elements.find(id);
  for (const auto& [k, v] : fields.items()) record[k] = v;
  b.built().elements.put(record);
}

inline std::string columnNamed(ModelBuilder& b, const std::string& table, const std::string& name) {
  for (const std::string& c : b.columnsOf(table))
    if (text(*b.built().elements.find(c), "name") == name) return c;
  return {};
}

// Keys that count (SERIAL, BIGSERIAL) referenced by other tables; the relationship copies the
// counting type into the child, as models made before the fix hold it.
inline void countingKeysReferenced(ModelBuilder& b, const std::string& root, FaultNames& n) {
  const std::string serial = b.table(root, n.table("serial_parent"), {col(n.column("id"), 22, {}, true, false), col(n.column("name"), 27, 20, false, true)});
  const std::string big = b.table(root, n.table("bigserial_parent"), {col(n.column("id"), 23, {}, true, false)});
  const std::string child = b.table(root, n.table("serial_child"), {col(n.column("id"), 1, {}, true, false)});
  const std::string identifying = b.table(root, n.table("serial_identified"), {col(n.column("n"), 2, {}, true, false)});
  b.foreignKey(serial, child);
  b.foreignKey(big, child);
  b.foreignKey(serial, identifying, true);
}

// Long text and binary keys, referenced, and long text columns in an index and a unique one.
inline void lobKeys(ModelBuilder& b, const std::string& root, FaultNames& n) {
  const std::string text = b.table(root, n.table("text_parent"), {col(n.column("code"), 15, {}, true, false), col(n.column("body"), 15, {}, false, true)});
  const std::string blob = b.table(root, n.table("blob_parent"), {col(n.column("id"), 17, {}, true, false)});
  const std::string child = b.table(root, n.table("lob_child"), {col(n.column("id"), 1, {}, true, false)});
  b.foreignKey(text, child);
  b.foreignKey(blob, child);
  b.column(text, col(n.column("summary"), 15));
  b.element("DBIndex", text, "", {{"kind", "index"}, {"columns", Json::array({b.columnsOf(text)[1]})}});
  b.element("DBIndex", text, "", {{"kind", "unique"}, {"columns", Json::array({b.columnsOf(text)[2]})}});
}

// A two-column key referenced through a mapping stored in the other order.
inline void compositeKeys(ModelBuilder& b, const std::string& root, FaultNames& n) {
  const std::string parent = b.table(root, n.table("composite_parent"),
                                     {col(n.column("region"), 27, 10, true, false), col(n.column("number"), 2, {}, true, false),
                                      col(n.column("name"), 27, 20, false, true)});
  const std::string child = b.table(root, n.table("composite_child"), {col(n.column("id"), 1, {}, true, false)});
  const std::string fk = b.foreignKey(parent, child);
  Json mapping = b.built().elements.find(fk)->at("mapping");
  std::reverse(mapping.begin(), mapping.end());
  set(b, fk, {{"mapping", mapping}});
}

// Names past every database's limit (PostgreSQL counts 63 bytes, MySQL 64 characters), sharing
// long prefixes, in Latin and in Korean letters.
inline void longNames(ModelBuilder& b, const std::string& root, FaultNames& n) {
  const std::string prefix = "customer_order_history_with_every_line_item_and_its_shipment_";
  std::string korean;
  for (int i = 0; i < 22; ++i) korean += "주문";
  const std::string a = b.table(root, n.table(prefix + "first_table"),
                                {col(n.column("id"), 1, {}, true, false), col(prefix + "first_column", 27, 10, false, true),
                                 col(prefix + "second_column", 27, 10, false, true)});
  const std::string c = b.table(root, n.table(prefix + "second_table"), {col(n.column("id"), 1, {}, true, false)});
  const std::string k = b.table(root, n.table(korean + " 고객 테이블"), {col(korean + " 번호", 1, {}, true, false)});
  b.foreignKey(a, c);
  b.foreignKey(k, c);
  b.view(root, prefix + "view_of_everything", "SELECT 1 AS one");
  b.element("DBIndex", a, prefix + "index_on_the_first_column", {{"kind", "index"}, {"columns", Json::array({b.columnsOf(a)[1]})}});
}

inline void scaleWithoutPrecision(ModelBuilder& b, const std::string& root, FaultNames& n) {
  b.table(root, n.table("prices"), {col(n.column("id"), 1, {}, true, false), col(n.column("amount"), 4, {}, false, true, 2),
                                    col(n.column("rate"), 5, {}, false, true, 3)});
}

// Counting columns that are not a key of their own: the second column of a key, a nullable
// column beside the key, and a second counting column.
inline void countingBesideTheKey(ModelBuilder& b, const std::string& root, FaultNames& n) {
  b.table(root, n.table("counted_pair"), {col(n.column("a"), 2, {}, true, false), col(n.column("seq"), 22, {}, true, false)});
  b.table(root, n.table("counted_extra"), {col(n.column("id"), 1, {}, true, false), col(n.column("seq"), 22, {}, false, true)});
  b.table(root, n.table("two_counters"), {col(n.column("id"), 23, {}, true, false), col(n.column("seq"), 22, {}, false, false)});
}

// SET NULL on a column that must not be null (on delete and on update), beside one that may.
inline void setNullOnNotNull(ModelBuilder& b, const std::string& root, FaultNames& n) {
  const std::string parent = b.table(root, n.table("null_parent"), {col(n.column("id"), 1, {}, true, false)});
  const std::string other = b.table(root, n.table("null_other"), {col(n.column("id"), 1, {}, true, false)});
  const std::string child = b.table(root, n.table("null_child"), {col(n.column("id"), 1, {}, true, false)});
  set(b, b.foreignKey(parent, child), {{"onDelete", "SET NULL"}, {"onUpdate", "SET NULL"}});
  const std::string fine = b.foreignKey(other, child);
  set(b, fine, {{"onDelete", "SET NULL"}, {"onUpdate", "CASCADE"}});
  set(b, b.built().elements.find(fine)->at("mapping")[0].at("childColumn").get<std::string>(), {{"nullable", true}});
}

inline void defaultOnCounting(ModelBuilder& b, const std::string& root, FaultNames& n) {
  const std::string t = b.table(root, n.table("counted_default"), {col(n.column("id"), 22, {}, true, false), col(n.column("n"), 2, {}, false, true)});
  set(b, b.columnsOf(t)[0], {{"default", "1"}});
  set(b, b.columnsOf(t)[1], {{"default", "42"}});
}

// What a database writes otherwise: a time zone MySQL cannot keep, a column without a type,
// ON UPDATE that Oracle lacks, SET DEFAULT that MySQL lacks, a boolean default Oracle cannot hold.
inline void silentChanges(ModelBuilder& b, const std::string& root, FaultNames& n) {
  const std::string parent = b.table(root, n.table("plain_parent"), {col(n.column("id"), 1, {}, true, false)});
  const std::string t = b.table(root, n.table("changed"),
                                {col(n.column("id"), 1, {}, true, false), col(n.column("at"), 12, {}, false, true), col(n.column("untyped"), 0, {}, false, true),
                                 col(n.column("flag"), 8, {}, false, true)});
  set(b, b.columnsOf(t)[3], {{"default", "true"}});
  const std::string fk = b.foreignKey(parent, t);
  set(b, fk, {{"onDelete", "SET DEFAULT"}, {"onUpdate", "CASCADE"}});
}

} // namespace fault

// One model per fault the generated SQL once had, and one with all of them and hostile names.
inline std::vector<FaultProject> faultProjects() {
  using Part = void (*)(ModelBuilder&, const std::string&, FaultNames&);
  const std::pair<const char*, Part> parts[] = {
      {"counting keys referenced", fault::countingKeysReferenced},
      {"long text and binary keys", fault::lobKeys},
      {"composite keys", fault::compositeKeys},
      {"long names", fault::longNames},
      {"scale without precision", fault::scaleWithoutPrecision},
      {"counting beside the key", fault::countingBesideTheKey},
      {"SET NULL on NOT NULL", fault::setNullOnNotNull},
      {"default on counting", fault::defaultOnCounting},
      {"silent changes", fault::silentChanges},
  };
  std::vector<FaultProject> out;
  for (const auto& [name, part] : parts) {
    ModelBuilder b(name);
    FaultNames names;
    part(b, b.model("m"), names);
    out.push_back({name, b.built()});
  }
  ModelBuilder all("everything");
  const std::string root = all.model("m");
  FaultNames hostile{true};
  for (const auto& [name, part] : parts) part(all, root, hostile);
  out.push_back({"everything, hostile names", all.built()});
  return out;
}

// Relationships of each child multiplicity from one parent: "0..1" (passport) and "1" (badge) allow
// one child row per person, "0..*" (visit) many; a one-to-one child whose key is the reference
// (profile) or that has a unique index on it already (desk) needs nothing more.
inline Model oneToOneProject() {
  ModelBuilder b("one to one");
  const std::string root = b.model("m");
  const std::string person = b.table(root, "person", {col("id", 1, {}, true, false)});
  const auto child = [&](const char* name, const char* many, bool identifying, bool ownKey) {
    const std::string t = b.table(root, name, ownKey ? std::vector<ColumnSpec>{col("id", 1, {}, true, false)} : std::vector<ColumnSpec>{});
    const std::string fk = b.foreignKey(person, t, identifying);
    Json record = *b.built().elements.find(fk);
    record["toMultiplicity"] = many;
    b.built().elements.put(record);
    return t;
  };
  child("passport", "0..1", false, true);
  child("badge", "1", false, true);
  child("visit", "0..*", false, true);
  child("profile", "0..1", true, false);
  const std::string desk = child("desk", "0..1", false, true);
  b.element("DBIndex", desk, "desk_person", {{"kind", "unique"}, {"columns", Json::array({b.columnsOf(desk)[1]})}});
  return b.built();
}

} // namespace kestrova::sqltest
