// The delete operations run against real projects: what each removes, what it leaves, that the
// inverse rows bring the project back exactly, and the texts of their refusals.
#include "CoreError.h"
#include "Executor.h"
#include "ModelBuilder.h"
#include "ModelCheck.h"
#include "Rows.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Runs the delete edits on copies of a model and compares what is left. execute works out a change
// from a model it does not alter; applying the rows of that change makes it happen and yields
// inverse rows, and applying these must give back a model equal to the copy taken before. Ids are
// looked up before an edit runs, because the lookups search the model and would miss what is
// deleted. A lookup that fails reports it and returns an empty id, so the test goes on;
// columnNamed returns an empty id without a report.
std::string named(const Model& m, const std::string& name, const std::string& type = "DBTable") {
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "name") == name && text(e, "type") == type) return id;
  ADD_FAILURE() << "no " << type << " " << name;
  return {};
}

std::string diagramNamed(const Model& m, const std::string& name) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "name") == name) return id;
  ADD_FAILURE() << "no diagram " << name;
  return {};
}

// An element can have shapes on several diagrams, so those that show it are narrowed to one
// diagram. A relationship is an element as well, which is why this finds its line in the same way
// as a table's box.
std::string shapeOf(const Model& m, const std::string& diagram, const std::string& element) {
  for (const std::string& id : m.shapes.with("element", element))
    if (text(*m.shapes.find(id), "diagram") == diagram) return id;
  ADD_FAILURE() << "no shape of " << element;
  return {};
}

// Matches the direction from parent to child and returns the first such row, so it cannot tell
// parallel relationships between the same two tables apart.
std::string relationship(const Model& m, const std::string& parent, const std::string& child) {
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "from") == parent && text(e, "to") == child) return id;
  ADD_FAILURE() << "no relationship " << parent << " > " << child;
  return {};
}

// Stays silent when the column is missing, because the tests use the empty answer to state that a
// column is gone.
std::string columnNamed(const Model& m, const std::string& table, const std::string& name) {
  for (const std::string& id : m.elements.with("parent", table))
    if (text(*m.elements.find(id), "name") == name) return id;
  return {};
}

Json body(const std::string& op, const Json& args) {
  return {{"op", op}, {"args", args}, {"client", "t"}, {"seq", 1}, {"ids", "t-1"}};
}

// Runs the edit on `m` and answers the rows that take it back.
Json run(Model& m, const std::string& op, const Json& args, std::string* label = nullptr) {
  // m changes in applyRows and not here; the same call fills inverse with the rows that undo the
  // edit.
  const Json change = execute(m, body(op, args));
  if (label) *label = change.value("label", std::string());
  Json inverse;
  applyRows(m, change["rows"], &inverse);
  return inverse;
}

// Gives the message of the CoreError, or (ran) when the edit went through, so that a refusal that
// did not happen is readable in the failed comparison. Another kind of exception is not caught and
// fails the test.
std::string refusal(const Model& m, const std::string& op, const Json& args) {
  try {
    execute(m, body(op, args));
  } catch (const CoreError& e) {
    return e.what();
  }
  return "(ran)";
}

} // namespace

TEST(DeleteElements, ATableTakesItsColumnsRelationshipsForeignKeyColumnsAndEveryShape) {
  const Model before = sampleProject();
  Model m = before;
  const std::string erd = diagramNamed(m, "주문 관리");
  const std::string customer = named(m, "customer"), address = named(m, "address"), orders = named(m, "orders");
  const std::string toOrders = relationship(m, customer, orders);
  const std::string customerBox = shapeOf(m, erd, customer), ordersLine = shapeOf(m, erd, toOrders);
  const size_t shapesBefore = m.shapes.with("diagram", erd).size();

  std::string label;
  const Json inverse = run(m, "deleteElements", Json::array({Json::array({customer})}), &label);
  EXPECT_EQ(label, "요소 삭제");
  EXPECT_FALSE(m.elements.has(customer));
  EXPECT_FALSE(m.elements.has(toOrders));
  EXPECT_TRUE(m.elements.with("parent", customer).empty()) << "its columns go with it";
  EXPECT_EQ(columnNamed(m, address, "customer_id"), "") << "the foreign-key column it added goes";
  EXPECT_NE(columnNamed(m, address, "country_id"), "") << "another relationship's column stays";
  EXPECT_NE(columnNamed(m, orders, "status"), "");
  EXPECT_FALSE(m.shapes.has(customerBox));
  EXPECT_FALSE(m.shapes.has(ordersLine));
  // The box and the lines of its six relationships.
  EXPECT_EQ(m.shapes.with("diagram", erd).size(), shapesBefore - 7);
  EXPECT_TRUE(checkModel(m)["ok"].get<bool>()) << checkModel(m).dump(1);

  applyRows(m, inverse);
  EXPECT_TRUE(m == before);
}

TEST(DeleteElements, ForeignKeyColumnsFollowTheRelationshipsThatMapThem) {
  // p -> c is identifying, so c's key includes p_id, which g's relationship maps on in turn;
  // q -> c maps onto a column of c that p -> c maps too.
  ModelBuilder b("keys");
  const std::string root = b.model("m");
  const std::string p = b.table(root, "p", {{"id", 27, {}, {}, true, false}});
  const std::string q = b.table(root, "q", {{"id", 27, {}, {}, true, false}});
  const std::string c = b.table(root, "c", {{"id", 27, {}, {}, true, false}});
  const std::string g = b.table(root, "g", {{"id", 27, {}, {}, true, false}});
  const std::string pc = b.foreignKey(p, c, true);
  // Has to come after p -> c, so that c's key is already id and p_id and g receives a column for
  // both, the second named c_p_id.
  const std::string cg = b.foreignKey(c, g);
  // Built by hand because this relationship must add no column: it maps q.id onto columnsOf(c)[1],
  // the p_id that p -> c put after c's own id at index 0.
  const std::string qc = b.element("DBForeignKey", root, "fk_q",
                                   {{"from", q}, {"to", c},
                                    {"mapping", Json::array({Json{{"parentColumn", b.columnsOf(q)[0]},
                                                                  {"childColumn", b.columnsOf(c)[1]}}})}});
  const std::string cpId = columnNamed(b.built(), c, "p_id"), gcpId = columnNamed(b.built(), g, "c_p_id");
  // The row that find returns is copied, given an indexColumn and put back under the same id. The
  // reference points at g's c_p_id, which some cases delete and others keep.
  b.built().elements.put([&] {
    Json fk = *b.built().elements.find(cg);
    fk["indexColumn"] = gcpId;
    return fk;
  }());
  const Model before = b.built();

  // A mapped column goes once no remaining relationship maps it. With p and q gone nothing maps
  // p_id, so it is deleted; that takes the pair p_id to c_p_id out of c -> g, which falls from 2
  // pairs to 1, and c_p_id goes too. With p -> c alone gone, q -> c still maps p_id and both pairs
  // stay.
  struct Case {
    const char* what;
    std::vector<std::string> targets;
    std::vector<std::string> gone, kept;
    size_t cgPairs; // pairs left in c -> g's mapping
  } cases[] = {
      {"both parent tables: the migrated key goes down the chain", {p, q}, {pc, qc, cpId, gcpId}, {cg, c, g}, 1},
      {"a relationship whose column another one still maps", {pc}, {pc}, {cpId, gcpId, qc}, 2},
      {"both relationships that map the column", {pc, qc}, {pc, qc, cpId, gcpId}, {cg}, 1},
      {"the child table", {c}, {pc, qc, cg, cpId, gcpId}, {p, q, g}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Model m = before;
    const Json inverse = run(m, "deleteElements", Json::array({k.targets}));
    for (const std::string& id : k.gone) EXPECT_FALSE(m.elements.has(id)) << id;
    for (const std::string& id : k.kept) EXPECT_TRUE(m.elements.has(id)) << id;
    if (m.elements.has(cg)) {
      const Json& fk = *m.elements.find(cg);
      EXPECT_EQ(fk["mapping"].size(), k.cgPairs);
      // The reference may exist just as long as the column does: both sides are true in the second
      // case and false in the first and third. In the fourth, c -> g itself is gone and this block
      // is passed over.
      EXPECT_EQ(fk.contains("indexColumn"), m.elements.has(gcpId));
    }
    EXPECT_TRUE(checkModel(m)["ok"].get<bool>()) << checkModel(m).dump(1);
    applyRows(m, inverse);
    EXPECT_TRUE(m == before);
  }
}

TEST(RemoveViews, ShapesLeaveOneDiagramWithTheirLinesAndTheElementsStay) {
  Model before = sampleProject();
  const std::string erd = diagramNamed(before, "주문 관리");
  const std::string customer = named(before, "customer");
  // The same table on a second diagram keeps its shape there.
  const std::string other = "d-other";
  before.diagrams.put({{"id", other}, {"type", "ERDiagram"}, {"name", "고객"}, {"ord", 9}});
  before.shapes.put({{"id", "s-other"}, {"diagram", other}, {"element", customer}, {"x", 0}, {"y", 0}, {"w", 200}, {"h", 100}});
  Model m = before;
  const size_t elements = m.elements.size(), shapes = m.shapes.with("diagram", erd).size();

  std::string label;
  const Json inverse = run(m, "removeViews", Json::array({erd, Json::array({shapeOf(m, erd, customer)})}), &label);
  EXPECT_EQ(label, "다이어그램에서 지우기");
  EXPECT_EQ(m.elements.size(), elements);
  EXPECT_EQ(m.shapes.with("diagram", erd).size(), shapes - 7); // the box and its six lines
  EXPECT_TRUE(m.shapes.has("s-other"));
  applyRows(m, inverse);
  EXPECT_TRUE(m == before);
}

TEST(DeleteDiagram, TakesItsShapesAndDescriptionAndLeavesTheElements) {
  Model before = sampleProject();
  const std::string classes = diagramNamed(before, "도메인 클래스");
  // The description is a document stored under the diagram's own id, so it has to go with the
  // diagram or would stay behind without an owner. It is added before m is copied, so the inverse
  // rows must restore it as well.
  before.documents.put({{"id", classes}, {"text", "# 도메인"}});
  Model m = before;
  const size_t elements = m.elements.size();

  std::string label;
  const Json inverse = run(m, "deleteDiagram", Json::array({classes}), &label);
  EXPECT_EQ(label, "다이어그램 삭제");
  EXPECT_FALSE(m.diagrams.has(classes));
  EXPECT_FALSE(m.documents.has(classes));
  EXPECT_TRUE(m.shapes.with("diagram", classes).empty());
  EXPECT_EQ(m.elements.size(), elements);
  EXPECT_TRUE(checkModel(m)["ok"].get<bool>());
  applyRows(m, inverse);
  EXPECT_TRUE(m == before);
}

TEST(DeleteModel, DeletesAnEmptyPackageWithTheShapesShowingIt) {
  Model before = sampleProject();
  const std::string erd = diagramNamed(before, "주문 관리");
  const std::string data = named(before, "데이터", "Package");
  const std::string model = named(before, "쇼핑몰", "Model");
  before.elements.put({{"id", "p-empty"}, {"type", "Package"}, {"name", "보관"}, {"parent", data}});
  before.shapes.put({{"id", "s-p"}, {"diagram", erd}, {"element", "p-empty"}, {"x", 0}, {"y", 0}, {"w", 90}, {"h", 60}});
  Model m = before;

  std::string label;
  const Json inverse = run(m, "deleteModel", Json::array({"p-empty"}), &label);
  EXPECT_EQ(label, "패키지 삭제");
  EXPECT_FALSE(m.elements.has("p-empty"));
  EXPECT_FALSE(m.shapes.has("s-p"));
  applyRows(m, inverse);
  EXPECT_TRUE(m == before);

  // A model goes through the same operation as a package, and the label tells them apart. This
  // project holds nothing but the empty model, so no element is left.
  ModelBuilder b("x");
  const std::string lone = b.model("빈 모델");
  Model single = b.built();
  run(single, "deleteModel", Json::array({lone}), &label);
  EXPECT_EQ(label, "모델 삭제");
  EXPECT_EQ(single.elements.size(), 0u);
  EXPECT_NE(refusal(before, "deleteModel", Json::array({model})).find("안에 요소나 다이어그램이 있어"), std::string::npos);
}

TEST(DeleteOps, RefuseMissingTargetsAndMisshapenArgumentsWithATextForTheUser) {
  const Model m = sampleProject();
  const std::string erd = diagramNamed(m, "주문 관리"), classes = diagramNamed(m, "도메인 클래스");
  const std::string customer = named(m, "customer"), data = named(m, "데이터", "Package");
  // A shape that exists but lies on the other diagram, for the case where the id is valid and the
  // diagram does not match.
  const std::string classShape = *m.shapes.with("diagram", classes).begin();
  const std::string box = shapeOf(m, erd, customer);

  // expected is a part of the message, so the wording around it is left open. The numbers in it
  // count arguments from 1: removeViews with just a diagram lacks its second value. A list with
  // one missing id is refused as a whole, even though customer exists.
  struct Case {
    const char* op;
    Json args;
    const char* expected;
  } cases[] = {
      {"removeViews", Json::array({"gone", Json::array({box})}), "대상이 더 이상 없습니다: gone"},
      {"removeViews", Json::array({erd, Json::array({"s-gone"})}), "대상이 더 이상 없습니다: s-gone"},
      {"removeViews", Json::array({erd, Json::array({classShape})}), "이 다이어그램에 없습니다"},
      {"removeViews", Json::array({erd, Json::array()}), "빈 목록"},
      {"removeViews", Json::array({erd, box}), "목록이어야"},
      {"removeViews", Json::array({erd, Json::array({1})}), "글 목록이어야"},
      {"removeViews", Json::array({erd}), "2번째 값"},
      {"deleteElements", Json::array({Json::array({customer, "gone"})}), "대상이 더 이상 없습니다: gone"},
      {"deleteElements", Json::array(), "1번째 값"},
      {"deleteElements", Json::array({Json::array({data})}), "모델이나 패키지라서"},
      {"deleteDiagram", Json::array({"gone"}), "대상이 더 이상 없습니다: gone"},
      {"deleteDiagram", Json::array({5}), "글이어야"},
      {"deleteModel", Json::array({customer}), "모델이나 패키지가 아닙니다"},
      {"deleteModel", Json::array({data}), "안에 요소나 다이어그램이 있어"},
      {"deleteModel", Json::array({"gone"}), "대상이 더 이상 없습니다: gone"},
  };
  for (const Case& c : cases) {
    const std::string text = refusal(m, c.op, c.args);
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.op << " " << c.args.dump() << ": " << text;
  }
}
