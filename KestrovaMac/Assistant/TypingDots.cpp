/*
 * Turns the wall clock into dot positions: a timer that runs between show and hide asks for
 * repaints, and each paint computes the wave from the current time instead of counting frames.
 * Late or skipped frames therefore do not slow the wave, and several instances move in step.
 */
#include "Assistant/TypingDots.h"

#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr double wave = 4.0;       // radians a second
constexpr double behind = 0.7;     // radians between neighbouring dots
constexpr qint64 reference = 978307200000; // 2001-01-01T00:00:00Z in ms since 1970
} // namespace

TypingDots::TypingDots(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ai.dots"));
  setAccessibleName(L(QStringLiteral("생각하는 중")));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  frame_ = new QTimer(this);
  frame_->setTimerType(Qt::PreciseTimer);
  frame_->setInterval(frameMs);
  connect(frame_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// The clamp flattens the negative half of the sine, so a dot rests for half of each period of
// about 1.57 s. Each dot follows its left neighbour by 0.7 / 4 = 0.175 s.
double TypingDots::lift(double t, int i) { return std::max(0.0, std::sin(wave * t - behind * i)); }

double TypingDots::now() { return double(QDateTime::currentMSecsSinceEpoch() - reference) / 1000.0; }

bool TypingDots::running() const { return frame_->isActive(); }

QSize TypingDots::sizeHint() const { return {count * diameter + (count - 1) * gap, diameter + rise}; }

void TypingDots::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  frame_->start();
}

void TypingDots::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  frame_->stop();
}

void TypingDots::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double t = now();
  const QColor dot = Look::secondary(this);
  for (int i = 0; i < count; ++i) {
    const double b = lift(t, i);
    p.setBrush(Look::withAlpha(dot, 0.3 + 0.7 * b));
    // y grows downwards: the top edge is at 2 at rest and at 0 when b is 1, which fits the hinted
    // height of 8.
    p.drawEllipse(QRectF(i * (diameter + gap), rise - rise * b, diameter, diameter));
  }
}
