// The part of a project a one-diagram recipient gets: every diagram of the sample alone, and a
// pair, each checked for what must be there and for anything of another diagram.
#include "Deletion.h"
#include "Kinds.h"
#include "ModelCheck.h"
#include "ModelSubset.h"
#include "ModelBuilder.h"
#include "OpTestSupport.h"
#include "Rows.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// The sample with a description and a picture on each of two diagrams, so that both must be
// sorted by diagram too.
Model withPictures(std::string& first, std::string& second) {
  Model m = sampleProject();
  std::vector<const Json*> diagrams = m.diagrams.ordered();
  first = text(*diagrams.at(0), "id");
  second = text(*diagrams.at(1), "id");
  int n = 0;
  for (const std::string& d : {first, second}) {
    const std::string key = "pic" + std::to_string(++n);
    m.pictures.put({{"id", key}, {"data", "iVBORw0KGgo="}});
    m.pictures.put({{"id", key + "doc"}, {"data", "iVBORw0KGgo="}});
    m.documents.put({{"id", d}, {"text", "see ![x](kestrova-file:" + key + "doc) here"}});
    Json shape = *m.shapes.find(*m.shapes.with("diagram", d).begin());
    shape["picture"] = key;
    m.shapes.put(shape);
  }
  m.pictures.put({{"id", "unused"}, {"data", "iVBORw0KGgo="}});
  return m;
}

// Elements some shape on the given diagrams shows.
std::set<std::string> shownOn(const Model& m, const std::set<std::string>& diagrams) {
  std::set<std::string> out;
  for (const auto& [id, s] : m.shapes.rows())
    if (diagrams.count(text(s, "diagram")) && !text(s, "element").empty()) out.insert(text(s, "element"));
  return out;
}

void expectOnly(const Model& whole, const Model& part, const std::set<std::string>& diagrams) {
  const Json check = checkModel(part);
  EXPECT_TRUE(check["ok"].get<bool>()) << check["problems"].dump();
  EXPECT_EQ(part.meta, whole.meta);
  for (const auto& [id, d] : part.diagrams.rows()) EXPECT_TRUE(diagrams.count(id)) << "diagram " << id;
  EXPECT_EQ(part.diagrams.size(), diagrams.size());
  for (const auto& [id, s] : part.shapes.rows()) EXPECT_TRUE(diagrams.count(text(s, "diagram"))) << "shape " << id;
  for (const std::string& d : diagrams) EXPECT_EQ(part.shapes.with("diagram", d), whole.shapes.with("diagram", d));
  for (const auto& [id, doc] : part.documents.rows()) EXPECT_TRUE(diagrams.count(id)) << "document " << id;
  const std::set<std::string> shown = shownOn(whole, diagrams);
  std::set<std::string> drawnElsewhere;
  for (const auto& [id, s] : whole.shapes.rows())
    if (!diagrams.count(text(s, "diagram"))) drawnElsewhere.insert(text(s, "element"));
  for (const std::string& e : shown) EXPECT_TRUE(part.elements.has(e)) << "shown element " << e;
  for (const auto& [id, e] : part.elements.rows()) {
    // Anything drawn on another diagram is here only because this one shows it, or owns what it shows.
    if (drawnElsewhere.count(id) && !shown.count(id)) {
      EXPECT_TRUE(isContainerKind(text(e, "type")) || !part.elements.with("parent", id).empty()) << "element " << id;
    }
    if (isRelationship(e)) EXPECT_TRUE(shown.count(id)) << "relationship " << id;
  }
  // A shown table keeps all its columns.
  for (const std::string& e : shown)
    for (const std::string& child : whole.elements.with("parent", e))
      if (text(*whole.elements.find(child), "type") == "DBColumn") EXPECT_TRUE(part.elements.has(child)) << child;
  for (const auto& [id, p] : part.pictures.rows()) EXPECT_NE(id, "unused");
}

} // namespace

TEST(ModelSubset, EachDiagramAloneHoldsItsOwnAndNothingElse) {
  std::string first, second;
  const Model whole = withPictures(first, second);
  for (const auto& [id, d] : whole.diagrams.rows()) {
    SCOPED_TRACE(text(d, "type") + " " + id);
    expectOnly(whole, modelSubset(whole, {id}), {id});
  }
}

TEST(ModelSubset, PicturesAndDescriptionsFollowTheirDiagram) {
  std::string first, second;
  const Model whole = withPictures(first, second);
  const Model part = modelSubset(whole, {first});
  EXPECT_TRUE(part.pictures.has("pic1"));
  EXPECT_TRUE(part.pictures.has("pic1doc"));
  EXPECT_FALSE(part.pictures.has("pic2"));
  EXPECT_FALSE(part.pictures.has("pic2doc"));
  EXPECT_TRUE(part.documents.has(first));
  EXPECT_FALSE(part.documents.has(second));
  const Model both = modelSubset(whole, {first, second, "no-such-diagram"});
  expectOnly(whole, both, {first, second});
  EXPECT_EQ(both.pictures.size(), 4u);
}

TEST(ModelSubset, AGeneratedDiagramKeepsItsTablesAndLines) {
  const Model whole = generatedProject(60);
  const std::string diagram = text(*whole.diagrams.ordered().at(0), "id");
  const Model part = modelSubset(whole, {diagram});
  expectOnly(whole, part, {diagram});
  EXPECT_EQ(part.shapes.size(), whole.shapes.size());
  EXPECT_EQ(part.elements.size(), whole.elements.size());
  EXPECT_EQ(modelSubset(whole, {}).elements.size(), 0u);
}

// What a member who sees one diagram receives of each change: their part of the model before,
// with those rows applied, is their part of the model after; a change elsewhere sends nothing.
TEST(ModelSubset, AChangeReachesAPartAsThatPartsOwnRows) {
  const Model sample = sampleProject();
  const std::string er = erDiagram(sample);
  std::string states;
  for (const auto& [id, d] : sample.diagrams.rows())
    if (text(d, "type") == "StateDiagram") states = id;
  ASSERT_FALSE(states.empty());
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  const std::string email = elementNamed(sample, "DBColumn", "email");
  struct Case {
    const char* what;
    std::string op;
    Json args;
    bool reachesEr;
  };
  const Case cases[] = {
      {"a table renamed", "renameNode", {customer, "client"}, true},
      {"a column removed", "deleteColumn", {email}, true},
      {"a table added", "addTable", {er, {900, 900}}, true},
      {"a table moved", "move", {er, {shapeOf(sample, customer)}, {20, 0}}, true},
      {"another diagram's new state", "addElement", {states, "state", {400, 200}}, false},
      {"another diagram renamed", "renameDiagram", {states, "flow"}, false},
  };
  for (const Case& c : cases) {
    Model whole = sample;
    const Model before = whole;
    const Json change = optest::run(whole, c.op, c.args);
    const Json rows = subsetRows(before, change["rows"], {er});
    EXPECT_EQ(!rows.empty(), c.reachesEr) << c.what << ": " << rows.dump();
    Model part = modelSubset(before, {er});
    applyRows(part, rows);
    EXPECT_TRUE(part == modelSubset(whole, {er})) << c.what;
  }
}
