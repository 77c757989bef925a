/*
 * Fills the frame white, then lays grey squares over it.
 */
#include "Forms/Checker.h"

#include <QPainter>

namespace Checker {

void paint(QPainter& painter, const QRectF& frame) {
  painter.save();
  painter.setClipRect(frame, Qt::IntersectClip);
  painter.fillRect(frame, Qt::white);
  const QColor grey = QColor::fromRgbF(0.85f, 0.85f, 0.85f);
  // Even rows put grey at x offsets 0, 16, 32; odd rows start one square in, at 8, 24, 40.
  for (int r = 0; r * side < frame.height(); ++r)
    for (int c = r % 2; c * side < frame.width(); c += 2)
      painter.fillRect(QRectF(frame.left() + c * side, frame.top() + r * side, side, side), grey);
  painter.restore();
}

} // namespace Checker
