// Comparing the open project with a past revision: the counts per diagram, holding and letting
// go of the revision, and the path through a real past project file.
#include "Comparison.h"
#include "CoreApi.h"
#include "Executor.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "Queries.h"
#include "Rows.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Finds an element by name and type, a table unless told otherwise. A miss marks the test as
// failed and gives an empty id.
std::string named(const Model& m, const std::string& name, const std::string& type = "DBTable") {
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "name") == name && text(e, "type") == type) return id;
  ADD_FAILURE() << "no " << type << " " << name;
  return {};
}

// Unlike named, this says nothing on a miss and simply answers an empty id.
std::string diagramNamed(const Model& m, const std::string& name) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "name") == name) return id;
  return {};
}

std::string boxOf(const Model& m, const std::string& element) { return *m.shapes.with("element", element).begin(); }

Json counts(long long added, long long changed, long long removed) {
  return {{"added", added}, {"changed", changed}, {"removed", removed}};
}

// The sample shop after a few edits on the order diagram: "country" moved, a column added to
// "carrier", a note placed, "audit_log" removed from the diagram (with its line), and the
// class diagram deleted.
Model edited(const Model& past) {
  // Edits a copy, so the caller keeps the past model to compare against.
  Model m = past;
  const std::string erd = diagramNamed(m, "주문 관리");
  Json country = *m.shapes.find(boxOf(m, named(m, "country")));
  country["x"] = country["x"].get<double>() + 10;
  m.shapes.put(country);
  // The table's shape is left alone here, but its box still has to count as changed, because what
  // it shows is different.
  m.elements.put({{"id", "c-new"}, {"type", "DBColumn"}, {"name", "phone"}, {"parent", named(m, "carrier")}, {"ord", 9}});
  m.elements.put({{"id", "n-new"}, {"type", "NOTE"}, {"name", ""}, {"text", "새 메모"}});
  m.shapes.put({{"id", "s-new"}, {"diagram", erd}, {"element", "n-new"}, {"x", 0}, {"y", 0}, {"w", 100}, {"h", 40}});
  // execute works out the rows without touching m; applyRows then puts them in. Removing the box
  // this way takes its line along, which makes two removed shapes.
  const Json removal = execute(m, {{"op", "removeViews"},
                                   {"args", Json::array({erd, Json::array({boxOf(m, named(m, "audit_log"))})})}});
  applyRows(m, removal["rows"]);
  const Json deletion = execute(m, {{"op", "deleteDiagram"}, {"args", Json::array({diagramNamed(m, "도메인 클래스")})}});
  applyRows(m, deletion["rows"]);
  return m;
}

// Lets the held revision go whatever the test does.
struct Held {
  const Session& session;
  ~Held() { holdComparison(session, nullptr); }
};

} // namespace

TEST(Compare, CountsWhatWasAddedChangedAndRemovedOnEachDiagram) {
  const Model past = sampleProject();
  Session s;
  s.model() = edited(past);
  Held held{s};
  const auto compareCounts = queries().at("compareCounts");

  EXPECT_EQ(compareCounts(s, Json::array({diagramNamed(past, "주문 관리")})), Json()) << "no revision held yet";
  // These counts cover the whole project: the order diagram gives 1 added, 2 changed and 2
  // removed, and the deleted class diagram adds its 3 shapes to the removed ones.
  EXPECT_EQ(comparePast(s, &past, Json::array()), counts(1, 2, 2 + 3));

  struct Case {
    const char* what;
    std::string diagram;
    // Null means the diagram is in neither model, which differs from three zeros for a diagram
    // that is the same in both.
    Json expected;
  } cases[] = {
      {"the edited diagram", diagramNamed(past, "주문 관리"), counts(1, 2, 2)},
      {"an untouched diagram", diagramNamed(past, "쇼핑몰 컨텍스트"), counts(0, 0, 0)},
      {"a diagram that is gone now", diagramNamed(past, "도메인 클래스"), counts(0, 0, 3)},
      {"a diagram that never was", "d-none", Json()},
  };
  for (const Case& c : cases) EXPECT_EQ(compareCounts(s, Json::array({c.diagram})), c.expected) << c.what;

  // The other way round, everything the edits removed comes back as added.
  Session back;
  back.model() = past;
  Held heldBack{back};
  const Model now = s.model();
  comparePast(back, &now, Json::array());
  // Swapping past and present swaps added and removed: the box and line come back as 2 added, the
  // note is 1 removed, and the 2 changed shapes stay changed.
  EXPECT_EQ(compareCounts(back, Json::array({diagramNamed(past, "주문 관리")})), counts(2, 2, 1));
  EXPECT_EQ(compareCounts(s, Json::array({diagramNamed(past, "주문 관리")})), counts(1, 2, 2)) << "each session holds its own";

  // A null past lets go of the held revision, and the counts go back to null.
  EXPECT_EQ(comparePast(s, nullptr, Json::array()), Json());
  EXPECT_EQ(compareCounts(s, Json::array({diagramNamed(past, "주문 관리")})), Json()) << "let go";
}

TEST(Compare, ThroughTheCoreApiWithAPastProjectFile) {
  const Model past = sampleProject();
  CoreApi api;
  NativeSqlDb current(projectBytes(edited(past)));
  api.open(current, "shop.vpp");
  Held held{api.session()};
  // Dumped as a JSON string, quotes included, so that it can be set between brackets as the call's
  // argument list.
  const std::string erd = Json(diagramNamed(past, "주문 관리")).dump();

  NativeSqlDb file(projectBytes(past));
  EXPECT_EQ(Json::parse(api.compare(&file, "[]")), counts(1, 2, 5));
  EXPECT_EQ(Json::parse(api.call("compareCounts", "[" + erd + "]")), counts(1, 2, 2));
  // A later revision replaces the held one.
  NativeSqlDb same(projectBytes(api.session().model()));
  // Compares the project with a copy of itself. The zeros that follow prove that the earlier
  // revision is no longer the one in use.
  api.compare(&same, "[]");
  EXPECT_EQ(Json::parse(api.call("compareCounts", "[" + erd + "]")), counts(0, 0, 0));
  EXPECT_EQ(api.compare(nullptr, "[]"), "null");
  EXPECT_EQ(api.call("compareCounts", "[" + erd + "]"), "null");
}

TEST(Compare, MarksTheShapesThatDiffer) {
  const Model past = sampleProject();
  const Model now = edited(past);
  const std::string erd = diagramNamed(past, "주문 관리");
  const DiagramDifferences d = diagramDifferences(past, now, erd);
  EXPECT_EQ(d.added, std::set<std::string>{"s-new"});
  // The two boxes differ for different reasons: "country" was moved, while "carrier" kept its
  // place but its table gained a column.
  EXPECT_EQ(d.changed, (std::set<std::string>{boxOf(now, named(now, "country")), boxOf(now, named(now, "carrier"))}));
  // The "audit_log" box and its line. Removed shapes come as whole records, not as ids, since the
  // present model no longer has them to look up.
  ASSERT_EQ(d.removed.size(), 2u);
  std::set<std::string> removedElements;
  for (const Json& shape : d.removed) removedElements.insert(text(shape, "element"));
  EXPECT_TRUE(removedElements.count(named(past, "audit_log")));
}
