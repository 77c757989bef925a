/*
 * Shrinks a frame to at most the free area's size, then clamps its corner into the area.
 */
#include "App/WindowFit.h"

#include <algorithm>

QRect fittedFrame(const QRect& frame, const QRect& free) {
  if (free.isEmpty() || free.contains(frame)) return frame;
  QRect out(frame.topLeft(), frame.size().boundedTo(free.size()));
  // QRect::right() is left + width - 1, so the + 1 lets the edges touch exactly.
  out.moveLeft(std::clamp(out.left(), free.left(), free.right() - out.width() + 1));
  out.moveTop(std::clamp(out.top(), free.top(), free.bottom() - out.height() + 1));
  return out;
}
