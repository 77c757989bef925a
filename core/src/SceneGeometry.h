#pragma once
// Points and boxes in scene units (y down), and the few geometric rules that scenes and line
// routes share.
#include <cmath>
#include <vector>

namespace kestrova::scene {

struct Pt {
  double x = 0, y = 0;
  bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Pt& o) const { return !(*this == o); }
};
inline Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
inline Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline Pt operator*(Pt a, double k) { return {a.x * k, a.y * k}; }
inline double length(Pt a) { return std::hypot(a.x, a.y); }
// The unit vector of a (right when a is zero).
inline Pt unit(Pt a) {
  const double l = length(a);
  return l > 1e-9 ? Pt{a.x / l, a.y / l} : Pt{1, 0};
}
// a turned a quarter clockwise on screen.
inline Pt normal(Pt a) { return {-a.y, a.x}; }

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  Pt center() const { return {x + w / 2, y + h / 2}; }
  bool contains(Pt p) const { return p.x >= x && p.x <= right() && p.y >= y && p.y <= bottom(); }
  Box grown(double d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
  bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The smallest box holding both (an empty box of width and height below zero holds nothing).
class Bounds {
public:
  void add(Pt p);
  void add(const Box& b);
  bool empty() const { return empty_; }
  Box box() const;

private:
  bool empty_ = true;
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

// Where the ray from the box's centre towards p leaves the box (p itself when it is inside).
Pt borderToward(const Box& b, Pt p);
// Where a route's end leaves its box heading for `next`: straight up, down, left or right when
// `next` lies beside the box, else on the line towards the centre.
Pt attach(const Box& b, Pt next);
double polylineLength(const std::vector<Pt>& points);

} // namespace kestrova::scene
