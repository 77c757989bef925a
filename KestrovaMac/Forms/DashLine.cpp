/*
 * Paints a line style by cutting the path into separate pieces first and then stroking those with
 * an ordinary solid pen.
 */
#include "Forms/DashLine.h"

#include "KestrovaRender/SceneDash.h"

#include <QPainter>

QPainterPath DashLine::outline(const QRectF& frame) {
  QPainterPath p;
  p.moveTo(frame.left(), frame.center().y());
  p.lineTo(frame.right(), frame.center().y());
  return p;
}

void DashLine::stroke(QPainter& painter, const QPainterPath& path, const QColor& colour, double width) const {
  const std::vector<double> lengths(dash.begin(), dash.end());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // Flat caps end each piece exactly where it was cut, so gaps keep their length.
  painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawPath(SceneDash::apply(path, lengths));
  painter.restore();
}
