/*
 * Builds two models through ModelBuilder: a web shop with many kinds of diagram, and a plain ER
 * model with as many tables as asked for. The shop is made by one function per subject, each
 * adding a package under the root model and filling it with elements and diagrams. Tables and
 * their links come from two static lists, while most other diagrams are described as boxes and
 * links that Sketch turns into elements, shapes and lines. Elements must exist before they are
 * placed, and shapes before lines join them. Ids follow creation order, so the order of calls is
 * part of the result.
 */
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
  // For "decimal(12,2)" the base is "decimal", length 12 and scale 2; for "bigint" there is no
  // bracket, and both stay unset.
  ColumnSpec c;
  c.name = name;
  c.pk = pk;
  c.nullable = nullable;
  std::string base = sql;
  const auto open = sql.find('(');
  if (open != std::string::npos) {
    base = sql.substr(0, open);
    // Takes what lies between the brackets. In "varchar(255)" they are at 7 and 11, so 11 - 7 - 1
    // = 3 characters are kept. The text must be numeric, since std::stoll throws otherwise.
    const std::string inner = sql.substr(open + 1, sql.find(')') - open - 1);
    const auto comma = inner.find(',');
    // Without a comma, find gives npos and substr(0, npos) is the whole text, so one line serves
    // both forms.
    c.length = std::stoll(inner.substr(0, comma));
    if (comma != std::string::npos) c.scale = std::stoll(inner.substr(comma + 1));
  }
  // The names in dataTypes() are compared exactly, so the base is put in capitals first. The cast
  // to unsigned char is needed because toupper is undefined for negative values.
  for (char& ch : base) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Replaces the default code of ColumnSpec, so a name that isn't in the list ends up as 0 and not
  // as the default type.
  c.type = 0;
  for (const DataType& t : dataTypes())
    if (base == t.name) c.type = t.code;
  return c;
}
// Three shorthands keep the table lists readable: key is a bigint primary key, req a column that
// must have a value, opt one that may be null.
ColumnSpec key(const std::string& name) { return typed(name, "bigint", true, false); }
ColumnSpec req(const std::string& name, const std::string& type) { return typed(name, type, false, false); }
ColumnSpec opt(const std::string& name, const std::string& type) { return typed(name, type, false, true); }

// Foreign-key columns aren't listed here; they are added to the child when the link is made.
struct TableDef {
  const char* name;
  Cols columns;
};

// The order counts twice: it sets the order in which tables get their ids and their place in the
// grid of the ER diagram. The list is built on the first call and lives until the program ends, so
// references to it stay valid.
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
  // Both names must be spelled as in shopTables(): they are looked up with operator[], which gives
  // an empty id for an unknown name instead of failing. A pair may appear only once, as it is also
  // the key its relationship is stored under.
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

// One diagram drawn from a short description: boxes by key, then lines between them.
struct Box_ {
  // The key is a name for use inside one Sketch, by which links and later calls find the box; it
  // isn't stored in the model.
  const char* key;
  const char* type;
  const char* name;
  double x, y, w, h;
  // Fields of the element itself, not of its shape, such as a description or a method.
  Json props = Json::object();
};
// The ends are keys of boxes in the same Sketch, not ids. A link needs no name; props carries the
// fields special to its type, such as a guard or a multiplicity.
struct Link {
  const char* type;
  const char* from;
  const char* to;
  const char* name = "";
  Json props = Json::object();
};

// Holds one diagram while it is being drawn, and keeps for each key both an element id and a shape
// id. Boxes must be added before the links and messages that name them, because the lookups use
// at(), which throws std::out_of_range for an unknown key. The elements it makes belong to the
// owner, even when one box is drawn around another.
class Sketch {
public:
  Sketch(ModelBuilder& b, const std::string& owner, const char* type, const char* name)
      : b_(b), owner_(owner), diagram_(b.diagram(type, name, owner)) {}
  // More on a diagram that is already there.
  Sketch(ModelBuilder& b, const std::string& owner, const std::string& diagram) : b_(b), owner_(owner), diagram_(diagram) {}

  // Elements and shapes are created in list order, which fixes their ids. A key used twice would
  // leave both boxes in the model, but later lookups would find only the second.
  Sketch& boxes(const std::vector<Box_>& boxes) {
    for (const Box_& x : boxes) {
      elements_[x.key] = b_.element(x.type, owner_, x.name, x.props);
      shapes_[x.key] = b_.place(diagram_, elements_[x.key], x.x, x.y, x.w, x.h);
    }
    return *this;
  }
  Sketch& links(const std::vector<Link>& links) {
    for (const Link& l : links) {
      Json props = l.props;
      // The element records its ends as element ids, while the line drawn for it takes shape ids,
      // hence the two maps. These two fields replace any "from" or "to" already in props.
      props["from"] = elements_.at(l.from);
      props["to"] = elements_.at(l.to);
      lines_.push_back(b_.line(diagram_, b_.element(l.type, owner_, l.name, props), shapes_.at(l.from), shapes_.at(l.to)));
    }
    return *this;
  }
  // A message at height y: level between the two lifelines' centres.
  Sketch& message(const char* from, const char* to, const char* name, const char* sort, double y, Json more = Json::object()) {
    // The sort and both ends are written last, so they win over the same fields in more.
    more.update({{"sort", sort}, {"from", elements_.at(from)}, {"to", elements_.at(to)}});
    const std::string e = b_.element("Message", owner_, name, more);
    // The prefix keeps messages apart from boxes in the shared map and lets a later reply find the
    // message it answers. Two messages with the same name would share one entry, the later
    // replacing the earlier.
    elements_[std::string("msg:") + name] = e;
    const std::string id = b_.line(diagram_, e, shapes_.at(from), shapes_.at(to));
    // Works on a copy of the line's record, which has to be put back before the new points count.
    Json s = *b_.built().shapes.find(id);
    // Half the width is added to the left edge. A lifeline at x 40 and 120 wide has its centre at
    // 100, one at 240 and 140 wide at 310, so a message at height 110 runs from (100, 110) to
    // (310, 110).
    const auto centre = [&](const char* k) {
      const Json& box = *b_.built().shapes.find(shapes_.at(k));
      return box["x"].get<double>() + box["w"].get<double>() / 2;
    };
    s["points"] = Json::array({Json::array({centre(from), y}), Json::array({centre(to), y})});
    b_.built().shapes.put(s);
    return *this;
  }
  const std::string& element(const std::string& key) const { return elements_.at(key); }
  const std::string& diagram() const { return diagram_; }

private:
  // Only a reference, so the builder has to outlive the Sketch.
  ModelBuilder& b_;
  std::string owner_, diagram_;
  // The maps share their box keys, but elements_ also holds the messages.
  std::map<std::string, std::string> elements_, shapes_;
  std::vector<std::string> lines_;
};

// Database objects beside the tables, on an ER diagram of their own.
void addDatabaseExtras(ModelBuilder& b, const std::string& root) {
  // The objects get a package of their own, so they stay out of the one that holds the shop's
  // tables.
  const std::string pkg = b.package("데이터베이스 객체", root);
  Sketch s(b, pkg, "ERDiagram", "저장 프로시저와 규칙");
  // Heights below are offsets from this value, so the whole drawing moves with it. The subject
  // area spans 20 to 440, and the lowest box, the decision table, ends at 410.
  const double y = 20;
  s.boxes({{"area", "SubjectArea", "Auditing", 20, y, 900, 420},
           {"procs", "DBStoredProcedureContainer", "PROCEDURES", 60, y + 50, 220, 100},
           {"trig", "DBTriggerContainer", "TRIGGERS", 60, y + 200, 220, 80},
           {"rs", "DBStoredProcedureResultSet", "order_totals", 340, y + 50, 220, 100},
           {"seq", "DBSequence", "order_seq", 340, y + 200, 150, 64, {{"start", 1000}, {"increment", 1}}},
           {"rest", "RestResource", "orders", 620, y + 50, 240, 80, {{"method", "GET"}, {"uri", "/orders"}, {"summary", "주문 목록"}}},
           {"rule", "BusinessRule", "Refund limit", 620, y + 200, 240, 90, {{"text", "Refunds over 500 need approval."}}},
           {"con", "DBConstraint", "positive_total", 60, y + 320, 240, 60, {{"expression", "total >= 0"}}},
           {"dt", "DecisionTable", "Shipping fee", 340, y + 290, 240, 100,
            {{"conditions", Json::array({"total > 50"})}, {"actions", Json::array({"free shipping"})},
             {"rules", Json::array({"Rule1"})}, {"cells", Json::array({Json::array({"Y"}), Json::array({"X"})})}}}});
  // Procedures and triggers are children of their container element rather than of the package.
  // They are not placed, so they have no shapes of their own. The result set is named by its
  // element id, so its box has to exist already.
  b.element("DBStoredProcedure", s.element("procs"), "place_order",
            {{"procedureType", 0}, {"parameters", Json::array({{{"id", "pp1"}, {"name", "cart_id"}, {"kind", 0}, {"type", "bigint"}}})},
             {"createStatement", ""}, {"comment", ""}, {"resultSet", s.element("rs")}});
  b.element("DBStoredProcedure", s.element("procs"), "refund_payment", {{"procedureType", 0}, {"parameters", Json::array()}});
  b.element("DBTrigger", s.element("trig"), "audit_orders", {{"createStatement", "CREATE TRIGGER audit_orders ..."}});
  // A result set takes columns the same way a table does, with its id as the parent.
  b.column(s.element("rs"), req("order_id", "bigint"));
  b.column(s.element("rs"), req("total", "decimal(12,2)"));
  s.links({{"DBDependency", "procs", "rs"}, {"DBDependency", "trig", "seq"}});
}

// Works in passes that can't be swapped freely: tables, then relationships, then frames, then
// lines. Each pass uses ids the ones before it made.
void addErPart(ModelBuilder& b, const std::string& root) {
  const std::string data = b.package("데이터", root);
  const std::string diagram = b.diagram("ERDiagram", "주문 관리", data);
  std::map<std::string, std::string> tables, shapes;
  int i = 0;
  // The whole list is created first because a link may name a table that comes later in it, as
  // country does for address.
  for (const TableDef& t : shopTables()) tables[t.name] = b.table(data, t.name, t.columns);
  // Keyed by "parent>child", for example "customer>orders", so that the last pass can find the
  // relationship again.
  std::map<std::string, std::string> foreignKeys;
  for (const auto& [parent, child] : shopLinks())
    foreignKeys[std::string(parent) + ">" + child] = b.foreignKey(tables[parent], tables[child]);
  // Frames come after the relationships because placeTable sizes a frame for the table's columns,
  // and foreignKey has just added some to the children.
  for (const TableDef& t : shopTables()) {
    // Eight tables to a row, 260 apart across and 300 down; i / 8 is a whole-number division. The
    // ninth table, stock, has i = 8 and lands at (40, 340).
    shapes[t.name] = b.placeTable(diagram, tables[t.name], 40 + (i % 8) * 260, 40 + (i / 8) * 300);
    ++i;
  }
  // A line needs the shapes at both ends, so the links are walked a second time once the tables
  // are placed.
  for (const auto& [parent, child] : shopLinks())
    b.line(diagram, foreignKeys[std::string(parent) + ">" + child], shapes[parent], shapes[child]);
  // The query relies on names made elsewhere: customer_id is the column foreignKey adds to orders
  // for the key of customer.
  const std::string view = b.view(data, "order_summary",
                                  "SELECT o.id, c.email, o.total FROM orders o JOIN customer c ON c.id = o.customer_id");
  // The 32 tables fill four rows, the last starting at 940, so 1300 leaves room below it. A 33rd
  // table would open a row at 1240 and run into the view and the note.
  b.place(diagram, view, 40, 1300, 220, 80);
  const std::string note = b.note(data, "주문과 결제 흐름의 핵심 테이블입니다.");
  b.place(diagram, note, 320, 1300, 240, 60);
}

// Written with direct builder calls, so it keeps the ids that Sketch would otherwise hold.
void addClassPart(ModelBuilder& b, const std::string& root) {
  const std::string domain = b.package("도메인", root);
  const std::string diagram = b.diagram("ClassDiagram", "도메인 클래스", domain);
  const std::string customer = b.element(kind::Class, domain, "Customer");
  // Attributes and operations are children of their class. They aren't placed one by one; only the
  // two classes get shapes.
  b.element(kind::Attribute, customer, "email", {{"dataType", "String"}, {"visibility", "private"}});
  b.element(kind::Operation, customer, "placeOrder", {{"returnType", "Order"}, {"visibility", "public"}});
  const std::string order = b.element(kind::Class, domain, "Order");
  b.element(kind::Attribute, order, "total", {{"dataType", "BigDecimal"}, {"visibility", "private"}});
  // The association points at the classes themselves, while the line further down joins their
  // shapes.
  const std::string places = b.element(kind::Association, domain, "places",
                                       {{"from", customer}, {"to", order}, {"fromMultiplicity", "1"}, {"toMultiplicity", "*"}});
  const std::string sc = b.place(diagram, customer, 40, 40, 180, 90);
  const std::string so = b.place(diagram, order, 320, 40, 180, 70);
  b.line(diagram, places, sc, so);
}

// Follows the same steps as the class part: elements, then the relationship between them, then
// shapes, then the line that shows it.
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

// Adds a second, richer class diagram: an interface, an enumeration and a composite association,
// with members attached afterwards through the ids Sketch kept.
void addClassExtras(ModelBuilder& b, const std::string& root) {
  const std::string pkg = b.package("결제 도메인", root);
  Sketch s(b, pkg, "ClassDiagram", "결제 모델");
  // The payments box is drawn around the others, yet all five elements are siblings in the
  // enclosing package; the nesting exists only on the diagram.
  s.boxes({{"pkg", "Package", "payments", 20, 20, 660, 300},
           {"payable", "Interface", "Payable", 60, 70, 180, 80},
           {"invoice", "Class", "Invoice", 60, 200, 200, 90},
           {"line", "Class", "InvoiceLine", 400, 200, 200, 80},
           {"status", "Enumeration", "InvoiceStatus", 400, 60, 180, 90}});
  b.element(kind::Attribute, s.element("invoice"), "number", {{"dataType", "String"}, {"visibility", "private"}, {"multiplicity", "1"}});
  b.element(kind::Operation, s.element("invoice"), "total",
            {{"returnType", "Money"}, {"visibility", "public"},
             {"parameters", Json::array({{{"id", "p1"}, {"name", "currency"}, {"type", "String"}, {"direction", "in"}}})}});
  b.element(kind::Operation, s.element("payable"), "pay", {{"returnType", "Receipt"}, {"visibility", "public"}, {"parameters", Json::array()}});
  // The values of the enumeration are stored as attributes with an empty data type.
  for (const char* v : {"DRAFT", "ISSUED", "PAID"}) b.element(kind::Attribute, s.element("status"), v, {{"dataType", ""}});
  s.links({{"Realization", "invoice", "payable"},
           {"Association", "invoice", "line", "lines", {{"aggregation", "composite"}, {"fromMultiplicity", "1"}, {"toMultiplicity", "1..*"}}},
           {"Dependency", "invoice", "status"}});
}

// Draws one order as a sequence: actor and lifelines first, then the messages between them from
// top to bottom.
void addSequencePart(ModelBuilder& b, const std::string& root) {
  const std::string pkg = b.package("주문 흐름", root);
  Sketch s(b, pkg, "InteractionDiagram", "주문하기");
  // The three participants start at 20 and are 440 high, so message heights must lie between 20
  // and 460. The fragment covers 210 to 390, which takes in the messages at 270 and 350 and leaves
  // the first three above it.
  s.boxes({{"shopper", "InteractionActor", "Shopper", 40, 20, 120, 440},
           {"web", "InteractionLifeLine", "WebShop", 240, 20, 140, 440},
           {"orders", "InteractionLifeLine", "OrderService", 460, 20, 150, 440},
           {"alt", "CombinedFragment", "", 200, 210, 460, 180, {{"operator", "alt"}}}});
  // The two branches are children of the fragment and differ by their guard; they get no shapes of
  // their own.
  b.element("InteractionOperand", s.element("alt"), "", {{"guard", "재고 있음"}});
  b.element("InteractionOperand", s.element("alt"), "", {{"guard", "else"}});
  s.message("shopper", "web", "checkout()", "synch", 110);
  s.message("web", "orders", "placeOrder(cart)", "synch", 150);
  // The reply names the call it answers by element id, so that call must already have been added;
  // element() would throw if this came first.
  s.message("orders", "web", "order", "reply", 190, {{"reply", true}, {"returnOf", s.element("msg:placeOrder(cart)")}});
  s.message("web", "orders", "reserve()", "asynch", 270);
  s.message("web", "shopper", "품절 안내", "asynch", 350);
}

// Draws five C4 diagrams in one package. Each has its own Sketch with its own keys, so "api" or
// "db" on two diagrams makes two separate elements with the same name, not one shown twice.
void addC4Extras(ModelBuilder& b, const std::string& root) {
  const std::string pkg = b.package("C4 상세", root);
  // Used for the payment system, which is marked as external and stands at x 620, outside the
  // enterprise boundary that ends at 540.
  const Json ext = {{"external", true}, {"description", "Card payments"}};
  Sketch land(b, pkg, "C4modelSystemLandscapeDiagram", "전사 시스템");
  land.boxes({{"ent", "C4modelEnterpriseBoundary", "Shop Inc.", 20, 20, 520, 240},
              {"staff", "C4modelPerson", "Staff", 50, 70, 160, 170, {{"description", "Runs the shop"}}},
              {"shop", "C4modelSoftwareSystem", "Shop", 300, 90, 200, 120, {{"description", "Sells products"}}},
              {"pay", "C4modelSoftwareSystem", "PayGate", 620, 90, 200, 120, ext}})
      .links({{"C4modelRelationship", "staff", "shop", "Manages", {{"technology", "HTTPS"}}},
              {"C4modelRelationship", "shop", "pay", "Charges", {{"technology", "REST"}}}});
  Sketch cont(b, pkg, "C4modelContainerDiagram", "쇼핑몰 컨테이너");
  // The boundary runs from x 240 to 800 and surrounds the three containers, while the buyer stands
  // to its left.
  cont.boxes({{"sb", "C4modelSystemBoundary", "Shop", 240, 20, 560, 380},
              {"shopper", "C4modelPerson", "Buyer", 20, 60, 160, 170, {{"description", "Buys products"}}},
              {"web", "C4modelContainer", "Web App", 280, 70, 200, 120, {{"technology", "React"}, {"containerKind", 0}, {"description", "Storefront"}}},
              {"api", "C4modelContainer", "API", 560, 70, 200, 120, {{"technology", "Spring Boot"}, {"containerKind", 0}}},
              {"db", "C4modelContainer", "Database", 560, 250, 200, 120, {{"technology", "PostgreSQL"}, {"containerKind", 1}}}})
      .links({{"C4modelRelationship", "shopper", "web", "Uses", {{"technology", "HTTPS"}}},
              {"C4modelRelationship", "web", "api", "Calls", {{"technology", "JSON/HTTPS"}}},
              {"C4modelRelationship", "api", "db", "Reads and writes", {{"technology", "JDBC"}}}});
  Sketch comp(b, pkg, "C4modelComponentDiagram", "API 컴포넌트");
  // The database is set below the boundary, which ends at 240, so only the controller and the
  // service appear inside it.
  comp.boxes({{"cb", "C4modelContainerBoundary", "API", 20, 20, 560, 220},
              {"ctl", "C4modelComponent", "OrderController", 50, 70, 220, 110, {{"technology", "Spring MVC"}}},
              {"svc", "C4modelComponent", "OrderService", 330, 70, 220, 110, {{"technology", "Spring Bean"}}},
              {"db", "C4modelContainer", "Database", 330, 300, 200, 120, {{"technology", "PostgreSQL"}, {"containerKind", 1}}}})
      .links({{"C4modelRelationship", "ctl", "svc", "Uses"}, {"C4modelRelationship", "svc", "db", "Reads", {{"technology", "JDBC"}}}});
  Sketch dyn(b, pkg, "C4modelDynamicDiagram", "주문 처리 단계");
  // The relationships here also carry an order, 1 then 2, giving the sequence of the steps.
  dyn.boxes({{"shopper", "C4modelPerson", "Buyer", 20, 40, 160, 170},
             {"web", "C4modelContainer", "Web App", 280, 60, 200, 120, {{"technology", "React"}}},
             {"api", "C4modelContainer", "API", 580, 60, 200, 120, {{"technology", "Spring Boot"}}}})
      .links({{"C4modelRelationship", "shopper", "web", "Places order", {{"order", 1}}},
              {"C4modelRelationship", "web", "api", "Submits", {{"order", 2}, {"technology", "JSON"}}}});
  Sketch dep(b, pkg, "C4modelDeploymentDiagram", "운영 배치");
  // The node is drawn around the load balancer and the API, but they are its siblings in the
  // package, not its children.
  dep.boxes({{"cloud", "C4modelDeploymentNode", "Cloud", 20, 20, 620, 300, {{"technology", "AWS"}}},
             {"lb", "C4modelInfrastructureNode", "Load Balancer", 60, 100, 180, 80, {{"technology", "ELB"}}},
             {"api", "C4modelContainer", "API", 320, 90, 200, 120, {{"technology", "Docker"}}}})
      .links({{"C4modelRelationship", "lb", "api", "Forwards", {{"technology", "HTTPS"}}}});
}

// Covers four behaviour diagrams, each in a Sketch of its own, so short keys such as "i" and "f"
// can be used again.
void addBehaviourPart(ModelBuilder& b, const std::string& root) {
  const std::string pkg = b.package("업무 흐름", root);
  Sketch state(b, pkg, "StateDiagram", "주문 상태");
  // Start, choice and end have empty names; links find them by key, so a name isn't needed. The
  // condition for leaving the choice is a guard on the transition.
  state.boxes({{"i", "InitialState", "", 40, 60, 26, 26},
               {"new", "State", "Placed", 130, 40, 140, 60},
               {"paid", "State", "Paid", 340, 40, 140, 60},
               {"c", "ChoicePseudostate", "", 550, 50, 40, 40},
               {"ship", "State", "Shipped", 650, 40, 140, 60},
               {"f", "FinalState", "", 870, 55, 30, 30}})
      .links({{"Transition", "i", "new"}, {"Transition", "new", "paid", "pay"}, {"Transition", "paid", "c"},
              {"Transition", "c", "ship", "", {{"guard", "in stock"}}}, {"Transition", "ship", "f"}});
  Sketch bpmn(b, pkg, "BusinessProcessDiagram", "주문 처리");
  // Heights are chosen so that the main flow is level: the start event (110 + 18), the first task
  // (93 + 35), the gateway (103 + 25) and the end event (110 + 18) have their middle at 128. The
  // two tasks after the gateway sit above and below that line.
  bpmn.boxes({{"pool", "BPMNPool", "Shop", 20, 20, 840, 220},
              {"s", "BPMNStartEvent", "", 80, 110, 36, 36},
              {"t1", "BPMNTask", "Check stock", 170, 93, 130, 70},
              {"g", "BPMNExclusiveGateway", "In stock?", 360, 103, 50, 50},
              {"t2", "BPMNTask", "Ship order", 480, 50, 130, 70},
              {"t3", "BPMNTask", "Notify shopper", 480, 150, 130, 70},
              {"e", "BPMNEndEvent", "", 700, 110, 36, 36}})
      .links({{"BPMNSequenceFlow", "s", "t1"}, {"BPMNSequenceFlow", "t1", "g"}, {"BPMNSequenceFlow", "g", "t2", "yes"},
              {"BPMNSequenceFlow", "g", "t3", "no"}, {"BPMNSequenceFlow", "t2", "e"}});
  Sketch uc(b, pkg, "UseCaseDiagram", "쇼핑 유스케이스");
  // The actor stands left of the system box, which starts at x 200 and holds both use cases.
  uc.boxes({{"sys", "UseCaseSystem", "Shop", 200, 20, 420, 300},
            {"a", "Actor", "Shopper", 40, 110, 70, 110},
            {"u1", "UseCase", "Place order", 260, 60, 180, 70},
            {"u2", "UseCase", "Pay", 420, 200, 160, 70}})
      .links({{"Association", "a", "u1"}, {"Include", "u1", "u2"}});
  Sketch act(b, pkg, "ActivityDiagram", "반품 처리");
  // The flow runs downwards and splits at the decision; the guards "ok" and "damaged" on its two
  // outgoing flows tell the branches apart.
  act.boxes({{"i", "InitialNode", "", 110, 20, 26, 26},
             {"a1", "Action", "Receive return", 50, 90, 150, 50},
             {"d", "DecisionNode", "", 105, 180, 40, 40},
             {"a2", "Action", "Refund", 20, 260, 120, 50},
             {"a3", "Action", "Reject", 170, 260, 120, 50},
             {"f", "ActivityFinalNode", "", 110, 350, 30, 30}})
      .links({{"ControlFlow", "i", "a1"}, {"ControlFlow", "a1", "d"}, {"ControlFlow", "d", "a2", "", {{"guard", "ok"}}},
              {"ControlFlow", "d", "a3", "", {{"guard", "damaged"}}}, {"ControlFlow", "a2", "f"}});
}

// Adds process steps, a form and a document cabinet. It has to run after the ER part, because the
// cabinet refers to a diagram made there.
void addEaPart(ModelBuilder& b, const std::string& root) {
  const std::string pkg = b.package("문서와 화면", root);
  Sketch steps(b, pkg, "EAProcessStepDiagram", "입고 단계");
  // Shapes of different heights are centred on y = 70, for example 48 + 22 for the start and 35 +
  // 35 for the decision, so the flow is level.
  steps.boxes({{"s", "ProcessStart", "Start", 20, 48, 110, 44},
               {"p1", "ProcessStep", "Receive goods", 180, 40, 170, 60},
               {"d", "ProcessDecision", "Damaged?", 400, 35, 120, 70},
               {"p2", "ProcessStep", "Put away", 580, 40, 160, 60},
               {"e", "ProcessEnd", "End", 800, 48, 110, 44}})
      .links({{"ProcessFlow", "s", "p1"}, {"ProcessFlow", "p1", "d"}, {"ProcessFlow", "d", "p2", "no"}, {"ProcessFlow", "p2", "e"}});
  Sketch form(b, pkg, "EAFormDiagram", "로그인 화면");
  // The navigation starts at the button, not at the screen around it, and leads to the second
  // screen.
  form.boxes({{"scr", "FormScreen", "Sign in", 20, 20, 380, 260},
              {"f1", "FormField", "Email", 60, 70, 280, 48},
              {"f2", "FormField", "Password", 60, 130, 280, 48},
              {"btn", "FormButton", "Sign in", 230, 210, 110, 34},
              {"home", "FormScreen", "Home", 480, 20, 260, 180}})
      .links({{"FormNavigation", "btn", "home"}});
  std::string orders; // the overview shows the ER diagram of tables
  // Finds the diagram by its name, which must match the one given in addErPart exactly. If none
  // matches, the target stays empty; if several do, the last one visited is used.
  for (const auto& [id, d] : b.built().diagrams.rows())
    if (text(d, "name") == "주문 관리") orders = id;
  Sketch cab(b, pkg, "DocumentationCabinet", "설계 문서함");
  cab.boxes({{"fo", "DocumentFolder", "Design", 20, 20, 170, 110},
             {"doc", "Document", "Data dictionary", 260, 20, 150, 90},
             {"ov", "DiagramOverview", "Orders", 480, 20, 220, 130, {{"target", orders}}}})
      .links({{"DocumentLink", "fo", "doc"}, {"DocumentLink", "doc", "ov"}});
}

} // namespace

// The order of the parts decides the ids, so a new part added at the end leaves the existing ids
// as they are, while one put in between shifts those after it. The result is a copy of the
// builder's model.
Model sampleProject() {
  ModelBuilder b("Kestrova 샘플 쇼핑몰");
  const std::string root = b.model("쇼핑몰");
  addErPart(b, root);
  addClassPart(b, root);
  addC4Part(b, root);
  addClassExtras(b, root);
  addSequencePart(b, root);
  addC4Extras(b, root);
  addBehaviourPart(b, root);
  addEaPart(b, root);
  addDatabaseExtras(b, root);
  return b.built();
}

// Gives a model of predictable shape for any size: the same six columns in each table, linked as a
// binary tree. With n tables there are n - 1 relationships; with zero or fewer, only the empty
// diagram is left.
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
  // Keeps each relationship with the index of its child; the parent's index can be worked out from
  // that again.
  std::vector<std::pair<size_t, std::string>> keys;
  // Table i hangs under table (i - 1) / 2: t1 and t2 under t0, t3 and t4 under t1. The loop starts
  // at 1 because t0 is the root, and 0 - 1 would wrap around in an unsigned index.
  for (size_t i = 1; i < ids.size(); ++i) keys.emplace_back(i, b.foreignKey(ids[(i - 1) / 2], ids[i]));
  const int perRow = 40;
  // Placed after the relationships so that the frames allow for the added key columns. With 40 to
  // a row, t41 has column 1 and row 1 and lands at (300, 300); the row is divided as a whole
  // number before the cast.
  for (size_t i = 0; i < ids.size(); ++i)
    shapes.push_back(b.placeTable(diagram, ids[i], 40 + static_cast<double>(i % perRow) * 260,
                                  40 + static_cast<double>(i / perRow) * 260));
  // Must use the same parent formula as the loop that made the relationships, or lines would join
  // the wrong tables.
  for (const auto& [child, fk] : keys) b.line(diagram, fk, shapes[(child - 1) / 2], shapes[child]);
  return b.built();
}

} // namespace kestrova
