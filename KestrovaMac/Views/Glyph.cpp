/*
 * Draws small symbols from vector shapes and wraps them as icons, and also looks up named symbols
 * through a replaceable source. paintGlyph() works in fractions of a square side, so one
 * description serves every size; glyphIcon() runs it on transparent pixmaps. The named lookup is
 * separate and depends on setSymbolSource() having been called earlier.
 */
#include "Views/Glyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void chevron(QPainter& p, const QRectF& r, bool left, double dx = 0) {
  // `h` is half the chevron's height, as the arms run from the centre up and down; `w` is the full
  // width.
  const double w = r.width() * 0.22, h = r.height() * 0.32;
  const QPointF c = r.center() + QPointF(dx, 0);
  // The sign mirrors the path: with 1 the tip lies left of the centre, with -1 right of it.
  const double s = left ? 1 : -1;
  QPainterPath path;
  path.moveTo(c.x() + s * w / 2, c.y() - h);
  path.lineTo(c.x() - s * w / 2, c.y());
  path.lineTo(c.x() + s * w / 2, c.y() + h);
  p.drawPath(path);
}

} // namespace

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& rect, const QColor& color) {
  // Cases change pen, brush and composition mode freely; the restore at the end keeps that from
  // the caller's later drawing.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(rect.width(), rect.height());
  // The largest centred square: a 16 by 24 rectangle gives a 16 by 16 square starting 4 down.
  const QRectF r(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  // A tenth of the side, but never thinner than 1.2: side 20 gives 2, side 10 gives 1.2 instead of
  // 1.
  const double stroke = std::max(1.2, side / 10);
  QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (glyph) {
  case Glyph::magnifier: {
    const QRectF lens(r.left() + side * 0.14, r.top() + side * 0.14, side * 0.52, side * 0.52);
    p.drawEllipse(lens);
    // The lens radius is 0.26 of the side, so its edge on the diagonal is about 0.184 from the
    // centre on each axis; starting at 0.19 puts the handle on the rim.
    p.drawLine(lens.center() + QPointF(side * 0.19, side * 0.19), r.bottomRight() - QPointF(side * 0.14, side * 0.14));
    break;
  }
  case Glyph::clear: {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(r.adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06));
    // the cross is cut out of the disc
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Clear mode erases whatever the stroke covers, so the pen's colour has no effect, only its
    // shape.
    p.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::RoundCap));
    const double m = side * 0.34;
    p.drawLine(r.topLeft() + QPointF(m, m), r.bottomRight() - QPointF(m, m));
    p.drawLine(r.topRight() + QPointF(-m, m), r.bottomLeft() + QPointF(m, -m));
    break;
  }
  case Glyph::cross: {
    const double m = side * 0.25;
    p.drawLine(r.topLeft() + QPointF(m, m), r.bottomRight() - QPointF(m, m));
    p.drawLine(r.topRight() + QPointF(-m, m), r.bottomLeft() + QPointF(m, -m));
    break;
  }
  case Glyph::warning: {
    QPainterPath tri;
    tri.moveTo(r.center().x(), r.top() + side * 0.08);
    tri.lineTo(r.right() - side * 0.04, r.bottom() - side * 0.1);
    tri.lineTo(r.left() + side * 0.04, r.bottom() - side * 0.1);
    tri.closeSubpath();
    // The thinner outline with round joins softens the corners of the filled triangle.
    p.setPen(QPen(color, stroke * 0.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    p.drawPath(tri);
    p.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.center().x(), r.top() + side * 0.38), QPointF(r.center().x(), r.top() + side * 0.62));
    // With a round cap a point is drawn as a dot as wide as the stroke.
    p.drawPoint(QPointF(r.center().x(), r.top() + side * 0.76));
    break;
  }
  case Glyph::key: {
    p.setBrush(color);
    const QRectF head(r.left() + side * 0.06, r.center().y() - side * 0.2, side * 0.4, side * 0.4);
    p.drawEllipse(head);
    p.drawLine(QPointF(head.right(), r.center().y()), QPointF(r.right() - side * 0.06, r.center().y()));
    // Two teeth hang from the shaft, the outer one slightly longer.
    p.drawLine(QPointF(r.right() - side * 0.14, r.center().y()), QPointF(r.right() - side * 0.14, r.center().y() + side * 0.16));
    p.drawLine(QPointF(r.right() - side * 0.3, r.center().y()), QPointF(r.right() - side * 0.3, r.center().y() + side * 0.12));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    // Erases a small hole near the outer edge of the head; the pen is off so that the hole keeps
    // its exact radius.
    p.drawEllipse(QPointF(head.left() + side * 0.13, head.center().y()), side * 0.06, side * 0.06);
    break;
  }
  case Glyph::copy: {
    const QRectF back(r.left() + side * 0.3, r.top() + side * 0.1, side * 0.5, side * 0.58);
    const QRectF front(r.left() + side * 0.18, r.top() + side * 0.3, side * 0.5, side * 0.58);
    p.drawRoundedRect(back, side * 0.08, side * 0.08);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(front, side * 0.08, side * 0.08);
    break;
  }
  case Glyph::check: {
    QPainterPath path;
    path.moveTo(r.left() + side * 0.18, r.top() + side * 0.52);
    path.lineTo(r.left() + side * 0.42, r.top() + side * 0.74);
    path.lineTo(r.right() - side * 0.16, r.top() + side * 0.26);
    p.drawPath(path);
    break;
  }
  case Glyph::chevronLeft: chevron(p, r, true); break;
  case Glyph::chevronRight: chevron(p, r, false); break;
  case Glyph::foldLeft:
    // Two chevrons, each shifted by 0.13 of the side, stand 0.26 apart around the centre.
    chevron(p, r, true, -side * 0.13);
    chevron(p, r, true, side * 0.13);
    break;
  case Glyph::unfoldRight:
    chevron(p, r, false, -side * 0.13);
    chevron(p, r, false, side * 0.13);
    break;
  }
  p.restore();
}

QIcon glyphIcon(Glyph glyph, const QColor& color, int size) {
  QIcon icon;
  // One pixmap for normal and one for double density: size 16 gives 16 and 32 pixels, both 16 wide
  // in logical units.
  for (const int scale : {1, 2}) {
    QPixmap pixmap(size * scale, size * scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintGlyph(p, glyph, QRectF(0, 0, size * scale, size * scale), color);
    // The painter must let go of the pixmap before it is changed and copied into the icon.
    p.end();
    // Set after painting, because the glyph was drawn in device pixels; set earlier, the ratio
    // would scale the drawing a second time.
    pixmap.setDevicePixelRatio(scale);
    icon.addPixmap(pixmap);
  }
  return icon;
}

namespace {
SymbolSource& symbolSource() {
  // Created on first use, so it exists even if called while other globals are being initialised.
  static SymbolSource source;
  return source;
}
} // namespace

// Replaces the source for later lookups; icons already handed out stay as they are.
void setSymbolSource(SymbolSource source) { symbolSource() = std::move(source); }

// Before a source is set, every name gives a null icon.
QIcon symbol(const QString& name) { return symbolSource() ? symbolSource()(name) : QIcon(); }
