// The quick editor: which one edit apply sends for the values as edited, the type suggestions, and
// the editor on the real core committing a column's name, type, length and comment as one edit.
#include "CommandTestSupport.h"

#include "Navigator/InlineForm.h"
#include "Navigator/InlineRules.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Turns literal JSON into the object type the rules and the editor take. The argument must be a
// JSON object, as the result is dereferenced directly; it is returned by value, so it does not
// depend on the temporary it was decoded from.
JSONValue::Object form(const nlohmann::json& json) { return *JSONValue::decode(json).object(); }

} // namespace

// Each case loads the form into values, changes some of them as a user would, and asks for the
// edit. Only the difference between form and values may come out, so fields nobody touched are
// never written back.
TEST(InlineRules, ApplySendsOnlyWhatChangedAsOneEdit) {
  using V = InlineRules::Values;
  // In a form the name is held under "text" and the comment under "comment"; in the edit they come
  // out as "name" and "documentation".
  const nlohmann::json column = {{"kind", "column"}, {"node", "c1"}, {"text", "ID"}, {"type", 4},
                                 {"length", 10},     {"comment", "key"}};
  // Has neither type nor length, for the case where the picker stands on no type, which is code
  // -1.
  const nlohmann::json bare = {{"kind", "column"}, {"node", "c1"}, {"text", "ID"}};
  const nlohmann::json attribute = {{"kind", "attribute"}, {"node", "a1"}, {"text", "id"}, {"type", "int"}, {"visibility", 1}};
  const nlohmann::json operation = {{"kind", "operation"}, {"node", "o1"}, {"text", "run"}, {"parameters", "a : int"}};
  const struct {
    const char* what;
    nlohmann::json form;
    std::function<void(V&)> edit;
    // An empty operation means that no edit is expected; the value beside it is then not compared.
    const char* op;
    // A null inside the object clears that field in the model, while a key left out leaves the
    // field as it is. The comparison covers the whole object, so a key too many fails as well.
    nlohmann::json value;
  } cases[] = {
      {"nothing changed", column, [](V&) {}, "", nullptr},
      {"four fields at once", column,
       [](V& v) {
         v.name = QStringLiteral("KEY");
         v.typeCode = 7;
         // The blanks and the tab are stripped and the text becomes a number, so the edit carries
         // 12 and not a string.
         v.length = QStringLiteral(" 12\t");
         v.comment = QStringLiteral("the key");
       },
       "updateColumn", {{"name", "KEY"}, {"type", 7}, {"length", 12}, {"documentation", "the key"}}},
      {"same length", column, [](V& v) { v.length = QStringLiteral("10"); }, "", nullptr},
      {"emptied length clears it", column, [](V& v) { v.length.clear(); }, "updateColumn", {{"length", nullptr}}},
      {"a scale beside the precision", column, [](V& v) { v.length = QStringLiteral("10, 2"); }, "updateColumn", {{"scale", 2}}},
      {"the scale taken away", {{"kind", "column"}, {"node", "c1"}, {"text", "ID"}, {"type", 4}, {"length", 12}, {"scale", 2}},
       [](V& v) {
         EXPECT_EQ(v.length, QStringLiteral("12,2")) << "the field shows the precision and the scale";
         // The precision 12 matches the stored length and is not sent. Only the scale is gone, so
         // the edit holds a single null for it.
         v.length = QStringLiteral("12");
       },
       "updateColumn", {{"scale", nullptr}}},
      {"no type picked", bare, [](V& v) { v.typeCode = -1; }, "", nullptr},
      {"emptied name", column, [](V& v) { v.name.clear(); }, "", nullptr},
      {"name of blanks", column, [](V& v) { v.name = QStringLiteral("   "); }, "", nullptr},
      {"name with blanks around", column, [](V& v) { v.name = QStringLiteral(" KEY "); }, "updateColumn", {{"name", "KEY"}}},
      {"name that only gained blanks", column, [](V& v) { v.name = QStringLiteral(" ID "); }, "", nullptr},
      {"multi-line comment is not the editor's",
       {{"kind", "column"}, {"node", "c1"}, {"text", "ID"}, {"comment", "a\nb"}, {"multiline", true}},
       [](V& v) { v.comment = QStringLiteral("a"); }, "", nullptr},
      {"visibility without code", attribute, [](V& v) { v.visibility = -1; }, "updateAttribute", {{"visibility", nullptr}}},
      {"attribute type", attribute, [](V& v) { v.type = QStringLiteral("bigint"); }, "updateAttribute", {{"type", "bigint"}}},
      {"trigger without a name", {{"kind", "trigger"}, {"node", "t1"}, {"text", "tr"}}, [](V& v) { v.name.clear(); }, "", nullptr},
      {"trigger", {{"kind", "trigger"}, {"node", "t1"}, {"text", "tr"}}, [](V& v) { v.name = QStringLiteral("tr2"); },
       "updateTrigger", {{"name", "tr2"}}},
      {"note emptied", {{"kind", "note"}, {"node", "n1"}, {"text", "memo"}}, [](V& v) { v.text.clear(); },
       "setDocumentation", ""},
      {"guard", {{"kind", "guard"}, {"node", "g1"}, {"text", "x"}}, [](V& v) { v.text = QStringLiteral("x > 1"); }, "setGuard",
       "x > 1"},
      {"unknown kind", {{"kind", "lifeline"}, {"node", "l1"}, {"text", "a"}}, [](V& v) { v.name = QStringLiteral("b"); }, "",
       nullptr},
      {"operation's parameters only", operation, [](V& v) { v.parameters = QStringLiteral("a : long"); }, "updateOperation",
       nlohmann::json::object()},
  };
  for (const auto& c : cases) {
    const auto f = form(c.form);
    // Loading afresh for each case gives the baseline: values that come straight from the form
    // must yield no edit, as the first case shows.
    V values = InlineRules::load(f);
    c.edit(values);
    const auto edit = InlineRules::edit(f, values);
    // Holds for every case in the table, including the emptied and blank names: those are silently
    // left out, not reported as errors.
    EXPECT_FALSE(edit.refused) << c.what;
    EXPECT_EQ(edit.op, QString::fromLatin1(c.op)) << c.what;
    if (!edit.op.isEmpty()) EXPECT_EQ(edit.value, c.value) << c.what << " " << edit.value.dump();
  }
  // The form names both a node "n" and a shape "s9", and the edit must pick the shape as its
  // target. The values are built by hand because only the text matters here.
  const auto shapeText = InlineRules::edit(form({{"kind", "shape-text"}, {"node", "n"}, {"shape", "s9"}, {"text", "a"}}),
                                           V{.text = QStringLiteral("b")});
  EXPECT_EQ(shapeText.first, "s9") << "shape text goes to the shape";
  // Parameters do not fit into the update's value, which stays an empty object in the table above.
  // They travel beside it as their own operation with the text as typed, so whoever sends the edit
  // has to handle both parts.
  const auto params = InlineRules::edit(form(operation), [&] {
    auto v = InlineRules::load(form(operation));
    v.parameters = QStringLiteral("b : long");
    return v;
  }());
  EXPECT_EQ(params.parametersOp, QStringLiteral("operationParameters"));
  EXPECT_EQ(params.parameters, QStringLiteral("b : long"));
}

// An empty field and an unreadable one both give no value; only the refusal tells them apart. The
// first means clear the length, the second means send nothing. The twenty nines are all digits but
// exceed the 64-bit range, so they are refused too, while "-3" reads as a number and passes.
TEST(InlineRules, ALengthThatDoesNotReadIsRefused) {
  const struct {
    const char* typed;
    std::optional<qint64> value;
    bool refused;
  } cases[] = {{" 12 ", 12, false}, {"+7", 7, false}, {"", std::nullopt, false}, {"abc", std::nullopt, true},
               {"12a", std::nullopt, true}, {"1.5", std::nullopt, true}, {"-3", -3, false},
               {"99999999999999999999", std::nullopt, true}};
  for (const auto& c : cases) {
    const auto length = InlineRules::readLength(QString::fromUtf8(c.typed));
    EXPECT_EQ(length.value, c.value) << c.typed;
    EXPECT_EQ(length.refused.has_value(), c.refused) << c.typed;
  }
  const auto f = form({{"kind", "column"}, {"node", "c1"}, {"text", "ID"}, {"length", 10}});
  auto v = InlineRules::load(f);
  // The new name alone would be a valid edit. It is held back together with the bad length,
  // because a form is applied as a whole or not at all.
  v.name = QStringLiteral("KEY");
  v.length = QStringLiteral("ten");
  const auto edit = InlineRules::edit(f, v);
  EXPECT_TRUE(edit.op.isEmpty()) << "nothing is sent, the stored length stays";
  ASSERT_TRUE(edit.refused);
  // The message quotes what was typed, so the user can see which entry to correct.
  EXPECT_TRUE(edit.refused->contains(QStringLiteral("ten")));
}

TEST(InlineRules, SuggestionsContainTheTextInListOrderAtMostFifteen) {
  const QStringList names{QStringLiteral("integer"), QStringLiteral("bigint"), QStringLiteral("text")};
  // Matching ignores case and looks anywhere in the name: "INT" finds "integer" at its start and
  // "bigint" at its end. The results keep the order of the list and are not ranked.
  EXPECT_EQ(InlineRules::suggestions(names, QStringLiteral("INT")), (QStringList{QStringLiteral("integer"), QStringLiteral("bigint")}));
  QStringList many;
  for (int i = 0; i < 20; ++i) many << QStringLiteral("t%1").arg(i);
  // An empty text matches all twenty names, and the cut leaves t0 to t14.
  EXPECT_EQ(InlineRules::suggestions(many, QString()), many.mid(0, 15));
  // A kind the rules do not know falls back to the title for a name.
  EXPECT_EQ(InlineRules::title(QStringLiteral("whatever")), QStringLiteral("이름"));
  const QString hint = InlineRules::hint(QStringLiteral("note"));
  // The Ctrl form of the shortcut is expected in the hint, not the Mac key sign. A note needs the
  // modifier because plain Return adds a line there, whereas a column's hint offers Return alone.
  EXPECT_FALSE(hint.contains(QStringLiteral("⌘"))) << hint.toStdString();
  EXPECT_TRUE(hint.startsWith(QStringLiteral("Ctrl+"))) << hint.toStdString();
  EXPECT_EQ(InlineRules::hint(QStringLiteral("column")), QStringLiteral("↵ 적용 · Esc 취소"));
}

// The editor on a real column of the sample's customer table.
class Inline : public CommandTest::Window {
protected:
  // Each step needs the one before it: the diagram must be shown to find the table's shape, the
  // table gives the columns, and the form of a row is asked for by diagram, shape and column id. A
  // failed assertion here keeps the test body from running on half-filled members.
  void SetUp() override {
    CommandTest::Window::SetUp();
    diagram = showFirst("ERDiagram");
    const auto table = element("customer", "DBTable");
    // The table must also be drawn somewhere, since its shape id is read from its first
    // appearance.
    ASSERT_TRUE(table && table->first);
    tableId = table->id;
    shape = table->first->shapeId;
    const auto columns = WindowTest::run(m->engine()->columns(tableId));
    ASSERT_TRUE(columns && *columns && !(*columns)->columns.isEmpty());
    types = (*columns)->types;
    column = (*columns)->columns.first();
    const auto f = WindowTest::run(m->engine()->inlineRow(diagram, shape, column.id, m->view()));
    ASSERT_TRUE(f && *f);
    row = **f;
  }
  // The closing callback counts into this fixture, so the editor must not outlive it; the tests
  // hold it in a local pointer. Making it the active window lets focus and shortcuts work.
  std::unique_ptr<InlineForm> open(const JSONValue::Object& f) {
    auto editor = std::make_unique<InlineForm>(f, *m, types, [this] { ++closed; });
    editor->show();
    QApplication::setActiveWindow(editor.get());
    return editor;
  }
  // Finds a widget by class and object name. It gives null when either does not match, which is
  // why the tests assert on the pointers before using them.
  template <class W> W* field(QWidget& editor, const char* id) { return editor.findChild<W*>(QString::fromLatin1(id)); }
  // Waits until no edit is still running. A failed assertion here leaves only this helper, not the
  // calling test, so callers still check the recorded edits themselves.
  void settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return inFlight == 0; })); }

  QString diagram, tableId, shape;
  QList<CoreEngine::Columns::TypeOption> types;
  CoreEngine::Columns::Column column;
  JSONValue::Object row;
  // Counts the closing calls, so a test can tell one close from two.
  int closed = 0;
};

TEST_F(Inline, AColumnsNameTypeLengthAndCommentGoAsOneEdit) {
  ASSERT_GE(types.size(), 2);
  auto editor = open(row);
  auto* name = field<QLineEdit>(*editor, "inline.name");
  auto* type = field<QComboBox>(*editor, "inline.type");
  auto* length = field<QLineEdit>(*editor, "inline.length");
  auto* comment = field<QLineEdit>(*editor, "inline.comment");
  ASSERT_TRUE(name && type && length && comment);
  EXPECT_EQ(name->text(), column.name);
  EXPECT_EQ(type->findText(QStringLiteral("?")), -1) << "the column has a type";
  // Another type that takes a length: a type without a size refuses one.
  int other = -1;
  for (int at = 0; at < type->count() && other < 0; ++at) {
    const QString label = type->itemText(at).toUpper();
    // The current entry is skipped because choosing it again would be no change and the type would
    // be missing from the edit.
    if (at != type->currentIndex() && (label.startsWith(QLatin1String("VARCHAR")) || label.startsWith(QLatin1String("CHAR"))))
      other = at;
  }
  ASSERT_GE(other, 0) << "a type with a length to switch to";
  name->setText(QStringLiteral("ORDER_KEY"));
  type->setCurrentIndex(other);
  length->setText(QStringLiteral(" 40 "));
  comment->setText(QStringLiteral("주문 번호"));
  QTest::keyClick(length, Qt::Key_Return); // Return in any field applies the whole form
  // The editor closes as soon as the edit is handed over, before the core has finished with it;
  // hence the wait that follows.
  EXPECT_EQ(closed, 1);
  settle();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].op, QStringLiteral("updateColumn"));
  // Compares the whole value, so an extra key would fail. The typed " 40 " arrives as the number
  // 40, and the type as the code stored with the picker's entry, not its label.
  EXPECT_EQ(ran[0].args[1], (nlohmann::json{{"name", "ORDER_KEY"},
                                            {"type", type->itemData(other).toInt()},
                                            {"length", 40},
                                            {"documentation", "주문 번호"}}));
  // The recorded call only proves what was sent. Reading the columns again proves that the core
  // stored it.
  const auto after = WindowTest::run(m->engine()->columns(tableId));
  ASSERT_TRUE(after && *after);
  EXPECT_EQ((*after)->columns.first().name, QStringLiteral("ORDER_KEY"));
  EXPECT_EQ(undoEntries.size(), 1) << "one edit, one undo step";
}

TEST_F(Inline, AnUnreadableLengthIsRefusedWithAMessageAndNothingIsSent) {
  auto editor = open(row);
  auto* length = field<QLineEdit>(*editor, "inline.length");
  auto* message = field<QLabel>(*editor, "inline.message");
  ASSERT_TRUE(length && message);
  // Kept so that the correction below can put back a length that is known to suit the column's
  // type.
  const QString stored = length->text();
  field<QLineEdit>(*editor, "inline.name")->setText(QStringLiteral("RENAMED"));
  length->setText(QStringLiteral("long"));
  field<QPushButton>(*editor, "inline.apply")->click();
  EXPECT_EQ(closed, 0) << "the editor stays for a correction";
  EXPECT_TRUE(message->isVisible());
  EXPECT_TRUE(message->text().contains(QStringLiteral("long")));
  EXPECT_TRUE(ran.empty());
  const auto after = WindowTest::run(m->engine()->columns(tableId));
  ASSERT_TRUE(after && *after);
  EXPECT_EQ((*after)->columns.first().name, column.name);
  // Corrected, it goes.
  length->setText(stored.isEmpty() ? QStringLiteral("8") : stored);
  // If the column had no length, the correction enters 8 and the edit carries a length as well.
  // That is why only the name is compared at the end.
  field<QPushButton>(*editor, "inline.apply")->click();
  EXPECT_EQ(closed, 1);
  settle();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].args[1].value("name", ""), "RENAMED");
}

TEST_F(Inline, AColumnWithoutTypeOffersQuestionMarkAndAMultiLineCommentIsLocked) {
  JSONValue::Object f = row;
  // Without a type the picker gets one extra entry, "?", on top of the listed types, which the
  // count below checks.
  f.erase(QStringLiteral("type"));
  f[QStringLiteral("multiline")] = JSONValue(true);
  // A single-line field cannot hold this text without losing the line break, so the field is
  // locked and the comment is left out of what apply sends.
  f[QStringLiteral("comment")] = JSONValue(QStringLiteral("a\nb"));
  auto editor = open(f);
  auto* type = field<QComboBox>(*editor, "inline.type");
  auto* comment = field<QLineEdit>(*editor, "inline.comment");
  ASSERT_TRUE(type && comment);
  EXPECT_EQ(type->currentText(), QStringLiteral("?"));
  EXPECT_EQ(type->count(), types.size() + 1);
  EXPECT_FALSE(comment->isEnabled());
  EXPECT_EQ(comment->toolTip(), QStringLiteral("여러 줄 주석 — 검사 패널에서 고칩니다"));
  field<QPushButton>(*editor, "inline.apply")->click();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(ran.empty()) << "nothing changed";
}

// The unknown code must survive an edit of another field. If the picker fell back to some listed
// type, applying a new name would silently change the column's type too.
TEST_F(Inline, ATypeThePickerDoesNotOfferIsShownAsItIsAndApplyKeepsIt) {
  // A code the type list lacks, and a list that could not be read at all.
  const struct {
    const char* what;
    bool listed;
  } cases[] = {{"a code the list lacks", true}, {"no list", false}};
  for (const auto& c : cases) {
    // Each round starts from the form read at set-up, so renaming to the same name counts as a
    // change in the second round as well, although the core already has it.
    JSONValue::Object f = row;
    f[QStringLiteral("type")] = JSONValue(9999.0);
    // This empties the fixture's own list for good, so the case without a list has to come last.
    if (!c.listed) types.clear();
    auto editor = open(f);
    auto* type = field<QComboBox>(*editor, "inline.type");
    ASSERT_TRUE(type) << c.what;
    EXPECT_EQ(type->currentText(), QStringLiteral("#9999")) << c.what;
    field<QLineEdit>(*editor, "inline.name")->setText(QStringLiteral("RENAMED"));
    field<QPushButton>(*editor, "inline.apply")->click();
    settle();
    ASSERT_FALSE(ran.empty()) << c.what;
    // The recorded edits pile up over both rounds, so the last one is the one to check.
    EXPECT_EQ(ran.back().args[1], (nlohmann::json{{"name", "RENAMED"}})) << c.what << ": the type is not sent";
  }
}

TEST_F(Inline, ANoteTakesReturnAsALineAndAppliesWithCtrlReturnWhileEscapeOnlyCloses) {
  // Uses the id of a real table, because the edit at the end is carried out by the core and needs
  // an existing element.
  const JSONValue::Object note = form({{"kind", "note"}, {"node", tableId.toStdString()}, {"text", "memo"}});
  auto editor = open(note);
  auto* text = field<QPlainTextEdit>(*editor, "inline.text");
  ASSERT_TRUE(text);
  EXPECT_EQ(field<QLabel>(*editor, "inline.title")->text(), QStringLiteral("메모 내용"));
  text->setFocus();
  // The new line has to follow "memo"; with the cursor left at the start it would land before it.
  text->moveCursor(QTextCursor::End);
  QTest::keyClick(text, Qt::Key_Return);
  QTest::keyClicks(text, QStringLiteral("two"));
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(text->toPlainText(), QStringLiteral("memo\ntwo"));
  QTest::keyClick(text, Qt::Key_Escape); // the cancel button's shortcut, which clicks a moment later
  QTRY_COMPARE(closed, 1);
  EXPECT_TRUE(ran.empty());
  // The test still owns the editor after it was closed, so it can go on taking keys. The second
  // close and the only recorded edit both come from Ctrl+Return, which shows that Escape sent
  // nothing.
  QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(closed, 2);
  settle();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].op, QStringLiteral("setDocumentation"));
  EXPECT_EQ(ran[0].args[1], "memo\ntwo");
}

TEST_F(Inline, AnAttributesTypeFieldSuggestsTheTypeNames) {
  // These names come from the model's form lists, not from the column types the fixture read. They
  // are set before the editor opens so that they are there when typing starts.
  m->formLists[QStringLiteral("types")] =
      JSONValue(JSONValue::Array{JSONValue(QStringLiteral("integer")), JSONValue(QStringLiteral("bigint")), JSONValue(QStringLiteral("text"))});
  auto editor = open(form({{"kind", "attribute"}, {"node", "a"}, {"text", "id"}, {"type", ""}}));
  auto* type = field<QLineEdit>(*editor, "inline.type");
  ASSERT_TRUE(type && type->completer());
  type->setFocus();
  QTest::keyClicks(type, QStringLiteral("INT"));
  auto* list = type->completer()->model();
  // The completer's model itself holds only the matches, in list order, so "text" is gone from it
  // and not merely hidden by the popup.
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->index(0, 0).data().toString(), QStringLiteral("integer"));
  EXPECT_EQ(list->index(1, 0).data().toString(), QStringLiteral("bigint"));
}
