/*
 * Paints the drum in three layers: the filled body, the seam across its middle and the lighter
 * lid. The widget supplies only the box and the dialect's tint; the static paint() draws the same
 * mark with any painter.
 */
#include "Views/DbMark.h"

#include "Views/Dialects.h"

#include <QPainter>
#include <QPainterPath>

DbMark::DbMark(QString dialect, double size, QWidget* parent) : QWidget(parent), dialect_(std::move(dialect)), size_(size) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QString());
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Rounded up so that the drum is not cut off: a size of 13 is 11.05 wide and asks for 12 by 13.
QSize DbMark::sizeHint() const { return {int(std::ceil(size_ * 0.85)), int(std::ceil(size_))}; }

void DbMark::setDialect(const QString& dialect) {
  dialect_ = dialect;
  update();
}

void DbMark::paint(QPainter& p, const QRectF& box, const QColor& c) {
  const QRectF r(box.left(), box.top(), box.height() * 0.85, box.height());
  const double cap = r.height() * 0.28;
  QPainterPath body;
  body.moveTo(r.left(), r.top() + cap / 2);
  body.lineTo(r.left(), r.bottom() - cap / 2);
  body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
  body.lineTo(r.right(), r.top() + cap / 2);
  // Sweeping clockwise from the right, this follows the lower edge of the top ellipse, so the body
  // ends in a hollow that the lid drawn last fills.
  body.arcTo(QRectF(r.left(), r.top(), r.width(), cap), 0, -180);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPath(body);
  // The split between the two halves of the drum, and its lighter top.
  p.setPen(QPen(c.lighter(150), std::max(1.0, r.height() / 14)));
  p.setBrush(Qt::NoBrush);
  // drawArc() counts in sixteenths of a degree, unlike arcTo() above.
  p.drawArc(QRectF(r.left(), r.center().y() - cap / 2, r.width(), cap), 180 * 16, 180 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(c.lighter(150));
  p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
  p.restore();
}

void DbMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(0, (height() - size_) / 2.0, size_ * 0.85, size_), Dialects::color(dialect_, this));
}
