// The 3D view's options row and what it rests on: the row's rules (suggestions, placeholder,
// transparency, width text, the colour well), the wrapping row, the stored settings read back
// (out of range as the defaults), the row itself on the real core driven by input, and the card
// pictures drawn off the GUI thread and kept only for the scene still shown.
#include "ViewsTestSupport.h"
#include "WindowTestSupport.h"

#include "Space/SpaceCardArt.h"
#include "Space/SpaceCardArtPool.h"
#include "Space/SpaceController.h"
#include "Space/SpaceEngine.h"
#include "Space/SpaceStage.h"
#include "Space/SpaceView.h"
#include "Views/FlowLayout.h"
#include "Window/WindowAccount.h"

#include "KestrovaRender/SceneFont.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QThread>

using namespace WindowTest;

namespace {

Space::Table table(const char* id, const char* name, const char* comment) {
  return {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(comment)};
}

} // namespace

// Suggestions come in the order of the tables, matched on the name or the comment, and a comment
// that is not empty is added after a dash. No search text gives no suggestions rather than the
// whole list.
TEST(SpaceOptions, FindSuggestionsMatchNamesAndCommentsInAnyCaseAtMostTwenty) {
  const QList<Space::Table> tables{table("1", "Orders", ""), table("2", "order_items", "주문 줄"),
                                   table("3", "customers", "ORDER placers"), table("4", "stock", "")};
  EXPECT_EQ(SpaceOptions::suggestions(tables, QString()), QStringList());
  EXPECT_EQ(SpaceOptions::suggestions(tables, QStringLiteral("oRdEr")),
            (QStringList{QStringLiteral("Orders"), QStringLiteral("order_items — 주문 줄"), QStringLiteral("customers — ORDER placers")}));
  EXPECT_EQ(SpaceOptions::suggestions(tables, QStringLiteral("주문")), QStringList{QStringLiteral("order_items — 주문 줄")});
  QList<Space::Table> many;
  for (int i = 0; i < 30; ++i) many << Space::Table{QString::number(i), QStringLiteral("t%1").arg(i), QString()};
  // All thirty names hold a "t"; the first twenty are kept in table order, so the list ends at
  // t19.
  const QStringList twenty = SpaceOptions::suggestions(many, QStringLiteral("t"));
  ASSERT_EQ(twenty.size(), 20);
  EXPECT_EQ(twenty.front(), QStringLiteral("t0"));
  EXPECT_EQ(twenty.back(), QStringLiteral("t19"));
}

TEST(SpaceOptions, PlaceholderTransparencyWidthAndWellColour) {
  const QList<Space::Table> tables{table("a", "orders", "주문")};
  EXPECT_EQ(SpaceOptions::findPlaceholder(tables, QStringLiteral("a")), QStringLiteral("가운데: orders"));
  EXPECT_EQ(SpaceOptions::findPlaceholder(tables, QStringLiteral("x")), QStringLiteral("테이블 찾기"));
  EXPECT_EQ(SpaceOptions::findPlaceholder(tables, std::nullopt), QStringLiteral("테이블 찾기"));

  // Transparency is the rest of the opacity up to 1, in whole percent with halves rounded up:
  // 0.375 leaves 62.5, shown as 63%.
  const struct {
    double opacity;
    int value;
    const char* text;
  } glass[] = {{0.1, 90, "90%"}, {1, 0, "0%"}, {0.5, 50, "50%"}, {0.375, 63, "63%"}};
  for (const auto& g : glass) {
    EXPECT_EQ(SpaceOptions::transparency(g.opacity), g.value) << g.opacity;
    EXPECT_EQ(SpaceOptions::transparencyText(g.opacity), QString::fromLatin1(g.text)) << g.opacity;
  }
  // The width text follows the default locale, and some locales would write a comma in 2.5. The
  // default is set for the whole process and is not put back here.
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(SpaceOptions::widthText(1), QStringLiteral("1px"));
  EXPECT_EQ(SpaceOptions::widthText(2.5), QStringLiteral("2.5px"));
  EXPECT_EQ(SpaceOptions::widthText(6), QStringLiteral("6px"));

  // With no colour stored, the flag chooses between black and a light grey. Text that cannot be
  // read as a colour is treated like no colour at all.
  EXPECT_EQ(SpaceOptions::wellColor(std::nullopt, false), QColor(Qt::black));
  EXPECT_EQ(SpaceOptions::wellColor(std::nullopt, true), QColor(213, 216, 222));
  EXPECT_EQ(SpaceOptions::wellColor(QStringLiteral("nonsense"), true), QColor(213, 216, 222));
  EXPECT_EQ(SpaceOptions::wellColor(QStringLiteral("#12AB34"), false), QColor(0x12, 0xab, 0x34));
}

TEST(WrapRow, LinesAreTheirOwnGapApartAndItemsCentredInTheirLine) {
  // The gaps are 8 between the items of a line and 6 between lines.
  const FlowRules::Gaps row{8, 6, true};
  const QList<QSizeF> items{{50, 20}, {60, 30}, {70, 10}};
  // 50 and 60 share a line of height 30; 70 breaks (8 + 50 + 8 + 60 + 70 > 130).
  EXPECT_EQ(FlowRules::size(items, row, 130.0).height(), 30 + 6 + 10);
  // The first item is 20 high in a line of 30 and so sits 5 down; the second starts at 50 + 8 =
  // 58. The second line begins at 30 + 6 = 36, with no gap before its first item.
  EXPECT_EQ(FlowRules::place(items, row, QRectF(0, 0, 130, 100)),
            (QList<QRectF>{{0, 5, 50, 20}, {58, 0, 60, 30}, {0, 36, 70, 10}}));
  EXPECT_EQ(FlowRules::size({}, row, std::nullopt), QSizeF(0, 0));
  // One line when nothing bounds it, no gap after the last item.
  EXPECT_EQ(FlowRules::size(items, row, std::nullopt), QSizeF(50 + 8 + 60 + 8 + 70, 30));
}

class SpaceSettings : public WindowTest::Fixture {};

TEST_F(SpaceSettings, StoredValuesOutOfRangeReadAsTheDefaults) {
  // Each row holds the five stored values, then the five expected ones. The second and third rows
  // sit on the limits that are still accepted: opacity 0.1 to 1 and width 1 to 6. The rows after
  // them go below, above and just below those limits, or store words, and each such value falls
  // back on its own. A colour must be "#" and exactly six hex digits, in either case, so five or
  // eight digits read as no colour.
  const struct {
    QVariant glass, opacity, width, color, names;
    bool wantGlass;
    double wantOpacity, wantWidth;
    std::optional<QString> wantColor;
    bool wantNames;
  } cases[] = {
      {{}, {}, {}, {}, {}, false, 0.5, 1, std::nullopt, true},
      {true, 0.1, 6.0, QStringLiteral("#A0b1C2"), false, true, 0.1, 6, QStringLiteral("#A0b1C2"), false},
      {false, 1.0, 1.0, QStringLiteral("#000000"), true, false, 1, 1, QStringLiteral("#000000"), true},
      {false, 0.0, 0.0, QString(), QStringLiteral("maybe"), false, 0.5, 1, std::nullopt, true},
      {false, 2.0, 9.0, QStringLiteral("#12345"), true, false, 0.5, 1, std::nullopt, true},
      {false, 0.05, 0.5, QStringLiteral("#a0b1c2ff"), true, false, 0.5, 1, std::nullopt, true},
      {false, QStringLiteral("half"), QStringLiteral("wide"), QStringLiteral("#gggggg"), true, false, 0.5, 1, std::nullopt, true},
  };
  for (const auto& c : cases) {
    QSettings s;
    // Each row starts from empty settings; otherwise a key that the row leaves out would still
    // hold the value of the row before.
    s.clear();
    const std::pair<const char*, QVariant> stored[] = {{"kestrova.3d.glass", c.glass},
                                                       {"kestrova.3d.glassOpacity", c.opacity},
                                                       {"kestrova.3d.lineWidth", c.width},
                                                       {"kestrova.3d.lineColor", c.color},
                                                       {"kestrova.3d.floorNames", c.names}};
    // An empty QVariant leaves its key unset, which is how the first row tests missing settings.
    // An empty QString is a valid variant, so the fourth row really stores an empty colour.
    for (const auto& [key, value] : stored)
      if (value.isValid()) s.setValue(QString::fromLatin1(key), value);
    s.sync();
    const auto read = SpaceController::readSettings();
    // The row's stored texts, printed with a failure, tell which case went wrong.
    const std::string row = c.opacity.toString().toStdString() + " " + c.width.toString().toStdString() + " " +
                            c.color.toString().toStdString();
    EXPECT_EQ(read.glass, c.wantGlass) << row;
    EXPECT_EQ(read.glassOpacity, c.wantOpacity) << row;
    EXPECT_EQ(read.lineWidth, c.wantWidth) << row;
    EXPECT_EQ(read.lineColor, c.wantColor) << row;
    EXPECT_EQ(read.floorNames, c.wantNames) << row;
  }
}

namespace {

// Opens the sample in a fresh model before the test. The views only borrow the model by reference,
// so they are locals of the test and are gone before the fixture lets the model go.
class SpaceOptionsRow : public WindowTest::Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    m = window();
    run(m->openLocal(sample()));
    ASSERT_TRUE(m->opened());
  }
  // Looks a control up by type and object name anywhere below the given widget. A missing one is
  // reported under its name, so a renamed control can be told from one that misbehaves.
  template <class T = QWidget>
  T* named(QWidget& in, const char* name) {
    T* w = in.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  std::unique_ptr<AppModel> m;
};

// The lines of the options row: its items are centred in their lines, so one centre per line.
int rowLines(QWidget& view) {
  // The row is reached through its mode switch, as that control's parent.
  QWidget* row = view.findChild<QWidget*>(QStringLiteral("space.mode"))->parentWidget();
  QSet<int> centres;
  // Only direct children count, since the parts inside a control have centres of their own, and
  // hidden ones keep a position that means nothing. Dividing by 4 lets centres that differ by a
  // rounded pixel fall together: 20 and 21 both give 5.
  for (QWidget* item : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (item->isVisible()) centres.insert(item->geometry().center().y() / 4);
  return int(centres.size());
}

} // namespace

TEST_F(SpaceOptionsRow, ANarrowBarWrapsAndEveryControlWritesTheController) {
  SpaceView view(*m);
  const SpaceController& c = view.controller();
  view.resize(1500, 700);
  view.show();
  // The scene arrives later than the window, so the test waits for cards to be there before it
  // measures the bar or touches a control.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.ready() && c.counts().cards > 0; }, 20000));
  auto* bar = named(view, "space.bar");
  const int wide = bar->height();

  // Narrow: the row breaks into more lines and the bar grows to hold them.
  view.resize(520, 700);
  // A resize leaves layout work in the event queue; the heights are right only once it has been
  // handled.
  QApplication::processEvents();
  // The bar must grow by clearly more than a few points, so that a small shift in height does not
  // pass for a new line.
  EXPECT_GT(bar->height(), wide + 6);
  EXPECT_GT(rowLines(view), 1);
  EXPECT_LE(bar->width(), 520);
  EXPECT_TRUE(view.grab().save(ViewsTest::shots() + QStringLiteral("/space-options-narrow.png")));
  view.resize(1500, 700);
  QApplication::processEvents();

  // Glass shows the transparency; a step of the slider is 5 points clearer, stored.
  auto* glass = named<QAbstractButton>(view, "space.glass");
  auto* opacity = named<QSlider>(view, "space.opacity");
  EXPECT_FALSE(opacity->isVisible());
  QTest::mouseClick(glass, Qt::LeftButton);
  EXPECT_TRUE(c.glass());
  ASSERT_TRUE(opacity->isVisible());
  // The slider counts in steps of 5 points of transparency, so it stands at 10 for the default
  // opacity of 0.5.
  EXPECT_EQ(opacity->value() * 5, 50);
  opacity->setFocus();
  // One key step takes the slider from 10 to 11, which is 55% transparency and so an opacity of
  // 0.45.
  QTest::keyClick(opacity, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(c.glassOpacity(), 0.45);
  // Read through a new QSettings object, which shows that the value was stored and not just held
  // by the controller.
  EXPECT_DOUBLE_EQ(QSettings().value(QStringLiteral("kestrova.3d.glassOpacity")).toDouble(), 0.45);
  EXPECT_EQ(opacity->parentWidget()->findChildren<QLabel*>().back()->text(), QStringLiteral("55%"));

  // The line width in half points, with its text.
  auto* width = named<QSlider>(view, "space.lineWidth");
  width->setFocus();
  // One step is half a point, from the default of 1 to 1.5.
  QTest::keyClick(width, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(c.lineWidth(), 1.5);
  EXPECT_EQ(width->parentWidget()->findChildren<QLabel*>().back()->text(), SpaceOptions::widthText(1.5));

  // The colour well and "자동" show in the layer mode only.
  auto* well = named<QAbstractButton>(view, "space.lineColor");
  auto* automatic = named<QAbstractButton>(view, "space.lineAuto");
  EXPECT_FALSE(well->isVisible());
  // The mode has to change first: until then the well and its partner are hidden and could not be
  // clicked.
  QTest::mouseClick(named<QAbstractButton>(view, "space.mode.layers"), Qt::LeftButton);
  ASSERT_EQ(c.mode(), SpaceController::Mode::layers);
  ASSERT_TRUE(well->isVisible() && automatic->isVisible());
  EXPECT_TRUE(automatic->isChecked());
  QTest::mouseClick(automatic, Qt::LeftButton); // turning it off does nothing
  EXPECT_TRUE(automatic->isChecked());
  EXPECT_EQ(c.lineColor(), std::nullopt);

  // A colour typed into the well's dialog becomes the line colour, and "자동" goes off.
  QTest::mouseClick(well, Qt::LeftButton);
  auto* dialog = view.findChild<QColorDialog*>(QStringLiteral("space.lineColors"));
  ASSERT_TRUE(dialog && dialog->isVisible());
  // The dialog is Qt's own and its number boxes hold line edits too, so the colour field is picked
  // out by its text, which starts with "#".
  QLineEdit* html = nullptr;
  for (auto* e : dialog->findChildren<QLineEdit*>())
    if (e->text().startsWith(u'#')) html = e;
  ASSERT_NE(html, nullptr);
  html->setFocus();
  html->selectAll();
  QTest::keyClicks(html, QStringLiteral("#12ab34"));
  // The colour is taken over on OK, so the controller and the settings are looked at only after
  // this click.
  QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(c.lineColor(), QStringLiteral("#12ab34"));
  EXPECT_FALSE(automatic->isChecked());
  EXPECT_EQ(QSettings().value(QStringLiteral("kestrova.3d.lineColor")).toString(), QStringLiteral("#12ab34"));
  QTest::mouseClick(automatic, Qt::LeftButton);
  EXPECT_EQ(c.lineColor(), std::nullopt);
  // Going back to the automatic colour must leave nothing behind in the settings. A missing key
  // and an empty text both read as empty here, and the controller takes both as no colour.
  EXPECT_EQ(QSettings().value(QStringLiteral("kestrova.3d.lineColor")).toString(), QString());
  QApplication::processEvents();
  EXPECT_TRUE(view.grab().save(ViewsTest::shots() + QStringLiteral("/space-options-layers.png")));
}

namespace {

// A card with n INT columns named c0, c1 and so on, the first one flagged. With n of 0 it has just
// its title.
Space::Card columns(const QString& title, int n) {
  Space::Card c;
  c.name = c.title = title;
  for (int i = 0; i < n; ++i) c.columns.push_back({QStringLiteral("c%1").arg(i), QStringLiteral("INT"), i == 0, false});
  return c;
}

} // namespace

TEST(SpaceCardArtPool, PicturesComeBackOnceAndOnlyForTheSceneStillShown) {
  SpaceEngine engine;
  QList<QString> arrived;
  // Pictures must be handed over on the GUI thread, because the engine is used there without a
  // lock. pictureMade says whether the shown scene still wants the key, so "arrived" lists only
  // the pictures that were kept. The pool is declared after the engine and the list its callback
  // refers to, and is therefore destroyed before them.
  SpaceCardArtPool pool([&](const QString& key, const QImage& picture) {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    if (engine.pictureMade(key, picture)) arrived << key;
  });
  int asked = 0;
  // The engine only passes its request on and does not wait for the picture, so showCarousel
  // returns while the drawing is still under way.
  engine.cardArtLater = [&](SpaceEngine::ArtAsk a) {
    ++asked;
    pool.ask({a.key, a.card, a.rows, {a.accent, a.glass, a.dark}, a.box, a.density});
  };
  Space::Carousel carousel;
  Space::Cards cards;
  cards.rows = 8;
  for (const char* id : {"a", "b", "c"}) {
    cards.cards.insert(QString::fromLatin1(id), columns(QString::fromLatin1(id), 4));
    Space::Placed p;
    p.id = QString::fromLatin1(id);
    p.role = QStringLiteral("child");
    carousel.placed.push_back(p);
  }
  // The first scene is replaced before its pictures come back: none of them is kept.
  engine.showCarousel(carousel, cards, false, true, 0);
  // The key is kept now, as the next scene gives the card's node another one.
  const QString first = engine.cards().at(QStringLiteral("a")).node->texture;
  // The glass setting is part of what is drawn, so the same three cards need new pictures under
  // new keys: 3 + 3 = 6 requests.
  engine.glass = true;
  engine.showCarousel(carousel, cards, false, true, 0);
  EXPECT_EQ(asked, 6);
  // Waits until the outdated pictures have come back as well; before that, their absence from the
  // cache would prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pool.inWork() == 0; }, 20000));
  EXPECT_FALSE(engine.textures().contains(first));
  ASSERT_EQ(arrived.size(), 3);
  for (const auto& [key, card] : engine.cards()) {
    EXPECT_TRUE(arrived.contains(card.node->texture));
    const QImage* picture = engine.textures().find(card.node->texture);
    ASSERT_NE(picture, nullptr);
    // At 3 pixels a point the card is 220 points wide and 48 + 4 * 17 = 116 high, 17 for each of
    // its four columns, which makes 660 by 348 pixels.
    EXPECT_EQ(picture->size(), QSize(660, 3 * (48 + 4 * 17)));
  }
  // Asked twice while in work, drawn once.
  int done = 0;
  SpaceCardArtPool twice([&](const QString&, const QImage&) { ++done; });
  // Both requests carry the same key, and the second comes before the event loop can deliver the
  // first, so it has to join the work already begun.
  twice.ask({QStringLiteral("k"), columns(QStringLiteral("k"), 2), 8, {}, std::nullopt, 3});
  twice.ask({QStringLiteral("k"), columns(QStringLiteral("k"), 2), 8, {}, std::nullopt, 3});
  ASSERT_TRUE(QTest::qWaitFor([&] { return twice.inWork() == 0; }, 20000));
  EXPECT_EQ(done, 1);
}

TEST(SpaceCardArt, TheTitleIsMeasuredAsItIsDrawnAndStandsCentred) {
  // A title that fits the 204 points of a card's header at 72 dpi (and would not if measured at
  // the screen's 96): drawn whole, its ink as far from the left edge as from the right.
  QString title;
  const QFontMetricsF drawn(SceneFont::makeForScene(13, true, false));
  while (drawn.horizontalAdvance(title) < 170) title += u'M';
  // The loop stops at the first width of 170 or more; this makes sure that the last letter did not
  // carry the title past the room it has.
  ASSERT_LT(drawn.horizontalAdvance(title), 204);
  Space::Card card = columns(title, 0);
  const auto picture = SpaceCardArt::card(card, 8, {QStringLiteral("#2f6fde"), true, false}, std::nullopt);
  ASSERT_TRUE(picture);
  // Start values that any ink pixel will beat. If there is none, right stays at -1 and the check
  // after the loop reports that instead of comparing empty margins.
  int left = picture->width(), right = -1;
  // Only the rows from 4 to 21 points down are searched, the strip that holds the title, at 3
  // pixels a point.
  for (int y = 3 * 4; y < 3 * 21; ++y)
    for (int x = 0; x < picture->width(); ++x) {
      const QColor c = picture->pixelColor(x, y);
      // Ink is nearly opaque and dark in all three channels. The accent #2f6fde has a blue of 222
      // and so is not taken for it.
      if (c.alpha() > 200 && c.red() < 90 && c.green() < 90 && c.blue() < 90) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  ASSERT_GE(right, 0) << "no title ink";
  // right is the last pixel with ink, so the free space after it is width - 1 - right. The two
  // sides may differ by 1.5 points, 4.5 pixels, for the blank edges of the letters and for
  // smoothing.
  EXPECT_NEAR(left, picture->width() - 1 - right, 3 * 1.5);
  // The title measures at least 170 points, so 150 leaves room for the blank edges of its letters
  // but not for a title that was shortened.
  EXPECT_GT(right - left, 3 * 150) << "the title was cut";
}
