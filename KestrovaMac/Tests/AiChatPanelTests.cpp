// The assistant panel's own rules and widgets, offscreen: the composer's keys, the width in a
// narrow window and its reset, the progress words, saved turns and time labels, and the message
// list of a question.
#include "WindowTestSupport.h"

#include "Assistant/AiChatPanel.h"
#include "Views/ResizeBar.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

class AiPanel : public WindowTest::Fixture {};

} // namespace

// Only the plain Return reaches onSubmit. With Alt it goes into the text as a line break, so the
// count must still be 0 after both lines are typed.
TEST_F(AiPanel, ReturnSendsAndAltReturnBreaksTheLine) {
  ChatComposer composer;
  int sent = 0;
  composer.onSubmit = [&] { ++sent; };
  composer.show();
  QTest::keyClicks(&composer, QStringLiteral("one"));
  QTest::keyClick(&composer, Qt::Key_Return, Qt::AltModifier);
  QTest::keyClicks(&composer, QStringLiteral("two"));
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(composer.toPlainText(), QStringLiteral("one\ntwo"));
  QTest::keyClick(&composer, Qt::Key_Return);
  EXPECT_EQ(sent, 1);
}

TEST_F(AiPanel, ANarrowWindowGivesTheNarrowestPanelAndADoubleClickStoresTheStandardWidth) {
  struct Case {
    double stored;
    std::optional<double> window;
    double shown;
  };
  // The panel never goes below 320 or above 1020, with or without a known window width. A window
  // of 650 has no room for the stored 500, so the narrowest width applies.
  for (const Case c : {Case{200, 1400, 320}, Case{1200, 1400, 1020}, Case{500, 650, 320}, Case{700, std::nullopt, 700},
                       Case{1500, std::nullopt, 1020}})
    EXPECT_EQ(AiChatPanel::shownWidth(c.stored, c.window), c.shown) << c.stored;

  auto model = window();
  QMainWindow main;
  main.resize(650, 500);
  auto* panel = new AiChatPanel(*model, &main);
  main.setCentralWidget(panel);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  EXPECT_EQ(panel->width(), 320);
  auto* bar = panel->findChild<ResizeBar*>(QStringLiteral("ai.resize"));
  ASSERT_NE(bar, nullptr);
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(4, 40));
  // The stored width and the shown one are separate. The reset stores 420 even though this window
  // still allows only 320, so a wider window later gets the standard width.
  EXPECT_EQ(QSettings().value(QStringLiteral("kestrova.ai.width")).toDouble(), 420.0);
  EXPECT_EQ(panel->width(), 320);
}

TEST_F(AiPanel, TheProgressWordsCountTheirOwnSecondsAndTheWrittenCharacters) {
  // The thousands separator comes from the default locale, so it is fixed here to get "1,234" on
  // every machine and put back at the end.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const QDateTime start = QDateTime::fromString(QStringLiteral("2026-01-02T10:00:00.000Z"), Qt::ISODateWithMs);
  KestrovaClient::AiProgress writing;
  writing.writing = true;
  writing.chars = 1234;
  writing.seconds = 99; // the panel counts from its own clock
  EXPECT_EQ(AiChatState::progressWords(writing, start, start.addMSecs(7600)), QStringLiteral("답을 쓰는 중 · 1,234자 · 7초"));
  // Seconds are cut, not rounded: 7600 ms shows 7 and 999 ms shows 0. A clock that was set back,
  // here by five seconds, also shows 0 instead of a negative number.
  EXPECT_EQ(AiChatState::progressWords(std::nullopt, start, start.addMSecs(999)), QStringLiteral("생각하는 중 · 0초"));
  EXPECT_EQ(AiChatState::progressWords(std::nullopt, start, start.addSecs(-5)), QStringLiteral("생각하는 중 · 0초"));
  QLocale::setDefault(QLocale::system());
}

TEST_F(AiPanel, TimeLabelsReadBothDateFormsAndNothingElse) {
  // The time has no zone and so is local; the inputs are made from it in UTC. The labels have to
  // convert them back, or 15:30 would show wrongly outside UTC.
  const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-05T15:30:00"), Qt::ISODate);
  const QString today = now.toUTC().toString(Qt::ISODateWithMs);
  EXPECT_EQ(AiChatState::when(today, now), QStringLiteral("오후 3:30"));
  EXPECT_EQ(AiChatState::when(now.toUTC().toString(Qt::ISODate), now), QStringLiteral("오후 3:30"));
  // Forty days before 5 March 2026 is 24 January: 5 days back to 28 February, 28 more to 31
  // January and 7 more. An older day shows its date instead of the time.
  EXPECT_EQ(AiChatState::when(now.addDays(-40).toUTC().toString(Qt::ISODate), now), QStringLiteral("1월 24일"));
  EXPECT_EQ(AiChatState::when(QStringLiteral("어제"), now), QString());
  EXPECT_EQ(AiChatState::when(std::nullopt, now), QString());
}

TEST_F(AiPanel, SavedTurnsComeBackWithTheirProposalAndNumbers) {
  const auto answer = AiChatState::turnOf(nlohmann::json::parse(R"({"role": "assistant", "content": "네", "turn": 4,
      "at": "2026-01-02T03:04:05.678Z",
      "body": {"proposal": {"operations": [{"op": "addNote"}, 3]}, "applied": "적용함", "model": "m1"}})"));
  EXPECT_FALSE(answer.user());
  EXPECT_EQ(answer.n, 4);
  EXPECT_EQ(answer.applied, QStringLiteral("적용함"));
  EXPECT_EQ(answer.at, QDateTime::fromString(QStringLiteral("2026-01-02T03:04:05.678Z"), Qt::ISODateWithMs));
  ASSERT_TRUE(answer.proposal);
  // The 3 among the operations is no object and is left out, so one remains. The members the saved
  // proposal lacks are filled in: 0 for dropped, an empty ddl, and the turn's content as the
  // reply.
  EXPECT_EQ((*answer.proposal)["operations"].size(), 1u);
  EXPECT_EQ((*answer.proposal)["dropped"], 0);
  EXPECT_EQ((*answer.proposal)["ddl"], "");
  EXPECT_EQ((*answer.proposal)["reply"], "네");
  // Without fractions the time is the moment of reading; any other role is an answer.
  const auto plain = AiChatState::turnOf(nlohmann::json::parse(R"({"role": "system", "at": "2020-01-01T00:00:00Z"})"));
  EXPECT_FALSE(plain.user());
  EXPECT_GT(plain.at.date().year(), 2020);
  // This path escapes more than esc does: the hyphen in "d-1" becomes %2D, while esc leaves
  // hyphens alone.
  EXPECT_EQ(AiChatState::listPath(QStringLiteral("Sales & Co"), QStringLiteral("d-1")),
            QStringLiteral("/ai/chats?project=Sales%20%26%20Co&diagram=d%2D1"));
}

TEST_F(AiPanel, TheMessageListSendsTheLastTwentyTurnsAndMarksProposalOnlyAnswers) {
  QList<ChatTurn> turns;
  for (int i = 0; i < 25; ++i) {
    ChatTurn t;
    t.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
    // Turn 23 is an assistant's turn, as its number is odd, and it gets no text, like an answer
    // that holds only a proposal.
    t.content = i == 23 ? QString() : QString::number(i);
    turns << t;
  }
  const auto messages = AiChatState::history(turns);
  ASSERT_EQ(messages.size(), 20);
  // Of turns 0 to 24 the last twenty are 5 to 24, so the oldest five are dropped. Message 18 is
  // therefore turn 5 + 18 = 23, the empty one, which is sent with a marker in place of an empty
  // text.
  EXPECT_EQ(messages.first()["content"], "5");
  EXPECT_EQ(messages[18]["content"], "(제안만)");
}
