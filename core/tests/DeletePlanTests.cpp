// Delete plans carried out the way the window carries them out: step after step, asking `has`
// before every step that has a condition, then taken back with the inverse rows.
#include "CoreApi.h"
#include "CoreError.h"
#include "Executor.h"
#include "ModelBuilder.h"
#include "ModelCheck.h"
#include "NativeSql.h"
#include "Queries.h"
#include "Rows.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrova;

namespace {

// Asks for delete plans, runs their steps against a model and then undoes them. A plan is JSON
// with steps, each an operation with its arguments and possibly a needs value, and it may hold a
// question or a refusal as well. carryOut puts needs to the has query, executes and applies one
// step before it looks at the next, and keeps the inverse rows for takeBack. Shop extends the
// sample project with records these plans must tell apart, and the last test repeats the procedure
// through CoreApi with a separate server model.
std::string named(const Model& m, const std::string& name, const std::string& type = "DBTable") {
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "name") == name && text(e, "type") == type) return id;
  ADD_FAILURE() << "no " << type << " " << name;
  return {};
}

// Picks the element's shape on the given diagram, since product and category have a second one
// elsewhere. Shapes without an element, such as s-free, cannot be found this way.
std::string shapeOf(const Model& m, const std::string& diagram, const std::string& element) {
  for (const std::string& id : m.shapes.with("element", element))
    if (text(*m.shapes.find(id), "diagram") == diagram) return id;
  ADD_FAILURE() << "no shape of " << element;
  return {};
}

std::string relationship(const Model& m, const std::string& parent, const std::string& child) {
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "from") == parent && text(e, "to") == child) return id;
  ADD_FAILURE() << "no relationship " << parent << " > " << child;
  return {};
}

// Calls the query function directly on the session, so a CoreError thrown for misshapen arguments
// reaches the test as an exception.
Json ask(const Session& s, const std::string& query, const Json& args) { return queries().at(query)(s, args); }

// ops and inverses run in parallel, one entry for each step that ran; a skipped step leaves none
// in either.
struct Carried {
  std::vector<std::string> ops; // the steps that ran
  std::vector<Json> inverses;
};

// Carries the plan out as the window does.
Carried carryOut(Session& s, const Json& plan) {
  Carried run;
  int seq = 0;
  for (const Json& step : plan.at("steps")) {
    // Asked right before the step and not once at the start, because an earlier step may have
    // removed the records this one works on, and an edit on a missing target is refused.
    if (step.contains("needs") && !ask(s, "has", Json::array({step["needs"]})).get<bool>()) continue;
    ++seq;
    const Json args = step.at("args").is_array() ? step["args"] : Json::array();
    const Json change = execute(s.model(), {{"op", step.at("op")}, {"args", args}, {"client", "t"}, {"seq", seq},
                                            {"ids", "t-" + std::to_string(seq)}});
    Json inverse;
    // Applied at once, so the next needs and the next execute see a model without what this step
    // removed.
    applyRows(s.model(), change["rows"], &inverse);
    run.ops.push_back(step["op"]);
    run.inverses.push_back(inverse);
  }
  return run;
}

// Undoes the last step first, because each set of inverse rows leads back from the state right
// after its own step. After deleteElements and removeViews the views come back first, then the
// elements.
void takeBack(Model& m, const Carried& run) {
  for (auto it = run.inverses.rbegin(); it != run.inverses.rend(); ++it) applyRows(m, *it);
}

std::vector<std::string> opsOf(const Json& plan) {
  std::vector<std::string> ops;
  for (const Json& step : plan["steps"]) ops.push_back(step["op"]);
  return ops;
}

// The sample shop with what the plans must tell apart: "product" and "category" also on a
// second diagram, a shape that shows no element and a line from it to "cart", an empty package
// and the non-empty "도메인" package placed on the order diagram.
struct Shop {
  Model model = sampleProject();
  std::string erd, second;
  // erd has to be found before the shapes are added, because box("cart") looks for the cart's
  // shape on that diagram.
  Shop() {
    for (const auto& [id, d] : model.diagrams.rows())
      if (text(d, "name") == "주문 관리") erd = id;
    second = "d-products";
    model.diagrams.put({{"id", second}, {"type", "ERDiagram"}, {"name", "상품"}, {"parent", named(model, "데이터", "Package")}});
    model.shapes.put({{"id", "s-p2"}, {"diagram", second}, {"element", named(model, "product")}, {"x", 0}, {"y", 0}, {"w", 200}, {"h", 100}});
    model.shapes.put({{"id", "s-c2"}, {"diagram", second}, {"element", named(model, "category")}, {"x", 300}, {"y", 0}, {"w", 200}, {"h", 80}});
    model.shapes.put({{"id", "s-free"}, {"diagram", erd}, {"x", 900}, {"y", 1300}, {"w", 100}, {"h", 40}, {"ord", 90}});
    // This line has no element, so no relationship stands behind it. It hangs on two shapes,
    // s-free and the cart box, and the deletion of the cart takes it along.
    model.shapes.put({{"id", "s-loose"}, {"diagram", erd}, {"from", "s-free"}, {"to", box("cart")}, {"points", Json::array()}, {"ord", 91}});
    model.elements.put({{"id", "p-empty"}, {"type", "Package"}, {"name", "보관"}, {"parent", named(model, "데이터", "Package")}});
    model.shapes.put({{"id", "s-pkg"}, {"diagram", erd}, {"element", "p-empty"}, {"x", 0}, {"y", 1500}, {"w", 90}, {"h", 60}, {"ord", 92}});
    model.shapes.put({{"id", "s-domain"}, {"diagram", erd}, {"element", named(model, "도메인", "Package")}, {"x", 100}, {"y", 1500}, {"w", 90}, {"h", 60}, {"ord", 93}});
  }
  std::string box(const std::string& table) const { return shapeOf(model, erd, named(model, table)); }
  std::string line(const std::string& parent, const std::string& child) const {
    return shapeOf(model, erd, relationship(model, named(model, parent), named(model, child)));
  }
};

} // namespace

TEST(DeletePlan, PlansRunStepByStepAndTheirInverseRowsRestoreTheProject) {
  const Shop shop;
  const Model& m = shop.model;
  const std::string cart = named(m, "cart"), cartItem = named(m, "cart_item"), customer = named(m, "customer");

  // after receives the model once the plan has run. Ids are looked up in m, the untouched
  // original, because named and shapeOf would report a failure for records that are gone from now.
  // Where ask is null the plan must hold no question.
  struct Case {
    const char* what;
    std::vector<std::string> shapes;
    // The operation follows from what a shape shows: a table or a relationship goes by
    // deleteElements, an empty package by deleteModel and a shape without an element by
    // removeViews. A table chosen together with its own line still takes a single deleteElements
    // step.
    std::vector<std::string> ops;
    const char* ask; // a part of the question, or none
    std::function<void(const Model&)> after;
  } cases[] = {
      {"a table with relationships", {shop.box("customer")}, {"deleteElements"}, nullptr,
       [&](const Model& now) {
         EXPECT_FALSE(now.elements.has(customer));
         EXPECT_FALSE(now.elements.has(relationship(m, customer, named(m, "orders"))));
         EXPECT_TRUE(now.elements.has(named(m, "orders")));
       }},
      {"a line", {shop.line("customer", "orders")}, {"deleteElements"}, nullptr,
       [&](const Model& now) {
         EXPECT_TRUE(now.elements.has(customer));
         EXPECT_FALSE(now.elements.has(relationship(m, customer, named(m, "orders"))));
         EXPECT_FALSE(now.shapes.has(shop.line("customer", "orders")));
       }},
      {"a table that is on another diagram too", {shop.box("product")}, {"deleteElements"},
       "다른 다이어그램 1개에서도",
       [&](const Model& now) { EXPECT_FALSE(now.shapes.has("s-p2")); }},
      {"a table, its line and a shape without element", {shop.box("cart"), shop.line("cart", "cart_item"), "s-free"},
       {"deleteElements", "removeViews"}, nullptr,
       [&](const Model& now) {
         EXPECT_FALSE(now.elements.has(cart));
         EXPECT_TRUE(now.elements.has(cartItem));
         EXPECT_FALSE(now.shapes.has("s-free"));
         EXPECT_FALSE(now.shapes.has("s-loose"));
       }},
      {"an empty package", {"s-pkg"}, {"deleteModel"}, nullptr,
       [&](const Model& now) { EXPECT_FALSE(now.elements.has("p-empty")); }},
      {"an empty package and a shape without element", {"s-free", "s-pkg"}, {"deleteModel", "removeViews"}, nullptr,
       [&](const Model& now) {
         EXPECT_FALSE(now.shapes.has("s-free"));
         EXPECT_TRUE(now.elements.has(cart));
       }},
      {"nothing chosen", {}, {}, nullptr, [&](const Model& now) { EXPECT_TRUE(now == m); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.model() = m;
    // The shape list travels as JSON text inside the arguments, hence the dump; an empty choice
    // becomes [] and gives a plan without steps.
    const Json plan = ask(s, "deletePlan", Json::array({shop.erd, Json(c.shapes).dump()}));
    ASSERT_TRUE(plan["steps"].is_array()) << plan.dump();
    EXPECT_FALSE(plan.contains("refusal"));
    EXPECT_EQ(opsOf(plan), c.ops) << plan.dump();
    EXPECT_EQ(plan.contains("ask"), c.ask != nullptr) << plan.dump();
    if (c.ask) EXPECT_NE(plan["ask"].get<std::string>().find(c.ask), std::string::npos) << plan["ask"];
    // The first step runs unconditionally; later ones must carry a condition, since the model may
    // have changed before their turn.
    for (size_t i = 0; i < plan["steps"].size(); ++i) EXPECT_EQ(plan["steps"][i].contains("needs"), i > 0);

    const Carried run = carryOut(s, plan);
    EXPECT_EQ(run.ops, c.ops);
    for (const std::string& id : c.shapes) EXPECT_FALSE(s.model().shapes.has(id)) << id;
    c.after(s.model());
    const Json report = checkModel(s.model());
    EXPECT_TRUE(report["ok"].get<bool>()) << report.dump(1);
    takeBack(s.model(), run);
    EXPECT_TRUE(s.model() == m);
  }
}

TEST(DeletePlan, TheRemovalOfViewsLeavesOutLinesThatTheElementDeletionTakesAndWaitsForWhatItNeeds) {
  const Shop shop;
  Session s;
  s.model() = shop.model;
  const Json plan = ask(s, "deletePlan", Json::array({shop.erd, Json::array({shop.box("cart"), "s-loose", "s-free"}).dump()}));
  ASSERT_EQ(plan["steps"].size(), 2u) << plan.dump();
  // The loose line ends on the cart box, so the element deletion takes it already.
  EXPECT_EQ(plan["steps"][1]["args"], Json::array({shop.erd, Json::array({"s-free"})}));
  EXPECT_EQ(ask(s, "has", Json::array({plan["steps"][1]["needs"]})), true);

  // Another member removes the free shape between the two steps: the second is skipped.
  const Json first = execute(s.model(), {{"op", "deleteElements"}, {"args", plan["steps"][0]["args"]}, {"ids", "t-1"}});
  applyRows(s.model(), first["rows"]);
  s.model().shapes.erase("s-free");
  EXPECT_EQ(ask(s, "has", Json::array({plan["steps"][1]["needs"]})), false);
}

TEST(DeletePlan, RefusesWhatCannotGoAndRejectsMisshapenShapeLists) {
  const Shop shop;
  Session s;
  s.model() = shop.model;
  // One package that cannot go refuses the whole choice, although the customer box beside it could
  // be deleted. A shape that exists on another diagram gets the same text as one that is gone.
  struct Case {
    const char* what;
    std::string diagram;
    Json shapes;
    const char* refusal;
  } cases[] = {
      {"a package with elements inside", shop.erd, Json::array({"s-domain"}), "「도메인」 안에 다른 요소나 다이어그램이 있어"},
      {"a package with elements inside, among others", shop.erd, Json::array({shop.box("customer"), "s-domain"}), "도메인"},
      {"shapes that are gone", shop.erd, Json::array({"s-gone"}), "더 이상 없습니다"},
      {"shapes of another diagram", shop.erd, Json::array({"s-p2"}), "더 이상 없습니다"},
      {"a diagram that is gone", "d-gone", Json::array({"s-free"}), "다이어그램이 더 이상 없습니다: d-gone"},
  };
  for (const Case& c : cases) {
    const Json plan = ask(s, "deletePlan", Json::array({c.diagram, c.shapes.dump()}));
    ASSERT_TRUE(plan.contains("refusal")) << c.what << ": " << plan.dump();
    EXPECT_NE(plan["refusal"].get<std::string>().find(c.refusal), std::string::npos) << c.what << ": " << plan["refusal"];
    EXPECT_EQ(plan["steps"], Json::array()) << c.what;
  }
  // Broken arguments raise an error instead of giving a refusal: cut-off JSON text, an object in
  // place of the list, a number in place of an id, a missing list and a diagram that is no text.
  for (const Json& bad : {Json::array({shop.erd, "[1,"}), Json::array({shop.erd, "{}"}), Json::array({shop.erd, "[3]"}),
                          Json::array({shop.erd}), Json::array({7, "[]"})})
    EXPECT_THROW(ask(s, "deletePlan", bad), CoreError) << bad.dump();
}

TEST(DiagramDeletePlan, WithAndWithoutElements) {
  const Shop shop;
  const Model& m = shop.model;
  const std::string classes = [&] {
    for (const auto& [id, d] : m.diagrams.rows())
      if (text(d, "name") == "도메인 클래스") return id;
    return std::string();
  }();
  // The order diagram shows 32 + 34 + 4 = 70 elements, all kept when the diagram goes alone. With
  // its elements, 30 tables, 33 relationships and 2 others go, which is 65, and 5 stay: category,
  // product, their relationship and the two packages. 65 + 5 is 70 again. s-free and s-loose show
  // no element and are in neither count.
  const size_t tables = 32, relationships = 34;

  struct Case {
    const char* what;
    std::string diagram;
    bool elements;
    std::vector<std::string> ops;
    size_t deleting, kept;
    std::vector<std::string> keptFirst; // the first names of kept, in painting order
    std::function<void(const Model&)> after;
  } cases[] = {
      {"the order diagram alone", shop.erd, false, {"deleteDiagram"}, 0, tables + relationships + 4, {"customer", "address"},
       [&](const Model& now) {
         EXPECT_EQ(now.elements.size(), m.elements.size());
         EXPECT_TRUE(now.shapes.with("diagram", shop.erd).empty());
       }},
      // Everything but the two tables on "상품" and the relationship between them; models and
      // packages never go with a diagram.
      {"the order diagram with its elements", shop.erd, true, {"deleteElements", "deleteDiagram"},
       tables - 2 + relationships - 1 + 2, 5, {"category", "product", "fk_category", "보관", "도메인"},
       [&](const Model& now) {
         EXPECT_TRUE(now.elements.has(named(m, "product")));
         EXPECT_TRUE(now.elements.has(relationship(m, named(m, "category"), named(m, "product"))));
         EXPECT_FALSE(now.elements.has(named(m, "customer")));
         EXPECT_FALSE(now.elements.has(named(m, "order_summary", "DBView")));
         EXPECT_EQ(now.shapes.with("diagram", shop.second).size(), 2u);
       }},
      {"the class diagram with its elements", classes, true, {"deleteElements", "deleteDiagram"}, 3, 0, {},
       [&](const Model& now) {
         EXPECT_FALSE(now.elements.has(named(m, "Customer", "Class")));
         EXPECT_TRUE(now.elements.with("parent", named(m, "도메인", "Package")).empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.model() = m;
    const Json plan = ask(s, "diagramDeletePlan", Json::array({c.diagram, c.elements}));
    EXPECT_EQ(opsOf(plan), c.ops) << plan.dump();
    EXPECT_EQ(plan["deleting"].size(), c.deleting) << plan["deleting"];
    EXPECT_EQ(plan["kept"].size(), c.kept) << plan["kept"];
    for (size_t i = 0; i < c.keptFirst.size(); ++i) EXPECT_EQ(plan["kept"][i], c.keptFirst[i]);
    EXPECT_NE(plan["ask"].get<std::string>().find(text(*m.diagrams.find(c.diagram), "name")), std::string::npos);

    const Carried run = carryOut(s, plan);
    EXPECT_EQ(run.ops, c.ops);
    EXPECT_FALSE(s.model().diagrams.has(c.diagram));
    c.after(s.model());
    const Json report = checkModel(s.model());
    EXPECT_TRUE(report["ok"].get<bool>()) << report.dump(1);
    takeBack(s.model(), run);
    EXPECT_TRUE(s.model() == m);
  }

  Session s;
  s.model() = m;
  // For a diagram that is gone the answer has a refusal and no steps key, unlike deletePlan, whose
  // refusal comes with an empty list.
  EXPECT_EQ(ask(s, "diagramDeletePlan", Json::array({"d-gone", true})).count("refusal"), 1u);
  EXPECT_EQ(ask(s, "diagramDeletePlan", Json::array({"d-gone", true})).count("steps"), 0u);
  // The second argument must be a boolean; a text is rejected and not taken as true.
  EXPECT_THROW(ask(s, "diagramDeletePlan", Json::array({shop.erd, "yes"})), CoreError);
}

TEST(DeletePlan, HasAnswersWhetherEveryNamedRecordStillExists) {
  const Shop shop;
  Session s;
  s.model() = shop.model;
  const std::string customer = named(shop.model, "customer");
  // Records of every named kind must exist: s-free is there but d-gone is not, so that answer is
  // false. An empty object names nothing that could be missing and gives true.
  struct Case {
    Json needs;
    bool answer;
  } cases[] = {
      {{{"elements", {customer}}}, true},
      {{{"elements", {customer, "e-gone"}}}, false},
      {{{"shapes", {"s-free", "s-pkg"}}, {"diagrams", {shop.erd}}}, true},
      {{{"shapes", {"s-free"}}, {"diagrams", {"d-gone"}}}, false},
      {Json::object(), true},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(s, "has", Json::array({c.needs.dump()})), c.answer) << c.needs;
  // Besides text that is not an object of id lists, an unsupported kind is an error: documents is
  // rejected although a model can hold them, and stuff even with an empty list.
  for (const char* bad : {"e1", "[\"e1\"]", "{\"documents\":[\"d1\"]}", "{\"elements\":\"e1\"}", "{\"elements\":[1]}",
                          "{\"stuff\":[]}"})
    EXPECT_THROW(ask(s, "has", Json::array({bad})), CoreError) << bad;
}

TEST(DiagramDeletePlan, RunsThroughTheCoreAsEditsThatUndoAsOneStep) {
  // As the window does it: edit count, each step as a body that the server runs and answers,
  // edit count again, then the steps grouped under the window's label.
  const Shop shop;
  CoreApi api;
  NativeSqlDb db(projectBytes(shop.model));
  api.open(db, "shop.vpp");
  // Three copies of one state: the window's model inside api, server, which executes the steps,
  // and opened, which stays as it was for the comparison after the undo.
  const Model opened = api.session().model();
  Model server = opened;
  auto call = [&](const std::string& method, const Json& args) { return Json::parse(api.call(method, args.dump())); };

  const Json plan = call("diagramDeletePlan", Json::array({shop.erd, true}));
  const long long before = call("imports.editCount", Json::array()).get<long long>();
  long long revision = 0;
  for (const Json& step : plan["steps"]) {
    // The condition is put to the window's model while the edit is executed on the server's. That
    // works because applyAnswer has brought the window up to date in the round before.
    if (step.contains("needs") && !call("has", Json::array({step["needs"]})).get<bool>()) continue;
    const Json body = call("opBody", Json::array({step["op"], step["args"].dump(), "me"}));
    const Json change = execute(server, body);
    applyRows(server, change["rows"]);
    // The server has applied the rows itself, and the window applies the same change from this
    // answer, with revisions counted from 1. Without this call the two models would part after the
    // first step.
    const Json applied = call("applyAnswer", Json::array({Json{{"revision", ++revision}, {"change", change}}.dump()}));
    EXPECT_EQ(applied["label"], step["op"] == "deleteDiagram" ? "다이어그램 삭제" : "요소 삭제");
  }
  // The difference between the two counts is the number of steps just applied, 2 here, so grouping
  // by it leaves out edits made before the plan.
  const long long edits = call("imports.editCount", Json::array()).get<long long>() - before;
  EXPECT_EQ(edits, 2);
  call("imports.group", Json::array({edits, "다이어그램 삭제: 주문 관리"}));
  EXPECT_TRUE(api.session().model() == server);
  EXPECT_FALSE(api.session().model().diagrams.has(shop.erd));

  const Json state = call("editState", Json::array());
  EXPECT_EQ(state["undo"], "다이어그램 삭제: 주문 관리");
  // One stepBack takes back both edits because they were grouped, and canUndo is false afterwards
  // since nothing was left outside the group.
  EXPECT_EQ(call("stepBack", Json::array({false, revision, "me"}))["label"], "다이어그램 삭제: 주문 관리");
  EXPECT_TRUE(api.session().model() == opened);
  EXPECT_EQ(call("editState", Json::array())["canUndo"], false);
}
