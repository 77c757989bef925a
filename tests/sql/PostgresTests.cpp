// Generated SQL on a real PostgreSQL 15 server: the DDL runs, the catalogue then holds the model,
// the drop statements remove it, and the CRUD statements work on every table of the sample.
#include "Databases.h"
#include "SampleProject.h"
#include "SqlScripts.h"
#include "SqlTestProjects.h"

#include <gtest/gtest.h>

#include <map>

using namespace kestrova;
using namespace sqltests;

namespace {

// Runs generated SQL on a PostgreSQL server and asks the server itself whether the outcome matches
// the model. The DDL tests build a schema, run its create text in a fresh database and compare the
// catalogue; two of them then run the drop text as well. The CRUD test creates the sample's tables
// and takes them through insert, read, update and delete, with bind values from valueFor, which
// also supplies the values expected back. An unset port reads as 0, and the guard that opens each
// test then skips it.
int pgPort() {
  const auto port = envPort("KESTROVA_TEST_PG_PORT");
  return port.value_or(0);
}

// GTEST_SKIP returns from the function it stands in, so this has to be a macro in the test's own
// body. It must stand before the first Postgres object, which would otherwise be opened with port
// 0.
#define NEED_POSTGRES()                                                                                              \
  if (!pgPort())                                                                                                     \
  GTEST_SKIP() << "KESTROVA_TEST_PG_PORT is not set: start the servers with tests/sql/start-databases.sh "           \
                  "(scripts/test does)"

std::string text(const std::optional<std::string>& v) { return v.value_or(""); }

// The export sheet's and the self-test's DDL of each project, then the drop statements.
TEST(PostgresDdl, RunsAndLeavesTheModelInTheCatalogue) {
  NEED_POSTGRES();
  const DdlCase cases[] = {
      {"sample", sampleProject(), false},
      {"generated 200", generatedProject(200), false},
      {"hostile names", sqltest::hostileNamesProject(), false},
      {"hostile names, all quoted", sqltest::hostileNamesProject(), true},
  };
  for (const DdlCase& c : cases) {
    SCOPED_TRACE(c.name);
    Postgres db(pgPort());
    const SqlSchema schema = readSchema(c.model, SqlScope::project());
    const std::string ddl = sqlDocument(schema, "postgresql", c.quoteAll, false, "colon");
    const auto error = db.run(ddl);
    ASSERT_FALSE(error) << *error;
    expectCatalogue(expectedCatalogue(schema, "postgresql", c.quoteAll, "NO ACTION"), db.catalogue());

    // The dialect keeps its default here; quoteAll has to follow the case, so that the drop
    // statements write the names as the create text did.
    SqlOptions o;
    o.quoteAll = c.quoteAll;
    const auto dropError = db.run(generateSql(schema, o).drop);
    ASSERT_FALSE(dropError) << *dropError;
    const Catalogue after = db.catalogue();
    EXPECT_TRUE(after.tables.empty()) << describe({}, after.tables);
    EXPECT_TRUE(after.views.empty());
  }
}

// The SQL sheet's options change the text, never whether it runs.
TEST(PostgresDdl, EveryOptionSetRuns) {
  NEED_POSTGRES();
  const SqlSchema schema = readSchema(sqltest::hostileNamesProject(), SqlScope::project());
  // Sixteen sets from four bits, two of which drive two options each: bit 0 sets upper and
  // quoteDefaults, bit 1 sets formatted and the delimiter. With bits = 6 the text is formatted,
  // has withConstraint on and uses the longer delimiter, while upper, quoteDefaults and comments
  // are off.
  for (int bits = 0; bits < 16; ++bits) {
    SqlOptions o;
    o.upper = bits & 1;
    o.formatted = bits & 2;
    o.withConstraint = bits & 4;
    o.comments = bits & 8;
    o.quoteDefaults = bits & 1;
    // The longer delimiter is three characters, a semicolon, a backslash and the letter n, not a
    // semicolon and a real line break.
    o.delimiter = bits & 2 ? ";\\n" : ";";
    SCOPED_TRACE(o.toJson().dump());
    Postgres db(pgPort());
    const SqlTexts texts = generateSql(schema, o);
    const auto error = db.run(texts.create);
    ASSERT_FALSE(error) << *error << "\n" << texts.create;
    EXPECT_EQ(db.catalogue().tables.size(), schema.tables.size());
    if (o.comments) {
      // The cast to regclass reads its text as an SQL name, so the reserved word order needs the
      // inner double quotes.
      const Rows doc = db.query("SELECT obj_description('\"order\"'::regclass, 'pg_class')");
      ASSERT_EQ(doc.size(), 1u);
      EXPECT_EQ(doc[0][0].value_or(""), "It's a \\ \"doc\"\nwith two lines");
    }
    const auto dropError = db.run(texts.drop);
    ASSERT_FALSE(dropError) << *dropError;
  }
}

// Every word PostgreSQL reserves is one the dialect quotes: a table and a column named by each
// keyword the server knows are created from the generated DDL.
TEST(PostgresDdl, EveryKeywordOfTheServerWorksAsAName) {
  NEED_POSTGRES();
  Postgres db(pgPort());
  ModelBuilder b("keywords");
  const std::string root = b.model("m");
  int n = 0;
  for (const Row& r : db.query("SELECT word FROM pg_get_keywords()")) {
    const std::string word = text(r[0]);
    // The counter gives the key columns different names from table to table (id_1, id_2, ...) and
    // also counts the tables for the check below.
    b.table(root, word, {{"id_" + std::to_string(++n), 1, {}, {}, true, false}, {word, 2}});
  }
  // Guards against an empty or cut-off keyword list, with which the rest of the test would pass
  // without proving much.
  ASSERT_GT(n, 400);
  const SqlSchema schema = readSchema(b.built(), SqlScope::project());
  const auto error = db.run(sqlDocument(schema, "postgresql", false, false, "colon"));
  ASSERT_FALSE(error) << *error;
  EXPECT_EQ(db.catalogue().tables.size(), schema.tables.size());
}

// The CRUD text the export sheet shows, statement by statement, with its binds filled: every
// table of the sample takes a row, reads it, changes it and deletes it.
TEST(PostgresCrud, EveryTableOfTheSampleInsertsReadsUpdatesAndDeletes) {
  NEED_POSTGRES();
  Postgres db(pgPort());
  const SqlSchema schema = readSchema(sampleProject(), SqlScope::project());
  const auto error = db.run(sqlDocument(schema, "postgresql", false, false, "colon"));
  ASSERT_FALSE(error) << *error;

  // The kind is the statement's text up to its first space, such as INSERT. A second statement of
  // the same kind for the same table would replace the first.
  std::map<std::string, std::map<std::string, std::string>> statements; // table → kind → text
  for (const Statement& s : splitStatements(sqlDocument(schema, "postgresql", false, true, "colon")))
    statements[s.table][s.text.substr(0, s.text.find(' '))] = s.text;
  ASSERT_EQ(statements.size(), schema.tables.size());

  std::set<std::string> keyColumns; // foreign keys hold 1 as well, so every reference is met
  for (const SqlForeignKey& fk : schema.foreignKeys)
    for (const std::string& c : fk.childColumns) keyColumns.insert(fk.childName + "." + c);

  // Fills one statement and runs it. numberedBinds turns the named binds into $1, $2, ... and
  // lists their names in that order, so values must be pushed in the order of names. A bind
  // without a matching column is recorded as a failure and leaves just this lambda; the test goes
  // on.
  auto run = [&](const SqlTable& t, const std::string& kind, bool updated, Rows* rows) {
    std::vector<std::string> names;
    const std::string sql = numberedBinds(statements[t.name][kind], names);
    std::vector<std::string> values;
    for (const std::string& n : names) {
      const SqlColumn* column = nullptr;
      for (const SqlColumn& c : t.columns)
        if (c.name == n) column = &c;
      if (!column) {
        ADD_FAILURE() << t.name << ": bind :" << n << " names no column";
        return;
      }
      values.push_back(valueFor(column->type, column->length, column->pk || keyColumns.count(t.name + "." + n), updated));
    }
    std::string failure;
    // Starts at -1 so that a count that was never set cannot pass for the expected 1.
    long affected = -1;
    const Rows result = db.query(sql, values, &failure, &affected);
    EXPECT_TRUE(failure.empty()) << t.name << " " << kind << ": " << failure << "\n" << sql;
    if (kind != "SELECT") EXPECT_EQ(affected, 1) << t.name << " " << kind;
    if (rows) *rows = result;
  };
  // Reads the table's row back and works out the expected values anew with valueFor, so key and
  // updated must be given as they were when the row was written. Values are matched by position:
  // result column i belongs to t.columns[i], so the SELECT has to list the columns in the schema's
  // order.
  auto expectRow = [&](const SqlTable& t, bool updated) {
    Rows rows;
    run(t, "SELECT", updated, &rows);
    ASSERT_EQ(rows.size(), 1u) << t.name;
    ASSERT_EQ(rows[0].size(), t.columns.size()) << t.name;
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const SqlColumn& c = t.columns[i];
      const bool key = c.pk || keyColumns.count(t.name + "." + c.name);
      const std::string expected = valueFor(c.type, c.length, key, updated);
      // Type 4 is compared as a number, because the server may write the same value with other
      // digits, as 1.5 and 1.50. The types listed next must match as text, with a null shown as
      // NULL; columns of other types are read but not compared.
      if (c.type == 4) EXPECT_DOUBLE_EQ(std::stod(rows[0][i].value_or("0")), std::stod(expected)) << t.name << "." << c.name;
      else if (c.type == 27 || c.type == 14 || c.type == 1 || c.type == 2 || c.type == 3)
        EXPECT_EQ(rows[0][i].value_or("NULL"), expected) << t.name << "." << c.name;
    }
  };

  const std::vector<const SqlTable*> order = parentsFirst(schema);
  // A table missing from the order would go through none of the steps below, so the counts must
  // agree first.
  ASSERT_EQ(order.size(), schema.tables.size());
  // A child's foreign key holds 1, so its parent's row with key 1 must already be there when the
  // child is inserted.
  for (const SqlTable* t : order) {
    run(*t, "INSERT", false, nullptr);
    expectRow(*t, false);
  }
  for (const SqlTable* t : order) {
    run(*t, "UPDATE", true, nullptr);
    expectRow(*t, true);
  }
  // Backwards, children before parents: a parent row that is still referenced could not be
  // deleted.
  for (auto it = order.rbegin(); it != order.rend(); ++it) run(**it, "DELETE", true, nullptr);
  // The check waits until all the deletes are done. The order no longer matters, since these
  // statements just read.
  for (const SqlTable& t : schema.tables) {
    Rows rows;
    run(t, "SELECT", true, &rows);
    EXPECT_TRUE(rows.empty()) << t.name;
  }
}

} // namespace
