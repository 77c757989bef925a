#pragma once
// Projects for the SQL and OpenAPI tests, shared by the unit tests and the tests that run the
// generated SQL on real databases (tests/sql).
#include "Kinds.h"
#include "ModelBuilder.h"

#include <string>

namespace kestrova::sqltest {

// Names every dialect has to quote (reserved words, mixed case, spaces, Korean, quote
// characters, text that would end a statement), with relationships of every action, indexes,
// comments and defaults. A table "victim" must still exist after the DDL has run.
inline Model hostileNamesProject() {
  ModelBuilder b("Names");
  const std::string root = b.model("names");
  const std::string diagram = b.diagram("ERDiagram", "names", root);
  auto col = [](const std::string& name, int type, std::optional<long long> length, bool pk, bool nullable) {
    ColumnSpec c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.pk = pk;
    c.nullable = nullable;
    return c;
  };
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
