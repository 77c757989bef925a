// One-to-one relationships on real databases: the generated DDL lets each parent row have one child
// row in a one-to-one child and many in a one-to-many child, on PostgreSQL 15 and MariaDB.
#include "Databases.h"
#include "SqlGenerator.h"
#include "SqlTestProjects.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrova;
using namespace sqltests;

namespace {

// The error text of one statement, empty when it was taken.
using Runner = std::function<std::string(const std::string&)>;

void secondChildRowsAsTheMultiplicitySays(const Runner& run) {
  EXPECT_EQ(run("INSERT INTO person (id) VALUES (1)"), "");
  const struct {
    const char* table;
    bool many;
  } children[] = {{"passport", false}, {"badge", false}, {"visit", true}, {"desk", false}};
  for (const auto& c : children) {
    SCOPED_TRACE(c.table);
    const std::string insert = std::string("INSERT INTO ") + c.table + " (id, person_id) VALUES ";
    EXPECT_EQ(run(insert + "(1, 1)"), "");
    const std::string second = run(insert + "(2, 1)");
    if (c.many) EXPECT_EQ(second, "");
    else EXPECT_NE(second, "") << "a second child row of the same parent was taken";
  }
  // profile's key is its reference: one row per person.
  EXPECT_EQ(run("INSERT INTO profile (person_id) VALUES (1)"), "");
  EXPECT_NE(run("INSERT INTO profile (person_id) VALUES (1)"), "");
}

} // namespace

TEST(OneToOne, PostgresRefusesASecondChildRow) {
  const auto port = envPort("KESTROVA_TEST_PG_PORT");
  if (!port) GTEST_SKIP() << "the test databases are not running: start them with tests/sql/start-databases.sh";
  Postgres db(*port);
  const std::string ddl = sqlDocument(readSchema(sqltest::oneToOneProject(), SqlScope::project()), "postgresql", false, false, "colon");
  const auto error = db.run(ddl);
  ASSERT_FALSE(error) << *error << "\n" << ddl;
  secondChildRowsAsTheMultiplicitySays([&](const std::string& sql) {
    std::string message;
    long affected = 0;
    db.query(sql, {}, &message, &affected);
    return message;
  });
}

TEST(OneToOne, MariaDbRefusesASecondChildRow) {
  const auto port = envPort("KESTROVA_TEST_MARIADB_PORT");
  if (!port) GTEST_SKIP() << "the test databases are not running: start them with tests/sql/start-databases.sh";
  MariaDb db(*port);
  const std::string ddl = sqlDocument(readSchema(sqltest::oneToOneProject(), SqlScope::project()), "mysql", false, false, "colon");
  const auto error = db.run(ddl);
  ASSERT_FALSE(error) << *error << "\n" << ddl;
  secondChildRowsAsTheMultiplicitySays([&](const std::string& sql) {
    std::string message;
    long affected = 0;
    db.query(sql, &message, &affected);
    return message;
  });
}
