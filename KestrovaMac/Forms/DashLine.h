#pragma once
// The face of a line style: one straight line across its frame at half its height, cut into the
// style's dashes. The lengths are in points whatever the stroke's width (the paint engine's own
// dashes scale with the pen).
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>

class QPainter;

class DashLine {
public:
  explicit DashLine(QList<double> dash) : dash(std::move(dash)) {}
  // The outline, the same for every pattern.
  static QPainterPath outline(const QRectF& frame);
  // Strokes the outline (or any path) with the pattern.
  void stroke(QPainter& painter, const QPainterPath& path, const QColor& colour, double width) const;

  QList<double> dash;
};
