#pragma once
// Measures the scene viewer's 3D drawing (kestrova -scene F -bench3d N [-shot FILE]): records the
// frame intervals for N seconds after a second of warm-up, saves a picture of the view halfway
// when asked, prints one line of JSON results and quits the application.
#include <QElapsedTimer>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class FrameMeter {
public:
  // The one meter of the process, made on first use with these settings.
  static FrameMeter& shared(double seconds, std::optional<QString> shot);

  FrameMeter(double seconds, std::optional<QString> shot);

  // One frame's interval in seconds; does nothing when switched off (seconds ≤ 0) or finished.
  void record(double interval);
  // The results line of intervals in milliseconds over a run of `seconds`.
  static QString results(std::vector<double> steps, double seconds);

  double seconds() const { return seconds_; }
  bool finished() const { return finished_; }
  const std::optional<QString>& shot() const { return shot_; }

  // Seconds of a steady clock; the view's picture (none when nothing is shown); where the results
  // go (by default: standard output, then the application quits).
  std::function<double()> clock;
  std::function<std::optional<QImage>()> picture;
  std::function<void(const QString&)> report;

private:
  void finish();
  std::vector<double> steps_;
  std::optional<double> started_;
  std::optional<QString> shot_;
  bool finished_ = false;
  double seconds_;
  QElapsedTimer timer_;
};
