// CHECK expressions read from one database's DDL, written for another: as they stand for their
// own database, in the target's words where every word means the same there, or left out with the
// reason, never as a CHECK that refuses other rows.
#include "DdlRead.h"
#include "ModelBuilder.h"
#include "OpTestSupport.h"
#include "SqlCheck.h"
#include "SqlGenerator.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

std::string joined(const std::vector<CheckPiece>& pieces) {
  std::string out;
  for (const CheckPiece& p : pieces) out += p.column ? "<" + p.text + ">" : p.text;
  return out;
}

// The read DDL placed on an empty ER diagram, as the import sheet places it.
Model imported(const Json& answer) {
  ModelBuilder b("import");
  const std::string diagram = b.diagram("ERDiagram", "ER", b.model("Data"));
  Model m = b.built();
  optest::run(m, "importParsed", {diagram, answer["parsed"]});
  return m;
}

// The SQL with aligned columns' runs of blanks as one.
std::string compact(const std::string& sql) {
  std::string out;
  for (char ch : sql)
    if (ch != ' ' || out.empty() || out.back() != ' ') out += ch;
  return out;
}

} // namespace

TEST(SqlCheck, EachExpressionIsWrittenInTheTargetsWordsOrLeftOut) {
  const struct {
    const char* to;
    const char* from;
    const char* expression;
    const char* written; // nullptr: left out
  } cases[] = {
      {"postgresql", "postgresql", "((name)::TEXT = LOWER((name)::TEXT))", "((<name>)::TEXT = LOWER((<name>)::TEXT))"},
      {"postgresql", "postgresql", "price > 0 AND \"Size\" ~ '^[a-z]+$'", "<price> > 0 AND <Size> ~ '^[a-z]+$'"},
      {"mysql", "mysql", "`price` > 0", "<price> > 0"},
      {"mysql", "postgresql", "price > (0)::numeric", "<price> > (0)"},
      {"mysql", "postgresql", "status IN ('new', 'it''s')", "<status> IN ('new', 'it''s')"},
      {"postgresql", "mysql", "`note` <> 'a\\\\b'", "<note> <> E'a\\\\b'"},
      {"oracle", "postgresql", "qty BETWEEN 1 AND 10 OR qty IS NULL", "<qty> BETWEEN 1 AND 10 OR <qty> IS NULL"},
      {"oracle", "", "abs(qty) < 100", "ABS(<qty>) < 100"},
      {"mysql", "postgresql", "((name)::TEXT = LOWER((name)::TEXT))", nullptr}, // MySQL ignores case
      {"mysql", "postgresql", "name ~ '^[a-z]+$'", nullptr},
      {"mysql", "postgresql", "name || 'x' <> 'x'", nullptr},
      {"oracle", "postgresql", "active = TRUE", nullptr},
      {"postgresql", "mysql", "json_valid(`data`)", nullptr},
      {"postgresql", "mysql", "other_table.price > 0", nullptr},
      {"postgresql", "postgresql", "(ids)::int[] <> '{}'", "(<ids>)::int[] <> '{}'"},
      {"mysql", "postgresql", "(ids)::int[] <> '{}'", nullptr},
      {"mysql", "postgresql", "", nullptr},
  };
  const auto column = [](const std::string& n) -> std::optional<std::string> {
    for (const char* c : {"name", "price", "Size", "status", "note", "qty", "active", "data", "ids"})
      if (n == c || (std::string(c) == "Size" && n == "size")) return std::string(c);
    return std::nullopt;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " → " + c.to + ": " + c.expression);
    const WrittenCheck w = checkFor(sqlDialect(c.to), c.from, c.expression, column);
    if (c.written) {
      EXPECT_EQ(joined(w.pieces), c.written) << w.why;
    } else {
      EXPECT_TRUE(w.pieces.empty()) << joined(w.pieces);
      EXPECT_FALSE(w.why.empty());
    }
  }
}

// Table and column CHECKs come through the import into the model and back out of the generator:
// named ones with their names, unnamed ones for the database to name; one the target has no
// words for is said in a comment above its table, and listed nowhere as dropped on import.
TEST(SqlCheck, ChecksSurviveImportAndGeneration) {
  const Json answer = readDdl(
      "CREATE TABLE item (id serial PRIMARY KEY, price numeric(8,2) CHECK (price > 0), name text NOT NULL,\n"
      "  CONSTRAINT item_name_lower CHECK (name = lower(name)));\n");
  EXPECT_TRUE(answer["dropped"].empty()) << answer["dropped"].dump();
  const Json& checks = answer["parsed"]["tables"][0]["checks"];
  ASSERT_EQ(checks.size(), 2u) << answer["parsed"].dump();
  EXPECT_EQ(checks[0], (Json{{"name", ""}, {"expression", "price > 0"}}));
  EXPECT_EQ(checks[1], (Json{{"name", "item_name_lower"}, {"expression", "name = lower(name)"}}));
  const SqlSchema schema = readSchema(imported(answer), SqlScope::project());
  ASSERT_EQ(schema.tables.size(), 1u);
  EXPECT_EQ(schema.tables[0].dialect, "postgresql");
  const std::string pg = sqlDocument(schema, "postgresql", false, false, "colon");
  EXPECT_NE(pg.find("CHECK (price > 0)"), std::string::npos) << pg;
  EXPECT_NE(pg.find("CONSTRAINT item_name_lower CHECK (name = lower(name))"), std::string::npos) << pg;
  const std::string mysql = sqlDocument(schema, "mysql", false, false, "colon");
  EXPECT_NE(mysql.find("CHECK (price > 0)"), std::string::npos) << mysql;
  EXPECT_EQ(mysql.find("item_name_lower CHECK"), std::string::npos) << mysql;
  EXPECT_NE(mysql.find("-- item item_name_lower:"), std::string::npos) << mysql;
}

// UNSIGNED numbers: kept as UNSIGNED for MySQL (before AUTO_INCREMENT), elsewhere a type wide
// enough for every value with a CHECK that refuses what UNSIGNED refuses, said in a comment.
TEST(SqlCheck, UnsignedNumbersAreWrittenForEachDialect) {
  const SqlSchema schema = readSchema(
      imported(readDdl("CREATE TABLE `t` (`id` int(10) unsigned NOT NULL AUTO_INCREMENT, `small` tinyint unsigned,"
                       " `n` int unsigned, `b` bigint unsigned, `d` decimal(6,2) unsigned, `s` int, PRIMARY KEY (`id`)) ENGINE=InnoDB;")),
      SqlScope::project());
  const struct {
    const char* dialect;
    std::vector<const char*> has;
  } cases[] = {
      {"mysql", {"id INT UNSIGNED AUTO_INCREMENT NOT NULL", "small TINYINT UNSIGNED,", "n INT UNSIGNED,", "b BIGINT UNSIGNED,",
                 "d DECIMAL(6,2) UNSIGNED,", "s INT,"}},
      {"postgresql", {"id BIGSERIAL NOT NULL", "small SMALLINT,", "n BIGINT,", "b NUMERIC(20,0),", "d DECIMAL(6,2),",
                      "s INTEGER,", "CHECK (small >= 0)", "CHECK (n >= 0)", "CHECK (b >= 0)", "CHECK (d >= 0)"}},
      {"oracle", {"CHECK (n >= 0)", "CHECK (b >= 0)"}},
  };
  for (const auto& c : cases) {
    const std::string sql = compact(sqlDocument(schema, c.dialect, false, false, "colon"));
    for (const char* part : c.has) EXPECT_NE(sql.find(part), std::string::npos) << c.dialect << ": " << part << "\n" << sql;
    EXPECT_EQ(sql.find("CHECK (s >= 0)"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("CHECK (id >= 0)"), std::string::npos) << sql;
  }
}

// ENUM and SET: kept as the type for MySQL; elsewhere a text column as long as its longest value
// (a SET's values all joined) with a CHECK that takes those values alone, or said where none can.
TEST(SqlCheck, EnumAndSetAreWrittenForEachDialect) {
  const Json answer = readDdl("CREATE TABLE `t` (`state` enum('new','don''t') NOT NULL, `tags` set('a','bb') DEFAULT NULL) ENGINE=InnoDB;");
  const Json& columns = answer["parsed"]["tables"][0]["columns"];
  EXPECT_EQ(columns[0]["values"], Json::parse(R"(["new","don't"])"));
  EXPECT_EQ(columns[0]["length"], 5);
  EXPECT_EQ(columns[1]["multiple"], true);
  EXPECT_EQ(columns[1]["length"], 4);
  const SqlSchema schema = readSchema(imported(answer), SqlScope::project());
  const struct {
    const char* dialect;
    std::vector<const char*> has;
  } cases[] = {
      {"mysql", {"state ENUM('new', 'don''t') NOT NULL", "tags SET('a', 'bb')"}},
      {"postgresql", {"state VARCHAR(5) NOT NULL", "CHECK (state IN ('new', 'don''t'))",
                      "CHECK (string_to_array(tags, ',') <@ ARRAY['a', 'bb']::text[])"}},
      {"oracle", {"state VARCHAR2(5) NOT NULL", "CHECK (state IN ('new', 'don''t'))", "-- t.tags: Oracle에는 SET 형식도"}},
  };
  for (const auto& c : cases) {
    const std::string sql = compact(sqlDocument(schema, c.dialect, false, false, "colon"));
    for (const char* part : c.has) EXPECT_NE(sql.find(part), std::string::npos) << c.dialect << ": " << part << "\n" << sql;
  }
}

// MySQL's TIMESTAMP is an instant and its DATETIME a wall-clock time: TIMESTAMP WITH TIME ZONE and
// TIMESTAMP elsewhere, back as TIMESTAMP and DATETIME for MySQL; a nullable TIMESTAMP says NULL
// (some servers make it NOT NULL otherwise); ON UPDATE CURRENT_TIMESTAMP is kept for MySQL and
// said where the dialect has none.
TEST(SqlCheck, TimestampsKeepTheirMeaningInEachDialect) {
  const SqlSchema schema = readSchema(
      imported(readDdl("CREATE TABLE `t` (`id` int NOT NULL, `seen` timestamp NULL DEFAULT NULL ON UPDATE CURRENT_TIMESTAMP,"
                       " `made` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP, `due` datetime DEFAULT NULL) ENGINE=InnoDB;")),
      SqlScope::project());
  const struct {
    const char* dialect;
    std::vector<const char*> has;
  } cases[] = {
      {"mysql", {"seen TIMESTAMP ON UPDATE CURRENT_TIMESTAMP NULL", "made TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL",
                 "due DATETIME\n"}},
      {"postgresql", {"seen TIMESTAMP WITH TIME ZONE,", "made TIMESTAMP WITH TIME ZONE DEFAULT CURRENT_TIMESTAMP NOT NULL",
                      "due TIMESTAMP\n", "-- t.seen: PostgreSQL에는 고칠 때마다 시각을 넣는 열이 없어"}},
      {"oracle", {"seen TIMESTAMP WITH TIME ZONE,", "due TIMESTAMP\n"}},
  };
  for (const auto& c : cases) {
    const std::string sql = compact(sqlDocument(schema, c.dialect, false, false, "colon"));
    for (const char* part : c.has) EXPECT_NE(sql.find(part), std::string::npos) << c.dialect << ": " << part << "\n" << sql;
  }
}

// Character sets and collations are names of the database the DDL came from: kept for it (a
// latin1 VARCHAR holds 64,000 characters, BINARY stays case by case), left out with a word for
// another.
TEST(SqlCheck, CharacterSetsAndCollationsStayWithTheirDatabase) {
  const SqlSchema schema = readSchema(
      imported(readDdl("CREATE TABLE `t` (`id` int NOT NULL, `body` varchar(64000) DEFAULT NULL, `login` varchar(64) BINARY NOT NULL,"
                       " `name` varchar(255) character set latin1 collate latin1_general_cs DEFAULT NULL)"
                       " ENGINE=InnoDB CHARACTER SET 'latin1' COLLATE=latin1_swedish_ci;")),
      SqlScope::project());
  const struct {
    const char* dialect;
    std::vector<const char*> has;
  } cases[] = {
      {"mysql", {"body VARCHAR(64000)", "login VARCHAR(64) BINARY NOT NULL",
                 "name VARCHAR(255) CHARACTER SET `latin1` COLLATE `latin1_general_cs`",
                 "ENGINE=InnoDB DEFAULT CHARSET=`latin1` COLLATE=`latin1_swedish_ci`"}},
      {"postgresql", {"login VARCHAR(64) NOT NULL", "name VARCHAR(255)\n",
                      "-- t.name: PostgreSQL에는 CHARACTER SET latin1 COLLATE latin1_general_cs 가 없어 뺐습니다",
                      "-- t: PostgreSQL에는 CHARACTER SET latin1 COLLATE latin1_swedish_ci 가 없어 뺐습니다"}},
  };
  for (const auto& c : cases) {
    const std::string sql = compact(sqlDocument(schema, c.dialect, false, false, "colon"));
    for (const char* part : c.has) EXPECT_NE(sql.find(part), std::string::npos) << c.dialect << ": " << part << "\n" << sql;
  }
  // PostgreSQL's own collation names come back for PostgreSQL, quoted as written.
  const std::string pg = sqlDocument(readSchema(imported(readDdl("CREATE TABLE t (id serial, name text COLLATE \"C\");")),
                                                SqlScope::project()),
                                     "postgresql", false, false, "colon");
  EXPECT_NE(pg.find("TEXT COLLATE \"C\""), std::string::npos) << pg;
}

