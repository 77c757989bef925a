// The dialect rule tables: how names are quoted and folded, how types, actions and literals are
// written. The real PostgreSQL and MariaDB servers check the same rules in tests/sql; Oracle is
// checked here only.
#include "CoreError.h"
#include "SqlDialect.h"
#include "SqlGenerator.h"
#include "SqlTokens.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

struct NameCase {
  const char* dialect;
  std::string name;
  bool quoteAll;
  std::string sql;    // as written
  std::string stored; // as the catalogue keeps it
};

TEST(SqlDialect, NamesAreQuotedAndFoldedByEachDialectsRules) {
  const NameCase cases[] = {
      // Plain names go bare and take the database's case.
      {"postgresql", "customer", false, "customer", "customer"},
      {"postgresql", "CUSTOMER", false, "CUSTOMER", "customer"},
      {"oracle", "customer", false, "customer", "CUSTOMER"},
      {"mysql", "Customer_2", false, "`Customer_2`", "Customer_2"},
      {"mysql", "customer", false, "customer", "customer"},
      // Mixed case is kept by quoting it.
      {"postgresql", "OrderItem", false, "\"OrderItem\"", "OrderItem"},
      {"oracle", "OrderItem", false, "\"OrderItem\"", "OrderItem"},
      {"mysql", "OrderItem", false, "`OrderItem`", "OrderItem"},
      // Reserved words are quoted in the case the database would have given them.
      {"postgresql", "order", false, "\"order\"", "order"},
      {"postgresql", "ORDER", false, "\"order\"", "order"},
      {"postgresql", "position", false, "\"position\"", "position"},
      {"oracle", "number", false, "\"NUMBER\"", "NUMBER"},
      {"oracle", "comment", false, "\"COMMENT\"", "COMMENT"},
      {"postgresql", "number", false, "number", "number"},
      {"mysql", "order", false, "`order`", "order"},
      {"mysql", "Key", false, "`Key`", "Key"},
      // Spaces, Korean and leading digits.
      {"postgresql", "order line", false, "\"order line\"", "order line"},
      {"oracle", "고객", false, "\"고객\"", "고객"},
      {"mysql", "주문 상세", false, "`주문 상세`", "주문 상세"},
      {"postgresql", "1st", false, "\"1st\"", "1st"},
      {"postgresql", "_tmp", false, "_tmp", "_tmp"},
      {"oracle", "_tmp", false, "\"_tmp\"", "_tmp"},
      // Quoting everything keeps every name exactly.
      {"postgresql", "customer", true, "\"customer\"", "customer"},
      {"oracle", "customer", true, "\"customer\"", "customer"},
      {"postgresql", "ORDER", true, "\"ORDER\"", "ORDER"},
      // The quote character inside a name: doubled, or replaced where the dialect has no way.
      {"postgresql", "a\"b", false, "\"a\"\"b\"", "a\"b"},
      {"oracle", "a\"b", false, "\"a_b\"", "a_b"},
      {"mysql", "a`b", false, "`a``b`", "a`b"},
      {"mysql", "a\"b", false, "`a\"b`", "a\"b"},
      // Characters no quoting carries.
      {"postgresql", std::string("a\0b", 3), false, "\"ab\"", "ab"},
      {"mysql", "tail  ", false, "`tail`", "tail"},
      {"mysql", "emoji\xF0\x9F\x98\x80", false, "`emoji_`", "emoji_"},
      {"postgresql", "emoji\xF0\x9F\x98\x80", false, "\"emoji\xF0\x9F\x98\x80\"", "emoji\xF0\x9F\x98\x80"},
  };
  for (const NameCase& c : cases) {
    const SqlDialect& d = sqlDialect(c.dialect);
    EXPECT_EQ(sqlName(d, c.name, c.quoteAll), c.sql) << c.dialect << " " << c.name;
    EXPECT_EQ(storedName(d, c.name, c.quoteAll), c.stored) << c.dialect << " " << c.name;
  }
}

// Whatever a name holds, it comes out as one quoted name: nothing in it ends the quoting early.
TEST(SqlDialect, NoNameBreaksOutOfItsQuoting) {
  const std::string hostile[] = {
      "x\"; DROP TABLE victim; --",
      "x`; DROP TABLE victim; --",
      "x'; DROP TABLE victim; --",
      "\"\"\"",
      "``",
      "a\\\"b",
      "line\nbreak",
      "/* c */",
      "x\" OR \"1\"=\"1",
      "?:#{p}",
  };
  for (const char* dialect : {"postgresql", "oracle", "mysql"}) {
    const SqlDialect& d = sqlDialect(dialect);
    for (const std::string& name : hostile) {
      for (bool quoteAll : {false, true}) {
        const std::string sql = sqlName(d, name, quoteAll);
        ASSERT_GE(sql.size(), 2u) << dialect << " " << name;
        EXPECT_EQ(sql.front(), d.quote);
        EXPECT_EQ(sql.back(), d.quote);
        // Inside, quote characters come only in pairs (and never for Oracle).
        const std::string inner = sql.substr(1, sql.size() - 2);
        for (size_t i = 0; i < inner.size(); ++i) {
          if (inner[i] != d.quote) continue;
          ASSERT_TRUE(d.quoteInNames) << dialect << " " << sql;
          ASSERT_LT(i + 1, inner.size()) << dialect << " " << sql;
          ASSERT_EQ(inner[i + 1], d.quote) << dialect << " " << sql;
          ++i;
        }
        // The colouring reads it as a single quoted name from its first to its last character.
        const std::vector<int32_t> tokens = sqlTokens(sql + " x");
        ASSERT_GE(tokens.size(), 3u);
        EXPECT_EQ(tokens[0], 0);
        EXPECT_EQ(tokens[2], kSqlQuotedName);
      }
    }
  }
}

TEST(SqlDialect, UnknownDialectIsRefused) {
  EXPECT_THROW(sqlDialect("sqlserver"), CoreError);
  EXPECT_THROW(sqlDialect("PostgreSQL"), CoreError); // ids are compared exactly
  EXPECT_EQ(sqlDialectOfDatabase("MariaDB").id, "mysql");
  EXPECT_EQ(sqlDialectOfDatabase("Oracle").id, "oracle");
  EXPECT_EQ(sqlDialectOfDatabase("").id, "postgresql");
}

struct TypeCase {
  const char* dialect;
  int code;
  std::optional<long long> length, scale;
  bool key;
  const char* text;
};

TEST(SqlDialect, ColumnTypesAreSpelledByDialect) {
  const TypeCase cases[] = {
      {"postgresql", 27, 255, {}, false, "VARCHAR(255)"},
      {"postgresql", 27, {}, {}, false, "VARCHAR"},
      {"oracle", 27, {}, {}, false, "VARCHAR2(255)"}, // Oracle needs a length
      {"mysql", 27, {}, {}, false, "VARCHAR(255)"},
      {"oracle", 1, {}, {}, false, "NUMBER(19)"},     // Oracle has no BIGINT
      {"oracle", 8, {}, {}, false, "NUMBER(1)"},      // nor BOOLEAN
      {"oracle", 15, {}, {}, false, "CLOB"},          // nor TEXT
      {"mysql", 11, {}, {}, false, "DATETIME"},       // MySQL's TIMESTAMP changes by itself
      {"postgresql", 4, 12, 2, false, "DECIMAL(12,2)"},
      {"oracle", 4, 12, 2, false, "NUMBER(12,2)"},
      {"mysql", 4, 12, {}, false, "DECIMAL(12)"},
      {"postgresql", 14, 2, 7, false, "CHAR(2)"},      // no scale for CHAR
      {"postgresql", 22, {}, {}, true, "SERIAL"},
      {"oracle", 22, {}, {}, true, "NUMBER(10) GENERATED BY DEFAULT AS IDENTITY"},
      {"mysql", 23, {}, {}, true, "BIGINT AUTO_INCREMENT"},
      {"mysql", 23, {}, {}, false, "BIGINT"}, // a counting type on a column that does not count
      {"postgresql", 22, {}, {}, false, "INTEGER"},
      {"postgresql", 0, {}, {}, false, "VARCHAR(255)"},
      {"oracle", 999, {}, {}, false, "VARCHAR2(255)"},
      {"postgresql", 27, -5, {}, false, "VARCHAR"},
  };
  for (const TypeCase& c : cases)
    EXPECT_EQ(columnTypeText(sqlDialect(c.dialect), c.code, c.length, c.scale, c.key), c.text)
        << c.dialect << " " << c.code;
}

TEST(SqlDialect, ForeignKeyActionsFollowWhatEachDialectAccepts) {
  const SqlDialect& pg = sqlDialect("postgresql");
  const SqlDialect& ora = sqlDialect("oracle");
  const SqlDialect& my = sqlDialect("mysql");
  EXPECT_TRUE(pg.onUpdate.count("SET DEFAULT"));
  EXPECT_TRUE(ora.onDelete.count("CASCADE"));
  EXPECT_TRUE(ora.onDelete.count("SET NULL"));
  EXPECT_FALSE(ora.onDelete.count("RESTRICT"));
  EXPECT_FALSE(ora.onDelete.count("NO ACTION"));
  EXPECT_TRUE(ora.onUpdate.empty());
  EXPECT_FALSE(my.onDelete.count("SET DEFAULT"));
  EXPECT_TRUE(my.onUpdate.count("CASCADE"));
}

struct LiteralCase {
  const char* dialect;
  std::string text;
  size_t max;
  std::string literal;
};

TEST(SqlDialect, StringLiteralsEscapeWhatEachDialectReads) {
  const LiteralCase cases[] = {
      {"postgresql", "it's", 0, "'it''s'"},
      {"postgresql", "C:\\dir", 0, "E'C:\\\\dir'"},
      {"postgresql", "a\\'b", 0, "E'a\\\\''b'"},
      {"oracle", "C:\\dir", 0, "'C:\\dir'"},
      {"mysql", "C:\\dir 'x'", 0, "'C:\\\\dir ''x'''"},
      {"mysql", std::string("a\0b", 3), 0, "'ab'"},
      {"oracle", "가나다", 7, "'가나'"}, // cut at a character boundary
  };
  for (const LiteralCase& c : cases)
    EXPECT_EQ(sqlString(sqlDialect(c.dialect), c.text, c.max), c.literal) << c.dialect << " " << c.text;
}

TEST(SqlDialect, LongMadeNamesAreCutAndStayDistinct) {
  const SqlDialect& pg = sqlDialect("postgresql");
  const std::string a = "fk_" + std::string(80, 'a') + "_one";
  const std::string b = "fk_" + std::string(80, 'a') + "_two";
  EXPECT_EQ(fitName(pg, "fk_short"), "fk_short");
  EXPECT_LE(fitName(pg, a).size(), 63u);
  EXPECT_NE(fitName(pg, a), fitName(pg, b));
  const SqlDialect& my = sqlDialect("mysql");
  std::string hangul;
  for (int i = 0; i < 70; ++i) hangul += "가";
  const std::string fitted = fitName(my, hangul); // MySQL counts characters, not bytes
  size_t chars = 0;
  for (char c : fitted) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  EXPECT_EQ(chars, 64u);
  // A table's name also names its file, where each Hangul syllable takes five bytes.
  const std::string table = hangul.substr(0, 51 * 3);
  EXPECT_EQ(fitName(my, table), table);
  const std::string file = fitName(my, table, true);
  EXPECT_NE(file, table);
  EXPECT_EQ(file.rfind(hangul.substr(0, 48 * 3), 0), 0u) << file; // 48 × 5 + the 9 of the hash ≤ 250
  EXPECT_EQ(fitName(sqlDialect("postgresql"), "short", true), "short");
}

TEST(SqlDialect, DelimiterEscapes) {
  EXPECT_EQ(delimiterText(";"), ";");
  EXPECT_EQ(delimiterText("\\n"), "\n");
  EXPECT_EQ(delimiterText(";\\n/"), ";\n/");
  EXPECT_EQ(delimiterText("\\\\n"), "\\n");
  EXPECT_EQ(delimiterText("\\"), "\\");
  EXPECT_EQ(delimiterText(""), "");
}

} // namespace
