// Generated MySQL-dialect SQL on a real MariaDB server: the DDL runs, the catalogue then holds the
// model, and the drop statements remove it.
#include "Databases.h"
#include "SampleProject.h"
#include "SqlDialect.h"
#include "SqlScripts.h"
#include "SqlTestProjects.h"

#include <gtest/gtest.h>

using namespace kestrova;
using namespace sqltests;

namespace {

// Turns models into MySQL-dialect DDL, runs it on a MariaDB server and compares what
// information_schema then reports with the schema the text came from. Each case and each option
// set opens its own MariaDb, and so its own database, which keeps leftovers of one round out of
// the next. Two of the tests also run the matching drop text. An unset port reads as 0, which the
// guard at the top of each test takes as the sign to skip.
int mariaPort() { return envPort("KESTROVA_TEST_MARIADB_PORT").value_or(0); }

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave just the helper. It has to come before the first MariaDb, which would
// otherwise be opened with port 0.
#define NEED_MARIADB()                                                                                               \
  if (!mariaPort())                                                                                                  \
  GTEST_SKIP() << "KESTROVA_TEST_MARIADB_PORT is not set: start the servers with tests/sql/start-databases.sh "      \
                  "(scripts/test does)"

std::string text(const std::optional<std::string>& v) { return v.value_or(""); }

TEST(MariaDbDdl, RunsAndLeavesTheModelInTheCatalogue) {
  NEED_MARIADB();
  const DdlCase cases[] = {
      {"sample", sampleProject(), false},
      {"generated 200", generatedProject(200), false},
      {"hostile names", sqltest::hostileNamesProject(), false},
      {"hostile names, all quoted", sqltest::hostileNamesProject(), true},
  };
  for (const DdlCase& c : cases) {
    SCOPED_TRACE(c.name);
    MariaDb db(mariaPort());
    const SqlSchema schema = readSchema(c.model, SqlScope::project());
    const auto error = db.run(sqlDocument(schema, "mysql", c.quoteAll, false, "colon"));
    ASSERT_FALSE(error) << *error;
    // MariaDB reports RESTRICT where no action was written.
    expectCatalogue(expectedCatalogue(schema, "mysql", c.quoteAll, "RESTRICT"), db.catalogue());

    // The drop text is generated from the same schema with the same dialect and quoting as the
    // create text, so both write the names alike.
    SqlOptions o;
    o.dialect = "mysql";
    o.quoteAll = c.quoteAll;
    const auto dropError = db.run(generateSql(schema, o).drop);
    ASSERT_FALSE(dropError) << *dropError;
    EXPECT_TRUE(db.catalogue().tables.empty());
  }
}

TEST(MariaDbDdl, EveryOptionSetRuns) {
  NEED_MARIADB();
  const SqlSchema schema = readSchema(sqltest::hostileNamesProject(), SqlScope::project());
  // Four bits give 16 sets. Bit 0 drives both upper and quoteDefaults, so those two change
  // together: bits = 5 turns on upper, quoteDefaults and withConstraint, and leaves formatted and
  // comments off.
  for (int bits = 0; bits < 16; ++bits) {
    SqlOptions o;
    o.dialect = "mysql";
    o.upper = bits & 1;
    o.formatted = bits & 2;
    o.withConstraint = bits & 4;
    o.comments = bits & 8;
    o.quoteDefaults = bits & 1;
    SCOPED_TRACE(o.toJson().dump());
    MariaDb db(mariaPort());
    const SqlTexts texts = generateSql(schema, o);
    const auto error = db.run(texts.create);
    ASSERT_FALSE(error) << *error << "\n" << texts.create;
    EXPECT_EQ(db.catalogue().tables.size(), schema.tables.size());
    if (o.comments) {
      const Rows doc = db.query("SELECT TABLE_COMMENT FROM information_schema.TABLES "
                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'order'");
      ASSERT_EQ(doc.size(), 1u);
      // The single quote, the backslash and the line break must come back unchanged, which holds
      // only if the literal in the DDL escapes them the way the server reads them.
      EXPECT_EQ(doc[0][0].value_or(""), "It's a \\ \"doc\"\nwith two lines");
    }
    const auto dropError = db.run(texts.drop);
    ASSERT_FALSE(dropError) << *dropError;
  }
}

// Every word MariaDB reserves is one the dialect quotes: a table and a column named by each
// keyword the server knows are created from the generated DDL.
TEST(MariaDbDdl, EveryKeywordOfTheServerWorksAsAName) {
  NEED_MARIADB();
  MariaDb db(mariaPort());
  ModelBuilder b("keywords");
  const std::string root = b.model("m");
  int n = 0;
  for (const Row& r : db.query("SELECT WORD FROM information_schema.KEYWORDS")) {
    const std::string word = text(r[0]);
    // The cast is needed because std::isalpha is undefined for negative char values.
    if (word.empty() || !std::isalpha(static_cast<unsigned char>(word[0]))) continue; // operators
    b.table(root, word, {{"id_" + std::to_string(++n), 1, {}, {}, true, false}, {word == "ID" ? "Id" : word, 2}});
  }
  // Without this a keyword query that returned no rows would pass: the schema would be empty and
  // the last check would compare 0 with 0.
  ASSERT_GT(n, 300);
  const SqlSchema schema = readSchema(b.built(), SqlScope::project());
  const auto error = db.run(sqlDocument(schema, "mysql", false, false, "colon"));
  ASSERT_FALSE(error) << *error;
  EXPECT_EQ(db.catalogue().tables.size(), schema.tables.size());
}

} // namespace
