// Real schemas that applications ship (tests/sql/schemas, see the README there), each in its
// PostgreSQL and its MySQL form: run as shipped on a fresh database, read through the DDL reader
// and placed by the import edit as the import sheet does, written back by the generator and run on
// a fresh database of the same kind, whose catalogue must be the shipped one's but for the
// differences listed below with their reasons. Written for the other kind of database too, every
// statement must be taken.
#include "Databases.h"
#include "DdlRead.h"
#include "SqlGenerator.h"
#include "SqlSchema.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace kestrova;
using namespace sqltests;

namespace {

int pgPort() { return envPort("KESTROVA_TEST_PG_PORT").value_or(0); }
int mariaPort() { return envPort("KESTROVA_TEST_MARIADB_PORT").value_or(0); }

#define NEED_DATABASES()                                                                                             \
  if (!pgPort() || !mariaPort())                                                                                     \
  GTEST_SKIP() << "the test databases are not running: start them with tests/sql/start-databases.sh (scripts/test does)"

struct Fixture {
  const char* file;
  const char* dialect; // "postgresql" or "mysql": the database it is shipped for
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.file; }

const Fixture kFixtures[] = {
    {"roundcube.postgresql.sql", "postgresql"}, {"roundcube.mysql.sql", "mysql"},
    {"tt-rss.postgresql.sql", "postgresql"},    {"tt-rss.mysql.sql", "mysql"},
    {"pdns.postgresql.sql", "postgresql"},      {"pdns.mysql.sql", "mysql"},
    {"icinga2-ido.postgresql.sql", "postgresql"}, {"icinga2-ido.mysql.sql", "mysql"},
    {"zabbix.postgresql.sql", "postgresql"},    {"zabbix.mysql.sql", "mysql"},
    {"icingaweb2.postgresql.sql", "postgresql"}, {"icingaweb2.mysql.sql", "mysql"},
};

// A difference that cannot be kept: in `fixture` (or "*" for all of one dialect's, "*.mysql" /
// "*.postgresql"), in the catalogue part `part`, a fact that was "-" lost or "+" gained, holding
// `fact` as part of its text ("" for every one).
struct Known {
  const char* fixture;
  const char* part;
  const char* fact;
  const char* reason;
};

const Known kKnown[] = {
    {"*.mysql", "indexNames", "+", "MariaDB adds an index for a foreign key without one; named after the key"},
    {"*.mysql", "indexes", "|fulltext|", "FULLTEXT indexes have no place in the model: the import lists them"},
    {"*.mysql", "indexes", "+", "MariaDB adds an index for a foreign key without one; named after the key"},
    {"*.postgresql", "indexes", " WHERE ", "partial indexes have no place in the model: the import lists them"},
    {"*.postgresql", "indexes", "expr", "indexes on expressions have no place in the model: the import lists them"},
    {"*.mysql", "indexes", ")", "prefix lengths of index columns have no place in the model: the generator fits each "
                                "entry to InnoDB's 3,072 bytes itself"},
    {"icingaweb2.postgresql.sql", "indexNames", "|idx_", "unique indexes on lower(name): expressions have no place in the "
                                                         "model, the import lists them"},
    {"icingaweb2.postgresql.sql", "primaryKeys", "icingaweb_user_preference|", "a key is its columns in table order "
                                                 "in the model; the shipped key lists them otherwise (same rows unique)"},
    {"tt-rss.postgresql.sql", "columns", "tsvector_combined", "tsvector is no type of the model: written as VARCHAR(255), listed on import"},
    {"tt-rss.postgresql.sql", "details", "tsvector_combined", "tsvector is no type of the model: written as VARCHAR(255), listed on import"},
    {"pdns.postgresql.sql", "columns", "supermasters|ip|", "inet is no type of the model: written as VARCHAR(255), listed on import"},
    {"pdns.postgresql.sql", "details", "supermasters|ip|", "inet is no type of the model: written as VARCHAR(255), listed on import"},
};

bool covers(const Known& k, const std::string& fixture, const char* dialect) {
  const std::string f = k.fixture;
  return f == "*" || f == fixture || f == std::string("*.") + dialect;
}

std::string fixtureText(const std::string& file) {
  std::ifstream in(std::string(KESTROVA_SQL_TEST_DIR) + "/schemas/" + file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped file run by the database's own client, as an administrator would; its output on
// failure.
std::optional<std::string> runShipped(const char* dialect, const std::string& database, const std::string& file) {
  const std::string path = std::string(KESTROVA_SQL_TEST_DIR) + "/schemas/" + file;
  const std::string command =
      std::string(dialect) == "postgresql"
          ? "psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " + std::to_string(pgPort()) + " -U kestrova -d " + database +
                " -f " + path + " 2>&1"
          : "mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P " + std::to_string(mariaPort()) + " -u root " +
                database + " < " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot run " + command;
  std::string out;
  std::array<char, 4096> buffer{};
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
  if (pclose(pipe) != 0) return out;
  return std::nullopt;
}

// Facts of one part that are lost ("-") or gained ("+") beyond the known differences.
std::vector<std::string> unexplained(const std::string& fixture, const char* dialect, const char* part,
                                     const std::set<std::string>& shipped, const std::set<std::string>& regenerated) {
  std::vector<std::string> out;
  const auto check = [&](const std::string& fact, const char* sign) {
    for (const Known& k : kKnown) {
      if (!covers(k, fixture, dialect) || std::string(k.part) != part) continue;
      const std::string want = k.fact;
      const bool bySign = want.empty() || want == "-" || want == "+";
      if (bySign ? want.empty() || want == sign : fact.find(want) != std::string::npos) return;
    }
    out.push_back(std::string(sign) + " " + fact);
  };
  for (const std::string& f : shipped)
    if (!regenerated.count(f)) check(f, "-");
  for (const std::string& f : regenerated)
    if (!shipped.count(f)) check(f, "+");
  return out;
}

void expectSameCatalogue(const Fixture& f, const Catalogue& shipped, const Catalogue& regenerated) {
  const struct {
    const char* part;
    const std::set<std::string> Catalogue::*facts;
  } parts[] = {
      {"tables", &Catalogue::tables},   {"columns", &Catalogue::columns},       {"primaryKeys", &Catalogue::primaryKeys},
      {"foreignKeys", &Catalogue::foreignKeys}, {"details", &Catalogue::details}, {"indexes", &Catalogue::indexes},
      {"indexNames", &Catalogue::indexNames},   {"checks", &Catalogue::checks},
  };
  for (const auto& p : parts) {
    const auto left = unexplained(f.file, f.dialect, p.part, shipped.*(p.facts), regenerated.*(p.facts));
    std::string list;
    for (size_t i = 0; i < left.size() && i < 40; ++i) list += "\n  " + left[i];
    EXPECT_TRUE(left.empty()) << p.part << ": " << left.size() << " differences" << list;
  }
}

template <class Db>
Catalogue shippedCatalogue(const Fixture& f, int port) {
  Db db(port);
  const auto error = runShipped(f.dialect, db.name(), f.file);
  if (error) ADD_FAILURE() << "the shipped schema does not run: " << *error;
  return db.catalogue();
}

template <class Db>
Catalogue regeneratedCatalogue(const std::string& sql, int port) {
  Db db(port);
  const auto error = db.run(sql);
  if (error) ADD_FAILURE() << "refused: " << *error;
  return db.catalogue();
}

std::string regenerated(const Fixture& f, const char* dialect) {
  const Json answer = readDdl(fixtureText(f.file));
  EXPECT_FALSE(answer.contains("error"));
  EXPECT_EQ(answer["dialect"], f.dialect) << "the dialect guess";
  return sqlDocument(readSchema(placedImport(answer), SqlScope::project()), dialect, false, false, "colon");
}

} // namespace

class RealSchema : public testing::TestWithParam<Fixture> {};

TEST_P(RealSchema, ComesBackTheSameOnItsOwnDatabase) {
  NEED_DATABASES();
  const Fixture& f = GetParam();
  const std::string sql = regenerated(f, f.dialect);
  if (std::string(f.dialect) == "postgresql")
    expectSameCatalogue(f, shippedCatalogue<Postgres>(f, pgPort()), regeneratedCatalogue<Postgres>(sql, pgPort()));
  else
    expectSameCatalogue(f, shippedCatalogue<MariaDb>(f, mariaPort()), regeneratedCatalogue<MariaDb>(sql, mariaPort()));
}

TEST_P(RealSchema, IsTakenByTheOtherDatabaseToo) {
  NEED_DATABASES();
  const Fixture& f = GetParam();
  if (std::string(f.dialect) == "postgresql") {
    MariaDb db(mariaPort());
    const auto error = db.run(regenerated(f, "mysql"));
    EXPECT_FALSE(error) << *error;
  } else {
    Postgres db(pgPort());
    const auto error = db.run(regenerated(f, "postgresql"));
    EXPECT_FALSE(error) << *error;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, RealSchema, testing::ValuesIn(kFixtures), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.file; *c && std::string(c) != ".sql"; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

// A schema that numbers its rows from sequences it creates apart still numbers them when written
// back: the rows below take their keys from the database.
TEST(RealSchemas, SequenceNumberedRowsStillGetTheirNumbers) {
  NEED_DATABASES();
  const Fixture f = kFixtures[0]; // roundcube: CREATE SEQUENCE users_seq, DEFAULT nextval('users_seq'::text)
  const std::string insert = "INSERT INTO users (username, mail_host) VALUES ('a', 'h'), ('b', 'h')";
  {
    Postgres db(pgPort());
    ASSERT_FALSE(db.run(regenerated(f, "postgresql")));
    std::string message;
    long affected = 0;
    db.query(insert, {}, &message, &affected);
    EXPECT_EQ(message, "");
    EXPECT_EQ(db.query("SELECT user_id FROM users ORDER BY user_id"), (Rows{{"1"}, {"2"}}));
  }
  {
    MariaDb db(mariaPort());
    ASSERT_FALSE(db.run(regenerated(f, "mysql")));
    std::string message;
    long affected = 0;
    db.query(insert, &message, &affected);
    EXPECT_EQ(message, "");
    EXPECT_EQ(db.query("SELECT user_id FROM users ORDER BY user_id"), (Rows{{"1"}, {"2"}}));
  }
}

namespace {

// Whether each row is taken by the table, on a database that ran the schema.
template <class Db>
std::vector<bool> taken(Db& db, const std::vector<std::string>& inserts);

template <>
std::vector<bool> taken(Postgres& db, const std::vector<std::string>& inserts) {
  std::vector<bool> out;
  for (const std::string& insert : inserts) {
    std::string message;
    db.query(insert, {}, &message, nullptr);
    out.push_back(message.empty());
  }
  return out;
}

template <>
std::vector<bool> taken(MariaDb& db, const std::vector<std::string>& inserts) {
  std::vector<bool> out;
  for (const std::string& insert : inserts) {
    std::string message;
    db.query(insert, &message, nullptr);
    out.push_back(message.empty());
  }
  return out;
}

// A schema read from `ddl`, written for PostgreSQL and for MySQL: each database takes exactly the
// rows `expected` says.
void expectSameRows(const std::string& ddl, const std::vector<std::string>& inserts, const std::vector<bool>& expected) {
  const Json answer = readDdl(ddl);
  const SqlSchema schema = readSchema(placedImport(answer), SqlScope::project());
  {
    Postgres db(pgPort());
    const std::string sql = sqlDocument(schema, "postgresql", false, false, "colon");
    ASSERT_FALSE(db.run(sql)) << sql;
    EXPECT_EQ(taken(db, inserts), expected) << "PostgreSQL\n" << sql;
  }
  {
    MariaDb db(mariaPort());
    const std::string sql = sqlDocument(schema, "mysql", false, false, "colon");
    ASSERT_FALSE(db.run(sql)) << sql;
    EXPECT_EQ(taken(db, inserts), expected) << "MariaDB\n" << sql;
  }
}

} // namespace

// CHECKs of a table and of its columns refuse the same rows wherever the schema is written.
TEST(RealSchemas, ChecksRefuseTheSameRowsOnBothDatabases) {
  NEED_DATABASES();
  for (const char* ddl :
       {"CREATE TABLE item (id serial PRIMARY KEY, price numeric(8,2) CONSTRAINT item_price_positive "
        "CHECK (price > (0)::numeric), qty integer, CHECK (qty BETWEEN 1 AND 10 OR qty IS NULL));",
        "CREATE TABLE `item` (`id` int AUTO_INCREMENT PRIMARY KEY, `price` decimal(8,2) CHECK (`price` > 0), "
        "`qty` int, CONSTRAINT `item_qty` CHECK (`qty` between 1 and 10 or `qty` is null)) ENGINE=InnoDB;"}) {
    SCOPED_TRACE(ddl);
    expectSameRows(ddl,
                   {"INSERT INTO item (price, qty) VALUES (5, 3)", "INSERT INTO item (price, qty) VALUES (-1, 3)",
                    "INSERT INTO item (price, qty) VALUES (5, 11)", "INSERT INTO item (price, qty) VALUES (5, NULL)"},
                   {true, false, false, true});
  }
}

// Numbers that are never below 0 stay so: UNSIGNED in MySQL, a wider type with a CHECK elsewhere, so
// that every value MySQL takes is taken and every one it refuses is refused.
TEST(RealSchemas, UnsignedNumbersTakeTheSameRowsOnBothDatabases) {
  NEED_DATABASES();
  expectSameRows("CREATE TABLE `item` (`id` int(10) unsigned NOT NULL AUTO_INCREMENT, `qty` smallint unsigned, "
                 "`big` int unsigned, `price` decimal(8,2) unsigned, PRIMARY KEY (`id`)) ENGINE=InnoDB;",
                 {"INSERT INTO item (qty, big, price) VALUES (65535, 4000000000, 1.5)",
                  "INSERT INTO item (qty, big, price) VALUES (-1, 1, 1)", "INSERT INTO item (qty, big, price) VALUES (1, -5, 1)",
                  "INSERT INTO item (qty, big, price) VALUES (1, 1, -0.5)", "INSERT INTO item (qty, big, price) VALUES (0, 0, 0)"},
                 {true, false, false, false, true});
}

// MySQL's ENUM and SET take the same texts wherever the schema is written: as themselves in MySQL,
// as a text column with a CHECK in PostgreSQL.
TEST(RealSchemas, EnumAndSetTakeTheSameRowsOnBothDatabases) {
  NEED_DATABASES();
  expectSameRows("CREATE TABLE `item` (`id` int NOT NULL AUTO_INCREMENT, `state` enum('new','it''s done') NOT NULL "
                 "DEFAULT 'new', `tags` set('a','b','c') DEFAULT NULL, PRIMARY KEY (`id`)) ENGINE=InnoDB;",
                 {"INSERT INTO item (state, tags) VALUES ('new', 'a,c')", "INSERT INTO item (state, tags) VALUES ('old', 'a')",
                  "INSERT INTO item (state, tags) VALUES ('it''s done', 'a,d')",
                  "INSERT INTO item (state, tags) VALUES ('it''s done', '')", "INSERT INTO item (tags) VALUES (NULL)"},
                 {true, false, false, true, true});
}

// An instant (MySQL's TIMESTAMP, PostgreSQL's TIMESTAMP WITH TIME ZONE) shows the same moment in
// another session's time zone; a wall-clock time (DATETIME, TIMESTAMP) shows the same digits. The
// schema read from either database keeps that on both.
TEST(RealSchemas, TimestampsKeepTheirMeaningOnBothDatabases) {
  NEED_DATABASES();
  for (const char* ddl : {"CREATE TABLE `item` (`id` int NOT NULL, `at` timestamp NULL DEFAULT NULL, `wall` datetime DEFAULT NULL,"
                          " PRIMARY KEY (`id`)) ENGINE=InnoDB;",
                          "CREATE TABLE item (id integer NOT NULL PRIMARY KEY, at timestamptz, wall timestamp without time zone);"}) {
    SCOPED_TRACE(ddl);
    const SqlSchema schema = readSchema(placedImport(readDdl(ddl)), SqlScope::project());
    const std::string insert = "INSERT INTO item (id, at, wall) VALUES (1, '2024-01-01 12:00:00', '2024-01-01 12:00:00')";
    {
      Postgres db(pgPort());
      ASSERT_FALSE(db.run(sqlDocument(schema, "postgresql", false, false, "colon")));
      ASSERT_FALSE(db.run("SET TimeZone = 'UTC'; " + insert + "; SET TimeZone = 'Asia/Seoul'"));
      EXPECT_EQ(db.query("SELECT to_char(at, 'HH24'), to_char(wall, 'HH24') FROM item"), (Rows{{"21", "12"}}));
    }
    {
      MariaDb db(mariaPort());
      ASSERT_FALSE(db.run(sqlDocument(schema, "mysql", false, false, "colon")));
      ASSERT_FALSE(db.run("SET time_zone = '+00:00'; " + insert + "; SET time_zone = '+09:00'"));
      EXPECT_EQ(db.query("SELECT DATE_FORMAT(at, '%H'), DATE_FORMAT(wall, '%H') FROM item"), (Rows{{"21", "12"}}));
    }
  }
}

// MySQL's ON UPDATE CURRENT_TIMESTAMP comes back: an update of the row sets the time.
TEST(RealSchemas, UpdateTimesComeBackForMySql) {
  NEED_DATABASES();
  const Json answer = readDdl(fixtureText("icingaweb2.mysql.sql"));
  MariaDb db(mariaPort());
  ASSERT_FALSE(db.run(sqlDocument(readSchema(placedImport(answer), SqlScope::project()), "mysql", false, false, "colon")));
  ASSERT_FALSE(db.run("INSERT INTO icingaweb_user (name, active, password_hash) VALUES ('a', 1, 'x'); "
                      "UPDATE icingaweb_user SET active = 0"));
  EXPECT_EQ(db.query("SELECT mtime IS NOT NULL FROM icingaweb_user"), (Rows{{"1"}}));
}

// A case-sensitive collation stays so: 'BOB' and 'bob' are two users on a unique key, as the
// shipped schema has them (Roundcube's username is VARCHAR(128) BINARY).
TEST(RealSchemas, CaseSensitiveNamesStayApartOnMySql) {
  NEED_DATABASES();
  MariaDb db(mariaPort());
  ASSERT_FALSE(db.run(regenerated({"roundcube.mysql.sql", "mysql"}, "mysql")));
  const auto error = db.run("INSERT INTO users (username, mail_host) VALUES ('BOB', 'h'), ('bob', 'h')");
  EXPECT_FALSE(error) << *error;
}

// Names keep the case their own database gave them: Oracle's quoted lower-case names come back
// quoted for Oracle (it would fold them to capitals; read only, there is no Oracle here),
// PostgreSQL's quoted capitals come back as capitals on PostgreSQL; for another database the names
// follow that one's folding.
TEST(RealSchemas, NamesKeepTheirCaseForTheirOwnDatabase) {
  const SqlSchema oracle = readSchema(placedImport(readDdl(fixtureText("roundcube.oracle.sql"))), SqlScope::project());
  const std::string ora = sqlDocument(oracle, "oracle", false, false, "colon");
  EXPECT_NE(ora.find("CREATE TABLE \"users\" ("), std::string::npos) << ora;
  EXPECT_NE(ora.find("\"user_id\""), std::string::npos) << ora;
  EXPECT_NE(ora.find("CREATE INDEX \"session_changed_idx\" ON \"session\" (\"changed\")"), std::string::npos) << ora;
  EXPECT_NE(sqlDocument(oracle, "postgresql", false, false, "colon").find("CREATE TABLE users ("), std::string::npos);

  NEED_DATABASES();
  const SqlSchema pg = readSchema(
      placedImport(readDdl("CREATE TABLE \"USERS\" (\"ID\" serial PRIMARY KEY, name text, \"Nick\" text);\n"
                           "CREATE INDEX \"USERS_NAME\" ON \"USERS\" (name);")),
      SqlScope::project());
  EXPECT_NE(sqlDocument(pg, "oracle", false, false, "colon").find("CREATE TABLE USERS ("), std::string::npos);
  Postgres db(pgPort());
  ASSERT_FALSE(db.run(sqlDocument(pg, "postgresql", false, false, "colon")));
  const Catalogue c = db.catalogue();
  EXPECT_EQ(c.tables, (std::set<std::string>{"USERS"}));
  EXPECT_EQ(c.indexNames, (std::set<std::string>{"USERS|USERS_NAME"}));
  EXPECT_EQ(c.primaryKeys, (std::set<std::string>{"USERS|ID|1"}));
}
