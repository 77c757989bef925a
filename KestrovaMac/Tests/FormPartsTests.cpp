// The parts the element forms are built from: the suggestions a type field offers, the name a new
// parameter gets, the parameter list sent back, and the member list's buttons, detail and height
// for each place the choice can be in.
#include "Forms/MemberList.h"
#include "Forms/MemberForms.h"
#include "Forms/ParameterCards.h"
#include "Forms/SuggestField.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using nlohmann::json;

// A suggestion is offered when it holds the typed text anywhere, so "int" also finds bigint and
// Integer. The hits keep the order of the list and aren't ranked, so the exact entry comes first
// here only because it stands first.
TEST(SuggestField, OffersEveryEntryHoldingTheTextInAnyCaseAtMostTwenty) {
  const QStringList types = {QStringLiteral("int"), QStringLiteral("bigint"), QStringLiteral("VARCHAR"), QStringLiteral("varchar2"),
                             QStringLiteral("Integer"), QStringLiteral("text")};
  // All thirty entries hold a "t", so both the empty text and "t" hit more than the limit, and the
  // result must stop at t19.
  QStringList many;
  for (int i = 0; i < 30; ++i) many.append(QStringLiteral("t%1").arg(i));
  const struct {
    const char* what;
    QStringList suggestions;
    QString text;
    QStringList offered;
  } cases[] = {
      {"a hit anywhere, in list order", types, QStringLiteral("int"), {QStringLiteral("int"), QStringLiteral("bigint"), QStringLiteral("Integer")}},
      {"letter case aside", types, QStringLiteral("var"), {QStringLiteral("VARCHAR"), QStringLiteral("varchar2")}},
      {"nothing holds it", types, QStringLiteral("blob"), {}},
      {"empty text: the first twenty", many, QString(), many.mid(0, 20)},
      {"more than twenty hits: the first twenty", many, QStringLiteral("t"), many.mid(0, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SuggestField::matches(c.suggestions, c.text), c.offered);
  }
}

TEST(ParameterCards, ANewParameterTakesTheFirstFreeNameAndTheListIsSentWithItsFourKeys) {
  const struct {
    QStringList names;
    const char* expected;
  } cases[] = {
      {{}, "param"},
      {{QStringLiteral("param"), QStringLiteral("PARAM2")}, "param3"},
      {{QStringLiteral("Param")}, "param2"},
      {{QStringLiteral("param2")}, "param"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParameterCards::newName(c.names), QString::fromLatin1(c.expected)) << c.names.join(',').toStdString();

  // The first row carries a key that mustn't be sent, and the second lacks its id and type and has
  // text where direction needs a number. The result drops the extra key, fills the missing texts
  // with empty ones and turns the unusable direction into null.
  const json form = json::array({{{"id", "p1"}, {"name", "a"}, {"type", "int"}, {"direction", 2}, {"extra", 1}},
                                 {{"name", "b"}, {"direction", "in"}}});
  EXPECT_EQ(ParameterCards::rows(form, ParameterCards::operation()),
            json::array({{{"id", "p1"}, {"name", "a"}, {"type", "int"}, {"direction", 2}},
                         {{"id", ""}, {"name", "b"}, {"type", ""}, {"direction", nullptr}}}));
  EXPECT_EQ(ParameterCards::rows(form, ParameterCards::procedure())[1]["kind"], 0) << "a procedure's missing kind is 0, never null";
}

TEST(MemberForms, AVisibilityMarkIsTheFirstWordOfItsChoice) {
  // The mark is what stands before the first space of the matching label, so "+ public" gives "+".
  // A blank label and a value that isn't among the choices, such as 7, both give an empty mark. A
  // null value is looked up like any other and finds the choice stored with null.
  const QList<FormChoice::Option> choices = {{QStringLiteral("+ public"), 0}, {QStringLiteral("   "), 1}, {QStringLiteral("(없음)"), json()}};
  EXPECT_EQ(MemberForms::visibilityMark(choices, 0), QStringLiteral("+"));
  EXPECT_EQ(MemberForms::visibilityMark(choices, 1), QString());
  EXPECT_EQ(MemberForms::visibilityMark(choices, 7), QString());
  EXPECT_EQ(MemberForms::visibilityMark(choices, json()), QStringLiteral("(없음)"));
}

TEST(MemberList, ButtonsAndDetailFollowTheChoiceAmongTheRows) {
  const QList<MemberList::Row> three = {{QStringLiteral("a"), QStringLiteral("A"), {}},
                                        {QStringLiteral("b"), QStringLiteral("B"), {}},
                                        {QStringLiteral("c"), QStringLiteral("C"), {}}};
  const struct {
    const char* what;
    QList<MemberList::Row> rows;
    QString chosen;
    // The remove flag also stands for the open button and the detail below, since all three need
    // only a chosen member that is among the rows. Moving further needs a neighbour on that side,
    // so a single row can be removed but not moved.
    bool remove, up, down;
  } cases[] = {
      {"no rows", {}, QString(), false, false, false},
      {"one row chosen", three.mid(0, 1), QStringLiteral("a"), true, false, false},
      {"the first", three, QStringLiteral("a"), true, false, true},
      {"a middle one", three, QStringLiteral("b"), true, true, true},
      {"the last", three, QStringLiteral("c"), true, true, false},
      {"a member gone", three, QStringLiteral("gone"), false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The list reads and changes the choice through its two callbacks, so each case gets a copy of
    // its own that clicks may alter while the table stays as it is.
    QString chosen = c.chosen;
    QStringList sent;
    MemberList::Actions actions;
    actions.remove = [&](const QString& m) { sent << QStringLiteral("remove ") + m; };
    actions.move = [&](const QString& m, int step) { sent << QStringLiteral("move %1 %2").arg(m).arg(step); };
    // The detail shows the member's id in lower case while the rows carry upper case names, so a
    // label with the id as its text can only be the detail.
    actions.detail = [](const QString& m) { return new QLabel(m); };
    MemberList list(QStringLiteral("트리거"), c.rows, [&] { return chosen; }, [&](const QString& m) { chosen = m; },
                    QStringLiteral("form.triggers"), actions);
    const auto button = [&](const char* suffix) { return list.findChild<QToolButton*>(QStringLiteral("form.triggers") + QLatin1String(suffix)); };
    EXPECT_TRUE(button(".add")->isEnabled());
    EXPECT_EQ(button(".delete")->isEnabled(), c.remove);
    EXPECT_EQ(button(".open")->isEnabled(), c.remove);
    EXPECT_EQ(button(".up")->isEnabled(), c.up);
    EXPECT_EQ(button(".down")->isEnabled(), c.down);
    EXPECT_EQ(list.findChild<QLabel*>(QStringLiteral("form.triggers.header"))->text(), QStringLiteral("트리거 %1").arg(c.rows.size()));
    bool detailShown = false;
    for (auto* label : list.findChildren<QLabel*>()) detailShown |= label->text() == c.chosen;
    EXPECT_EQ(detailShown, c.remove) << "the chosen member's detail, only while it is among the rows";
    // click() does nothing on a disabled button, so when the chosen member isn't among the rows no
    // action may have been sent after all three clicks.
    for (const char* suffix : {".delete", ".up", ".down"}) button(suffix)->click();
    if (!c.remove) EXPECT_TRUE(sent.isEmpty()) << sent.join(" | ").toStdString();
    for (const auto& r : c.rows)
      EXPECT_TRUE(list.findChild<QWidget*>(QStringLiteral("form.triggers.row.") + r.id)) << r.id.toStdString();
  }
  // The height grows with the rows up to a cap: 8 rows need 200, while 9 and 40 both give 220,
  // beyond which the list no longer gets taller.
  EXPECT_EQ(MemberList::listHeight(8), 200);
  EXPECT_EQ(MemberList::listHeight(9), 220);
  EXPECT_EQ(MemberList::listHeight(40), 220);
}
