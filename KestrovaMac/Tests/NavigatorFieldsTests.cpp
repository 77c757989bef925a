// The commit-on-enter fields: what reaches the owner on Return, Escape, loss of focus and the
// apply button, and that the model's value never echoes back as an edit.
#include "Views/CommitField.h"
#include "Views/CommitText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A shown, active window holding the field and a second field to move focus to.
struct Host {
  // Declared first so that it outlives the window: closing the window takes focus from the field,
  // which commits once more into this list.
  QStringList commits;
  QWidget window;
  // The layout and the second field belong to the window, which deletes them, so these plain
  // pointers need no clean-up.
  QVBoxLayout* layout = new QVBoxLayout(&window);
  QLineEdit* other = new QLineEdit(&window);

  // The callback holds a pointer to this host, so a field that was given it must not commit after
  // the host is gone.
  std::function<void(const QString&)> recorder() {
    return [this](const QString& text) { commits << text; };
  }
  // Takes a field made without a parent; adding it to the layout hands it to the window. Focus
  // events only reach an active window, so a test that ran on before activation would see neither
  // the commit on leaving nor the typing.
  void add(QWidget* field) {
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void leave() {
    other->setFocus();
    QCoreApplication::processEvents();
  }
};

// The base is built first, so the commit list exists by the time the field is constructed with a
// recorder into it. The window is shown only afterwards, from the constructor's body.
struct FieldHost : Host {
  CommitField* field;
  explicit FieldHost(const QString& value, bool allowEmpty = false)
      : field(new CommitField(QStringLiteral("Name"), value, QStringLiteral("f.name"), allowEmpty, QString(), recorder())) {
    add(field);
  }
  // Replaces the whole text by real key presses, which the field can tell apart from a value set
  // by the model. An empty text sends no keys at all, so the selected old text has to be removed
  // with Backspace instead.
  void type(const QString& text) {
    field->field()->setFocus();
    QCoreApplication::processEvents();
    field->field()->selectAll();
    QTest::keyClicks(field->field(), text);
    if (text.isEmpty()) QTest::keyClick(field->field(), Qt::Key_Backspace);
  }
  QString shown() const { return field->field()->text(); }
};

struct TextHost : Host {
  CommitText* text;
  explicit TextHost(const QString& value)
      : text(new CommitText(QStringLiteral("Comment"), value, QStringLiteral("t.comment"), recorder())) {
    add(text);
  }
  // Swaps the whole document in one call, not key by key, so a line break in the text is plain
  // content and cannot set off any handling of the Return key.
  void type(const QString& typed) {
    text->editor()->setFocus();
    QCoreApplication::processEvents();
    text->editor()->setPlainText(typed);
  }
  // Asks whether the button itself was hidden, which does not depend on whether its window is on
  // screen.
  bool applyShown() const { return !text->applyButton()->isHidden(); }
};

} // namespace

TEST(NavigatorCommitField, ReturnCommitsOnlyAChangedTrimmedText) {
  // The text is trimmed before it is compared with the stored "abc". So " abc " is no change and
  // the field settles back to "abc", while " abd " is sent as "abd" but stays on screen as typed.
  // A list holding one empty string means one commit of an empty text, which is not the same as no
  // commit.
  const struct {
    const char* typed;
    bool allowEmpty;
    QStringList commits;
    const char* shownAfter;
  } cases[] = {
      {" abc ", false, {}, "abc"},
      {" abd ", false, {QStringLiteral("abd")}, " abd "},
      {"", false, {}, "abc"},
      {"", true, {QString()}, ""},
  };
  for (const auto& c : cases) {
    FieldHost host(QStringLiteral("abc"), c.allowEmpty);
    host.type(QString::fromUtf8(c.typed));
    QTest::keyClick(host.field->field(), Qt::Key_Return);
    EXPECT_EQ(host.commits, c.commits) << c.typed;
    EXPECT_EQ(host.shown(), QString::fromUtf8(c.shownAfter)) << c.typed;
  }
}

TEST(NavigatorCommitField, ATextThatIsNotTakenGivesWayToTheStoredValueWithTheReason) {
  // How the text was finished, and whether the owner took it.
  const struct {
    // A label for failure messages only.
    const char* what;
    const char* typed;
    bool refusedByOwner;
    QStringList commits;
    bool reasonShown;
  } cases[] = {
      {"blank where a value is required", "   ", false, {}, true},
      {"taken", " abd ", false, {QStringLiteral("abd")}, false},
      {"refused by the window", "abd", true, {QStringLiteral("abd")}, true},
  };
  for (const auto& c : cases) {
    FieldHost host(QStringLiteral("abc"));
    host.type(QString::fromUtf8(c.typed));
    QTest::keyClick(host.field->field(), Qt::Key_Return);
    // The refusal arrives after the commit was already sent, so the commit stays in the list and
    // only the shown text goes back to "abc".
    if (c.refusedByOwner) host.field->refuse(QStringLiteral("no edits here"));
    EXPECT_EQ(host.commits, c.commits) << c.what;
    EXPECT_EQ(host.field->reason()->isVisibleTo(&host.window), c.reasonShown) << c.what;
    if (c.reasonShown) EXPECT_EQ(host.shown(), QStringLiteral("abc")) << c.what;
    host.leave(); // a refused text is not sent again on leaving
    // The count after leaving follows from what happened on Return. The blank text stays at 0 and
    // the refused one at 1, since both fields show "abc" again. The taken one reaches 2, because
    // the test never sets the new value and "abd" still differs from the stored "abc".
    EXPECT_EQ(host.commits.size(), c.refusedByOwner || c.commits.isEmpty() ? c.commits.size() : 2) << c.what;
    if (c.reasonShown) {
      host.type(QStringLiteral("x")); // typing again takes the reason away
      EXPECT_FALSE(host.field->reason()->isVisibleTo(&host.window)) << c.what;
    }
  }
}

TEST(NavigatorCommitField, AFocusedFieldLeftUntouchedFollowsTheModel) {
  FieldHost host(QStringLiteral("abc"));
  host.field->field()->setFocus();
  QCoreApplication::processEvents();
  // Focus alone does not hold back a model change; only text that differs from the stored value
  // does. Were the old text kept here, leaving would send "abc" over the new name.
  host.field->setValue(QStringLiteral("renamed elsewhere"));
  EXPECT_EQ(host.shown(), QStringLiteral("renamed elsewhere"));
  host.leave();
  EXPECT_TRUE(host.commits.isEmpty()) << "the old text never goes back over the new value";
}

TEST(NavigatorCommitField, TextSettlesToTheTakenValueWhenFocusLeaves) {
  FieldHost host(QStringLiteral("abc"));
  host.type(QStringLiteral(" abd "));
  QTest::keyClick(host.field->field(), Qt::Key_Return);
  host.field->setValue(QStringLiteral("abd")); // the model took the edit while the field has focus
  // The field holds on to the blanks as long as it has focus, so text does not jump under the
  // cursor. On leaving, " abd " trims to the value already stored, so the field settles without a
  // second commit.
  EXPECT_EQ(host.shown(), QStringLiteral(" abd "));
  host.leave();
  EXPECT_EQ(host.commits, QStringList{QStringLiteral("abd")});
  EXPECT_EQ(host.shown(), QStringLiteral("abd"));
}

TEST(NavigatorCommitField, AnEditNotYetTakenIsCommittedAgainOnLeaving) {
  FieldHost host(QStringLiteral("abc"));
  host.type(QStringLiteral("abd"));
  QTest::keyClick(host.field->field(), Qt::Key_Return);
  // No value was set in between, so the field still compares with "abc" and sends "abd" a second
  // time. An owner has to cope with receiving the same text twice.
  host.leave();
  EXPECT_EQ(host.commits, (QStringList{QStringLiteral("abd"), QStringLiteral("abd")}));
}

TEST(NavigatorCommitField, EscapeRestoresTheValueAndLeavingThenCommitsNothing) {
  FieldHost host(QStringLiteral("abc"));
  host.type(QStringLiteral("xyz"));
  QTest::keyClick(host.field->field(), Qt::Key_Escape);
  EXPECT_EQ(host.shown(), QStringLiteral("abc"));
  // Escape keeps the focus in the field, so the later loss of focus is a real one and shows that
  // the restored text counts as unchanged.
  EXPECT_TRUE(host.field->field()->hasFocus());
  host.leave();
  EXPECT_TRUE(host.commits.isEmpty());
}

TEST(NavigatorCommitField, ModelChangesFollowOnlyWhileNotTypingAndNeverEcho) {
  FieldHost host(QStringLiteral("abc"));
  host.field->setValue(QStringLiteral("new"));
  EXPECT_EQ(host.shown(), QStringLiteral("new"));
  host.type(QStringLiteral("typed"));
  // The stored value becomes "other" behind the typed text. Leaving then commits "typed", so the
  // user's edit wins over the model's change.
  host.field->setValue(QStringLiteral("other"));
  EXPECT_EQ(host.shown(), QStringLiteral("typed"));
  host.leave();
  EXPECT_EQ(host.commits, QStringList{QStringLiteral("typed")});

  FieldHost quiet(QStringLiteral("abc"));
  quiet.field->field()->setFocus();
  quiet.field->setValue(QStringLiteral("abd"));
  quiet.leave(); // the unchanged text settles to the new value without an edit
  EXPECT_TRUE(quiet.commits.isEmpty());
  EXPECT_EQ(quiet.shown(), QStringLiteral("abd"));
}

// Here the text is not trimmed before sending. "abc\n" differs from "abc" only at its end and is
// dropped, "abd\n\n" goes out with both line breaks, and a leading blank as in " abc" is an edit
// of its own.
TEST(NavigatorCommitText, TrailingWhiteSpaceAloneCommitsNothingButOtherEditsKeepIt) {
  const struct {
    const char* typed;
    QStringList commits;
  } cases[] = {
      {"abc\n", {}},
      {"abd\n\n", {QStringLiteral("abd\n\n")}},
      {" abc", {QStringLiteral(" abc")}},
  };
  for (const auto& c : cases) {
    TextHost host(QStringLiteral("abc"));
    host.type(QString::fromUtf8(c.typed));
    // The button shows for any difference from the stored value, even for "abc\n", which pressing
    // it will not commit.
    EXPECT_TRUE(host.applyShown()) << c.typed;
    host.text->applyButton()->click();
    host.leave();
    // Reading the first entry of an empty list gives an empty string, so this line also holds when
    // nothing was sent; the size check below tells the two apart.
    EXPECT_EQ(host.commits.value(0), c.commits.value(0)) << c.typed;
    EXPECT_EQ(host.commits.size(), c.commits.isEmpty() ? 0 : 2) << c.typed; // button, then focus loss
    EXPECT_EQ(host.text->editor()->toPlainText(), QString::fromUtf8(c.typed));
  }
}

TEST(NavigatorCommitText, ApplyButtonHidesOnceTheModelHasTheText) {
  TextHost host(QStringLiteral("abc"));
  EXPECT_FALSE(host.applyShown());
  host.type(QStringLiteral("abd"));
  QTest::keyClick(host.text->editor(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(host.commits, QStringList{QStringLiteral("abd")});
  EXPECT_EQ(host.text->editor()->toPlainText(), QStringLiteral("abd")); // Ctrl+Return adds no line
  // Stands for the owner storing the commit. With the stored value equal to the text there is
  // nothing left to apply.
  host.text->setValue(QStringLiteral("abd"));
  EXPECT_FALSE(host.applyShown());
}

TEST(NavigatorCommitText, AValueEndingInWhiteSpaceIsCommittedAgainOnEveryFinish) {
  TextHost host(QStringLiteral("abc\n"));
  // The editor shows exactly the stored text, so there is nothing to apply, yet leaving it
  // untouched still sends "abc\n" once, with its line break intact.
  EXPECT_FALSE(host.applyShown());
  host.text->editor()->setFocus();
  host.leave();
  EXPECT_EQ(host.commits, QStringList{QStringLiteral("abc\n")});
}
