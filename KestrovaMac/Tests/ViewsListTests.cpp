// The pager's arithmetic and strip, the flow layout, the side columns' grips and folded strips,
// and the icon bar; drawn in light and dark to build/shots/.
#include "ViewsTestSupport.h"

#include "Views/ColumnGrip.h"
#include "Views/FlowLayout.h"
#include "Views/FoldedColumn.h"
#include "Views/Glyph.h"
#include "Views/IconBar.h"
#include "Main/LeftColumns.h"
#include "Views/Pager.h"
#include "Views/PagerRules.h"
#include "Views/Pill.h"
#include "Views/ResizeBar.h"
#include "Views/Segments.h"
#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace ViewsTest;

namespace {

// The page entries as the strip shows them: numbers from 1 and "…" for a gap.
QString entries(int current, int pages) {
  // PagerRules counts pages from 0 and marks a gap with a negative number, so 0 becomes "1" while
  // -1 and -2 both become "…".
  QStringList out;
  for (const int n : PagerRules::numbers(current, pages)) out << (n < 0 ? QStringLiteral("…") : QString::number(n + 1));
  return out.join(QLatin1Char(' '));
}

// Lists the visible page buttons in the order of the pager's children, with "*" after the one that
// is on. Gaps are left out: a strip of 1 2 3 4 5 … 20 comes back as six entries. On the way it
// checks that each listed button is named by the pager's id, a dot and its number, since the click
// test finds the buttons by those names.
QStringList pageButtons(const Pager& pager, const QString& name) {
  QStringList out;
  for (const auto* b : pager.findChildren<PageNumber*>()) {
    // isHidden() is true for a button hidden by itself, not for one that is merely off screen
    // because its parent is not shown.
    if (b->isHidden()) continue;
    out << b->text() + (b->on() ? QStringLiteral("*") : QString());
    EXPECT_EQ(b->objectName(), name + QLatin1Char('.') + b->text());
  }
  return out;
}

} // namespace

// The current page is passed from 0, the texts count from 1. A gap must stand for two pages or
// more: on page 5 of 8 the neighbours are 4 and 6, so 2 and 3 fold into "…", but 7 alone would be
// missing on the right and is shown instead. Near an end the run grows to five numbers, as in 1 2
// 3 4 5 … 8.
TEST(ViewsPager, PageEntriesLeaveGapsOfAtLeastTwoPages) {
  const struct {
    int current, pages;
    const char* shown;
  } cases[] = {
      {0, 8, "1 2 3 4 5 … 8"},   {4, 8, "1 … 4 5 6 7 8"},      {4, 10, "1 … 4 5 6 … 10"},
      {5, 10, "1 … 5 6 7 … 10"}, {6, 10, "1 … 6 7 8 9 10"},    {9, 10, "1 … 6 7 8 9 10"},
      {50, 100, "1 … 50 51 52 … 100"}, {3, 7, "1 2 3 4 5 6 7"}, {0, 1, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entries(c.current, c.pages), QString::fromUtf8(c.shown)) << c.current << " of " << c.pages;
    const QList<int> numbers = PagerRules::numbers(c.current, c.pages);
    // The fullest strip is first page, gap, three numbers, gap, last page. Seven pages therefore
    // fit without a gap.
    EXPECT_LE(numbers.size(), 7);
    EXPECT_EQ(QSet<int>(numbers.begin(), numbers.end()).size(), numbers.size()); // entries are distinct
  }
  // The leading gap is -1 and the trailing one -2, so that two gaps in one strip are still
  // different entries.
  EXPECT_EQ(PagerRules::numbers(5, 10), (QList<int>{0, -1, 4, 5, 6, -2, 9}));
}

TEST(ViewsPager, StripShowsTheRangeAndThePagesAroundTheCurrentOne) {
  // The range runs from offset + 1 to the smaller of offset + limit and total: 40, 20 and 57 give
  // 41 to min(60, 57) = 57. The page count is rounded up, so 57 rows at 20 make three pages, and
  // offset 20 is the second. With a single page or no rows there are no buttons.
  const struct {
    int offset, limit, total;
    const char* range;
    QStringList pages;
    bool prev, next;
  } cases[] = {
      {0, 20, 0, "0명", {}, false, false},
      {0, 20, 15, "1–15 / 15명", {}, false, false},
      {20, 20, 57, "21–40 / 57명", {"1", "2*", "3"}, true, true},
      {40, 20, 57, "41–57 / 57명", {"1", "2", "3*"}, true, false},
      {0, 20, 57, "1–20 / 57명", {"1*", "2", "3"}, false, true},
      // an offset past the end shows the last page as current, the range as passed
      {100, 20, 57, "101–57 / 57명", {"1", "2", "3*"}, true, false},
      {0, 10, 200, "1–10 / 200명", {"1*", "2", "3", "4", "5", "20"}, false, true},
  };
  for (const auto& c : cases) {
    Pager pager(c.offset, c.limit, c.total, QStringLiteral("명"), QStringLiteral("admin.members"), [](int) {});
    pager.show();
    QApplication::processEvents();
    const std::string label = std::to_string(c.offset) + "/" + std::to_string(c.limit) + "/" + std::to_string(c.total);
    EXPECT_EQ(pager.rangeText(), QString::fromUtf8(c.range)) << label;
    EXPECT_EQ(pageButtons(pager, QStringLiteral("admin.members")), c.pages) << label;
    auto* prev = pager.findChild<QToolButton*>(QStringLiteral("admin.members.prev"));
    auto* next = pager.findChild<QToolButton*>(QStringLiteral("admin.members.next"));
    // Without page buttons the arrows are not created either, and findChild returns null; the
    // conditions below keep those cases from dereferencing it.
    EXPECT_EQ(prev != nullptr, !c.pages.isEmpty()) << label;
    if (prev) EXPECT_EQ(prev->isEnabled(), c.prev) << label;
    if (next) EXPECT_EQ(next->isEnabled(), c.next) << label;
  }
}

TEST(ViewsPager, APageSizeOfZeroOrLessShowsNothing) {
  // Such a pager divided by its page size before; it now has no pages to show.
  for (const int limit : {0, -1, -20}) {
    int asked = 0;
    Pager pager(0, limit, 57, QStringLiteral("명"), QStringLiteral("p"), [&](int) { ++asked; });
    pager.show();
    // setPage takes an offset and a total but no page size, so the unusable limit from the
    // constructor still holds, and the larger total must not bring up a strip.
    pager.setPage(20, 100);
    QApplication::processEvents();
    EXPECT_FALSE(PagerRules::usable(limit));
    EXPECT_EQ(pager.rangeText(), QString()) << limit;
    EXPECT_TRUE(pager.findChildren<QAbstractButton*>().isEmpty()) << limit;
    EXPECT_EQ(asked, 0);
  }
}

TEST(ViewsPager, ButtonsAskForTheOffsetOfTheirPage) {
  QList<int> asked;
  // The callback only records the offset and does not call setPage, so the pager has to stay on
  // page 2 through all five clicks. That is why next asks for 20 + 20 = 40 even after prev asked
  // for 0; a pager that moved by itself would ask for 20. The button of the current page asks too.
  Pager pager(20, 20, 57, QStringLiteral("명"), QStringLiteral("admin.invites"), [&](int offset) { asked << offset; });
  pager.show();
  for (const char* id : {"admin.invites.prev", "admin.invites.next", "admin.invites.1", "admin.invites.2", "admin.invites.3"})
    pager.findChild<QAbstractButton*>(QString::fromUtf8(id))->click();
  EXPECT_EQ(asked, (QList<int>{0, 40, 0, 20, 40}));
  // The owner loads the page and passes it back.
  pager.setPage(40, 57);
  // Offset 40 is the third and last page of 57 rows, so the range ends at the total and there is
  // nothing to go on to.
  QApplication::processEvents();
  EXPECT_EQ(pager.rangeText(), QStringLiteral("41–57 / 57명"));
  EXPECT_FALSE(pager.findChild<QToolButton*>(QStringLiteral("admin.invites.next"))->isEnabled());
}

TEST(ViewsPager, PagersInBothThemes) {
  inBothThemes([](bool, const QString& theme) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Pager(0, 20, 0, QStringLiteral("명"), QStringLiteral("a"), [](int) {}));
    layout->addWidget(new Pager(20, 20, 57, QStringLiteral("명"), QStringLiteral("b"), [](int) {}));
    // 500 / 10 is page index 50 of 100, the case with a gap on both sides and the widest numbers.
    layout->addWidget(new Pager(500, 10, 1000, QStringLiteral("건"), QStringLiteral("c"), [](int) {}));
    const Shot shot = shoot(box, QStringLiteral("views-pager-") + theme, 520);
  });
}

TEST(ViewsFlow, ItemsWrapWhenTheLineIsFull) {
  const QList<QSizeF> items{{50, 20}, {60, 24}, {70, 18}};
  // 50 and 60 share a line (x is 122 before the third, 122 + 70 > 120).
  EXPECT_EQ(FlowRules::size(items, 6, 120.0), QSizeF(120, 24 + 6 + 18));
  // Positions start at the rectangle's corner. The second item begins at 10 + 50 + 6 = 66 and ends
  // at 126, inside the right edge of 130. The third goes back to x = 10, below the tallest item of
  // the first line: 5 + 24 + 6 = 35.
  EXPECT_EQ(FlowRules::place(items, 6, QRectF(10, 5, 120, 100)),
            (QList<QRectF>{{10, 5, 50, 20}, {66, 5, 60, 24}, {10, 35, 70, 18}}));
  // With no width, one line and no trailing gap.
  EXPECT_EQ(FlowRules::size(items, 6, std::nullopt), QSizeF(50 + 6 + 60 + 6 + 70, 24));
  // With no items there is no height, but a given width is still returned in full, just as the
  // first size above is 120 wide although its longest line takes 116.
  EXPECT_EQ(FlowRules::size({}, 6, std::nullopt), QSizeF(0, 0));
  EXPECT_EQ(FlowRules::size({}, 6, 80.0), QSizeF(80, 0));
  // An item wider than the line stays alone on it at the left edge, unshrunk.
  const QList<QSizeF> wide{{30, 10}, {200, 10}, {30, 10}};
  // The wide item does not fit after the first and moves down by 10 + 6. Being first on its line
  // it is placed whatever its width, so no empty line comes before it, and the next item wraps
  // again to 32.
  EXPECT_EQ(FlowRules::place(wide, 6, QRectF(0, 0, 100, 50)),
            (QList<QRectF>{{0, 0, 30, 10}, {0, 16, 200, 10}, {0, 32, 30, 10}}));

  inBothThemes([](bool, const QString& theme) {
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(6, chips);
    for (const char* name : {"김민지", "Alex Kim", "박서준", "lee.jiwoo@example.com", "최", "Oh Hana", "정우성", "Sam"})
      flow->addWidget(new Pill(QString::fromUtf8(name), QColor(0x2F, 0x81, 0xF7)));
    const Shot shot = shoot(chips, QStringLiteral("views-flow-") + theme, 260);
    EXPECT_GT(chips->height(), 3 * 14); // wrapped onto several lines
  });
}

namespace {

// Gives each test its own settings directory, so that stored values of the user or of an earlier
// test do not decide what a test sees.
class ViewsColumns : public ::testing::Test {
protected:
  // The format and path are static in QSettings and must be set before a QSettings object is made,
  // since setPath does not affect existing ones. The default constructor then picks up both.
  void SetUp() override {
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings().clear();
  }
  // Lives as long as the fixture and removes its directory when the test is done.
  QTemporaryDir settings;
};

// Drags the strip by dx with the left button, in steps.
void drag(QWidget* bar, int dx) {
  const QPoint from = bar->rect().center();
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  const int steps = 4;
  for (int i = 1; i <= steps; ++i) {
    // The division comes last and truncates, so -30 goes through -7, -15 and -22 and still lands
    // exactly on -30. A move has no button of its own but reports the left one as held.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx * i / steps, 0)),
                     QPointF(bar->mapTo(bar->window(), from + QPoint(dx * i / steps, 0))),
                     QPointF(bar->mapToGlobal(from + QPoint(dx * i / steps, 0))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &move);
  }
  // The release is the reverse of the moves: the left button is the one that changed, and none is
  // held afterwards. It happens where the last move ended, so it adds no distance.
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(from + QPoint(dx, 0)), QPointF(bar->mapTo(bar->window(), from + QPoint(dx, 0))),
                 QPointF(bar->mapToGlobal(from + QPoint(dx, 0))), Qt::LeftButton, Qt::NoButton, {});
  QApplication::sendEvent(bar, &up);
}

} // namespace

TEST_F(ViewsColumns, GripsFollowTheDragWithinTheirRangeAndResetOnDoubleClick) {
  double width = 270;
  int ends = 0;
  // The host must be declared before the grip. Locals are destroyed in reverse order, so the grip
  // leaves its parent first; the other way round the host would delete a child that lives on the
  // stack. The width and the counter come earlier still because the callbacks refer to them.
  QWidget host;
  ColumnGrip grip({[&] { return width; }, [&](double w) { width = w; }}, {200, 270, 480}, QStringLiteral("탐색 칸"),
                  QStringLiteral("column.navigator.resize"), false, false, [&] { ++ends; }, &host);
  host.resize(40, 400);
  host.show();
  ResizeBar* bar = grip.bar();
  EXPECT_EQ(bar->objectName(), QStringLiteral("column.navigator.resize"));

  // 270 - 400 would be negative and is held at the minimum of 200. The next drag starts from that
  // width, not from the unclamped one: 200 + 600 is held at 480, and 480 - 30 gives 450.
  drag(bar, -400);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(ends, 1);
  // No drag is in progress once the button is released, so start() has to be empty again.
  EXPECT_FALSE(grip.start());
  drag(bar, 600);
  EXPECT_EQ(width, 480);
  drag(bar, -30);
  EXPECT_EQ(width, 450);
  // A click without movement ends once and keeps the width.
  QTest::mouseClick(bar, Qt::LeftButton);
  EXPECT_EQ(width, 450);
  // Three drags and one click, each ending once.
  EXPECT_EQ(ends, 4);
  // A double click: the first release, the reset and the second release each end.
  QTest::mouseClick(bar, Qt::LeftButton);
  QTest::mouseDClick(bar, Qt::LeftButton);
  QTest::mouseRelease(bar, Qt::LeftButton);
  // The double click goes back to the middle value of the range given to the grip, not to the
  // width before the last drag.
  EXPECT_EQ(width, 270);
  EXPECT_EQ(ends, 7);
  EXPECT_FALSE(grip.start());

  // Trailing: dragging 30 towards the leading side widens.
  EXPECT_EQ(ColumnGrip::dragged(300, -30, true, {200, 300, 520}), 330);
  // On a leading column the distance is added: 300 + 1000 is held at the maximum of 520.
  EXPECT_EQ(ColumnGrip::dragged(300, 1000, false, {200, 300, 520}), 520);
}

TEST_F(ViewsColumns, FoldedColumnsOpenFromTheirStrip) {
  WindowAccount account;
  AppModel model(account);
  model.setNavigatorShown(false);
  model.setListShown(false);
  inBothThemes([&](bool, const QString& theme) {
    // Both columns are folded in the model here, so the panel can be built without functions that
    // make their views.
    auto* panel = new LeftColumns(model, nullptr, nullptr);
    panel->setFixedHeight(420);
    const Shot shot = shoot(panel, QStringLiteral("views-columns-folded-") + theme);
    auto* navigator = panel->findChild<FoldedColumn*>(QStringLiteral("column.navigator.open"));
    // ASSERT leaves just this lambda, so the rest of the test still runs.
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(navigator->width(), 28);
    ASSERT_NE(panel->findChild<FoldedColumn*>(QStringLiteral("column.list.open")), nullptr);
  });

  auto navigatorView = [](AppModel&) -> QWidget* { return new QLabel(QStringLiteral("탐색")); };
  auto listView = [](AppModel&) -> QWidget* { return new QLabel(QStringLiteral("다이어그램 목록")); };
  LeftColumns panel(model, navigatorView, listView);
  panel.resize(900, 400);
  panel.show();
  // The strip opens the column through the model, which is why the model is checked first and the
  // panel only after the pending events have run.
  panel.findChild<FoldedColumn*>(QStringLiteral("column.navigator.open"))->click();
  EXPECT_TRUE(model.navigatorShown());
  QApplication::processEvents();
  EXPECT_NE(panel.findChild<ColumnGrip*>(), nullptr);
  EXPECT_NE(panel.findChild<ResizeBar*>(QStringLiteral("column.navigator.resize")), nullptr);
  // Opening the navigator left the list folded, so its strip is still there to be clicked.
  panel.findChild<FoldedColumn*>(QStringLiteral("column.list.open"))->click();
  QApplication::processEvents();
  EXPECT_NE(panel.findChild<ResizeBar*>(QStringLiteral("column.list.resize")), nullptr);
  // The clicks above left both columns shown in the model, so these new panels start open.
  inBothThemes([&](bool, const QString& theme) {
    auto* open = new LeftColumns(model, navigatorView, listView);
    open->setFixedHeight(300);
    const Shot shot = shoot(open, QStringLiteral("views-columns-open-") + theme);
  });

  int folded = 0;
  FoldColumnButton fold(QStringLiteral("탐색 칸"), QStringLiteral("navigator.fold"), [&] { ++folded; });
  // The tooltip is the column's title followed by the word for folding.
  EXPECT_EQ(fold.toolTip(), QStringLiteral("탐색 칸 접기"));
  fold.click();
  EXPECT_EQ(folded, 1);
}

TEST(ViewsIconBar, ItemsAreNamedByPositionAndPressingSetsTheSelection) {
  const QList<IconBar::Item> items{
      {QStringLiteral("projects"), glyphIcon(Glyph::copy, Qt::black, 14), QStringLiteral("프로젝트")},
      {QStringLiteral("model"), glyphIcon(Glyph::key, Qt::black, 14), QStringLiteral("모델")},
      {QStringLiteral("find"), glyphIcon(Glyph::magnifier, Qt::black, 14), QStringLiteral("찾기")},
  };
  // Items are chosen by id but named by position: "model" is the second item and so becomes
  // "navigator.tab.1".
  IconBar bar(items, QStringLiteral("model"), false, QStringLiteral("navigator.tab"));
  bar.show();
  QStringList names, chosen;
  for (const QAbstractButton* b : bar.buttons()) {
    names << b->objectName();
    if (b->isChecked()) chosen << b->objectName();
    EXPECT_EQ(b->toolTip(), b->accessibleName()); // titles stay as tooltips without titles shown
  }
  EXPECT_EQ(names, (QStringList{"navigator.tab.0", "navigator.tab.1", "navigator.tab.2"}));
  EXPECT_EQ(chosen, QStringList{"navigator.tab.1"});

  QList<QVariant> pressed;
  QObject::connect(&bar, &IconBar::selected, [&](const QVariant& id) { pressed << id; });
  // A press on the item already chosen is reported as well, so a receiver must expect the same id
  // twice.
  bar.findChild<QAbstractButton*>(QStringLiteral("navigator.tab.1"))->click(); // the chosen one again
  bar.findChild<QAbstractButton*>(QStringLiteral("navigator.tab.2"))->click();
  EXPECT_EQ(pressed, (QList<QVariant>{QStringLiteral("model"), QStringLiteral("find")}));
  EXPECT_EQ(bar.selection(), QVariant(QStringLiteral("find")));
  EXPECT_TRUE(bar.findChild<QAbstractButton*>(QStringLiteral("navigator.tab.2"))->isChecked());

  // A selection that matches nothing raises no item; reordering renumbers.
  bar.setSelection(QStringLiteral("none"));
  for (const QAbstractButton* b : bar.buttons()) EXPECT_FALSE(b->isChecked());
  // The bar now holds "find" and "projects", so "find" moves from position 2 to 0. The lookup
  // follows at once, without running events, so the new names must be in place when setItems
  // returns.
  bar.setItems({items[2], items[0]});
  EXPECT_EQ(bar.findChild<QAbstractButton*>(QStringLiteral("navigator.tab.0"))->text(), QStringLiteral("찾기"));

  inBothThemes([&](bool, const QString& theme) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The alignment keeps the bar at its own preferred width; without it the layout would stretch
    // the bar across the column.
    layout->addWidget(new IconBar(items, QStringLiteral("model"), false, QStringLiteral("a")), 0, Qt::AlignLeft);
    layout->addWidget(new IconBar(items, QStringLiteral("projects"), true, QStringLiteral("b")), 0, Qt::AlignLeft);
    // A bar with no items and an invalid selection must be drawable too.
    layout->addWidget(new IconBar({}, QVariant(), true, QStringLiteral("c")), 0, Qt::AlignLeft);
    const Shot shot = shoot(box, QStringLiteral("views-iconbar-") + theme);
  });
}
