// The column editor: its rules (type text, list height, length reading), and on the real core a
// refused length text that sends nothing and keeps the stored value, and a move that sends one step.
#include "CommandTestSupport.h"

#include "Bridge/ColumnRules.h"
#include "Forms/ColumnsSection.h"
#include "Views/CommitField.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using namespace CommandTest;
using Column = CoreEngine::Columns::Column;

TEST(NavigatorColumnRules, TypeTextHeightAndLength) {
  // The label keeps the part of a type's name before the " · ", so the first option reads VARCHAR,
  // with the length in brackets after it.
  const QList<CoreEngine::Columns::TypeOption> types{{27, QStringLiteral("VARCHAR · 가변 길이 글")}, {4, QStringLiteral("INT")}};
  const struct {
    std::optional<std::int64_t> type, length;
    const char* text;
  } labels[] = {{std::nullopt, std::nullopt, "?"}, {std::nullopt, 5, "?(5)"}, {27, 20, "VARCHAR(20)"}, {4, std::nullopt, "INT"}, {99, std::nullopt, "#99"}};
  // A column without a type reads "?", and a code missing from the options reads as # and its
  // number. A length is added even when the type is unset, as in "?(5)".
  for (const auto& c : labels) {
    Column column;
    column.type = c.type;
    column.length = c.length;
    EXPECT_EQ(ColumnRules::typeLabel(column, types), QString::fromUtf8(c.text));
  }
  Column unknown;
  unknown.type = 99;
  // A stored code that the options lack gets an entry of its own at the top, so the editor can
  // show it without changing it to a known type.
  EXPECT_EQ(ColumnRules::typeEntries(unknown, types).first(), (std::pair<QString, std::int64_t>{QStringLiteral("#99"), 99}));
  // With no type set, the first entry carries -1 in place of a type code.
  EXPECT_EQ(ColumnRules::typeEntries(Column{}, types).first().second, -1);
  // The heights fit 24 a row plus 8, with room for at least one row and a ceiling of 260: 10 rows
  // give 248, while 11 would give 272 and stop at 260.
  for (const auto& [n, height] : {std::pair{0, 32}, {10, 248}, {11, 260}, {40, 260}}) EXPECT_EQ(ColumnRules::listHeight(n), height);
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } lengths[] = {{"12", 12}, {"+12", 12}, {"-3", -3}, {"12a", std::nullopt}, {"1.5", std::nullopt}, {"-", std::nullopt},
                 {"99999999999999999999", std::nullopt}};
  // The whole text must be one integer that fits in 64 bits; trailing letters, a fraction or a
  // lone sign give no value. Negative numbers read, so this step does no range check.
  for (const auto& c : lengths) EXPECT_EQ(ColumnRules::length(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(NavigatorColumnRules, APrecisionAndAScaleReadShowAndChangeTogether) {
  // The third value of an option is how many size parts the type takes, which sizeParts() returns:
  // 2 for a precision and a scale, 0 for none.
  const QList<CoreEngine::Columns::TypeOption> types{{4, QStringLiteral("DECIMAL · 고정 소수점 수"), 2}, {2, QStringLiteral("INTEGER"), 0}};
  Column decimal;
  decimal.type = 4;
  decimal.length = 12;
  decimal.scale = 2;
  EXPECT_EQ(ColumnRules::typeLabel(decimal, types), QStringLiteral("DECIMAL(12,2)"));
  EXPECT_EQ(ColumnRules::sizeText(decimal.length, decimal.scale), QStringLiteral("12,2"));
  EXPECT_EQ(ColumnRules::sizeParts(decimal, types), 2);
  Column whole;
  whole.type = 2;
  EXPECT_EQ(ColumnRules::sizeParts(whole, types), 0);
  EXPECT_EQ(ColumnRules::sizeParts(Column{}, types), 1) << "without a type a length may still be typed";
  using Size = ColumnRules::Size;
  const struct {
    const char* text;
    std::optional<Size> size;
  } reads[] = {{"10", Size{10, {}}}, {"10,2", Size{10, 2}}, {"10 , 2", Size{10, 2}}, {"+10,0", Size{10, 0}},
               {"10,", {}},          {",2", {}},             {"10,2,1", {}},          {"10.2", {}}, {"a,b", {}}};
  // Without a comma the scale stays unset, which differs from the 0 in "+10,0". Once there is a
  // comma both halves must read, so "10," is refused as a whole and not taken as 10.
  for (const auto& c : reads) EXPECT_EQ(ColumnRules::size(QString::fromUtf8(c.text)), c.size) << c.text;
  const struct {
    std::optional<std::int64_t> length, scale;
    Size typed;
    nlohmann::json changes;
  } changes[] = {
      {12, 2, {12, 2}, nlohmann::json::object()},
      {12, 2, {14, 2}, {{"length", 14}}},
      {12, 2, {12, {}}, {{"scale", nullptr}}},
      {{}, {}, {10, 2}, {{"length", 10}, {"scale", 2}}},
      {255, {}, {100, {}}, {{"length", 100}}},
  };
  // Just the parts that differ are sent. From 12,2 to 14,2 the length goes alone; typing 12 sends
  // the scale as null, because leaving the key out would mean no change. Equal sizes give an empty
  // object.
  for (const auto& c : changes) EXPECT_EQ(ColumnRules::sizeChanges(c.length, c.scale, c.typed), c.changes) << c.changes.dump();
}

TEST_F(Window, ColumnEditorRefusesALengthThatDoesNotReadAndMovesByOneStep) {
  const auto table = element("customer", "DBTable");
  ASSERT_TRUE(table);
  m->setInspectedNode(table->id);
  WindowTest::run(m->inspect());
  // More than two columns are needed so that the second one has a row below it to move past.
  ASSERT_TRUE(m->columnsOf() && m->columnsOf()->columns.size() > 2);
  // A copy, so the id is still at hand for the last check whatever the edits do to the model's
  // columns.
  const Column second = m->columnsOf()->columns[1];
  // Chosen before the section is built, so that its fields and the move button act on this column.
  m->setChosenColumn(second.id);
  ColumnsSection section(*m, table->id, *m->columnsOf());
  section.show();
  auto* length = section.findChild<CommitField*>();
  QLineEdit* lengthField = nullptr;
  // The wanted field is told apart by the object name of its inner line edit.
  for (auto* f : section.findChildren<CommitField*>())
    if (f->field()->objectName() == QStringLiteral("column.length")) lengthField = f->field();
  ASSERT_TRUE(length && lengthField);
  const QString stored = lengthField->text();
  // The log may already hold entries, so the checks compare against its size at this point.
  const auto edits = ran.size();
  lengthField->setFocus();
  // Selecting all makes the typed text replace the stored length; otherwise it would be mixed into
  // it.
  lengthField->selectAll();
  QTest::keyClicks(lengthField, QStringLiteral("12a"));
  QTest::keyClick(lengthField, Qt::Key_Return);
  EXPECT_EQ(ran.size(), edits);
  EXPECT_TRUE(m->error().has_value());
  EXPECT_EQ(lengthField->text(), stored);

  section.findChild<QToolButton*>(QStringLiteral("columns.down"))->click();
  // The command does not have to finish within the click, so this waits for the log to grow, by
  // exactly one entry.
  QTRY_COMPARE(ran.size(), edits + 1);
  EXPECT_EQ(ran.back().op, QStringLiteral("moveColumn"));
  // The arguments are the column's id and the step, 1 for one place down.
  EXPECT_EQ(ran.back().args, nlohmann::json({second.id.toStdString(), 1}));
}

// In the inspector's width a long type and a long name share the row without either being cut
// short of what it shows (they end in an ellipsis instead), and the chosen row's texts take the
// selection's text colour rather than grey on blue.
TEST_F(Window, ColumnRowsFitTheInspectorAndTheChosenRowReads) {
  const auto table = element("customer", "DBTable");
  ASSERT_TRUE(table);
  m->setInspectedNode(table->id);
  WindowTest::run(m->inspect());
  ASSERT_TRUE(m->columnsOf() && m->columnsOf()->columns.size() > 2);
  // A copy is altered, so the model keeps the real columns while the section gets the long texts.
  CoreEngine::Columns data = *m->columnsOf();
  // The made-up type is added to the options as well; without it the row would show the short
  // "#9999" and test nothing about width.
  data.types.push_back({9999, QStringLiteral("TIMESTAMP WITH TIME ZONE")});
  data.columns[1].type = 9999;
  data.columns[1].nullable = true;
  data.columns[2].name = QStringLiteral("a_rather_long_column_name_for_the_list");
  ColumnsSection section(*m, table->id, data);
  section.resize(296, 600);
  section.show();
  // The layout has to run before widths are measured.
  QApplication::processEvents();
  QListWidget* list = section.list();
  ASSERT_EQ(list->count(), data.columns.size());
  for (int i = 0; i < list->count(); ++i) {
    QWidget* row = list->itemWidget(list->item(i));
    ASSERT_TRUE(row);
    // The viewport leaves out the frame and any scroll bar, so a row within it is not cut off at
    // the side.
    EXPECT_LE(row->width(), list->viewport()->width());
    for (QLabel* label : row->findChildren<QLabel*>())
      EXPECT_GE(label->width(), label->minimumSizeHint().width()) << i << " " << label->text().toStdString();
  }
  // A click on the row chooses it; its texts read on the selection.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  QTRY_VERIFY(list->item(1)->isSelected());
  for (QLabel* label : list->itemWidget(list->item(1))->findChildren<QLabel*>())
    EXPECT_EQ(label->foregroundRole(), QPalette::HighlightedText) << label->text().toStdString();
  // An unchosen row must not have the role, which shows that the colour follows the selection and
  // is not set on all rows.
  for (QLabel* label : list->itemWidget(list->item(0))->findChildren<QLabel*>())
    EXPECT_NE(label->foregroundRole(), QPalette::HighlightedText) << label->text().toStdString();
}
