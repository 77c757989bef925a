/*
 * Collects frame intervals and turns them into one line of results. Each record() call checks the
 * time since the first call, so time spent before the first frame does not count. With 10 seconds
 * asked for, intervals are kept after second 1, the picture is due after second 6 and the report
 * goes out after second 11.
 */
#include "Canvas/FrameMeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

FrameMeter& FrameMeter::shared(double seconds, std::optional<QString> shot) {
  static FrameMeter meter(seconds, std::move(shot));
  return meter;
}

FrameMeter::FrameMeter(double seconds, std::optional<QString> shot) : shot_(std::move(shot)), seconds_(seconds) {
  timer_.start();
  clock = [this] { return double(timer_.nsecsElapsed()) / 1e9; };
  report = [](const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    // Quitting waits for the event loop, so the frame being recorded can return first.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  };
}

void FrameMeter::record(double interval) {
  if (seconds_ <= 0 || finished_) return;
  const double now = clock();
  if (!started_) started_ = now;
  const double elapsed = now - *started_;
  if (elapsed <= 1) return; // warm-up
  steps_.push_back(interval * 1000);
  if (shot_ && elapsed > 0.5 * seconds_ + 1 && picture) {
    if (const auto image = picture()) {
      const QString path = *shot_;
      // Cleared before saving, so a failed save is not repeated; when picture() has nothing, the
      // path stays and the next frame tries again.
      shot_.reset();
      if (!image->save(path)) qWarning("[scene] could not save %s", qPrintable(path));
    }
  }
  if (elapsed > seconds_ + 1) {
    finished_ = true;
    finish();
  }
}

QString FrameMeter::results(std::vector<double> steps, double seconds) {
  std::sort(steps.begin(), steps.end());
  const size_t n = steps.size();
  const auto percentile = [&](int q) {
    if (n == 0) return 0.0;
    // The rank rounds down: with 5 intervals, 95 gives 4 * 95 / 100 = 3, the fourth smallest.
    return steps[std::min(n - 1, (n - 1) * size_t(q) / 100)];
  };
  const long hitches = std::count_if(steps.begin(), steps.end(), [](double s) { return s > 25; });
  return QString::asprintf(R"({"variant":"opengl","frames":%d,"fps":%.1f,"interval_p50_ms":%.1f,"interval_p95_ms":%.1f,)"
                           R"("interval_max_ms":%.1f,"hitches":%d})",
                           int(n), seconds > 0 ? double(n) / seconds : 0.0, percentile(50), percentile(95),
                           n ? steps.back() : 0.0, int(hitches));
}

void FrameMeter::finish() {
  if (report) report(results(steps_, seconds_));
}
