// The edits of the element forms and the table sheet through the real core in JavaScriptCore, each
// body run by the native executor as the server runs it: class members with structured parameters,
// an index and a sequence as the DDL writes them, a REST resource in the OpenAPI document, and undo
// of each back to the model as it was.
#include "RealCoreSupport.h"

#include <functional>

using namespace CoreTest;
using namespace RealCore;

namespace {

using nlohmann::json;

// Adds a server and a member to the opened sample. Edits go through member_, and the helpers below
// look at the result from several sides: the member's model, the server's model, the SQL and the
// OpenAPI document.
class RealCoreFormEdits : public SampleOpen {
protected:
  void SetUp() override {
    SampleOpen::SetUp();
    // A fatal failure inside the base SetUp only leaves that function, so the engine is checked
    // again before it is used.
    ASSERT_TRUE(engine_);
    server_ = std::make_unique<kestrova::EditServer>(read(sampleFile()));
    member_ = std::make_unique<Member>(*engine_, *server_);
  }

  // Names of the members of this type under `parent`, in their order, as the core holds them.
  std::vector<std::string> memberNames(const std::string& parent, const std::string& type) {
    const kestrova::Model held = member_->exported();
    // The order number comes first in the pair, so sorting puts the members in their stored order;
    // equal numbers fall back to the name.
    std::vector<std::pair<double, std::string>> found;
    for (const auto& [id, e] : held.elements.rows())
      if (kestrova::text(e, "parent") == parent && kestrova::text(e, "type") == type)
        found.push_back({kestrova::number(e, "ord"), kestrova::text(e, "name")});
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& f : found) names.push_back(f.second);
    return names;
  }

  // The id of the element of this type and name in the server's model.
  std::string idOf(const std::string& type, const std::string& name, const std::string& parent = {}) const {
    // Returns the first match. An empty parent accepts any parent, so pass one where several
    // elements may share a type and name, as attributes of different classes can.
    for (const auto& [id, e] : server_->model().elements.rows())
      if (kestrova::text(e, "type") == type && kestrova::text(e, "name") == name &&
          (parent.empty() || kestrova::text(e, "parent") == parent))
        return id;
    // Fatal asserts need a function that returns nothing, so this records an ordinary failure and
    // hands back an empty id.
    ADD_FAILURE() << "no " << type << " " << name;
    return {};
  }

  // Writes the DDL for PostgreSQL. If the call gives no value the text is empty, so a test that
  // looks for a statement fails without a crash.
  QString ddl() { return need(wait(engine_->sql(std::nullopt, QStringLiteral("postgresql"), false, false, QStringLiteral("colon"))), "sql").value_or(QString()); }

  json openApi() {
    const auto doc = need(wait(engine_->openapi(std::nullopt, true)), "openapi");
    return doc ? json::parse(doc->text.toStdString()) : json();
  }

  std::unique_ptr<kestrova::EditServer> server_;
  std::unique_ptr<Member> member_;
};

json list(std::initializer_list<json> items) {
  // Starting from an explicit array keeps a list of one item a list, and keeps pairs that begin
  // with a text from turning into the keys of an object.
  json out = json::array();
  for (const auto& item : items) out.push_back(item);
  return out;
}

} // namespace

// A table of edits run by one loop. Each step is applied, checked and undone before the next, so
// every step starts from base. That is why the ids gathered here stay valid, and why one step can
// delete what an earlier one changed.
TEST_F(RealCoreFormEdits, EachFormEditShowsAndUndoesThroughTheBridge) {
  const kestrova::Model base = server_->model();
  const std::string invoice = idOf("Class", "Invoice"), number = idOf("Attribute", "number", invoice);
  const std::string total = idOf("Operation", "total", invoice), orders = idOf("DBTable", "orders");
  std::string ordersColumn;
  // Columns are looked up under their own table because "status" alone might be found elsewhere.
  for (const auto& [id, e] : base.elements.rows())
    if (kestrova::text(e, "parent") == orders && kestrova::text(e, "name") == "status") ordersColumn = id;
  ASSERT_FALSE(ordersColumn.empty());
  const json parameters = list({{{"name", "reason"}, {"type", "String"}, {"direction", "in"}},
                                {{"name", "code"}, {"type", "int"}, {"direction", "out"}}});
  // Returns a copy of the element from the server's model, read anew on each call. The id must
  // exist, since the result of find is used without a check.
  auto record = [&](const std::string& id) { return *server_->model().elements.find(id); };

  const struct {
    const char* what;
    QString op;
    CoreEngine::EditArgs args;
    // The checks get the answer because the id of a new element is known only from its focus. They
    // return nothing, which lets them use fatal asserts; such an assert ends the check but not the
    // loop.
    std::function<void(const CoreEngine::Applied&)> check;
  } steps[] = {
      {"add an attribute", QStringLiteral("addAttribute"), {invoice, {{"name", "due"}, {"type", "Date"}}},
       [&](const CoreEngine::Applied& a) {
         ASSERT_TRUE(a.focus);
         EXPECT_EQ(kestrova::text(record(a.focus->nodeId.toStdString()), "dataType"), "Date");
         // A new attribute goes to the end: "number" was there first, so "due" follows it.
         EXPECT_EQ(memberNames(invoice, "Attribute"), (std::vector<std::string>{"number", "due"}));
       }},
      {"update an attribute", QStringLiteral("updateAttribute"), {number, {{"type", "int"}, {"visibility", 0}}},
       [&](const CoreEngine::Applied&) {
         EXPECT_EQ(kestrova::text(record(number), "dataType"), "int");
         // The form sends visibility as a number, while the model stores a word: 0 is kept as
         // "public".
         EXPECT_EQ(kestrova::text(record(number), "visibility"), "public");
       }},
      {"delete an attribute", QStringLiteral("deleteAttribute"), {number},
       [&](const CoreEngine::Applied&) { EXPECT_TRUE(memberNames(invoice, "Attribute").empty()); }},
      {"add an operation with parameters", QStringLiteral("addOperation"), {invoice, {{"name", "cancel"}, {"parameters", parameters}}},
       [&](const CoreEngine::Applied& a) {
         ASSERT_TRUE(a.focus);
         const auto added = record(a.focus->nodeId.toStdString());
         // The size is asserted first because the next line reads the second parameter.
         ASSERT_EQ(added["parameters"].size(), 2u);
         EXPECT_EQ(added["parameters"][1]["direction"], "out");
         EXPECT_EQ(memberNames(invoice, "Operation"), (std::vector<std::string>{"total", "cancel"}));
       }},
      {"update an operation's parameters", QStringLiteral("updateOperation"), {total, {{"parameters", parameters}}},
       [&](const CoreEngine::Applied&) { EXPECT_EQ(record(total)["parameters"][0]["name"], "reason"); }},
      {"delete an operation", QStringLiteral("deleteOperation"), {total},
       [&](const CoreEngine::Applied&) { EXPECT_TRUE(memberNames(invoice, "Operation").empty()); }},
      {"add a unique index", QStringLiteral("addIndex"), {orders, {{"name", ""}, {"kind", "unique"}, {"columns", list({ordersColumn})}}},
       [&](const CoreEngine::Applied&) {
         // The index was sent with an empty name and with a column id. The statement shows what
         // became of them: the core chose the name INDEX1, and the id is written as the column
         // name "status".
         const QString sql = ddl();
         EXPECT_TRUE(sql.contains(QStringLiteral("CREATE UNIQUE INDEX INDEX1 ON orders (status);"))) << sql.toStdString();
       }},
      {"a sequence's options", QStringLiteral("setDbSequence"), {idOf("DBSequence", "order_seq"), {{"maxValue", "99999"}}},
       [&](const CoreEngine::Applied&) {
         // Just maxValue was sent. START WITH 1000 and INCREMENT BY 1 must still be there, so an
         // update leaves alone the options it does not mention.
         const QString sql = ddl();
         EXPECT_TRUE(sql.contains(QStringLiteral("CREATE SEQUENCE order_seq START WITH 1000 INCREMENT BY 1 MAXVALUE 99999;")))
             << sql.toStdString();
       }},
      {"a REST resource's URI", QStringLiteral("setRestResource"), {idOf("RestResource", "orders"), {{"uri", "/orders/{id}"}}},
       [&](const CoreEngine::Applied&) {
         const json doc = openApi();
         EXPECT_TRUE(doc["paths"].contains("/orders/{id}")) << doc.dump(2);
         // The operation moves to the new path with its summary intact, so changing the URI does
         // not rebuild the resource from nothing.
         EXPECT_EQ(doc["paths"]["/orders/{id}"]["get"]["summary"], "주문 목록");
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const auto applied = member_->edit(step.op, step.args);
    ASSERT_TRUE(applied);
    EXPECT_TRUE(applied->model);
    step.check(*applied);
    // The member and the server are compared before the undo as well as after it, so a difference
    // is caught at the step that caused it.
    EXPECT_TRUE(member_->exported() == server_->model());
    // The whole model has to equal base again, not just the edited element. A leftover here would
    // also spoil the steps that follow.
    ASSERT_TRUE(member_->step(false));
    EXPECT_TRUE(server_->model() == base);
    EXPECT_TRUE(member_->exported() == base);
  }
  // With all steps undone, the index is gone from the SQL as well as from the model.
  EXPECT_FALSE(ddl().contains(QStringLiteral("INDEX1")));
}

// Moving members: attributes and operations each by their own operation, as their lists send them.
TEST_F(RealCoreFormEdits, AttributesAndOperationsMoveAndUndo) {
  // Four edits, two additions and then two moves, with added kept as a halfway point. Two undos
  // must reach added and two more must reach base.
  const kestrova::Model base = server_->model();
  const std::string invoice = idOf("Class", "Invoice");
  ASSERT_TRUE(member_->edit(QStringLiteral("addAttribute"), {invoice, {{"name", "due"}}}));
  ASSERT_TRUE(member_->edit(QStringLiteral("addOperation"), {invoice, {{"name", "cancel"}}}));
  const kestrova::Model added = server_->model();
  // An offset of -1 moves a member one place up: number, due becomes due, number.
  ASSERT_TRUE(member_->edit(QStringLiteral("moveAttribute"), {idOf("Attribute", "due", invoice), -1}));
  EXPECT_EQ(memberNames(invoice, "Attribute"), (std::vector<std::string>{"due", "number"}));
  ASSERT_TRUE(member_->edit(QStringLiteral("moveOperation"), {idOf("Operation", "cancel", invoice), -1}));
  EXPECT_EQ(memberNames(invoice, "Operation"), (std::vector<std::string>{"cancel", "total"}));
  // Moving an operation must not disturb the attributes, although both kinds sit under the same
  // class.
  EXPECT_EQ(memberNames(invoice, "Attribute"), (std::vector<std::string>{"due", "number"}));
  ASSERT_TRUE(member_->step(false));
  ASSERT_TRUE(member_->step(false));
  EXPECT_TRUE(member_->exported() == added);
  ASSERT_TRUE(member_->step(false));
  ASSERT_TRUE(member_->step(false));
  EXPECT_TRUE(server_->model() == base);
  EXPECT_TRUE(member_->exported() == base);
}

// A refusal reaches the window as the core's text (the core runs the edit before it sends it, as
// the server will), and nothing is stored.
TEST_F(RealCoreFormEdits, RefusedFormEditsSayWhyAndStoreNothing) {
  // base is compared after each refusal, so a case that left something behind fails under its own
  // name.
  const kestrova::Model base = server_->model();
  std::string email;
  const std::string customer = idOf("DBTable", "customer");
  for (const auto& [id, e] : base.elements.rows())
    if (kestrova::text(e, "parent") == customer && kestrova::text(e, "name") == "email") email = id;
  const struct {
    const char* what;
    QString op;
    CoreEngine::EditArgs args;
    // Only part of the expected message, enough to tell which rule refused the edit without fixing
    // its full wording.
    QString says;
  } cases[] = {
      {"negative column length", QStringLiteral("updateColumn"), {email, {{"length", -1}}}, QStringLiteral("길이는 1 이상의 정수")},
      {"unknown index kind", QStringLiteral("addIndex"), {customer, {{"kind", "primary"}, {"columns", list({email})}}},
       QStringLiteral("인덱스 종류는")},
      {"sequence number that is not one", QStringLiteral("setDbSequence"), {idOf("DBSequence", "order_seq"), {{"cache", "lots"}}},
       QStringLiteral("정수여야")},
      {"unknown HTTP method", QStringLiteral("setRestResource"), {idOf("RestResource", "orders"), {{"method", "FETCH"}}},
       QStringLiteral("알 수 없는 HTTP 메서드")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stops at opBody, where the core runs the edit itself, and sends nothing on. The comparison
    // with base then shows that the core's trial run left no trace in the member's model.
    const auto out = wait(engine_->opBody(c.op, c.args));
    ASSERT_TRUE(out.failure().has_value()) << describe(out);
    EXPECT_TRUE(out.failure()->description().contains(c.says)) << out.failure()->description().toStdString();
    EXPECT_TRUE(member_->exported() == base);
  }
}
