// A document window's frame held to its screen's free area: the 1,400 × 900 default with its title
// bar on screens of that size and smaller, and frames that fit already or lie partly outside.
#include "App/WindowFit.h"

#include <gtest/gtest.h>

TEST(WindowFit, TheFrameIsHeldToTheFreeAreaAndMovedInto) {
  const struct {
    const char* what;
    QRect frame, free, fitted;
  } cases[] = {
      {"fits already", {100, 57, 1402, 921}, {0, 0, 1600, 1000}, {100, 57, 1402, 921}},
      {"foot under the edge", {0, 0, 1402, 921}, {0, 0, 1400, 900}, {0, 0, 1400, 900}},
      {"a panel at the top", {0, 0, 1402, 921}, {0, 28, 1366, 740}, {0, 28, 1366, 740}},
      {"moved up to show its foot", {50, 300, 800, 600}, {0, 0, 1600, 800}, {50, 200, 800, 600}},
      {"moved in from the left", {-40, 10, 800, 600}, {0, 0, 1600, 1000}, {0, 10, 800, 600}},
      {"no free area known", {0, 0, 1402, 921}, {}, {0, 0, 1402, 921}},
  };
  for (const auto& c : cases) EXPECT_EQ(fittedFrame(c.frame, c.free), c.fitted) << c.what;
}
