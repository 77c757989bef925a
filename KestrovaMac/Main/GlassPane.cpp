/*
 * Draws a rounded, slightly see-through backing from the palette's window colour, so a pane
 * follows light and dark appearance at each repaint.
 */
#include "Main/GlassPane.h"

#include <QPainter>
#include <QPainterPath>

GlassPane::GlassPane(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void GlassPane::setRadius(qreal radius) {
  radius_ = radius;
  update();
}

void GlassPane::paint(QPainter& p, const QRectF& rect, qreal radius, const QPalette& palette) {
  // Half a pixel in on each side, so the one-pixel edge stays inside rect and falls on whole
  // pixels.
  const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  // A 30-high widget passes 29 here, r is 28 high and a capsule's radius is 14.
  const qreal rad = radius < 0 ? r.height() / 2 : radius;
  QColor fill = palette.color(QPalette::Window);
  const bool dark = fill.lightnessF() < 0.5;
  fill = dark ? fill.lighter(125) : fill.lighter(104);
  fill.setAlphaF(0.92);
  QColor edge = palette.color(QPalette::WindowText);
  edge.setAlphaF(dark ? 0.18 : 0.12);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(r, rad, rad);
  // A soft shadow one point below, then the pane.
  QColor shadow(0, 0, 0, dark ? 70 : 22);
  p.fillPath(path.translated(0, 1), shadow);
  p.fillPath(path, fill);
  p.setPen(QPen(edge, 1));
  p.drawPath(path);
  p.restore();
}

void GlassPane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The bottom row is left free for the shadow, which paint draws one lower and would otherwise be
  // clipped.
  paint(p, QRectF(rect()).adjusted(0, 0, 0, -1), radius_, palette());
}
