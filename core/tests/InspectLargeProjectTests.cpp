// The tree, find and inspect on a project of a thousand tables: answers stay whole where the
// application needs them whole and are cut where the query says so.
#include "Find.h"
#include "Inspect.h"
#include "Queries.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Built once on first use and shared by the tests below. The const reference keeps one test from
// changing what the next one reads.
const Session& largeProject() {
  static const Session session = [] {
    Session s;
    s.model() = generatedProject(1000);
    return s;
  }();
  return session;
}

// Copying the arguments into a vector makes a JSON array whatever they are, also for the empty
// list that `expanded` is asked with.
Json ask(const std::string& query, std::initializer_list<Json> args) {
  return queries().at(query)(largeProject(), Json(std::vector<Json>(args)));
}

} // namespace

TEST(LargeProject, TheTreeKeepsAThousandTablesInOneFolderByName) {
  const Json top = ask("children", {nullptr});
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["count"], 2);
  const Json folders = ask("children", {top[0]["key"]});
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0]["label"], "테이블");
  EXPECT_EQ(folders[0]["count"], 1000);
  EXPECT_EQ(folders[1]["count"], 999);
  const Json tables = ask("children", {folders[0]["key"]});
  ASSERT_EQ(tables.size(), 1000u);
  // Names sort as text, not as numbers, so t10 comes right after t1 and before t2.
  EXPECT_EQ(tables[0]["label"], "t0");
  EXPECT_EQ(tables[1]["label"], "t1");
  EXPECT_EQ(tables[2]["label"], "t10");
  // Six columns each, and a foreign-key column in every table but the first.
  size_t withKeyColumn = 0;
  for (const Json& row : tables) withKeyColumn += row["count"] == 7 ? 1 : 0;
  EXPECT_EQ(withKeyColumn, 999u);
  EXPECT_EQ(tables[0]["count"], 6);
  EXPECT_EQ(ask("expanded", {}), Json({top[0]["key"], folders[0]["key"], folders[1]["key"]}));
}

TEST(LargeProject, FindCutsTheListAndPutsTheExactNameFirst) {
  const Json all = ask("find", {"t"});
  // The table names start with t, so far more match than the limit allows: the list is cut and
  // `more` says so. Letter case is ignored, which is how T999 finds t999 below.
  EXPECT_EQ(all["elements"].size(), browse::kFindLimit);
  EXPECT_TRUE(all["more"]);
  EXPECT_EQ(all["diagrams"].size(), 1u); // "All tables"
  const Json exact = ask("find", {"T999"});
  ASSERT_EQ(exact["elements"].size(), 1u);
  EXPECT_EQ(exact["elements"][0]["label"], "t999");
  EXPECT_EQ(exact["elements"][0]["appearances"], 1);
  EXPECT_FALSE(exact["more"]);
  // Among many near misses the exact name still leads.
  const Json near = ask("find", {"t12"});
  EXPECT_EQ(near["elements"][0]["label"], "t12");
  EXPECT_EQ(near["elements"][1]["label"], "t120");
}

TEST(LargeProject, InspectListsFiftyChildrenOfTheModelAndTheTablesNeighbours) {
  const Json root = ask("inspect", {"e1", nullptr, nullptr})["element"];
  // The 1000 tables and 999 relationships are direct children of the model, and the count covers
  // them although the list is cut.
  EXPECT_EQ(root["childCount"], 1999);
  EXPECT_EQ(root["children"].size(), browse::kInspectChildLimit);

  const Json t = ask("find", {"t5"})["elements"][0];
  ASSERT_EQ(t["label"], "t5");
  const Json table = ask("inspect", {t["id"], nullptr, nullptr})["element"];
  std::vector<std::string> parents, children;
  for (const Json& p : table["props"]) {
    if (p["key"] == "부모 테이블") parents.push_back(p["text"]);
    if (p["key"] == "자식 테이블") children.push_back(p["text"]);
  }
  // The expected names follow a tree in which table n refers to table (n - 1) / 2, rounded down: 5
  // gives 2, and 11 and 12 both give 5.
  EXPECT_EQ(parents, std::vector<std::string>{"t2 · fk_t2"});
  EXPECT_EQ(children, (std::vector<std::string>{"t11 · fk_t5", "t12 · fk_t5"}));

  // The first appearance in a find answer holds the ids that inspect and forms.menu need to reach
  // the shape.
  const Json shown = ask("inspect", {nullptr, t["first"]["diagramId"], t["first"]["shapeId"]});
  EXPECT_EQ(shown["element"]["id"], t["id"]);
  EXPECT_EQ(ask("forms.menu", {t["first"]["diagramId"], t["first"]["shapeId"]})["type"], "DBTable");
}
