// Mermaid pictures in descriptions: which code is drawn, how the core's answers read, the bound on
// asking while it answers "wait", and the picture view on the real core (picture, code toggle,
// code for what the core does not draw, drawn again for the dark look).
#include "WindowTestSupport.h"

#include "Views/CodeBlockView.h"
#include "Views/MarkdownView.h"
#include "Docs/MermaidPicture.h"
#include "Window/DocPicture.h"

#include <QPushButton>
#include <QTest>

using namespace WindowTest;

// Only the first word of the first line that is neither blank nor a comment counts, and it must
// match a drawn kind exactly. Spaces around it are ignored.
TEST(MermaidKinds, TheFirstWordAfterCommentsSplitAtSpacesDecides) {
  const struct {
    const char* code;
    bool drawn;
  } cases[] = {
      {"sequenceDiagram\n  A->>B: hi", true},
      {"classDiagram-v2\n", true},
      {"C4Landscape", true},
      {"  stateDiagram-v2   \n", true},
      {"%% a comment\n\n%% another\nclassDiagram\n", true},
      {"sequenceDiagram %% the kind, then a comment", true},
      {"sequenceDiagram\tA->>B", false}, // a tab does not split the first word
      {"SequenceDiagram\n", false},      // letter case counts
      {"flowchart LR\n  A --> B", false},
      {"graph TD", false},
      {"%% only a comment", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MermaidPicture::drawnKind(QString::fromUtf8(c.code)), c.drawn) << c.code;
}

// An answer is a control word only when it is exactly that word. "none but longer" begins with
// "none", yet its first eight bytes are "none but", so it is read as a scene.
TEST(MermaidAnswers, ReadFromTheirFirstEightBytes) {
  using DocPicture::Answer;
  const struct {
    QByteArray answer;
    Answer read;
  } cases[] = {
      {"none", Answer::none},
      {"wait", Answer::wait},
      {"{\"name\":\"m\"}", Answer::scene},
      {"none but longer", Answer::scene}, // decoded as a scene, and fails there
      {"wait!", Answer::scene},
      {QByteArray("\xff\xfe{}", 4), Answer::none}, // not UTF-8 at its start
  };
  for (const auto& c : cases) EXPECT_EQ(DocPicture::read(c.answer), c.read) << c.answer.toStdString();
}

TEST(MermaidAnswers, WaitingEndsAfterTheLastAskAndAnAnswerEndsItAtOnce) {
  int asked = 0;
  // Makes an asker that gives the listed answers in turn and then repeats the last one, so
  // {"wait"} waits for as long as it is asked. Making one also sets the count back to 0, which is
  // why each count is checked before the next asker is made.
  const auto answering = [&](QList<QByteArray> answers) {
    asked = 0;
    return [&asked, answers]() -> QCoro::Task<std::optional<QByteArray>> {
      const QByteArray a = answers[std::min<qsizetype>(asked, answers.size() - 1)];
      ++asked;
      co_return a;
    };
  };
  using namespace std::chrono_literals;
  // The fallback "x" keeps two outcomes apart: a run that gave no result becomes "x" and fails the
  // comparison, while an ask that ended without a picture gives the expected nullopt.
  EXPECT_EQ(run(DocPicture::ask(answering({"wait"}), 1ms)).value_or(QByteArray("x")), std::nullopt);
  EXPECT_EQ(asked, DocPicture::mostAsks);
  // Two waits and then a scene: the third ask ends it. Here the fallback is nullopt, since the
  // expected value is a real answer.
  EXPECT_EQ(run(DocPicture::ask(answering({"wait", "wait", "{}"}), 1ms)).value_or(std::nullopt), QByteArray("{}"));
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(run(DocPicture::ask(answering({"none"}), 1ms)).value_or(QByteArray("x")), std::nullopt);
  EXPECT_EQ(asked, 1);
  int threw = 0;
  const auto throwing = [&]() -> QCoro::Task<std::optional<QByteArray>> {
    ++threw;
    throw std::runtime_error("the core failed");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // call itself instead of being carried by the task.
    co_return std::nullopt;
  };
  // A throwing ask ends as "no picture", and it is not repeated: only "wait" leads to another ask.
  EXPECT_EQ(run(DocPicture::ask(throwing, 1ms)).value_or(QByteArray("x")), std::nullopt);
  EXPECT_EQ(threw, 1);
}

namespace {

class MermaidView : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    m = window();
    run(m->openLocal(sample()));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the opened
    // project without checking again.
    ASSERT_TRUE(m->opened());
    host.resize(700, 900);
    host.show();
  }
  // A code block of the description as the pane's override makes it.
  QWidget* block(const QString& code) {
    // Goes through the same override the pane uses, so the choice between picture and code view is
    // part of what is tested.
    const MdCodeOverride o = MermaidPicture::codeOverride(*m);
    return o.view(QStringLiteral("mermaid"), code, &host);
  }
  QWidget host;
  std::unique_ptr<AppModel> m;
};

} // namespace

TEST_F(MermaidView, DrawnCodeShowsItsPictureAndTheCodeBehindAToggle) {
  auto* view = qobject_cast<MermaidPicture*>(block(QStringLiteral("classDiagram\n  Animal <|-- Duck\n")));
  ASSERT_TRUE(view);
  view->resize(600, 400);
  view->show();
  // Waits for either outcome, so a failed drawing ends the wait at once instead of using up the 20
  // seconds. The two checks after it tell which one came.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->image() || view->failed(); }, 20000));
  ASSERT_TRUE(view->image());
  EXPECT_FALSE(view->failed());
  // Two pixels a point, and something drawn on the paper.
  EXPECT_GT(view->image()->width(), 100);
  const QImage& image = *view->image();
  // The corner pixel stands for the paper colour, and a sampled pixel that differs from it counts
  // as ink.
  const QRgb paper = image.pixel(0, 0);
  int inked = 0;
  // Looks at every fourth pixel both ways, so an image of 400 by 200 takes 100 × 50 = 5000
  // samples. The comparison adds 1 or 0.
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) inked += image.pixel(x, y) != paper;
  EXPECT_GT(inked, 20);
  auto* picture = view->findChild<QWidget*>(QStringLiteral("doc.picture"));
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->isVisible());

  auto* toggle = view->findChild<QPushButton*>(QStringLiteral("doc.pictureCode"));
  ASSERT_TRUE(toggle && toggle->isVisible());
  // The code view does not exist until the toggle is first used; after the first click there is
  // exactly one.
  EXPECT_EQ(view->findChildren<CodeBlockView*>().size(), 0);
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_TRUE(view->codeShown());
  auto codes = view->findChildren<CodeBlockView*>();
  ASSERT_EQ(codes.size(), 1);
  EXPECT_TRUE(codes[0]->isVisible());
  // The second click only hides the code view. The pointer in codes is read again after it, so the
  // view must not be deleted at that moment.
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_FALSE(codes[0]->isVisible());
}

TEST_F(MermaidView, CodeTheCoreCannotReadShowsAsCode) {
  // The first word is a drawn kind, so a picture view is made. The failure comes later, from the
  // core's answer to the rest of the code.
  auto* view = qobject_cast<MermaidPicture*>(block(QStringLiteral("sequenceDiagram\n  this does not read\n")));
  ASSERT_TRUE(view);
  view->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->failed(); }, 20000));
  EXPECT_FALSE(view->image());
  auto codes = view->findChildren<CodeBlockView*>();
  ASSERT_EQ(codes.size(), 1);
  EXPECT_TRUE(codes[0]->isVisible());
  // The toggle still exists but is hidden, as the code is already on show with no picture to
  // switch back to.
  EXPECT_FALSE(view->findChild<QPushButton*>(QStringLiteral("doc.pictureCode"))->isVisible());
}

TEST_F(MermaidView, OtherCodeIsLeftToTheCodeView) {
  const MdCodeOverride o = MermaidPicture::codeOverride(*m);
  // A null view means the override passes. The first call has the right tag but a kind that is not
  // drawn; the second has a drawn kind under the wrong tag.
  EXPECT_EQ(o.view(QStringLiteral("mermaid"), QStringLiteral("flowchart LR\n A --> B"), &host), nullptr);
  EXPECT_EQ(o.view(QStringLiteral("sql"), QStringLiteral("sequenceDiagram\n A->>B: x"), &host), nullptr);
  // The tag is matched without regard to letter case, unlike the diagram word inside the code.
  QWidget* upper = o.view(QStringLiteral("Mermaid"), QStringLiteral("sequenceDiagram\n A->>B: x"), &host);
  EXPECT_TRUE(qobject_cast<MermaidPicture*>(upper));
  delete upper;
}

TEST_F(MermaidView, TheDarkLookDrawsThePictureAgainOnDarkPaper) {
  auto* view = qobject_cast<MermaidPicture*>(block(QStringLiteral("stateDiagram-v2\n  [*] --> Idle\n  Idle --> [*]\n")));
  ASSERT_TRUE(view);
  view->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->image().has_value(); }, 20000));
  const QColor lightPaper = view->image()->pixelColor(0, 0);
  // Starts from the view's own palette, so roles not set below keep their values. Window and Base
  // are both darkened, each with its text colour.
  QPalette dark = view->palette();
  dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
  dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
  view->setPalette(dark);
  // Checked before any event loop turn: the old picture must be dropped within setPalette itself,
  // so the light one is never left standing on a dark window.
  EXPECT_FALSE(view->image()) << "waiting again for the dark picture";
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->image().has_value(); }, 20000));
  // Compares the two papers with each other and not with fixed colours, so the exact shades can
  // change without breaking the test.
  EXPECT_LT(view->image()->pixelColor(0, 0).lightness(), lightPaper.lightness());
}
