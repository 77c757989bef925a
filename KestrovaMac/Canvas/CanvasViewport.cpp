/*
 * Converts between scene and view coordinates and computes the viewports for fitting, zooming and
 * a changed scene box. The two conversions are inverses of each other, so a viewport must have a
 * nonzero scale before toScene is used. Every function returns a new value and leaves storing it
 * to the caller.
 */
#include "Canvas/CanvasViewport.h"

#include <algorithm>
#include <cmath>

namespace CanvasViewport {

QPointF toView(QPointF p, const Viewport& v, const QRectF& box) {
  return {(p.x() - box.left()) * v.scale + v.tx, (p.y() - box.top()) * v.scale + v.ty};
}

QPointF toScene(QPointF p, const Viewport& v, const QRectF& box) {
  return {(p.x() - v.tx) / v.scale + box.left(), (p.y() - v.ty) / v.scale + box.top()};
}

QRectF toView(const QRectF& r, const Viewport& v, const QRectF& box) {
  return {toView(r.topLeft(), v, box), QSizeF(r.width() * v.scale, r.height() * v.scale)};
}

QRectF seen(const QRectF& bounds, const QMarginsF& o) {
  const QRectF inner(bounds.left() + o.left(), bounds.top() + o.top(), bounds.width() - o.left() - o.right(),
                     bounds.height() - o.top() - o.bottom());
  if (inner.width() <= 20 || inner.height() <= 20) return bounds;
  return inner;
}

Viewport fit(const QRectF& seen, const QRectF& box, bool hasShapes) {
  if (!hasShapes) return {1, seen.left() + 20, seen.top() + 20};
  const auto usable = [](double side) { return std::isfinite(side) && side > 0; };
  const bool w = usable(box.width()), h = usable(box.height());
  double scale = 1;
  // The tighter side decides: a 1000 × 500 box in an 800 × 600 area gives 0.95 × min(1.2, 0.8) =
  // 0.76, which leaves 20 points free on the left and right.
  if (w && h) scale = 0.95 * std::min(seen.height() / box.height(), seen.width() / box.width());
  else if (w) scale = 0.95 * seen.width() / box.width();
  else if (h) scale = 0.95 * seen.height() / box.height();
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  const double bw = w ? box.width() : 0, bh = h ? box.height() : 0;
  Viewport v{scale, seen.left() + (seen.width() - bw * scale) / 2, seen.top() + (seen.height() - bh * scale) / 2};
  // Extreme sizes can overflow the offsets even when the scale is finite.
  if (!std::isfinite(v.tx) || !std::isfinite(v.ty)) v = {1, seen.left() + 20, seen.top() + 20};
  return v;
}

Viewport zoomAbout(const Viewport& v, double factor, QPointF p) {
  if (!std::isfinite(factor) || factor <= 0 || !std::isfinite(p.x()) || !std::isfinite(p.y())) return v;
  if (!std::isfinite(v.scale) || v.scale <= 0) return v;
  const double s = std::min(std::max(v.scale * factor, minScale), maxScale);
  // Uses the ratio of the clamped scale, so zooming on at a limit does not shift the view. From
  // scale 1 and tx 0, doubling about x 100 gives tx -100, and scene offset 100 stays under the
  // pointer.
  return {s, p.x() - (p.x() - v.tx) * s / v.scale, p.y() - (p.y() - v.ty) * s / v.scale};
}

Viewport carried(const Viewport& v, const QRectF& before, const QRectF& after) {
  const Viewport moved{v.scale, v.tx + (after.left() - before.left()) * v.scale, v.ty + (after.top() - before.top()) * v.scale};
  return std::isfinite(moved.tx) && std::isfinite(moved.ty) ? moved : v;
}

// One line step gives e^0.06, about 1.062; being exponential, opposite steps cancel out.
double wheelFactor(double delta, bool precise) { return std::exp((precise ? delta : delta * 40) * 0.0015); }

} // namespace CanvasViewport
