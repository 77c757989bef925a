// The scene viewer's frame meter: its results line, the warm-up second, the picture halfway and
// the end of the run.
#include "Canvas/FrameMeter.h"

#include <gtest/gtest.h>

TEST(FrameMeter, TheResultsLineCountsPercentilesAndHitches) {
  EXPECT_EQ(FrameMeter::results({40, 10, 30, 20}, 5),
            R"({"variant":"opengl","frames":4,"fps":0.8,"interval_p50_ms":20.0,"interval_p95_ms":30.0,"interval_max_ms":40.0,"hitches":2})");
  EXPECT_EQ(FrameMeter::results({16.7}, 2), R"({"variant":"opengl","frames":1,"fps":0.5,"interval_p50_ms":16.7,"interval_p95_ms":16.7,"interval_max_ms":16.7,"hitches":0})");
}

TEST(FrameMeter, ARunOfFiveSecondsShootsAfterThreeAndAHalfAndEndsAfterSix) {
  FrameMeter meter(5, QStringLiteral("/nonexistent-dir/p.png"));
  double now = 100;
  meter.clock = [&now] { return now; };
  int shots = 0;
  meter.picture = [&shots]() -> std::optional<QImage> {
    ++shots;
    return QImage(4, 4, QImage::Format_RGB32);
  };
  std::optional<QString> line;
  meter.report = [&line](const QString& l) { line = l; };
  const double step = 0.1;
  for (; now <= 100 + 6.5; now += step) {
    meter.record(step);
    if (now - 100 <= 3.5) EXPECT_EQ(shots, 0) << now - 100;
  }
  EXPECT_EQ(shots, 1);
  EXPECT_FALSE(meter.shot());
  ASSERT_TRUE(line);
  EXPECT_TRUE(meter.finished());
  // The first second is warm-up: about 5 seconds of 100 ms frames are counted.
  EXPECT_TRUE(line->contains(QStringLiteral("\"frames\":50")) || line->contains(QStringLiteral("\"frames\":51"))) << line->toStdString();
  EXPECT_TRUE(line->contains(QStringLiteral("\"interval_p50_ms\":100.0")));
  // Nothing more after the end.
  const QString ended = *line;
  meter.record(step);
  EXPECT_EQ(*line, ended);
  // Switched off: nothing at all.
  FrameMeter off(0, std::nullopt);
  off.report = [&line](const QString&) { line = QStringLiteral("x"); };
  off.record(1);
  EXPECT_FALSE(off.finished());
}
