// The DDL of indexes and sequences as the forms and the table sheet edit them, run on a real
// PostgreSQL 15 server: the catalogue then holds the unique index and the sequence's options.
#include "Databases.h"
#include "FormEditProject.h"
#include "SqlGenerator.h"

#include <gtest/gtest.h>

using namespace kestrova;
using namespace sqltests;

// Builds DDL from a project after its edits and runs it on a fresh PostgreSQL database, then
// checks the result from two sides. The server's own views show what was stored, and inserts and
// nextval calls show how the index and the sequence behave.
TEST(PostgresFormEdits, EditedIndexAndSequenceRunAndReachTheCatalogue) {
  const auto port = envPort("KESTROVA_TEST_PG_PORT");
  if (!port)
    GTEST_SKIP() << "KESTROVA_TEST_PG_PORT is not set: start the servers with tests/sql/start-databases.sh (scripts/test does)";
  const formedits::Project p = formedits::project();
  const SqlSchema schema = readSchema(formedits::edited(p), SqlScope::project());
  const std::string ddl = generateSql(schema, SqlOptions()).create;
  ASSERT_NE(ddl.find("CREATE UNIQUE INDEX"), std::string::npos) << ddl;
  Postgres db(*port);
  const auto error = db.run(ddl);
  ASSERT_FALSE(error) << *error << "\n" << ddl;

  // The primary key's index is left out by name, so one row must remain. The server rebuilds
  // indexdef from what it stored, so this does not just read back the text that was sent.
  const Rows index = db.query("SELECT indexdef FROM pg_indexes WHERE tablename = 'account' AND indexname <> 'pk_account'");
  ASSERT_EQ(index.size(), 1u);
  EXPECT_NE(index[0][0].value_or("").find("CREATE UNIQUE INDEX"), std::string::npos) << index[0][0].value_or("");
  EXPECT_NE(index[0][0].value_or("").find("(email)"), std::string::npos) << index[0][0].value_or("");
  std::string message;
  long affected = 0;
  db.query("INSERT INTO login (id) VALUES (1)", {}, &message, &affected);
  db.query("INSERT INTO account (id, email, login_id) VALUES (1, 'a@b', 1)", {}, &message, &affected);
  ASSERT_TRUE(message.empty()) << message;
  // The new id 2 rules out the primary key as the reason for a refusal; the email repeats.
  db.query("INSERT INTO account (id, email, login_id) VALUES (2, 'a@b', 1)", {}, &message, &affected);
  EXPECT_FALSE(message.empty()) << "a second account with the same email was taken"; // the index is unique

  const Rows sequence = db.query(
      "SELECT start_value, min_value, max_value, increment_by, cache_size, cycle FROM pg_sequences WHERE sequencename = 'invoice_seq'");
  ASSERT_EQ(sequence.size(), 1u);
  EXPECT_EQ(sequence[0], (Row{"100", "10", "100000", "5", "20", "t"}));
  // The first nextval gives the start value itself, the second 100 + 5 = 105. An earlier call on
  // the sequence would shift both numbers.
  EXPECT_EQ(db.query("SELECT nextval('invoice_seq'), nextval('invoice_seq')")[0], (Row{"100", "105"}));
}
