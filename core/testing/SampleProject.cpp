#include "SampleProject.h"

#include "DataTypes.h"
#include "Kinds.h"
#include "ModelBuilder.h"

#include <cctype>
#include <map>
#include <string>

namespace kestrova {
namespace {

using Cols = std::vector<ColumnSpec>;

// Column types written as in SQL: "varchar(255)", "decimal(12,2)", "bigint".
ColumnSpec typed(const std::string& name, const std::string& sql, bool pk, bool nullable) {
  ColumnSpec c;
  c.name = name;
  c.pk = pk;
  c.nullable = nullable;
  std::string base = sql;
  const auto open = sql.find('(');
  if (open != std::string::npos) {
    base = sql.substr(0, open);
    const std::string inner = sql.substr(open + 1, sql.find(')') - open - 1);
    const auto comma = inner.find(',');
    c.length = std::stoll(inner.substr(0, comma));
    if (comma != std::string::npos) c.scale = std::stoll(inner.substr(comma + 1));
  }
  for (char& ch : base) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  c.type = 0;
  for (const DataType& t : dataTypes())
    if (base == t.name) c.type = t.code;
  return c;
}
ColumnSpec key(const std::string& name) { return typed(name, "bigint", true, false); }
ColumnSpec req(const std::string& name, const std::string& type) { return typed(name, type, false, false); }
ColumnSpec opt(const std::string& name, const std::string& type) { return typed(name, type, false, true); }

struct TableDef {
  const char* name;
  Cols columns;
};

const std::vector<TableDef>& shopTables() {
  static const std::vector<TableDef> defs = {
      {"customer", {key("id"), req("email", "varchar(255)"), req("full_name", "varchar(120)"), opt("phone", "varchar(40)"), req("created_at", "timestamp")}},
      {"address", {key("id"), req("line1", "varchar(200)"), opt("line2", "varchar(200)"), req("city", "varchar(80)"), req("postal_code", "varchar(20)")}},
      {"country", {key("id"), req("code", "char(2)"), req("name", "varchar(80)")}},
      {"category", {key("id"), req("name", "varchar(80)"), opt("description", "text")}},
      {"product", {key("id"), req("sku", "varchar(40)"), req("name", "varchar(200)"), req("price", "decimal(12,2)"), opt("description", "text")}},
      {"product_image", {key("id"), req("url", "varchar(400)"), req("position", "integer")}},
      {"supplier", {key("id"), req("name", "varchar(200)"), opt("contact_email", "varchar(255)")}},
      {"warehouse", {key("id"), req("name", "varchar(120)"), req("capacity", "integer")}},
      {"stock", {key("id"), req("quantity", "integer"), req("updated_at", "timestamp")}},
      {"purchase_order", {key("id"), req("ordered_at", "timestamp"), req("status", "varchar(20)")}},
      {"purchase_line", {key("id"), req("quantity", "integer"), req("unit_cost", "decimal(12,2)")}},
      {"cart", {key("id"), req("created_at", "timestamp")}},
      {"cart_item", {key("id"), req("quantity", "integer")}},
      {"orders", {key("id"), req("placed_at", "timestamp"), req("status", "varchar(20)"), req("total", "decimal(12,2)")}},
      {"order_item", {key("id"), req("quantity", "integer"), req("unit_price", "decimal(12,2)")}},
      {"payment", {key("id"), req("amount", "decimal(12,2)"), req("paid_at", "timestamp"), req("method", "varchar(20)")}},
      {"refund", {key("id"), req("amount", "decimal(12,2)"), opt("reason", "text")}},
      {"shipment", {key("id"), opt("shipped_at", "timestamp"), opt("tracking_no", "varchar(60)")}},
      {"carrier", {key("id"), req("name", "varchar(80)")}},
      {"invoice", {key("id"), req("number", "varchar(40)"), req("issued_at", "timestamp")}},
      {"coupon", {key("id"), req("code", "varchar(40)"), req("discount", "decimal(5,2)"), opt("expires_at", "timestamp")}},
      {"coupon_use", {key("id"), req("used_at", "timestamp")}},
      {"review", {key("id"), req("rating", "smallint"), opt("body", "text")}},
      {"wishlist", {key("id"), req("name", "varchar(80)")}},
      {"wishlist_item", {key("id"), req("added_at", "timestamp")}},
      {"employee", {key("id"), req("name", "varchar(120)"), req("role", "varchar(40)")}},
      {"department", {key("id"), req("name", "varchar(80)")}},
      {"support_ticket", {key("id"), req("subject", "varchar(200)"), req("opened_at", "timestamp"), req("status", "varchar(20)")}},
      {"ticket_message", {key("id"), req("body", "text"), req("sent_at", "timestamp")}},
      {"tax_rate", {key("id"), req("region", "varchar(40)"), req("rate", "decimal(5,4)")}},
      {"price_history", {key("id"), req("price", "decimal(12,2)"), req("valid_from", "timestamp")}},
      {"audit_log", {key("id"), req("action", "varchar(40)"), req("at", "timestamp"), opt("detail", "text")}},
  };
  return defs;
}

// parent -> child: the child holds the foreign key.
const std::vector<std::pair<const char*, const char*>>& shopLinks() {
  static const std::vector<std::pair<const char*, const char*>> links = {
      {"customer", "address"}, {"country", "address"}, {"category", "product"}, {"product", "product_image"},
      {"supplier", "purchase_order"}, {"purchase_order", "purchase_line"}, {"product", "purchase_line"},
      {"warehouse", "stock"}, {"product", "stock"}, {"customer", "cart"}, {"cart", "cart_item"},
      {"product", "cart_item"}, {"customer", "orders"}, {"orders", "order_item"}, {"product", "order_item"},
      {"orders", "payment"}, {"payment", "refund"}, {"orders", "shipment"}, {"carrier", "shipment"},
      {"orders", "invoice"}, {"coupon", "coupon_use"}, {"orders", "coupon_use"}, {"product", "review"},
      {"customer", "review"}, {"customer", "wishlist"}, {"wishlist", "wishlist_item"},
      {"product", "wishlist_item"}, {"department", "employee"}, {"customer", "support_ticket"},
      {"employee", "support_ticket"}, {"support_ticket", "ticket_message"}, {"country", "tax_rate"},
      {"product", "price_history"}, {"employee", "audit_log"},
  };
  return links;
}

void addErPart(ModelBuilder& b, const std::string& root) {
  const std::string data = b.package("데이터", root);
  const std::string diagram = b.diagram("ERDiagram", "주문 관리", data);
  std::map<std::string, std::string> tables, shapes;
  int i = 0;
  for (const TableDef& t : shopTables()) tables[t.name] = b.table(data, t.name, t.columns);
  std::map<std::string, std::string> foreignKeys;
  for (const auto& [parent, child] : shopLinks())
    foreignKeys[std::string(parent) + ">" + child] = b.foreignKey(tables[parent], tables[child]);
  for (const TableDef& t : shopTables()) {
    shapes[t.name] = b.placeTable(diagram, tables[t.name], 40 + (i % 8) * 260, 40 + (i / 8) * 300);
    ++i;
  }
  for (const auto& [parent, child] : shopLinks())
    b.line(diagram, foreignKeys[std::string(parent) + ">" + child], shapes[parent], shapes[child]);
  const std::string view = b.view(data, "order_summary",
                                  "SELECT o.id, c.email, o.total FROM orders o JOIN customer c ON c.id = o.customer_id");
  b.place(diagram, view, 40, 1300, 220, 80);
  const std::string note = b.note(data, "주문과 결제 흐름의 핵심 테이블입니다.");
  b.place(diagram, note, 320, 1300, 240, 60);
}

void addClassPart(ModelBuilder& b, const std::string& root) {
  const std::string domain = b.package("도메인", root);
  const std::string diagram = b.diagram("ClassDiagram", "도메인 클래스", domain);
  const std::string customer = b.element(kind::Class, domain, "Customer");
  b.element(kind::Attribute, customer, "email", {{"dataType", "String"}, {"visibility", "private"}});
  b.element(kind::Operation, customer, "placeOrder", {{"returnType", "Order"}, {"visibility", "public"}});
  const std::string order = b.element(kind::Class, domain, "Order");
  b.element(kind::Attribute, order, "total", {{"dataType", "BigDecimal"}, {"visibility", "private"}});
  const std::string places = b.element(kind::Association, domain, "places",
                                       {{"from", customer}, {"to", order}, {"fromMultiplicity", "1"}, {"toMultiplicity", "*"}});
  const std::string sc = b.place(diagram, customer, 40, 40, 180, 90);
  const std::string so = b.place(diagram, order, 320, 40, 180, 70);
  b.line(diagram, places, sc, so);
}

void addC4Part(ModelBuilder& b, const std::string& root) {
  const std::string arch = b.package("아키텍처", root);
  const std::string diagram = b.diagram("C4modelSystemContextDiagram", "쇼핑몰 컨텍스트", arch);
  const std::string shopper = b.element(kind::C4Person, arch, "Shopper", {{"description", "Buys products online"}});
  const std::string shop = b.element(kind::C4System, arch, "Shop", {{"description", "Sells products"}});
  const std::string uses = b.element(kind::C4Relationship, arch, "Uses", {{"from", shopper}, {"to", shop}, {"technology", "HTTPS"}});
  const std::string sp = b.place(diagram, shopper, 40, 40, 160, 160);
  const std::string ss = b.place(diagram, shop, 340, 60, 200, 120);
  b.line(diagram, uses, sp, ss);
}

} // namespace

Model sampleProject() {
  ModelBuilder b("Kestrova 샘플 쇼핑몰");
  const std::string root = b.model("쇼핑몰");
  addErPart(b, root);
  addClassPart(b, root);
  addC4Part(b, root);
  return b.built();
}

Model generatedProject(int tables) {
  ModelBuilder b("Generated " + std::to_string(tables), "PostgreSQL");
  const std::string root = b.model("Generated");
  const std::string diagram = b.diagram("ERDiagram", "All tables", root);
  std::vector<std::string> ids, shapes;
  for (int i = 0; i < tables; ++i) {
    const std::string n = "t" + std::to_string(i);
    ids.push_back(b.table(root, n,
                          {key("id"), req("name", "varchar(120)"), opt("note", "text"), req("amount", "decimal(12,2)"),
                           req("created_at", "timestamp"), opt("flag", "boolean")}));
  }
  std::vector<std::pair<size_t, std::string>> keys;
  for (size_t i = 1; i < ids.size(); ++i) keys.emplace_back(i, b.foreignKey(ids[(i - 1) / 2], ids[i]));
  const int perRow = 40;
  for (size_t i = 0; i < ids.size(); ++i)
    shapes.push_back(b.placeTable(diagram, ids[i], 40 + static_cast<double>(i % perRow) * 260,
                                  40 + static_cast<double>(i / perRow) * 260));
  for (const auto& [child, fk] : keys) b.line(diagram, fk, shapes[(child - 1) / 2], shapes[child]);
  return b.built();
}

} // namespace kestrova
