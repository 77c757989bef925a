#include "Plurals.h"
#include "Words.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(CoreWords, TranslatesAndFillsPlaceholders) {
  setWordTable(Json::object());
  EXPECT_EQ(L("보기@@지난 판"), "보기");
  EXPECT_EQ(L("다이어그램 {0}개: {1}", {"3", "ER"}), "다이어그램 3개: ER");
  EXPECT_EQ(L("{0}{0} {1} {x} {} {-1} {", {"a"}), "aa {1} {x} {} {-1} {");
  setWordTable({{"다이어그램 {0}개: {1}", "{1}: {0} diagrams"}, {"보기@@지난 판", "View"}});
  EXPECT_EQ(L("다이어그램 {0}개: {1}", {"3", "ER"}), "ER: 3 diagrams");
  EXPECT_EQ(L("보기@@지난 판"), "View");
  // A table with a value that is not text is ignored as a whole.
  setWordTable({{"보기@@지난 판", "View"}, {"n", 1}});
  EXPECT_EQ(L("보기@@지난 판"), "보기");
  setWordTable(Json::object());
}

// A count's word form follows the table language's rule: one form for 1 (and 0 in French and
// Portuguese), the other for the rest and for anything that is not a whole number.
TEST(CoreWords, CountsTakeTheirLanguagesWordForm) {
  struct Case {
    const char* lang;
    const char* count;
    const char* forms;
    const char* expected;
  };
  const Case cases[] = {
      {"en", "1", "table|tables", "table"},     {"en", "0", "table|tables", "tables"},
      {"en", "2", "table|tables", "tables"},    {"en", "-1", "table|tables", "table"},
      {"en", "1,001", "table|tables", "tables"}, {"en", "1.5", "table|tables", "tables"},
      {"en", "one", "table|tables", "tables"},  {"en", "", "table|tables", "tables"},
      {"de", "1", "Tabelle|Tabellen", "Tabelle"}, {"de", "1.000", "Tabelle|Tabellen", "Tabellen"},
      {"fr", "0", "table|tables", "table"},     {"fr", "1", "table|tables", "table"},
      {"fr", "2", "table|tables", "tables"},    {"fr", "1\xe2\x80\xaf" "000", "table|tables", "tables"},
      {"pt-BR", "0", "tabela|tabelas", "tabela"}, {"es", "0", "tabla|tablas", "tablas"},
      {"ja", "1", "表", "表"},                   {"vi", "1", "bảng|bảng", "bảng"},
      {"en", "1", "only", "only"},              {"en", "1", "|tables", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pluralForm(c.lang, c.count, c.forms), c.expected) << c.lang << " " << c.count << " " << c.forms;
  }
  setWordTable({{"테이블 {0}개", "{0} {0|table|tables}"}, {"{0}명 · {1}개", "{0} {0|person|people} · {1} {1|item|items}"}}, "en");
  EXPECT_EQ(L("테이블 {0}개", {"1"}), "1 table");
  EXPECT_EQ(L("테이블 {0}개", {"12"}), "12 tables");
  EXPECT_EQ(L("{0}명 · {1}개", {"1", "3"}), "1 person · 3 items");
  // A form for an argument that is not there stays as written, as a placeholder does.
  EXPECT_EQ(L("테이블 {0}개"), "{0} {0|table|tables}");
  setWordTable({{"테이블 {0}개", "{0} {0|table|tables}"}}, "fr");
  EXPECT_EQ(L("테이블 {0}개", {"0"}), "0 table");
  setWordTable(Json::object());
  EXPECT_EQ(L("테이블 {0}개", {"1"}), "테이블 1개");
}
