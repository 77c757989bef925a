// The ERwin summary as the core's answer gives it and as the import sheet words it.
#include "Imports/ErwinSheet.h"

#include <gtest/gtest.h>

#include <QLocale>

// A count is taken only from a JSON number with a whole value. The string "12" and the fraction
// 2.5 both come out as 0, while 4.0 is a float with nothing after the point and gives 4. In the
// list of areas the number 7 is dropped and the strings around it keep their order.
TEST(ErwinAsk, CountsOfAnotherKindCountAsNone) {
  const ErwinAsk ask(QStringLiteral("m.erwin"), nlohmann::json::parse(
      R"({"tables": 3, "columns": "12", "foreignKeys": 2.5, "generalizations": 4.0, "areas": ["A", 7, "B"], "error": 5})"));
  EXPECT_EQ(ask.tables, 3);
  EXPECT_EQ(ask.columns, 0);
  EXPECT_EQ(ask.foreignKeys, 0);
  EXPECT_EQ(ask.generalizations, 4);
  EXPECT_EQ(ask.areas, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(ask.made, QString());
  // Two asks made from the same empty input still differ in id, so the id can't be derived from
  // the content.
  EXPECT_NE(ErwinAsk(QString(), nlohmann::json::object()).id, ErwinAsk(QString(), nlohmann::json::object()).id);
}

TEST(ErwinSheet, NotesHoldOnlyTheCountsAboveZero) {
  const struct {
    const char* answer;
    const char* notes;
  } cases[] = {
      {R"({})", ""},
      {R"({"skipped": 2})", "옮기지 못하는 관계 2개는 알림에 이름을 적습니다."},
      {R"({"renamed": 1, "lineOnly": 3})", "같은 이름의 테이블 1개는 뒤에 _2 처럼 붙여 구별합니다. 옮겨 온 컬럼이 없는 관계 3개는 선만 긋습니다."},
      {R"({"hiddenColumns": 1})", "ERwin 이 숨긴 FK 컬럼 1개는 테이블 끝에 넣습니다."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErwinSheet::notesText(ErwinAsk(QString(), nlohmann::json::parse(c.answer))), QString::fromUtf8(c.notes)) << c.answer;
  const ErwinAsk ask(QString(), nlohmann::json::parse(R"({"foreignKeys": 1200, "generalizations": 1500, "tables": 2000, "columns": 12000})"));
  // The grouping commas come from the default locale, which is process wide, so it is fixed here
  // and set back to the system's at the end. Of the four numbers only the generalizations are
  // written ungrouped, and with none of them that whole part is left out.
  QLocale::setDefault(QLocale(QLocale::English));
  EXPECT_EQ(ErwinSheet::relationsText(ask), QStringLiteral("1,200 · 일반화(서브타입) 1500"));
  EXPECT_EQ(ErwinSheet::tablesText(ask), QStringLiteral("2,000 · 컬럼 12,000"));
  EXPECT_EQ(ErwinSheet::relationsText(ErwinAsk(QString(), nlohmann::json::parse(R"({"foreignKeys": 3})"))), QStringLiteral("3"));
  QLocale::setDefault(QLocale::system());
}
