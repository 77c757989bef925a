// The start of every person's road: a fresh server shows the sign-up, the first member signs up
// with the start code and opens the sample project from File ▸ Open… into edit mode.
#include "PersonRoad.h"

TEST_F(PersonRoad, SignsUpAndOpensTheSampleForEditing) {
  launch();
  signUp();
  shot(QStringLiteral("start-signed-up"));
  openSampleForEditing();
  ASSERT_TRUE(canvas());
  EXPECT_GT(canvas()->scene().shapes.size(), 3u);
  shot(QStringLiteral("start-sample"));
}
