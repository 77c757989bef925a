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
