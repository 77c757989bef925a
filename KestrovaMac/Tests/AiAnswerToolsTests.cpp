// The tools around an assistant's answer, offscreen: the thinking dots' wave and their clock
// stopping when hidden, copying and saving an answer, the saved-chat list's exchanges, and the
// federation guide's values and its signed-out line.
#include "WindowTestSupport.h"

#include "Account/ConsoleGuide.h"
#include "Assistant/AiChatState.h"
#include "Assistant/AnswerActions.h"
#include "Assistant/ChatList.h"
#include "Assistant/TypingDots.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// Takes the account and the temporary files from the shared window fixture and gives these tests a
// suite name of their own.
class AnswerTools : public WindowTest::Fixture {};

} // namespace

// The expected values follow sin(4t − 0.7·dot) with negative results raised to 0. Each dot
// therefore peaks 0.7 / 4 = 0.175 after the one before it. At top + π/4 the first dot's sine is
// −1, so it rests at 0; at top + 3π/8 the sine is just back at 0; at top + π/2 a full cycle is
// over and it is at its highest again.
TEST_F(AnswerTools, EachDotRisesInTurnAndRestsHalfOfEachCycle) {
  const double top = std::numbers::pi / 8; // 4t = π/2: the first dot at its highest
  struct Case {
    double t;
    int dot;
    double lift;
  };
  for (const Case c : {Case{top, 0, 1.0}, Case{top + 0.175, 1, 1.0}, Case{top + 0.35, 2, 1.0}, Case{top, 1, std::sin(std::numbers::pi / 2 - 0.7)},
                       Case{top + std::numbers::pi / 4, 0, 0.0}, Case{top + std::numbers::pi / 8 * 3, 0, 0.0},
                       Case{top + std::numbers::pi / 2, 0, 1.0}})
    EXPECT_NEAR(TypingDots::lift(c.t, c.dot), c.lift, 1e-9) << c.t << " dot " << c.dot;
}

// The clock follows real visibility. The dots do not run before their parent is shown, and they
// stop both when hidden themselves and when only the parent is hidden.
TEST_F(AnswerTools, TheDotsRunOnlyWhileOnScreen) {
  QWidget box;
  auto* dots = new TypingDots(&box);
  EXPECT_FALSE(dots->running());
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_TRUE(dots->running());
  EXPECT_EQ(dots->accessibleName(), QStringLiteral("생각하는 중"));
  dots->hide();
  EXPECT_FALSE(dots->running());
  dots->show();
  EXPECT_TRUE(dots->running());
  box.hide();
  EXPECT_FALSE(dots->running());
}

TEST_F(AnswerTools, CopyPutsTheMarkdownOnTheClipboardAndConfirmsForAWhile) {
  CopyAnswer copy(QStringLiteral("**굵게** 와 `code`"));
  copy.show();
  EXPECT_EQ(copy.text(), QStringLiteral("복사"));
  EXPECT_EQ(copy.objectName(), QStringLiteral("ai.copy"));
  QTest::mouseClick(&copy, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("**굵게** 와 `code`"));
  EXPECT_EQ(copy.text(), QStringLiteral("복사됨"));
  EXPECT_FALSE(copy.icon().isNull()) << "the check mark stands before the word";
  // The wait runs the event loop, so the button's own delay can pass. Word and icon are checked
  // together, because both have to return to the resting state.
  EXPECT_TRUE(QTest::qWaitFor([&] { return copy.text() == QStringLiteral("복사") && copy.icon().isNull(); }, 5000));
}

TEST_F(AnswerTools, DownloadSuggestsTheProductNameWithoutADiagramAndEndsTheFileWithALineFeed) {
  auto model = std::make_unique<AppModel>(*account); // no project: no diagram name
  const QDateTime at(QDate(2026, 3, 5), QTime(9, 7));
  QString suggested;
  QStringList types;
  const QString target = files.filePath(QStringLiteral("answer.md"));
  // The panel below captures this variable by reference, so resetting it later turns the same
  // panel into one that the user cancels.
  std::optional<QString> answer = target;
  model->asks.savePanel = [&](const QString& name, const QStringList& extensions, const QString&) {
    suggested = name;
    types = extensions;
    return answer;
  };
  // The text has no line feed at its end, while the expected bytes below do, so the one added on
  // saving is seen. The name takes its padded date and time from the moment given here: 5 March,
  // 9:07 becomes 20260305-0907.
  DownloadAnswer download(*model, QStringLiteral("# 답\n본문"), at);
  QTest::mouseClick(&download, Qt::LeftButton);
  EXPECT_EQ(suggested, QStringLiteral("Kestrova-AI-20260305-0907.md"));
  EXPECT_EQ(types, QStringList{QStringLiteral("md")});
  EXPECT_EQ(WindowTest::readBytes(target), QByteArray("# 답\n본문\n"));
  EXPECT_EQ(model->notice(), QStringLiteral("저장했습니다 — answer.md"));
  // Cancelled: nothing is written.
  QFile::remove(target);
  // The earlier file is already removed, so a file found after this click could only come from a
  // cancelled save.
  answer.reset();
  QTest::mouseClick(&download, Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(target));
}

// Two turns make one exchange, and a question still without its answer counts as one: 3 turns give
// (3 + 1) / 2 = 2. A missing count or one stored as text gives 0, while 5.0 is a number and gives
// 3.
TEST_F(AnswerTools, ASavedChatCountsItsQuestionsAndAnswersAsExchanges) {
  struct Case {
    nlohmann::json summary;
    int exchanges;
  };
  for (const Case& c : {Case{{{"turns", 0}}, 0}, Case{nlohmann::json::object(), 0}, Case{{{"turns", 1}}, 1}, Case{{{"turns", 2}}, 1},
                        Case{{{"turns", 3}}, 2}, Case{{{"turns", 4}}, 2}, Case{{{"turns", "4"}}, 0}, Case{{{"turns", 5.0}}, 3}})
    EXPECT_EQ(ChatList::exchanges(c.summary), c.exchanges) << c.summary.dump();
}

TEST_F(AnswerTools, TheGuideShowsTheSubjectOfItsKindAndTheKeysAsSortedJson) {
  const nlohmann::json info = {{"issuer", "https://k.example/ai"},
                               {"subject", "member:1"},
                               {"sharedSubject", "shared"},
                               {"keys", {{{"kty", "EC"}, {"crv", "P-256"}}, {{"b", 2}, {"a", 1}}}}};
  // The flag only chooses which subject stands in the second row. A missing value leaves its row
  // in place with an empty text, so the positions stay fixed.
  const auto own = ConsoleGuide::rows(info, false), shared = ConsoleGuide::rows(info, true);
  ASSERT_EQ(own.size(), 4);
  EXPECT_EQ(own[0].second, QStringLiteral("https://k.example/ai"));
  EXPECT_EQ(own[1].second, QStringLiteral("member:1"));
  EXPECT_EQ(shared[1].second, QStringLiteral("shared"));
  EXPECT_EQ(own[2].second, QString()) << "no audience in the reply";
  // The members of each key come out sorted, as nlohmann::json keeps object members by name, while
  // the array keeps the order of the reply.
  EXPECT_EQ(own[3].second, QStringLiteral("[\n  {\n    \"crv\": \"P-256\",\n    \"kty\": \"EC\"\n  },\n  {\n    \"a\": 1,\n    \"b\": 2\n  }\n]"));
  struct Case {
    nlohmann::json info;
    QString keys;
  };
  // No keys at all reads as an empty list, but a text, null or number under that name gives no
  // text. An object is printed as it is.
  for (const Case& c : {Case{nlohmann::json::object(), QStringLiteral("[]")}, Case{{{"keys", "text"}}, QString()},
                        Case{{{"keys", nullptr}}, QString()}, Case{{{"keys", 3}}, QString()},
                        Case{{{"keys", nlohmann::json::object()}}, QStringLiteral("{}")}})
    EXPECT_EQ(ConsoleGuide::keysText(c.info), c.keys) << c.info.dump();
}

TEST_F(AnswerTools, SignedOutTheGuideSaysSoAndAsksNothing) {
  auto model = std::make_unique<AppModel>(*account);
  ASSERT_FALSE(model->account().client());
  ConsoleGuide guide(*model, false);
  guide.show();
  // The error is waited for, not expected at once, because it may be set only when the event loop
  // runs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return guide.error().has_value(); }, 5000));
  EXPECT_EQ(*guide.error(), QStringLiteral("서버에 닿지 못했습니다: 로그인한 뒤 쓸 수 있습니다."));
  EXPECT_FALSE(guide.info());
  auto* line = guide.findChild<QLabel*>(QStringLiteral("ai.guide.error"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), *guide.error());
  // No value rows may appear beside the error line, as there is no reply to fill them.
  EXPECT_EQ(guide.findChild<QLabel*>(QStringLiteral("ai.guide.value")), nullptr);
}

TEST_F(AnswerTools, TheSavedChatListGrowsWithItsRowsUpToItsTallest) {
  AppModel model(*account);
  auto state = AiChatState::make(model);
  state->listOpen = true;
  QWidget box;
  box.resize(400, 800);
  auto* list = new ChatList(state, &box);
  list->setGeometry(0, 0, 400, 400);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  auto* scroll = list->findChild<QWidget*>(QStringLiteral("ai.list"));
  ASSERT_NE(scroll, nullptr);
  // The second round also proves that refresh() replaces the rows: two left over from the first
  // round would make 32 instead of 30.
  for (const int chats : {2, 30}) {
    QList<nlohmann::json> summaries;
    for (int i = 0; i < chats; ++i)
      summaries << nlohmann::json{{"chatId", "c" + std::to_string(i)}, {"title", "대화 " + std::to_string(i)}, {"turns", 2}};
    state->chats = summaries;
    list->refresh();
    QApplication::processEvents();
    const auto rows = list->findChildren<QWidget*>(QStringLiteral("ai.chat"));
    ASSERT_EQ(rows.size(), chats);
    // Few rows must all fit without scrolling; many may take no more than the tallest height. The
    // lower bound leaves room for spacing around the rows.
    const int needed = std::min(ChatList::tallest, int(rows.size()) * rows[0]->sizeHint().height());
    EXPECT_GE(scroll->height(), needed) << chats << " chats";
    EXPECT_LE(scroll->height(), ChatList::tallest);
  }
}
