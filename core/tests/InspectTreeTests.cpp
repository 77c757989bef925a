/*
 * Checks the browse tree of a model as the "children" and "expanded" queries give it, in JSON
 * rows. A test puts a model into a Session, asks for one level, and follows the keys of the rows
 * it gets back to the next level. A null or empty key opens the top, an element's key opens what
 * it holds, and a folderKey of owner and kind opens the owner's elements of that kind. Ids and
 * totals such as e2 or 83 belong to the sample project, so a change to that project must be
 * followed here.
 */
#include "CoreError.h"
#include "Kinds.h"
#include "ModelBuilder.h"
#include "ModelTree.h"
#include "Queries.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace kestrova;
using browse::folderKey;

namespace {

Session sessionOf(const Model& model) {
  Session s;
  s.model() = model;
  return s;
}

// The query takes its arguments as an array, so the key is wrapped even when it is null or an
// array itself. A refusal comes out as an exception.
Json children(const Session& s, const Json& key) { return queries().at("children")(s, Json::array({key})); }

// The decoding rules of a tree row: kind, key, label texts; type text or absent; count integer.
void expectRow(const Json& row) {
  // ASSERT leaves only this function; the walk goes on with the same row.
  ASSERT_TRUE(row.is_object());
  for (const char* key : {"kind", "key", "label"}) EXPECT_TRUE(row.contains(key) && row[key].is_string()) << row.dump();
  EXPECT_TRUE(row.contains("count") && row["count"].is_number_integer()) << row.dump();
  if (row["kind"] == "group")
    EXPECT_FALSE(row.contains("type")) << row.dump();
  else
    EXPECT_TRUE(row["type"].is_string()) << row.dump();
}

std::vector<std::string> labels(const Json& rows) {
  std::vector<std::string> out;
  for (const Json& r : rows) out.push_back(r["label"]);
  return out;
}

struct Walk {
  // Counts the levels opened over the whole walk, not the depth: nothing counts it down again.
  int levels = 0;
  std::map<std::string, int> elementRows; // key -> times seen
};

// The walk the headless self-test makes: into every folder and every element row with children.
void walk(const Session& s, const Json& key, Walk& w) {
  // Keys that led back to an earlier level would recurse without end; this stops the descent at
  // the 10000th level.
  ASSERT_LT(++w.levels, 10000) << "the tree does not end";
  const Json rows = children(s, key);
  ASSERT_TRUE(rows.is_array());
  for (const Json& row : rows) {
    expectRow(row);
    // Rows with count 0 are opened too, so a leaf that gives children after all is caught.
    EXPECT_EQ(children(s, row["key"]).size(), row["count"].get<size_t>()) << row.dump();
    if (row["kind"] != "group") ++w.elementRows[row["key"]];
    // Folders are entered whatever their count; elements only when they promise children.
    if (row["kind"] == "group" || row["count"] > 0) walk(s, row["key"], w);
  }
}

} // namespace

TEST(ModelTree, WalkingTheWholeTreeReachesEveryElementExactlyOnce) {
  for (const Model& model : {sampleProject(), generatedProject(30)}) {
    const Session s = sessionOf(model);
    Walk w;
    walk(s, nullptr, w);
    EXPECT_EQ(w.elementRows.size(), model.elements.size());
    // Together with the equal sizes above, this proves the match: a missed element makes the map
    // smaller, a foreign key fails has(), and an element listed under two owners is seen twice.
    for (const auto& [key, times] : w.elementRows) {
      EXPECT_TRUE(model.elements.has(key)) << key;
      EXPECT_EQ(times, 1) << key;
    }
  }
}

TEST(ModelTree, ModelsAndPackagesHoldOneFolderPerKind) {
  const Session s = sessionOf(sampleProject());
  const Json top = children(s, nullptr);
  ASSERT_EQ(top.size(), 1u);
  // The stored type picks the row's symbol; its kind is named in words for the person.
  EXPECT_EQ(top[0], Json({{"kind", "element"}, {"key", "e1"}, {"label", "쇼핑몰"}, {"type", "Model"}, {"kindName", "모델"}, {"count", 9}}));
  EXPECT_EQ(children(s, ""), top);

  // Nine rows, as the count on e1's row promised. They stand directly under the model, with no
  // folder between.
  EXPECT_EQ(labels(children(s, "e1")), (std::vector<std::string>{"데이터", "도메인", "아키텍처", "결제 도메인", "주문 흐름", "C4 상세",
                                                              "업무 흐름", "문서와 화면", "데이터베이스 객체"}));
  const Json data = children(s, "e2");
  EXPECT_EQ(labels(data), (std::vector<std::string>{"테이블", "뷰", "관계", "메모"}));
  std::vector<int> counts;
  for (const Json& row : data) {
    EXPECT_EQ(row["kind"], "group");
    counts.push_back(row["count"]);
  }
  // The folder counts must agree with what opens: the first says 32, and opening it below gives 32
  // rows.
  EXPECT_EQ(counts, (std::vector<int>{32, 1, 34, 1}));
  EXPECT_EQ(data[0]["key"], folderKey("e2", kind::Table));

  const Json tables = children(s, data[0]["key"]);
  ASSERT_EQ(tables.size(), 32u);
  EXPECT_EQ(tables[0]["label"], "address");
  EXPECT_EQ(tables[31]["label"], "wishlist_item");
  // A table's rows are its columns, in column order, with their types.
  const Json customer = children(s, "e4");
  EXPECT_EQ(labels(customer),
            (std::vector<std::string>{"id : BIGINT", "email : VARCHAR(255)", "full_name : VARCHAR(120)",
                                      "phone : VARCHAR(40)", "created_at : TIMESTAMP"}));
  EXPECT_EQ(customer[0]["count"], 0);
  const Json relationships = children(s, data[2]["key"]);
  EXPECT_EQ(relationships[0]["label"], "fk_carrier (carrier → shipment)");
}

TEST(ModelTree, FoldersListByNameWhateverTheCaseOrScript) {
  ModelBuilder b("p");
  const std::string m = b.model("m");
  // "b" goes in first but lists third. "A" and "a" are equal once case is folded, so "A" leads
  // only because it was added earlier.
  for (const char* name : {"b", "A", "고객", "a", "Ä", "가나"}) b.table(m, name, {});
  const Session s = sessionOf(b.built());
  // Equal names after case folding keep the model's order.
  EXPECT_EQ(labels(children(s, folderKey(m, kind::Table))),
            (std::vector<std::string>{"A", "a", "b", "Ä", "가나", "고객"}));
}

TEST(ModelTree, ElementsWithoutAReachableOwnerStayInReach) {
  ModelBuilder b("p");
  const std::string m = b.model("m");
  const std::string lost = b.element(kind::Table, "deleted-package", "lost", {});
  const std::string own = b.element(kind::Table, "", "self", {});
  // The id is known only after the element exists, so it is put a second time under that id, now
  // as its own parent.
  b.built().elements.put({{"id", own}, {"type", kind::Table}, {"name", "self"}, {"parent", own}});
  const std::string odd = b.element("Odd:Kind%2", m, "odd", {});
  const Session s = sessionOf(b.built());

  const Json top = children(s, nullptr);
  ASSERT_EQ(top.size(), 2u);
  // Both stray tables share one folder with an empty owner, listed after the model.
  EXPECT_EQ(top[1]["key"], folderKey("", kind::Table));
  EXPECT_EQ(labels(children(s, top[1]["key"])), (std::vector<std::string>{"lost", "self"}));
  // An element that is its own parent must not list itself, or a walk would never leave it.
  EXPECT_EQ(children(s, own).size(), 0u);
  EXPECT_EQ(children(s, lost).size(), 0u);

  // A kind whose name holds the key's separators still makes a folder that opens.
  const Json level = children(s, m);
  ASSERT_EQ(level.size(), 1u);
  EXPECT_EQ(level[0]["label"], "Odd:Kind%2");
  EXPECT_EQ(children(s, level[0]["key"])[0]["key"], odd);
}

TEST(ModelTree, RefusesKeysThatNameNothing) {
  const Session s = sessionOf(sampleProject());
  struct Case {
    Json key;
    const char* says;
  } cases[] = {
      {"no-such-element", "no-such-element"},
      {folderKey("no-such-package", kind::Table), "no-such-package"},
      {"group:", "group:"},
      {5, "글이어야"},
      {Json::array(), "글이어야"},
  };
  // The message must name the refused key, or for a key that is not text, say that it has to be
  // text.
  for (const Case& c : cases) {
    try {
      children(s, c.key);
      ADD_FAILURE() << c.key.dump();
    } catch (const CoreError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // A folder whose last element went away is empty, not an error: the navigator reloads open keys.
  EXPECT_EQ(children(s, folderKey("e2", "Class")), Json::array());
}

TEST(ModelTree, ExpandOpensModelsPackagesAndTheirFoldersParentsFirst) {
  const Session s = sessionOf(sampleProject());
  const Json keys = queries().at("expanded")(s, Json::array());
  const Json expected = {"e1",
                         "e2",
                         folderKey("e2", "DBTable"),
                         folderKey("e2", "DBView"),
                         folderKey("e2", "DBForeignKey"),
                         folderKey("e2", "NOTE"),
                         "e274",
                         folderKey("e274", "Class"),
                         folderKey("e274", "Association"),
                         "e285",
                         folderKey("e285", "C4modelPerson"),
                         folderKey("e285", "C4modelSoftwareSystem"),
                         folderKey("e285", "C4modelRelationship")};
  // The first three packages as listed; the packages of the other diagram kinds follow.
  ASSERT_GE(keys.size(), expected.size());
  // Only the first 13 keys are compared one by one; the size check above keeps the end iterator
  // within the array. The 14th key, at index 13, must then be e293.
  EXPECT_EQ(Json(keys.begin(), keys.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(keys.size(), 83u);
  EXPECT_EQ(keys[expected.size()], "e293");
  for (const Json& key : keys) EXPECT_NO_THROW(children(s, key)) << key;
}
