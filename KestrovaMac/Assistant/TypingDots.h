#pragma once
// The three dots that stand in the assistant's bubble while the model is still thinking: each
// rises by up to 2 px and brightens from 30 % to full in a wave, redrawn at most 30 times a
// second and only while it is on screen.
#include <QWidget>

class QTimer;

class TypingDots : public QWidget {
  Q_OBJECT
public:
  explicit TypingDots(QWidget* parent = nullptr);

  static constexpr int count = 3, diameter = 6, gap = 4, rise = 2;
  static constexpr int frameMs = 34; // under 30 frames a second
  // How far dot i stands out at t seconds since 2001-01-01 UTC: 0 at rest, 1 at its highest and
  // brightest.
  static double lift(double t, int i);
  // The clock the dots follow, in seconds since 2001-01-01 UTC.
  static double now();
  bool running() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

private:
  QTimer* frame_ = nullptr;
};
