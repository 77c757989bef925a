// The format sheet's rules: what OK and reset send for each thing touched, the ranges typed values
// are brought into, the recent colours and the texts that follow the targets.
#include "Forms/FormatControls.h"
#include "Forms/FormatRules.h"

#include <gtest/gtest.h>

using FormatRules::Colour;
using FormatRules::State;

namespace {

// Gives an absent colour its own text, so a failed comparison prints readable components, and a
// colour that was not sent cannot compare equal to one that was.
std::string shown(const std::optional<Colour>& c) {
  return c ? FormatRules::components(*c).toStdString() : std::string("absent");
}

} // namespace

TEST(FormatRules, OkSendsOnlyWhatWasTouched) {
  struct Row {
    // Printed with each failed check, since one loop runs all the rows.
    const char* what;
    // Changes a fresh State the way the sheet would: the value itself, plus its name in the
    // touched set of its part. The expected results depend on the name being in the set, not on
    // the value differing from its start.
    std::function<void(State&)> touch;
    // Passed to ok as its second argument. With false, the row whose fills agree still sends
    // nothing, so the shown fill goes out untouched only when there is a box to take it.
    bool anyBox;
    // Expected: fill rgb / see, line weight / style / rgb, font size / bold / rgb, remembered.
    std::optional<Colour> fillRgb;
    std::optional<int> see;
    // Says whether a line part is sent at all. Weight and style are compared only when it is, so
    // rows with false here leave them empty.
    bool line;
    std::optional<double> weight;
    std::optional<int> style;
    bool font;
    // Three outcomes: absent means boldness was not sent, while false means it was sent as not
    // bold.
    std::optional<bool> bold;
    // Order counts: the list is compared as a whole, font colour first, then fill, then line.
    QList<Colour> remembered;
  } rows[] = {
      {"nothing touched, the boxes agree: the shown fill", [](State& s) { s.fillsAgree = true; }, true, Colour{122, 207, 245}, 0,
       false, {}, {}, false, {}, {{122, 207, 245}}},
      {"nothing touched, mixed fills: nothing", [](State&) {}, true, {}, {}, false, {}, {}, false, {}, {}},
      {"nothing touched, only lines: nothing", [](State& s) { s.fillsAgree = true; }, false, {}, {}, false, {}, {}, false, {}, {}},
      {"only the weight: a line part with the weight alone",
       [](State& s) {
         // The fills agree here too, yet no fill is expected: touching a line field is enough to
         // stop the untouched shown fill from going along.
         s.fillsAgree = true;
         s.weight = 2;
         s.lineTouched = {QStringLiteral("weight")};
       },
       true, {}, {}, true, 2.0, {}, false, {}, {}},
      {"only the transparency on mixed fills: the see alone, no colour over the others'",
       [](State& s) {
         // 130 is above the range and is expected as 100. The colour stays absent because the
         // mixed fills would otherwise all be overwritten with one colour.
         s.see = 130;
         s.fillTouched = {QStringLiteral("see")};
       },
       true, {}, 100, false, {}, {}, false, {}, {}},
      {"a typed transparency below 0 goes as 0",
       [](State& s) {
         s.see = -7.5;
         s.fillTouched = {QStringLiteral("see")};
       },
       true, {}, 0, false, {}, {}, false, {}, {}},
      {"bold flipped twice still sends the boldness",
       [](State& s) {
         s.bold = false;
         s.fontTouched = {QStringLiteral("bold")};
       },
       true, {}, {}, false, {}, {}, true, false, {}},
      {"three colours: remembered font, fill, line",
       [](State& s) {
         s.rgb = {1, 1, 1};
         s.lineRgb = {2, 2, 2};
         s.fontRgb = {3, 3, 3};
         // Zero is a real style and has to arrive as 0, not be taken for "no style".
         s.style = 0;
         s.fillTouched = {QStringLiteral("rgb")};
         s.lineTouched = {QStringLiteral("rgb"), QStringLiteral("style")};
         s.fontTouched = {QStringLiteral("rgb")};
       },
       true, Colour{1, 1, 1}, {}, true, {}, 0, true, {}, {{3, 3, 3}, {1, 1, 1}, {2, 2, 2}}},
  };
  for (const Row& r : rows) {
    // A new State for each row, so nothing touched in one row carries over to the next.
    State s;
    r.touch(s);
    const FormatRules::Sent sent = FormatRules::ok(s, r.anyBox);
    // A missing fill part and a fill part without a colour both read as "absent" here; the same
    // holds for the transparency below.
    EXPECT_EQ(shown(sent.fill ? sent.fill->rgb : std::nullopt), shown(r.fillRgb)) << r.what;
    EXPECT_EQ(sent.fill ? sent.fill->see : std::nullopt, r.see) << r.what;
    EXPECT_EQ(sent.line.has_value(), r.line) << r.what;
    if (sent.line) {
      EXPECT_EQ(sent.line->weight, r.weight) << r.what;
      EXPECT_EQ(sent.line->style, r.style) << r.what;
      // A line part from OK carries values, so its reset flag has to stay off; that flag belongs
      // to the reset path tested below.
      EXPECT_FALSE(sent.line->reset) << r.what;
    }
    EXPECT_EQ(sent.font.has_value(), r.font) << r.what;
    if (sent.font) EXPECT_EQ(sent.font->bold, r.bold) << r.what;
    EXPECT_EQ(sent.remembered, r.remembered) << r.what;
  }
}

TEST(FormatRules, ResetSendsTheTabsPartAloneWithNoValue) {
  const auto fill = FormatRules::reset(QStringLiteral("fill"));
  ASSERT_TRUE(fill.fill);
  // For the fill, the reset is a part that is present but holds neither colour nor transparency.
  // The line and the font carry a reset flag instead.
  EXPECT_FALSE(fill.fill->rgb || fill.fill->see || fill.line || fill.font);
  const auto font = FormatRules::reset(QStringLiteral("font"));
  ASSERT_TRUE(font.font);
  EXPECT_TRUE(font.font->reset);
  EXPECT_FALSE(font.font->size || font.font->bold || font.fill || font.line);
  const auto line = FormatRules::reset(QStringLiteral("line"));
  ASSERT_TRUE(line.line);
  EXPECT_TRUE(line.line->reset);
  // A reset picks no colour, so the recent colours get nothing new.
  EXPECT_TRUE(line.remembered.isEmpty());
}

TEST(FormatRules, TypedValuesAreBroughtIntoRange) {
  struct Row {
    double typed, weight;
  } weights[] = {{0.25, 0.3}, {25, 20}, {-1, 0}, {0, 0}, {1.04, 1.0}, {std::nan(""), 0}};
  for (const auto& r : weights) EXPECT_DOUBLE_EQ(FormatRules::weightValue(r.typed), r.weight) << r.typed;
  EXPECT_EQ(FormatRules::sizeValue(100), 72);
  EXPECT_EQ(FormatRules::sizeValue(3), 6);
  // 1e300 does not fit an int, so the limit of 100 has to be applied before the conversion to a
  // whole number.
  EXPECT_EQ(FormatRules::seeSent(1e300), 100);
  // Halves round up, so 42.5 is sent as 43.
  EXPECT_EQ(FormatRules::seeSent(42.5), 43);
  // 0.5 of 255 is 127.5, which rounds to 128.
  EXPECT_EQ(FormatColour::picked(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), (Colour{128, 128, 128}));
  // Components missing from a colour count as 0, so {255} alone is full red.
  EXPECT_EQ(FormatColour::of({255}), QColor::fromRgbF(1, 0, 0));
}

TEST(FormatRules, RecentColoursNewestFirstAtMostEightNoTwice) {
  QList<Colour> eight;
  for (int i = 0; i < 8; ++i) eight.append({i, i, i});
  // The list is newest first, so the ninth colour goes to the front and the last one, {7, 7, 7},
  // drops out.
  const auto added = FormatRules::remembered(eight, {9, 9, 9});
  EXPECT_EQ(added.size(), 8);
  EXPECT_EQ(added.first(), (Colour{9, 9, 9}));
  EXPECT_FALSE(added.contains(Colour{7, 7, 7}));
  // A colour already in the list moves to the front instead of being added, so the size stays 8
  // and nothing drops out.
  const auto moved = FormatRules::remembered(eight, {2, 2, 2});
  EXPECT_EQ(moved.first(), (Colour{2, 2, 2}));
  EXPECT_EQ(moved.count(Colour{2, 2, 2}), 1);
  EXPECT_EQ(moved.size(), 8);
  // Stored and read back as it was; anything else stored counts as empty.
  EXPECT_EQ(FormatRules::recentOf(FormatRules::stored(moved)), moved);
  EXPECT_TRUE(FormatRules::recentOf(QVariant(QStringLiteral("red"))).isEmpty());
  // One bad entry empties the whole list; the valid {1, 2, 3} beside it is not kept.
  EXPECT_TRUE(FormatRules::recentOf(QVariantList{QVariantList{1, 2, 3}, QVariant(4)}).isEmpty());
  EXPECT_TRUE(FormatRules::recentOf(QVariantList{QVariantList{1, QStringLiteral("x"), 3}}).isEmpty());
  EXPECT_TRUE(FormatRules::recentOf(QVariant()).isEmpty());
}

TEST(FormatRules, TextsThatFollowTheTargets) {
  EXPECT_EQ(FormatRules::what(3, false, false), QStringLiteral("선 3개"));
  // The third argument matters only when the second is true: without it the text speaks of lines,
  // whatever the third says.
  EXPECT_EQ(FormatRules::what(0, false, true), QStringLiteral("선 0개"));
  EXPECT_EQ(FormatRules::what(2, true, true), QStringLiteral("테이블 2개"));
  EXPECT_EQ(FormatRules::what(3, true, false), QStringLiteral("도형 3개"));
  EXPECT_EQ(FormatRules::components({255, 128, 0}), QStringLiteral("(255, 128, 0)"));
  // Prints as many components as the colour has, without filling up to three.
  EXPECT_EQ(FormatRules::components({255}), QStringLiteral("(255)"));
  // The id keeps at least one decimal, so 1 gives "1.0", while 2.25 keeps both of its decimals.
  EXPECT_EQ(FormatRules::weightId(1), QStringLiteral("format.weight.1.0"));
  EXPECT_EQ(FormatRules::weightId(0.5), QStringLiteral("format.weight.0.5"));
  EXPECT_EQ(FormatRules::weightId(2.25), QStringLiteral("format.weight.2.25"));
  EXPECT_EQ(FormatRules::weightId(0), QStringLiteral("format.weight.0.0"));
  EXPECT_EQ(FormatRules::weightText(0), QStringLiteral("가늘게"));
  EXPECT_EQ(FormatRules::styleHelp({}), QStringLiteral("실선"));
  EXPECT_EQ(FormatRules::styleHelp({4, 2}), QStringLiteral("(4, 2)"));
  // Dash lengths are cut to whole numbers, not rounded: 6.7 shows as 6.
  EXPECT_EQ(FormatRules::styleHelp({6.7, 4}), QStringLiteral("(6, 4)"));
}
