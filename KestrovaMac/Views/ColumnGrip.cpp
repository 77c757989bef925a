/*
 * Turns the distances reported by a ResizeBar into column widths and paints the grip. The first
 * event of a drag stores the width at that moment, later events add their distance to it, and the
 * end of the drag clears it. The width itself stays with the owner, behind the binding's get and
 * set functions.
 */
#include "Views/ColumnGrip.h"

#include "Views/Look.h"
#include "Views/ResizeBar.h"

#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

// The smaller of least and chosen keeps the lower bound of std::clamp from passing the upper. With
// chosen 300 and least 200, a cap of 250 gives 250 and a cap of 100 gives 200; with chosen 150, a
// cap of 100 gives 150.
int ColumnGrip::capped(int chosen, int least, std::optional<int> cap) {
  return cap ? std::clamp(*cap, std::min(least, chosen), chosen) : chosen;
}

// In a range of 180 to 400, a start of 240 with dx -30 gives 210, or 270 when trailing.
double ColumnGrip::dragged(double start, double dx, bool trailing, Range range) {
  const double d = trailing ? -dx : dx;
  return std::min(std::max(start + d, range.min), range.max);
}

ColumnGrip::ColumnGrip(Binding width, Range range, const QString& what, const QString& id, bool edge, bool trailing,
                       std::function<void()> onEnd, QWidget* parent)
    : QWidget(parent), width_(std::move(width)), range_(range), edge_(edge), trailing_(trailing),
      onEnd_(std::move(onEnd)) {
  setFixedWidth(9);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  bar_ = new ResizeBar(this);
  bar_->setObjectName(id);
  bar_->setToolTip(L(QStringLiteral("끌어서 {0} 너비 조절 · 두 번 누르면 처음 너비"), what));
  layout->addWidget(bar_);
  bar_->onDrag = [this](double dx) {
    // Every event computes from the width at drag start and the distance since mouse-down, so the
    // width follows the pointer again once it is back inside the range.
    const double s = start_.value_or(width_.get());
    start_ = s;
    width_.set(dragged(s, dx, trailing_, range_));
    update();
  };
  bar_->onEnd = [this] {
    // Without this the next drag would compute from the old start width, and the capsule would
    // stay long.
    start_.reset();
    if (onEnd_) onEnd_();
    update();
  };
  bar_->onReset = [this] {
    width_.set(range_.ideal);
    if (onEnd_) onEnd_();
  };
  bar_->onHover = [this](bool on) {
    hover_ = on;
    update();
  };
}

void ColumnGrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double x = width() / 2.0;
  if (!edge_) {
    p.setPen(QPen(Look::primary(this, 0.12), 1));
    p.drawLine(QPointF(x, 12), QPointF(x, height() - 12));
  }
  const bool active = hover_ || start_;
  const double tall = active ? 64 : 36;
  const QRectF capsule(x - 1.5, (height() - tall) / 2, 3, tall);
  Look::capsule(p, capsule, active ? Look::accent(this) : Look::withAlpha(Look::secondary(this), 0.35));
}
