#pragma once
// The cover over the diagram while the server computes: a dimmed layer that takes every click and,
// in the middle, a panel with the running task's text and the seconds since it started.
#include <QDateTime>
#include <QWidget>

class GlassPane;
class QLabel;
class QTimer;

class BusyCover : public QWidget {
public:
  explicit BusyCover(QWidget* parent = nullptr);

  // Shows the cover for a task, or takes it away.
  void setBusy(const std::optional<std::pair<QString, QDateTime>>& busy);
  // "서버가 계산하는 중 · {0}초" for the seconds from `since` to `now` (none before it), one decimal.
  static QString elapsed(const QDateTime& since, const QDateTime& now);

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

private:
  void tick();

  GlassPane* panel_ = nullptr;
  QLabel* text_ = nullptr;
  QLabel* clock_ = nullptr;
  QTimer* timer_ = nullptr;
  QDateTime since_;
};
