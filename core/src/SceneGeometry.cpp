/*
 * Collects points and boxes into bounds and finds where a line meets a box's edge, with attach
 * falling back on borderToward for diagonal neighbours.
 */
#include "SceneGeometry.h"

#include <algorithm>

namespace kestrova::scene {

void Bounds::add(Pt p) {
  // The first point sets all four sides; starting from zero would pull the origin into the result.
  if (empty_) {
    x0_ = x1_ = p.x;
    y0_ = y1_ = p.y;
    empty_ = false;
    return;
  }
  x0_ = std::min(x0_, p.x);
  y0_ = std::min(y0_, p.y);
  x1_ = std::max(x1_, p.x);
  y1_ = std::max(y1_, p.y);
}

void Bounds::add(const Box& b) {
  add(Pt{b.x, b.y});
  add(Pt{b.right(), b.bottom()});
}

Box Bounds::box() const { return empty_ ? Box{} : Box{x0_, y0_, x1_ - x0_, y1_ - y0_}; }

Pt borderToward(const Box& b, Pt p) {
  const Pt c = b.center();
  const Pt d = p - c;
  if (b.contains(p) || (d.x == 0 && d.y == 0)) return p;
  // The smaller of the two scale factors that reach a vertical or a horizontal side.
  double t = 1e300;
  if (d.x != 0) t = std::min(t, (b.w / 2) / std::abs(d.x));
  if (d.y != 0) t = std::min(t, (b.h / 2) / std::abs(d.y));
  return c + d * t;
}

Pt attach(const Box& b, Pt next) {
  // For a box at 0,0 of 100 by 50, next at 30,90 gives 30,50. Past a corner neither range test
  // holds.
  if (next.x >= b.x && next.x <= b.right()) {
    if (next.y < b.y) return {next.x, b.y};
    if (next.y > b.bottom()) return {next.x, b.bottom()};
  }
  if (next.y >= b.y && next.y <= b.bottom()) {
    if (next.x < b.x) return {b.x, next.y};
    if (next.x > b.right()) return {b.right(), next.y};
  }
  return borderToward(b, next);
}

double polylineLength(const std::vector<Pt>& points) {
  double sum = 0;
  for (size_t i = 1; i < points.size(); ++i) sum += length(points[i] - points[i - 1]);
  return sum;
}

} // namespace kestrova::scene
