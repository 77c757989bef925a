#pragma once
// The checkerboard behind a see-through sample: 8-point squares from the top-left corner, white
// where row + column is odd, light grey where it is even, cut at the frame's edge.
#include <QRectF>

class QPainter;

namespace Checker {
inline constexpr double side = 8;
void paint(QPainter& painter, const QRectF& frame);
} // namespace Checker
