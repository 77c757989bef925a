/*
 * Paints one static picture that is worked out again from the widget's rectangle and palette at
 * each paint, so nothing is cached between paints. The layers go from back to front: shadow,
 * panel, grid, relation lines, then the tables with their header and row bars. Horizontal places
 * are shares of the panel's width, while vertical places and heights are fixed pixels.
 */
#include "Account/SignInScene.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

SignInScene::SignInScene(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumHeight(300);
  setAccessibleName(QString()); // decoration only
}

void SignInScene::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
  // The margins leave room for the shadow: its widest shape reaches 16 px past the sides and 12 +
  // 16 = 28 px below, inside the 22 and 34 kept here.
  const QRectF panel = QRectF(rect()).adjusted(22, 4, -22, -34);
  // The shadow: a few widening strokes below the panel.
  for (int i = 8; i > 0; --i) {
    // The eight faint fills overlap, so their alpha adds up near the panel and fades outwards.
    QPainterPath shade;
    shade.addRoundedRect(panel.translated(0, 12).adjusted(-i * 2, -i * 2, i * 2, i * 2), 20 + i * 2, 20 + i * 2);
    p.fillPath(shade, QColor::fromRgbF(0.12f, 0.37f, 0.84f, 0.018f));
  }
  QPainterPath clip;
  clip.addRoundedRect(panel, 20, 20);
  p.fillPath(clip, dark ? QColor(24, 34, 54) : QColor(250, 252, 255));
  // Set only after the shadow, which lies outside this path; from here on the grid is cut at the
  // rounded corners.
  p.setClipPath(clip);

  // A faint grid, as on the canvas.
  p.setPen(QPen(dark ? QColor(255, 255, 255, 14) : QColor(30, 80, 160, 18), 1));
  for (qreal x = panel.left(); x < panel.right(); x += 24) p.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
  for (qreal y = panel.top(); y < panel.bottom(); y += 24) p.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));

  struct Table {
    QRectF box;
    QColor head;
  };
  const qreal w = panel.width();
  const qreal top = panel.top();
  const Table tables[] = {
      {QRectF(panel.left() + w * 0.07, top + 26, w * 0.24, 120), QColor(64, 132, 244)},
      {QRectF(panel.left() + w * 0.40, top + 70, w * 0.22, 100), QColor(52, 199, 140)},
      {QRectF(panel.left() + w * 0.70, top + 22, w * 0.23, 134), QColor(244, 156, 64)},
  };
  // Relations first, under the tables.
  p.setPen(QPen(dark ? QColor(150, 170, 210) : QColor(90, 110, 150), 1.6));
  p.drawLine(QPointF(tables[0].box.right(), tables[0].box.top() + 60), QPointF(tables[1].box.left(), tables[1].box.top() + 30));
  p.drawLine(QPointF(tables[1].box.right(), tables[1].box.top() + 50), QPointF(tables[2].box.left(), tables[2].box.top() + 90));
  for (const Table& t : tables) {
    QPainterPath body;
    body.addRoundedRect(t.box, 8, 8);
    p.fillPath(body, dark ? QColor(36, 48, 72) : Qt::white);
    p.setPen(QPen(t.head.darker(dark ? 100 : 115), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    QPainterPath head;
    head.addRoundedRect(QRectF(t.box.topLeft(), QSizeF(t.box.width(), 24)), 8, 8);
    p.fillPath(head, t.head);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor(255, 255, 255, 40) : QColor(20, 40, 80, 36));
    // Bars start 12 px under the 24 px header. A box 120 high gets five, at 36, 54, 72, 90 and
    // 108. The width is 0.45 of the box plus up to 0.3.
    for (qreal y = t.box.top() + 36; y < t.box.bottom() - 10; y += 18)
      p.drawRoundedRect(QRectF(t.box.left() + 10, y, t.box.width() * (0.45 + std::fmod(y, 3.0) / 10), 7), 3, 3);
  }
}
