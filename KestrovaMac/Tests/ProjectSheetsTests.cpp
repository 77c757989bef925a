// The small project sheets' rules and the tag editor driven by key events: the new-diagram
// proposal, the core's answer read loosely, the add request, the rename's enablement, and the
// editor's commits by comma, paste and Return, its suggestions and limits.
#include "Docs/NewDiagramSheet.h"
#include "Docs/RenameDiagramSheet.h"
#include "Views/TagEditor.h"
#include "ViewsTestSupport.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Exercises two kinds of code: static rules called with tables of cases and no window, and a
// TagEditor that runs as a live widget. For the second kind, EditorRun owns the editor, finds its
// parts by object name and sends them key and mouse events. The editor's save callback writes into
// the EditorRun: it counts each call, then either throws or stores the tags, so a test can read
// back what a save delivered.
std::string str(const QString& s) { return s.toStdString(); }

TEST(NewDiagramSheetTest, ProposesTheFirstFreeNumberedName) {
  const QString erd = L(QStringLiteral("새 ERD"));
  struct Case {
    QString kind;
    QSet<QString> names;
    QString want;
  };
  // The number is the first free one: with "새 ERD 1" and "새 ERD 2" taken the proposal ends in 3.
  // The bare "새 ERD" does not use up a number, so 1 is still proposed beside it. A kind that is
  // not known gets the ERD wording instead of an empty name.
  const Case cases[] = {
      {QStringLiteral("ERDiagram"), {erd + QStringLiteral(" 1"), erd + QStringLiteral(" 2")}, erd + QStringLiteral(" 3")},
      {QStringLiteral("ERDiagram"), {erd}, erd + QStringLiteral(" 1")},
      {QStringLiteral("ClassDiagram"), {}, L(QStringLiteral("새 클래스 다이어그램")) + QStringLiteral(" 1")},
      {QStringLiteral("NoSuchKind"), {}, erd + QStringLiteral(" 1")},
  };
  for (const Case& c : cases) EXPECT_EQ(NewDiagramSheet::free(c.kind, c.names), c.want) << str(c.kind);
  // Pins the number of kinds on offer, so adding or removing one means changing this line too.
  EXPECT_EQ(NewDiagramSheet::kinds().size(), 10);
}

TEST(NewDiagramSheetTest, TheTopLevelTextFollowsTheKind) {
  const QString shortText = L(QStringLiteral("최상위 (모델 없이)"));
  const QString longText = L(QStringLiteral("최상위 (모델 없이 — 새 테이블 · 클래스는 둘 곳이 없음)"));
  // Two kinds get the short text; the other three get the long one, which warns that new tables
  // and classes have no place to go without a model.
  const std::pair<const char*, QString> cases[] = {{"InteractionDiagram", shortText}, {"C4modelDynamicDiagram", shortText},
                                                   {"ERDiagram", longText},          {"ClassDiagram", longText},
                                                   {"StateDiagram", longText}};
  for (const auto& [kind, want] : cases) EXPECT_EQ(NewDiagramSheet::rootLabel(QString::fromLatin1(kind)), want) << kind;
}

TEST(NewDiagramSheetTest, ReadsTheCoresAnswerLoosely) {
  struct Case {
    const char* answer;
    QStringList models;
    QString kind, whereTo;
    int names;
  };
  // What is missing or odd falls back piece by piece. A model without a path keeps its id ("m2:");
  // a default model not in the list ("zz") gives way to the first one; no models at all gives
  // "@new". Names that are no strings are dropped, so [1,"y"] counts 1, while an unknown kind such
  // as "Odd" is kept. One entry that is no object, the 3 in the last case, empties the whole model
  // list, m1 included.
  const Case cases[] = {
      {R"({"models":[{"id":"m1","path":"A"},{"id":"m2"}],"names":["x"],"defaultKind":"ClassDiagram","defaultModel":"m2"})",
       {"m1:A", "m2:"}, "ClassDiagram", "m2", 1},
      {R"({"models":[{"id":"m1","path":"A"}],"defaultModel":"zz"})", {"m1:A"}, "ERDiagram", "m1", 0},
      {R"({"models":[],"names":[1,"y"]})", {}, "ERDiagram", "@new", 1},
      {R"({"models":"no","defaultKind":"Odd"})", {}, "Odd", "@new", 0},
      {R"({"models":[{"id":"m1"},3]})", {}, "ERDiagram", "@new", 0},
  };
  for (const Case& c : cases) {
    // The result of objectOf is dereferenced at once, so each case's text has to be a JSON object
    // at the top level; looseness is tested only below that.
    const auto info = NewDiagramSheet::read(*JSONValue::objectOf(QByteArray(c.answer)));
    QStringList models;
    for (const auto& m : info.models) models.append(m.id + QLatin1Char(':') + m.path);
    EXPECT_EQ(models, c.models) << c.answer;
    EXPECT_EQ(info.kind, c.kind) << c.answer;
    EXPECT_EQ(info.whereTo, c.whereTo) << c.answer;
    EXPECT_EQ(info.names.size(), c.names) << c.answer;
  }
}

TEST(NewDiagramSheetTest, TheRequestPutsTheDiagramWhereAsked) {
  struct Case {
    const char* whereTo;
    const char* parent;
  };
  // Two markers and otherwise a model id: "@root" and "@new" pick their own form of parent, and
  // text such as "m7" is passed on as the id.
  const Case cases[] = {{"@root", R"({"root":true})"}, {"@new", R"({"newModel":" M "})"}, {"m7", R"({"model":"m7"})"}};
  for (const Case& c : cases) {
    // The new model's name is given in all three cases; comparing the whole parent object shows
    // that it gets into the request only for "@new". The blanks around D and M must survive, as
    // the request does not trim.
    const auto r = NewDiagramSheet::request(QStringLiteral(" D "), QStringLiteral("ERDiagram"), QString::fromLatin1(c.whereTo),
                                            QStringLiteral(" M "));
    const nlohmann::json j = JSONValue(r).any();
    EXPECT_EQ(j.at("name"), " D ");
    EXPECT_EQ(j.at("kind"), "ERDiagram");
    EXPECT_EQ(j.at("parent"), nlohmann::json::parse(c.parent)) << c.whereTo;
  }
  struct Ready {
    bool busy;
    const char* name;
    const char* whereTo;
    const char* modelName;
    bool want;
  };
  // A blank model name matters only with "@new": "m1" with an empty one is ready, "@new" with two
  // spaces is not. A name of just a space and a tab counts as blank, and busy turns off a form
  // that is otherwise complete.
  const Ready readies[] = {{false, "D", "@new", "M", true}, {false, " \t", "@root", "", false}, {false, "D", "@new", "  ", false},
                           {false, "D", "m1", "", true},    {true, "D", "m1", "", false}};
  for (const Ready& r : readies)
    EXPECT_EQ(NewDiagramSheet::ready(r.busy, QString::fromLatin1(r.name), QString::fromLatin1(r.whereTo), QString::fromLatin1(r.modelName)),
              r.want)
        << r.name << "/" << r.whereTo << "/" << r.modelName;
}

TEST(RenameDiagramSheetTest, EnablesOnlyANewNonBlankName) {
  struct Case {
    const char* name;
    const char* was;
    bool busy;
    bool want;
  };
  // The comparison ignores blanks at both ends, so "  Old\t" is still the old name and " New " is
  // a new one. An empty old name accepts any non-blank text.
  const Case cases[] = {{"Old", "Old", false, false},  {"  Old\t", "Old", false, false}, {"   ", "Old", false, false},
                        {" New ", "Old", false, true}, {"New", "Old", true, false},      {"x", "", false, true}};
  for (const Case& c : cases)
    EXPECT_EQ(RenameDiagramSheet::ok(QString::fromLatin1(c.name), QString::fromLatin1(c.was), c.busy), c.want) << c.name;
}

TEST(TagEditorTest, CommasCommitCompletePieces) {
  struct Case {
    QStringList tags;
    QString text;
    // No value means that the text holds no comma and nothing is to be committed, which differs
    // from a commit that adds no tag.
    std::optional<QStringList> want;
    QString rest;
  };
  // Only a piece with a comma after it is committed; the remainder stays as typed, so "alpha,
  // beta" leaves " beta" with its blank. The full-width comma U+FF0C divides as well. "sql,"
  // beside "SQL" adds no second tag, yet its text is used up.
  const Case cases[] = {
      {{}, QStringLiteral("alpha, beta"), QStringList{"alpha"}, QStringLiteral(" beta")},
      {{}, QStringLiteral("a,b,c"), QStringList{"a", "b"}, QStringLiteral("c")},
      {{}, QStringLiteral("a,b,"), QStringList{"a", "b"}, QString()},
      {{}, QStringLiteral("x\uff0cy"), QStringList{"x"}, QStringLiteral("y")},
      {{"SQL"}, QStringLiteral("sql,"), QStringList{"SQL"}, QString()},
      {{}, QStringLiteral("plain"), std::nullopt, QString()},
  };
  for (const Case& c : cases) {
    const auto got = TagEditor::commas(c.tags, c.text);
    // Has to be fatal: past this line both sides agree on having a value, which is what makes the
    // dereferences below valid.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << str(c.text);
    if (!got) continue;
    EXPECT_EQ(got->tags, *c.want) << str(c.text);
    EXPECT_EQ(got->text, c.rest) << str(c.text);
  }
}

TEST(TagEditorTest, SuggestsKnownTagsNotPresent) {
  QStringList twelve;
  for (int i = 0; i < 12; ++i) twelve.append(QStringLiteral("t%1").arg(i));
  struct Case {
    QStringList tags, known;
    QString text;
    QStringList want;
  };
  // Tags already present are left out whatever their case ("api" hides "API"), a leading # is
  // ignored when matching, and twelve matches are cut to the first ten in the order of the known
  // tags.
  const Case cases[] = {
      {{"api"}, {"Backend", "API", "Data"}, QString(), {"Backend", "Data"}},
      {{"api"}, {"Backend", "API", "Data"}, QStringLiteral("#da"), {"Data"}},
      {{}, twelve, QStringLiteral("t"), twelve.mid(0, 10)},
  };
  for (const Case& c : cases) EXPECT_EQ(TagEditor::offer(c.tags, c.known, c.text), c.want) << str(c.text);
}

// The editor as a person uses it: typing, pasting, Return, removing a chip, saving.
struct EditorRun {
  QStringList saved;
  int saves = 0;
  bool fail = false;
  // Declared last so that it is destroyed first, while the fields its save callback writes to
  // still exist. The callback holds this object's address, so an EditorRun must stay where it was
  // made.
  std::unique_ptr<TagEditor> editor;

  EditorRun(QStringList initial, QStringList known) {
    editor = std::make_unique<TagEditor>(
        std::move(initial), std::move(known), [] {},
        [this](QStringList tags) -> QCoro::Task<void> {
          // Counted before the possible throw, so a failed save counts too.
          ++saves;
          // Thrown inside a coroutine, so the error is kept in the task and comes out where the
          // task is awaited.
          if (fail) throw ServerError::network(QStringLiteral("down"));
          saved = tags;
          // Makes the lambda a coroutine; with no co_return in it the body would be a plain
          // function that returns no task.
          co_return;
        });
    editor->show();
    QApplication::processEvents();
  }
  QLineEdit* field() const { return editor->findChild<QLineEdit*>(QStringLiteral("tags.input")); }
  void typeText(const QString& text) {
    // The line edit inserts the event's text, not its key code, so Key_unknown serves for any
    // character.
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, field(), Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  void paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    field()->setFocus();
    // The shortcut delivers the text as one change, so several commas arrive together, unlike in
    // typeText.
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
  }
};

TEST(TagEditorTest, PasteTypeReturnAndSave) {
  EditorRun run({}, {"Backend"});
  EXPECT_EQ(run.field()->placeholderText(), L(QStringLiteral("태그 — ↩ 또는 쉼표로 나눔")));
  run.paste(QStringLiteral("a,b,c"));
  EXPECT_EQ(run.editor->tags(), (QStringList{"a", "b"}));
  EXPECT_EQ(run.field()->text(), QStringLiteral("c"));
  EXPECT_EQ(run.field()->placeholderText(), L(QStringLiteral("태그 더하기")));
  // pending() is the committed tags plus the text still in the field, here "c".
  EXPECT_EQ(run.editor->pending(), (QStringList{"a", "b", "c"}));
  QTest::keyClick(run.field(), Qt::Key_Return);
  EXPECT_EQ(run.editor->tags(), (QStringList{"a", "b", "c"}));
  run.typeText(QStringLiteral("#api"));
  QTest::keyClick(run.field(), Qt::Key_Return);
  EXPECT_EQ(run.editor->tags(), (QStringList{"a", "b", "c", "api"}));
  // Removing a chip, then Return in an empty field saves.
  auto* remove = run.editor->findChild<QAbstractButton*>(QStringLiteral("tags.remove.b"));
  ASSERT_NE(remove, nullptr);
  QTest::mouseClick(remove, Qt::LeftButton);
  QApplication::processEvents();
  QTest::keyClick(run.field(), Qt::Key_Return);
  // The save runs as a coroutine, so its effect is waited for with the event loop running.
  EXPECT_TRUE(QTest::qWaitFor([&] { return run.saves == 1; }));
  EXPECT_EQ(run.saved, (QStringList{"a", "c", "api"}));
}

TEST(TagEditorTest, LimitsKeepSaveOffAndAFailureShows) {
  QStringList many;
  // t0 to t20 are 21 tags, one more than the limit of 20.
  for (int i = 0; i < 21; ++i) many.append(QStringLiteral("t%1").arg(i));
  EditorRun run(many, {});
  auto* save = run.editor->findChild<QPushButton*>(QStringLiteral("tags.save"));
  auto* message = run.editor->findChild<QLabel*>(QStringLiteral("tags.message"));
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(message->text(), L(QStringLiteral("태그는 파일마다 {0}개까지입니다."), 20));
  QTest::keyClick(run.field(), Qt::Key_Return);
  EXPECT_EQ(run.saves, 0) << "Return in an empty field does not save past a limit";
  // Takes away the 21st tag; exactly 20 is allowed, so the button comes on again.
  QTest::mouseClick(run.editor->findChild<QAbstractButton*>(QStringLiteral("tags.remove.t20")), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(save->isEnabled());
  // Text not yet committed counts towards the limits: 31 characters in the field are enough to
  // turn saving off.
  run.typeText(QString(31, u'x'));
  EXPECT_FALSE(save->isEnabled());
  // Without this the button would stay off and the click below would never reach the failing
  // callback.
  run.field()->clear();
  run.fail = true;
  QTest::mouseClick(save, Qt::LeftButton);
  // A failed save must end the busy state as well, or the user could not try again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !run.editor->busy(); }));
  EXPECT_TRUE(save->isEnabled());
  EXPECT_TRUE(run.editor->failed().has_value());
  EXPECT_FALSE(message->isHidden());
}

} // namespace
