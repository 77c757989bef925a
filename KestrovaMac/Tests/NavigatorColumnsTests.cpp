// The column editor: its rules (type text, list height, length reading), and on the real core a
// refused length text that sends nothing and keeps the stored value, and a move that sends one step.
#include "CommandTestSupport.h"

#include "Navigator/ColumnRules.h"
#include "Navigator/ColumnsSection.h"
#include "Navigator/CommitField.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace CommandTest;
using Column = CoreEngine::Columns::Column;

TEST(NavigatorColumnRules, TypeTextHeightAndLength) {
  const QList<CoreEngine::Columns::TypeOption> types{{27, QStringLiteral("VARCHAR · 가변 길이 글")}, {4, QStringLiteral("INT")}};
  const struct {
    std::optional<std::int64_t> type, length;
    const char* text;
  } labels[] = {{std::nullopt, std::nullopt, "?"}, {std::nullopt, 5, "?(5)"}, {27, 20, "VARCHAR(20)"}, {4, std::nullopt, "INT"}, {99, std::nullopt, "#99"}};
  for (const auto& c : labels) {
    Column column;
    column.type = c.type;
    column.length = c.length;
    EXPECT_EQ(ColumnRules::typeLabel(column, types), QString::fromUtf8(c.text));
  }
  Column unknown;
  unknown.type = 99;
  EXPECT_EQ(ColumnRules::typeEntries(unknown, types).first(), (std::pair<QString, std::int64_t>{QStringLiteral("#99"), 99}));
  EXPECT_EQ(ColumnRules::typeEntries(Column{}, types).first().second, -1);
  for (const auto& [n, height] : {std::pair{0, 32}, {10, 248}, {11, 260}, {40, 260}}) EXPECT_EQ(ColumnRules::listHeight(n), height);
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } lengths[] = {{"12", 12}, {"+12", 12}, {"-3", -3}, {"12a", std::nullopt}, {"1.5", std::nullopt}, {"-", std::nullopt},
                 {"99999999999999999999", std::nullopt}};
  for (const auto& c : lengths) EXPECT_EQ(ColumnRules::length(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(Window, ColumnEditorRefusesALengthThatDoesNotReadAndMovesByOneStep) {
  const auto table = element("customer", "DBTable");
  ASSERT_TRUE(table);
  m->setInspectedNode(table->id);
  WindowTest::run(m->inspect());
  ASSERT_TRUE(m->columnsOf() && m->columnsOf()->columns.size() > 2);
  const Column second = m->columnsOf()->columns[1];
  m->setChosenColumn(second.id);
  ColumnsSection section(*m, table->id, *m->columnsOf());
  section.show();
  auto* length = section.findChild<CommitField*>();
  QLineEdit* lengthField = nullptr;
  for (auto* f : section.findChildren<CommitField*>())
    if (f->field()->objectName() == QStringLiteral("column.length")) lengthField = f->field();
  ASSERT_TRUE(length && lengthField);
  const QString stored = lengthField->text();
  const auto edits = ran.size();
  lengthField->setFocus();
  lengthField->selectAll();
  QTest::keyClicks(lengthField, QStringLiteral("12a"));
  QTest::keyClick(lengthField, Qt::Key_Return);
  EXPECT_EQ(ran.size(), edits);
  EXPECT_TRUE(m->error().has_value());
  EXPECT_EQ(lengthField->text(), stored);

  section.findChild<QToolButton*>(QStringLiteral("columns.down"))->click();
  QTRY_COMPARE(ran.size(), edits + 1);
  EXPECT_EQ(ran.back().op, QStringLiteral("moveColumn"));
  EXPECT_EQ(ran.back().args, nlohmann::json({second.id.toStdString(), 1}));
}
