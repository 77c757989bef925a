// Colouring triples of SQL text: kinds, UTF-16 offsets, and texts that end in the middle of a token.
#include "Queries.h"
#include "SampleProject.h"
#include "SqlGenerator.h"
#include "SqlTokens.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

using Triples = std::vector<int32_t>;

// The expected tokens are one flat list, three numbers a token: start, length and kind, the first
// two in UTF-16 units. "select 1" gives 0, 6, keyword for the word, then 7, 1, number for the
// digit.
struct TokenCase {
  const char* name;
  std::string text;
  Triples tokens;
};

TEST(SqlTokens, KindsAndOffsets) {
  const TokenCase cases[] = {
      {"keywords and types", "CREATE TABLE t (id BIGINT)", {0, 6, kSqlKeyword, 7, 5, kSqlKeyword, 19, 6, kSqlType}},
      {"lower case words", "select 1", {0, 6, kSqlKeyword, 7, 1, kSqlNumber}},
      {"plain names get nothing", "customer_id, x", {}},
      {"string with doubled quote", "'it''s' x", {0, 7, kSqlString}},
      {"escape string", "E'a\\'b' x", {0, 7, kSqlString}},
      {"unterminated string runs to the end", "'abc", {0, 4, kSqlString}},
      {"line comment", "a -- note\nb", {2, 7, kSqlComment}},
      {"nested block comment", "/* a /* b */ c */ SELECT", {0, 17, kSqlComment, 18, 6, kSqlKeyword}},
      {"hash comment at line start only", "# c\nx # y", {0, 3, kSqlComment}},
      {"quoted names", "\"a\"\"b\" `c`", {0, 6, kSqlQuotedName, 7, 3, kSqlQuotedName}},
      {"binds", ":id ? #{name} ${raw} $1", {0, 3, kSqlBind, 4, 1, kSqlBind, 6, 7, kSqlBind, 14, 6, kSqlBind, 21, 2, kSqlBind}},
      {"a cast is no bind", "x::int", {3, 3, kSqlType}},
      {"numbers", "1.5e3 .5 0x1F", {0, 5, kSqlNumber, 6, 2, kSqlNumber, 9, 4, kSqlNumber}},
      {"dollar quoted", "$$a'b$$ $t$x$t$", {0, 7, kSqlString, 8, 7, kSqlString}},
      // Korean counts one unit a character, an emoji two.
      {"UTF-16 offsets", "'고객' \xF0\x9F\x98\x80 SELECT", {0, 4, kSqlString, 8, 6, kSqlKeyword}},
      {"names with Korean are not key words", "SELECT고객 FROM", {9, 4, kSqlKeyword}},
      {"empty", "", {}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(sqlTokens(c.text), c.tokens) << c.name;
}

// Counts UTF-16 units from UTF-8 bytes without decoding. Continuation bytes (10xxxxxx) add
// nothing, a lead byte adds one, and one from F0 up adds two because its character needs a
// surrogate pair. An emoji of four bytes thus counts 2, a Korean syllable of three bytes 1. The
// text must be well-formed UTF-8.
size_t utf16Length(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

// The generated texts colour completely: triples in order, inside the text, never overlapping.
TEST(SqlTokens, GeneratedTextsColourInOrderAndInBounds) {
  const SqlSchema schema = readSchema(sampleProject(), SqlScope::project());
  for (const char* dialect : {"postgresql", "oracle", "mysql"}) {
    for (bool crud : {false, true}) {
      const std::string text = sqlDocument(schema, dialect, false, crud, "mybatis");
      const Triples t = sqlTokens(text);
      ASSERT_EQ(t.size() % 3, 0u);
      ASSERT_FALSE(t.empty());
      // Holds where the previous token ended, so one comparison proves both order and no overlap.
      // Tokens may touch: after 0, 6 the next may start at 6, but not at 5.
      int64_t end = 0;
      for (size_t i = 0; i < t.size(); i += 3) {
        EXPECT_GE(t[i], end);
        EXPECT_GT(t[i + 1], 0);
        EXPECT_GE(t[i + 2], 1);
        EXPECT_LE(t[i + 2], 7);
        end = static_cast<int64_t>(t[i]) + t[i + 1];
      }
      // The token offsets are UTF-16 units, so the bound has to be too; the byte size would be too
      // generous for text with Korean in it.
      EXPECT_LE(end, static_cast<int64_t>(utf16Length(text)));
    }
  }
}

// The literal 1 and 5 pin the numbers behind the keyword and number kinds as the query hands them
// out, so renumbering the constants fails here even though the cases above would still pass.
TEST(SqlTokens, QueryAnswersTheFlatList) {
  const Session s;
  const Json answer = queries().at("sqlTokens")(s, Json::array({"SELECT 1"}));
  EXPECT_EQ(answer, Json::array({0, 6, 1, 7, 1, 5}));
}

} // namespace
