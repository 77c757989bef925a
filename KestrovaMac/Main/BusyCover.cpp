/*
 * Lays a translucent sheet with a centred panel over whatever lies beneath, for as long as a task
 * is set. setBusy is the one switch: a task stores its start time, fills the texts and starts the
 * timer, whose ticks rewrite the elapsed time; no task stops the timer and hides the sheet. Only
 * the panel is placed here, so the cover's own size is up to its owner.
 */
#include "Main/BusyCover.h"

#include "Main/GlassPane.h"

#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

BusyCover::BusyCover(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("busy.cover"));
  panel_ = new GlassPane(18, this);
  panel_->setObjectName(QStringLiteral("busy"));
  auto* row = new QHBoxLayout(panel_);
  row->setContentsMargins(20, 16, 20, 16);
  row->setSpacing(14);
  // An indeterminate busy mark; Qt's bar in its busy state stands in for the circular one.
  auto* spin = new QProgressBar(panel_);
  spin->setRange(0, 0);
  spin->setTextVisible(false);
  spin->setFixedSize(28, 28);
  row->addWidget(spin, 0, Qt::AlignVCenter);
  auto* column = new QWidget(panel_);
  // With the width fixed, a long task text wraps and makes the panel taller instead of wider.
  column->setFixedWidth(250);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  text_ = new QLabel(column);
  text_->setObjectName(QStringLiteral("busy.text"));
  text_->setWordWrap(true);
  QFont bold = text_->font();
  bold.setWeight(QFont::DemiBold);
  text_->setFont(bold);
  auto* bar = new QProgressBar(column);
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(6);
  clock_ = new QLabel(column);
  clock_->setObjectName(QStringLiteral("busy.elapsed"));
  QFont small = clock_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  small.setStyleHint(QFont::Monospace);
  clock_->setFont(small);
  QPalette p = clock_->palette();
  p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
  clock_->setPalette(p);
  col->addWidget(text_);
  col->addWidget(bar);
  col->addWidget(clock_);
  row->addWidget(column);
  timer_ = new QTimer(this);
  // A tenth of a second, the smallest step the one-decimal read-out can show.
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &BusyCover::tick);
  hide();
}

// A start later than `now`, as after the clock is set back, counts as 0.0 rather than a negative
// time. 12345 ms become 12.345 and read "12.3".
QString BusyCover::elapsed(const QDateTime& since, const QDateTime& now) {
  const double seconds = std::max<qint64>(0, since.msecsTo(now)) / 1000.0;
  return L(QStringLiteral("서버가 계산하는 중 · {0}초"), QString::asprintf("%.1f", seconds));
}

void BusyCover::setBusy(const std::optional<std::pair<QString, QDateTime>>& busy) {
  if (!busy) {
    timer_->stop();
    hide();
    return;
  }
  // The start time has to be stored before tick reads it; ticking before show keeps the previous
  // task's time from appearing first.
  since_ = busy->second;
  text_->setText(busy->first);
  tick();
  timer_->start();
  show();
  raise();
  // A new text can change the panel's size while the cover keeps its own, and then Qt sends no
  // resize event. The handler is called directly with a null event, so it must not read its
  // argument.
  resizeEvent(nullptr);
}

void BusyCover::tick() { clock_->setText(elapsed(since_, QDateTime::currentDateTime())); }

void BusyCover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor dim = palette().color(QPalette::Window);
  dim.setAlphaF(0.45);
  p.fillRect(rect(), dim);
}

void BusyCover::resizeEvent(QResizeEvent*) {
  // A 340 by 100 panel in an 800 by 600 cover lands at (230, 250). In a cover smaller than the
  // panel the offsets turn negative and both sides are cut alike.
  const QSize s = panel_->sizeHint();
  panel_->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

// The whole cover takes clicks so that none reaches the canvas under it.
void BusyCover::mousePressEvent(QMouseEvent* e) { e->accept(); }
void BusyCover::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void BusyCover::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void BusyCover::wheelEvent(QWheelEvent* e) { e->accept(); }
