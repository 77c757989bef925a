// How the left columns give way in a narrow window: chosen widths while they fit, then narrower
// alike down to their least widths, then the list folds, then the navigator; a column the person
// folded stays folded, and one opened from its strip in a narrow window keeps its place.
#include "Main/LeftColumns.h"

#include <gtest/gtest.h>

namespace {

using Fit = LeftColumns::Fit;
using Side = LeftColumns::Side;

} // namespace

TEST(LeftColumnsFit, ColumnsNarrowThenFoldBeforeTheCanvasGivesWay) {
  const struct {
    const char* what;
    std::optional<int> room;
    bool navigator, list;
    std::optional<Side> insisted;
    Fit expected;
  } cases[] = {
      {"no limit", std::nullopt, true, true, std::nullopt, {true, true, 270, 300}},
      {"room enough", 700, true, true, std::nullopt, {true, true, 270, 300}},
      // 8 + 270 + 9 + 300 + 9 = 596: 96 over, taken alike.
      {"narrower alike", 500, true, true, std::nullopt, {true, true, 222, 252}},
      {"one already at its least", 430, true, true, std::nullopt, {true, true, 200, 204}},
      // Both at 200 make 426: the list folds, the navigator takes the room left.
      {"the list folds first", 300, true, true, std::nullopt, {true, false, 255, 300}},
      {"then the navigator", 200, true, true, std::nullopt, {false, false, 270, 300}},
      {"a folded column stays folded", 700, true, false, std::nullopt, {true, false, 270, 300}},
      {"the list alone narrows, then folds", 200, false, true, std::nullopt, {false, false, 270, 300}},
      {"the list opened from its strip keeps its place", 300, true, true, Side::list, {false, true, 270, 254}},
      {"and stays at its least width past the room", 100, true, true, Side::list, {false, true, 270, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Fit f = LeftColumns::fit(c.room, c.navigator, 270, c.list, 300, c.insisted);
    EXPECT_EQ(f.navigator, c.expected.navigator);
    EXPECT_EQ(f.list, c.expected.list);
    if (f.navigator) EXPECT_EQ(f.navigatorWidth, c.expected.navigatorWidth);
    if (f.list) EXPECT_EQ(f.listWidth, c.expected.listWidth);
    if (c.room && !c.insisted) EXPECT_LE(LeftColumns::widthOf(f), *c.room);
  }
}
