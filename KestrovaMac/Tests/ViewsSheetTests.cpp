// The sheets' frame and small controls: what each shows in the edge cases that matter, drawn in
// light and dark to build/shots/.
#include "ViewsTestSupport.h"

#include "Views/BandTone.h"
#include "Views/Card.h"
#include "Views/ClampedLabel.h"
#include "Views/Glyph.h"
#include "Views/Initial.h"
#include "Views/Pill.h"
#include "Views/SearchBox.h"
#include "Views/SecretBox.h"
#include "Views/SheetBand.h"
#include "Views/SheetFoot.h"

#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ViewsTest;

namespace {

// Makes a new row on each call, because a widget can have only one parent and each foot needs its
// own. The margins are zero so that the row's right edge is the edge of its last button, which the
// foot test measures. The buttons are direct children of the row; that test gets from a button to
// the row through parentWidget().
QWidget* buttons() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QPushButton(QStringLiteral("취소")));
  auto* ok = new QPushButton(QStringLiteral("만들기"));
  ok->setDefault(true);
  row->addWidget(ok);
  return box;
}

// Stacks the views from top to bottom. The layout makes them children of the box, so they are
// deleted with it and the tests may keep plain pointers to them while it lives. With zero side
// margins the views can take the full width, which the card test relies on.
QWidget* column(std::initializer_list<QWidget*> views) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  for (QWidget* v : views) layout->addWidget(v);
  return box;
}

} // namespace

TEST(ViewsSheet, BandsShowTheSummaryOnOneLineOrNotAtAll) {
  inBothThemes([](bool, const QString& theme) {
    auto* plain = new SheetBand(glyphIcon(Glyph::key, Qt::white, 20), BandTone::blue(), QStringLiteral("API 키"),
                                QStringLiteral("키 3개 · 마지막 사용 2026-12-01"));
    // An empty summary must hide its label rather than leave a blank line under the title.
    auto* bare = new SheetBand(glyphIcon(Glyph::copy, Qt::white, 20), BandTone::purple(), QStringLiteral("내보내기"), QString());
    auto* longOne = new SheetBand(glyphIcon(Glyph::magnifier, Qt::white, 20), BandTone::green(),
                                  QStringLiteral("서버 프로젝트"),
                                  QStringLiteral("이 요약은 아주 길어서 한 줄에 다 들어가지 않으므로 끝이 말줄임표로 잘려야 합니다 "
                                                 "그리고 두 번째 줄은 생기지 않습니다"),
                                  new QPushButton(QStringLiteral("새로 고침")));
    // The bands get their sizes here, so the checks on lines and heights have to come after it. At
    // a width of 460 the long summary does not fit on one line.
    const Shot shot = shoot(column({plain, bare, longOne}), QStringLiteral("views-band-") + theme, 460);

    EXPECT_TRUE(bare->findChild<ClampedLabel*>(QStringLiteral("band.summary"))->isHidden());
    const auto* summary = longOne->findChild<ClampedLabel*>(QStringLiteral("band.summary"));
    const QStringList lines = summary->shownLines();
    // Stops before lines[0] is read from an empty list. It leaves the lambda only, so the other
    // theme is still checked.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)));
    // One line of text must also take the height of one line, with no room kept for a second.
    EXPECT_EQ(summary->height(), summary->fontMetrics().lineSpacing());
    // The tile keeps its size whether the summary is short, absent or cut.
    for (const SheetBand* band : {plain, bare, longOne}) EXPECT_EQ(band->findChild<BandTile*>()->size(), QSize(38, 38));
  });
  EXPECT_EQ(BandTone::teal().size(), 2);
  EXPECT_EQ(BandTone::blue()[0], QColor::fromRgbF(0.33f, 0.56f, 0.98f));
}

TEST(ViewsSheet, FootsShowAnErrorOfAtMostTwoLinesAndTheButtonsOnTheRight) {
  inBothThemes([](bool, const QString& theme) {
    // No error is std::nullopt. An empty string is still an error, only one without text, so a
    // caller that has nothing to report must not pass QString().
    auto* quiet = new SheetFoot(std::nullopt, buttons());
    auto* empty = new SheetFoot(QString(), buttons());
    auto* failed = new SheetFoot(QStringLiteral("서버에 연결하지 못했습니다. 네트워크를 확인한 뒤 다시 시도하세요. "
                                                "문제가 계속되면 관리자에게 문의하세요. 세 번째 줄은 보이지 않아야 합니다."),
                                 buttons());
    const Shot shot = shoot(column({quiet, empty, failed}), QStringLiteral("views-foot-") + theme, 460);

    EXPECT_FALSE(quiet->showsError());
    EXPECT_TRUE(empty->showsError());
    const auto* error = failed->findChild<ClampedLabel*>(QStringLiteral("foot.error"));
    // The message needs more than two lines beside the buttons, so the second ends in an ellipsis
    // in place of the rest.
    EXPECT_EQ(error->shownLines().size(), 2);
    EXPECT_TRUE(error->shownLines().last().endsWith(QChar(0x2026)));
    // The buttons end at the right margin.
    const QWidget* box = quiet->findChild<QPushButton*>()->parentWidget();
    // QRect::right() is left + width - 1, hence the extra 1 after the margin of 20. In a foot 460
    // wide the row's last pixel is at 439.
    EXPECT_EQ(box->geometry().right(), quiet->width() - 20 - 1);
  });
}

TEST(ViewsSheet, CardsShowTheirCountAndGrowOnlyWhenAsked) {
  inBothThemes([](bool, const QString& theme) {
    auto row = [](const QString& text) {
      auto* l = new QLabel(text);
      l->setContentsMargins(12, 8, 12, 8);
      return l;
    };
    // A count of 0 is shown as "0"; only std::nullopt, as in the next card, hides the label.
    auto* counted = new Card(QStringLiteral("구성원"), 0, false, new QPushButton(QStringLiteral("초대")),
                             column({row(QStringLiteral("아직 구성원이 없습니다."))}));
    auto* plain = new Card(QStringLiteral("설명"), std::nullopt, false, nullptr, row(QStringLiteral("한 줄 내용")));
    auto* tall = new Card(QStringLiteral("목록"), 12, true, nullptr, row(QStringLiteral("위에 붙는 내용")));
    auto* box = column({counted, plain, tall});
    const Shot shot = shoot(box, QStringLiteral("views-card-") + theme, 420);
    // The first shot is taken at the height the cards ask for, where growing makes no difference.
    // Making the sheet 520 high leaves height over, and the events must run so that the layouts
    // share it out before the second picture and the checks below.
    shot.sheet->resize(420, 520);
    QApplication::processEvents();
    shot.sheet->grab().save(shots() + QStringLiteral("/views-card-tall-") + theme + QStringLiteral(".png"));

    EXPECT_EQ(counted->findChild<QLabel*>(QStringLiteral("card.count"))->text(), QStringLiteral("0"));
    EXPECT_TRUE(plain->findChild<QLabel*>(QStringLiteral("card.count"))->isHidden());
    // Boxes fill the width; only the growing one takes the height left over.
    for (const Card* c : {counted, plain, tall}) EXPECT_EQ(c->box()->width(), box->width());
    // Measured with height to spare, so this fails if a card grows that was not asked to.
    EXPECT_LT(plain->box()->height(), 60);
    EXPECT_GT(tall->box()->height(), 200);
  });
}

TEST(ViewsSheet, InitialsTakeTheFirstLetterAndAColourFromTheSeedAlone) {
  // Leading spaces and tabs are skipped, but a newline is not and counts as the first letter. The
  // letter is a whole visible character, so "e" keeps its combining accent, and upper case may be
  // longer than the original: "ß" gives "SS". With nothing left the result is "?".
  const std::pair<const char*, const char*> letters[] = {
      {"  zebra", "Z"}, {"", "?"}, {" \t ", "?"}, {"ßen", "SS"}, {"김민지", "김"}, {"e\u0301clair", "E\u0301"}, {"\nab", "\n"},
  };
  for (const auto& [name, letter] : letters)
    EXPECT_EQ(InitialRules::letter(QString::fromUtf8(name)), QString::fromUtf8(letter)) << name;

  // The expected numbers follow from h = h * 33 + c starting at 5381, with the hue as h % 360 /
  // 360. Without letters 5381 % 360 is 341. For "abc" the steps are 177670, 5863208 and 193485963,
  // which leaves 3.
  EXPECT_DOUBLE_EQ(InitialRules::hue(QString()), 341.0 / 360.0);
  EXPECT_EQ(InitialRules::hash(QStringLiteral("abc")), 193485963u);
  EXPECT_DOUBLE_EQ(InitialRules::hue(QStringLiteral("abc")), 3.0 / 360.0);
  // The fourth letter is the first to overflow: 6385036879 becomes 2090069583. Signed or wider
  // arithmetic would give other colours for the same seeds.
  EXPECT_EQ(InitialRules::hash(QStringLiteral("abcdefg")), 442645281u); // wraps at 32 bits
  EXPECT_DOUBLE_EQ(InitialRules::hue(QStringLiteral("abcdefg")), 81.0 / 360.0);
  // Name and size differ but the seed is the same, so a person keeps their colour after a rename
  // and in each size.
  EXPECT_EQ(Initial(QStringLiteral("A"), QStringLiteral("u1"), 32).color(), Initial(QStringLiteral("B"), QStringLiteral("u1"), 20).color());

  const Initial avatar(QStringLiteral("minji"), QStringLiteral("u1"), 32);
  // The letter is 0.44 of the side: 32 * 0.44 = 14.08.
  EXPECT_DOUBLE_EQ(avatar.letterSize(), 14.08);
  EXPECT_EQ(avatar.size(), QSize(32, 32));
}

TEST(ViewsSheet, SmallControlsInBothThemes) {
  inBothThemes([](bool, const QString& theme) {
    auto* pills = new QWidget;
    auto* row = new QHBoxLayout(pills);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new Pill(QStringLiteral("관리자"), QColor(0x2F, 0x81, 0xF7)));
    row->addWidget(new Pill(QStringLiteral("만료됨"), QColor(0xE5, 0x39, 0x35), glyphIcon(Glyph::warning, Qt::black, 12)));
    row->addWidget(new Pill(QStringLiteral("사용 중"), QColor(0x2E, 0xA0, 0x4F), glyphIcon(Glyph::check, Qt::black, 12)));
    // Only the first entry spells out std::pair; the loop takes the element type from it. The last
    // one, with an empty name, draws the "?".
    for (const auto& [name, seed] : {std::pair{"김민지", "u1"}, {"Alex", "u2"}, {"  zebra", "u3"}, {"", ""}})
      row->addWidget(new Initial(QString::fromUtf8(name), QString::fromUtf8(seed), 28));
    // Takes up the spare width, so that the pills and initials are not spread over the row.
    row->addStretch(1);
    auto* search = new SearchBox(QStringLiteral("이름이나 이메일로 찾기"));
    auto* typed = new SearchBox(QStringLiteral("찾기"));
    typed->setText(QStringLiteral("kim"));
    auto* secret = new SecretBox(QStringLiteral("초대 코드"), QStringLiteral("K7Q2-PX9M-4TZA"),
                                 QStringLiteral("2026-12-23까지 한 번 쓸 수 있습니다. 이 상자를 닫으면 다시 볼 수 없습니다."), [] {});
    const Shot shot = shoot(column({pills, search, typed, secret}), QStringLiteral("views-controls-") + theme, 460);
    // Pills keep their margins with or without a symbol.
    const auto pillsShown = pills->findChildren<Pill*>();
    // The first pill has no symbol and the second has one; a row of both must stay level.
    EXPECT_EQ(pillsShown[0]->height(), pillsShown[1]->height());
    // The text needs at least 14 more in width, both sides together.
    EXPECT_GE(pillsShown[0]->width(), QFontMetrics(pillsShown[0]->font()).horizontalAdvance(QStringLiteral("관리자")) + 14);
  });
}

TEST(ViewsSheet, SearchBoxShowsItsClearButtonOnlyWithText) {
  SearchBox box(QStringLiteral("찾기"));
  box.show();
  // Starts as a text that is never typed, so the checks see what the signal delivered and not the
  // initial value.
  QString seen = QStringLiteral("-");
  QObject::connect(&box, &SearchBox::textChanged, [&](const QString& t) { seen = t; });
  EXPECT_TRUE(box.clearButton()->isHidden());
  QTest::keyClicks(box.field(), QStringLiteral("k"));
  EXPECT_EQ(seen, QStringLiteral("k"));
  EXPECT_FALSE(box.clearButton()->isHidden());
  // Clearing must go through textChanged like typing does, or a list filtered by the signal would
  // stay filtered.
  box.clearButton()->click();
  EXPECT_EQ(seen, QString());
  EXPECT_EQ(box.text(), QString());
  EXPECT_TRUE(box.clearButton()->isHidden());
}

TEST(ViewsSheet, SecretBoxCopiesTheSecretMarkedForClipboardManagers) {
  // Puts a known text on the clipboard, so that closing the box can be seen to leave it alone.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  int closed = 0;
  SecretBox box(QStringLiteral("임시 비밀번호"), QStringLiteral("s3cr3t-XY"), QStringLiteral("한 번만 보입니다."), [&] { ++closed; });
  box.show();
  // Closing just calls the callback, which here only counts. The box itself stays usable, and the
  // copy below works on the same one.
  box.findChild<QToolButton*>(QStringLiteral("secret.close"))->click();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_EQ(box.copyButton()->text(), QStringLiteral("복사"));

  box.copyButton()->click();
  // The clipboard owns this data and may replace it at the next change, so it is read right away.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("s3cr3t-XY"));
  // Clipboard managers that know this format keep the text out of their history; other programs
  // still paste the plain text.
  EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
  // The result is optional: a value while the outcome is reported, none before and after.
  EXPECT_EQ(box.copied(), std::optional<bool>(true));
  EXPECT_EQ(box.copyButton()->text(), QStringLiteral("복사됨"));
  // The report goes after two seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !box.copied().has_value(); }, 5000));
  // qWaitFor runs the event loop until the report is gone, which lets the box's timer fire; the
  // label has to change back together with it.
  EXPECT_EQ(box.copyButton()->text(), QStringLiteral("복사"));
  // Neither copying nor the end of the report may count as closing.
  EXPECT_EQ(closed, 1);
}
