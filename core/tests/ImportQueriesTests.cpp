// The sheets' small questions: what a new diagram may be, the project's databases and the
// diagrams that have a description.
#include "ModelBuilder.h"
#include "OpTestSupport.h"
#include "Queries.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

Json ask(const Session& session, const std::string& query, const Json& args = Json::array()) {
  return queries().at(query)(session, args);
}

} // namespace

TEST(ImportQueries, NewDiagramProposesTheShownDiagramsKindAndModel) {
  Session session;
  session.model() = sampleProject();
  const Model& m = session.model();
  const std::string erd = erDiagram(m);
  const Json shown = ask(session, "imports.newDiagram", {erd});
  EXPECT_EQ(shown["defaultKind"], "ERDiagram");
  EXPECT_EQ(shown["defaultModel"], text(*m.diagrams.find(erd), "parent"));
  EXPECT_EQ(shown["names"].size(), m.diagrams.size());
  for (const Json& model : shown["models"]) {
    EXPECT_FALSE(model["path"].get<std::string>().empty());
    EXPECT_TRUE(m.elements.has(model["id"]));
  }
  // Nothing shown: an ER diagram in the first model.
  const Json none = ask(session, "imports.newDiagram", {nullptr});
  EXPECT_EQ(none["defaultKind"], "ERDiagram");
  EXPECT_EQ(none["defaultModel"], shown["models"][0]["id"]);
}

TEST(ImportQueries, DatabasesAnswerTheProjectsDialect) {
  Session session;
  session.model() = sampleProject();
  const struct {
    Json database;
    long long supported;
    Json chosen;
  } cases[] = {{"PostgreSQL", 256, 256}, {"MySQL", 2, 2}, {Json(), 0, Json()}};
  for (const auto& c : cases) {
    // One session serves the three cases, so the last has to erase the key that the one before it
    // left behind.
    if (c.database.is_null()) session.model().meta.erase("database");
    else session.model().meta["database"] = c.database;
    const Json dbs = ask(session, "imports.databases");
    EXPECT_EQ(dbs["dialects"][0], (Json{{"id", "postgresql"}, {"label", "PostgreSQL"}, {"flag", 256}}));
    EXPECT_EQ(dbs["supported"], c.supported) << c.database;
    // With no database set, the key default is missing, not null. Reading a missing key of a const
    // Json is undefined, so contains comes first and a null takes its place in the comparison.
    EXPECT_EQ(dbs.contains("default") ? dbs["default"] : Json(), c.chosen) << c.database;
  }
}

// The sample starts without descriptions. One stored for an id that is no diagram, here gone, is
// left out of the list.
TEST(ImportQueries, DocsListNamesTheDescribedDiagramsInOrder) {
  Session session;
  session.model() = sampleProject();
  EXPECT_EQ(ask(session, "docs.list"), Json::array());
  const std::string erd = erDiagram(session.model());
  session.model().documents.put({{"id", erd}, {"text", "설명"}});
  session.model().documents.put({{"id", "gone"}, {"text", "다이어그램 없는 설명"}});
  EXPECT_EQ(ask(session, "docs.list"), Json::array({erd}));
}

TEST(ImportQueries, SetProjectDatabasesIsReadBackAndUndone) {
  Session session;
  session.model() = sampleProject();
  session.model().meta["database"] = "PostgreSQL";
  Model& m = session.model();
  // The first number adds up the flags of the supported databases and the second is the default:
  // 272 is 256 + 16.
  const Json change = optest::run(m, "setProjectDatabases", {272, 16});
  Json dbs = ask(session, "imports.databases");
  EXPECT_EQ(dbs["supported"], 272);
  EXPECT_EQ(dbs["default"], 16);
  // The inverse rows bring the earlier setting back.
  Json undo = Json::array();
  // Inverse rows record what a model held before the change, and m already has the change. A
  // second project in the earlier state takes the same rows to fill undo, which then turns m back
  // from 272 and 16 to 256 and 256.
  Model copy = sampleProject();
  copy.meta["database"] = "PostgreSQL";
  applyRows(copy, change["rows"], &undo);
  applyRows(m, undo);
  dbs = ask(session, "imports.databases");
  EXPECT_EQ(dbs["supported"], 256);
  EXPECT_EQ(dbs["default"], 256);
}

// The default must be one of the flags in the supported sum: 2 is part of 18 (16 + 2), 4 is not
// part of 272 (256 + 16). With a sum of 0 a default of 16 still runs. The sum has to be a whole
// number from 0 to 2147483647, and both arguments must be given.
TEST(ImportQueries, SetProjectDatabasesRefusesBadSettings) {
  const Model m = sampleProject();
  const struct {
    Json args;
    bool ran;
  } cases[] = {
      {{272, 256}, true},   {{18, 2}, true},          {{0, 16}, true},          {{272, 4}, false},
      {{272, 0}, false},    {{-1, 256}, false},       {{2147483648LL, 256}, false}, {{2147483647LL, 256}, true},
      {{"272", 256}, false}, {{272.5, 256}, false},   {{272}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(optest::refusal(m, "setProjectDatabases", c.args) == "(ran)", c.ran) << c.args.dump();
}
