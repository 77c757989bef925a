// Orthogonal line routes: a shortest path with few bends on a grid around the boxes, each line
// paying for running along another so that parallel runs keep apart.
#include "Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <queue>
#include <tuple>

namespace kestrova::layout {
namespace {

// Routes the links one after another over a shared grid of cells. route first picks the sides and
// spreads the ends of the links along them, since a port depends on the other ends on its side;
// only then does Grid search a path between the cells outside the two ports. A path found is
// marked, and the counts make later links pay for running along or across it, so the order of the
// links affects the result. The cells then become points, joined squarely to the ports and freed
// of needless ones.
constexpr double kStep = 20;    // grid spacing: parallel runs end up at least this far apart
constexpr double kClear = 11;   // routes keep this far from boxes
// Costs are in the same units as length, so a bend weighs as much as a detour of two steps.
constexpr double kBend = 2 * kStep;
constexpr double kAlong = 2 * kStep; // running on a track another line already runs on
constexpr double kAcross = kStep / 2;

// The numbers double as directions: (d + 2) % 4 is the opposite one, and odd values are level. The
// tables below must keep this order.
enum Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };
const int kDx[4] = {0, 1, 0, -1}; // by direction: up, right, down, left (as the sides)
const int kDy[4] = {-1, 0, 1, 0};

// Floor rather than a plain cast, so that coordinates below zero round the same way: -5 is in cell
// -1, not 0.
long cellOf(double v) { return static_cast<long>(std::floor(v / kStep)); }

struct End {
  size_t link;
  bool head; // the link's `to` end
  size_t box;
  int side;
  double other; // the far end's centre along this side, for ordering the ends
  Pt port;
};

class Grid {
public:
  Grid(const std::vector<Box>& boxes, const std::vector<bool>& open) {
    const Box b = boundsOf(boxes);
    // Twelve cells are added on every side, so that lines can pass round the outermost boxes.
    x0_ = cellOf(b.x) - 12;
    y0_ = cellOf(b.y) - 12;
    cols_ = cellOf(b.right()) + 12 - x0_ + 1;
    rows_ = cellOf(b.bottom()) + 12 - y0_ + 1;
    blocked_.assign(static_cast<size_t>(cols_ * rows_), 0);
    use_.assign(static_cast<size_t>(cols_ * rows_) * 2, 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (open[i]) continue;
      const Box& o = boxes[i];
      for (long cy = std::max(y0_, cellOf(o.y - kClear)); cy <= std::min(y0_ + rows_ - 1, cellOf(o.bottom() + kClear) + 1); ++cy)
        for (long cx = std::max(x0_, cellOf(o.x - kClear)); cx <= std::min(x0_ + cols_ - 1, cellOf(o.right() + kClear) + 1); ++cx) {
          const double px = static_cast<double>(cx) * kStep, py = static_cast<double>(cy) * kStep;
          // A point exactly kClear away stays free, which agrees with the rounding in outside(). A
          // box from 0 to 100 blocks the columns at 0 to 100 and leaves -20 and 120 open.
          if (px > o.x - kClear && px < o.right() + kClear && py > o.y - kClear && py < o.bottom() + kClear)
            blocked_[index(cx, cy)] = 1;
        }
    }
    score_.assign(static_cast<size_t>(cols_ * rows_) * 4, 0);
    stamp_.assign(static_cast<size_t>(cols_ * rows_) * 4, 0);
    from_.assign(static_cast<size_t>(cols_ * rows_) * 4, -1);
  }

  bool inside(long cx, long cy) const { return cx >= x0_ && cy >= y0_ && cx < x0_ + cols_ && cy < y0_ + rows_; }
  size_t index(long cx, long cy) const { return static_cast<size_t>((cy - y0_) * cols_ + (cx - x0_)); }

  // Cells from (sx, sy) leaving in direction `out` to (tx, ty) arriving in direction `in`, within
  // `window` (cells); empty when there is no way.
  std::vector<std::pair<long, long>> path(long sx, long sy, int out, long tx, long ty, int in, long wx0, long wy0,
                                          long wx1, long wy1) {
    // A score counts only if its stamp equals this round, so the arrays need no clearing between
    // searches. The stamps start at 0 and the first round is 1.
    ++round_;
    using Item = std::tuple<double, std::uint64_t, long>; // f, order, state
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    std::uint64_t order = 0;
    // A step costs at least kStep, so this distance never exceeds the real cost and the search can
    // stop once f reaches the best total.
    const auto h = [&](long cx, long cy) { return kStep * static_cast<double>(std::labs(cx - tx) + std::labs(cy - ty)); };
    const auto state = [&](long cx, long cy, int d) { return static_cast<long>(index(cx, cy)) * 4 + d; };
    const long start = state(sx, sy, out);
    score_[start] = 0;
    stamp_[start] = round_;
    from_[start] = -1;
    open.push({h(sx, sy), order++, start});
    long goal = -1;
    double best = 1e300;
    while (!open.empty()) {
      const auto [f, o, s] = open.top();
      open.pop();
      if (f >= best) break;
      const double g = score_[s];
      // A cheaper way to this state was found after the entry was queued, and that way has an
      // entry of its own.
      if (f > g + h(cx(s), cy(s)) + 1e-9) continue; // stale
      const long x = cx(s), y = cy(s);
      const int d = static_cast<int>(s % 4);
      if (x == tx && y == ty) {
        // Arriving from the wrong direction costs one more bend at the port, so the first arrival
        // need not be the best and the search goes on.
        const double total = g + (d == in ? 0 : kBend);
        if (total < best) {
          best = total;
          goal = s;
        }
        continue;
      }
      for (int nd = 0; nd < 4; ++nd) {
        if (nd == (d + 2) % 4) continue;
        const long nx = x + kDx[nd], ny = y + kDy[nd];
        if (nx < wx0 || ny < wy0 || nx > wx1 || ny > wy1 || !inside(nx, ny)) continue;
        const size_t cell = index(nx, ny);
        // The target cell may be entered even when it lies in another box's margin; otherwise
        // close neighbours could not be joined.
        if (blocked_[cell] && !(nx == tx && ny == ty)) continue;
        const int axis = nd % 2; // 0 upright, 1 level
        // A free step straight on costs 20 and one with a turn 60. Straight on along one other
        // line's run costs 20 + 40 = 60, across it 20 + 10 = 30.
        const double cost = kStep + (nd == d ? 0 : kBend) + kAlong * use_[cell * 2 + axis] + kAcross * use_[cell * 2 + 1 - axis];
        const long ns = static_cast<long>(cell) * 4 + nd;
        const double ng = g + cost;
        if (stamp_[ns] == round_ && score_[ns] <= ng) continue;
        stamp_[ns] = round_;
        score_[ns] = ng;
        from_[ns] = s;
        open.push({ng + h(nx, ny), order++, ns});
      }
    }
    std::vector<std::pair<long, long>> cells;
    // from_ is -1 at the start state, which ends the walk back; with no goal found the loop does
    // not run and the list stays empty.
    for (long s = goal; s >= 0; s = from_[s]) cells.push_back({cx(s), cy(s)});
    std::reverse(cells.begin(), cells.end());
    return cells;
  }

  void mark(const std::vector<std::pair<long, long>>& cells) {
    // Counts a cell by the direction it was entered in, just as path() charges for it; the first
    // cell is not entered and so not counted.
    for (size_t i = 1; i < cells.size(); ++i) {
      const int axis = cells[i].second == cells[i - 1].second ? 1 : 0;
      use_[index(cells[i].first, cells[i].second) * 2 + axis] += 1;
    }
  }

  long x0() const { return x0_; }
  long y0() const { return y0_; }
  long x1() const { return x0_ + cols_ - 1; }
  long y1() const { return y0_ + rows_ - 1; }

private:
  long cx(long s) const { return static_cast<long>(s / 4) % cols_ + x0_; }
  long cy(long s) const { return static_cast<long>(s / 4) / cols_ + y0_; }

  long x0_ = 0, y0_ = 0, cols_ = 0, rows_ = 0;
  std::vector<std::uint8_t> blocked_;
  // Two counts for a cell: upright runs, then level ones.
  std::vector<std::uint16_t> use_;
  std::vector<double> score_;
  std::vector<std::uint32_t> stamp_;
  // The state before this one, with four states to a cell, one for each direction of arrival.
  std::vector<long> from_;
  std::uint32_t round_ = 0;
};

// The side of `a` that faces `b`: top or bottom when they are further apart upright than level.
int facingSide(const Box& a, const Box& b) {
  // A gap is negative where the boxes overlap on that axis, and the larger one decides. With 20
  // upright and 50 level the line leaves from the right or left side.
  const double gapY = std::max(b.y - a.bottom(), a.y - b.bottom());
  const double gapX = std::max(b.x - a.right(), a.x - b.right());
  if (gapY >= gapX) return b.center().y > a.center().y ? Bottom : Top;
  return b.center().x > a.center().x ? Right : Left;
}

// Points without repeats or middle points of straight runs.
std::vector<Pt> simplified(const std::vector<Pt>& in) {
  std::vector<Pt> out;
  for (const Pt& p : in) {
    if (!out.empty() && out.back() == p) continue;
    if (out.size() >= 2) {
      const Pt& a = out[out.size() - 2];
      const Pt& b = out.back();
      // Three points in line need only the outer two, so the middle one goes before the new one is
      // added.
      if ((a.x == b.x && b.x == p.x) || (a.y == b.y && b.y == p.y)) out.pop_back();
    }
    out.push_back(p);
  }
  return out;
}

// A stored route needs a point between its ends, or the scene draws it as it likes.
std::vector<Pt> withMiddle(std::vector<Pt> points) {
  if (points.size() == 2)
    points.insert(points.begin() + 1, Pt{std::round((points[0].x + points[1].x) / 2), std::round((points[0].y + points[1].y) / 2)});
  return points;
}

// The loop of a line from a box to itself, over its top-right corner; later loops wider.
std::vector<Pt> loop(const Box& a, int nth) {
  const double d = 24 + 12.0 * nth;
  // The caps keep both ends on the side of a small box: at height 60 the line leaves 18 below the
  // top, at height 30 only 10.
  const double y0 = std::round(a.y + std::min(18.0, a.h / 3)), x3 = std::round(a.right() - std::min(24.0 + 8.0 * nth, a.w / 2));
  return {{a.right(), y0}, {a.right() + d, y0}, {a.right() + d, a.y - d}, {x3, a.y - d}, {x3, a.y}};
}

// Grid places along one side for `count` ends, spread evenly.
std::vector<double> spread(double lo, double hi, size_t count) {
  std::vector<double> slots;
  // Slots are grid lines at least 6 from the corners. A side from 0 to 100 has 20, 40, 60 and 80:
  // one end takes 60, two take 40 and 80. More ends than slots share them.
  for (long c = cellOf(lo + 6) + 1; static_cast<double>(c) * kStep <= hi - 6; ++c) slots.push_back(static_cast<double>(c) * kStep);
  std::vector<double> out;
  for (size_t i = 0; i < count; ++i) {
    if (slots.empty()) out.push_back(std::round((lo + hi) / 2));
    else out.push_back(slots[std::min(slots.size() - 1, static_cast<size_t>((static_cast<double>(i) + 0.5) * static_cast<double>(slots.size()) / static_cast<double>(count)))]);
  }
  return out;
}

// The first grid point outside the box's margin, straight out from the port.
std::pair<long, long> outside(const Box& b, int side, Pt port) {
  switch (side) {
  case Top: return {cellOf(port.x + 0.5), static_cast<long>(std::floor((b.y - kClear) / kStep))};
  case Bottom: return {cellOf(port.x + 0.5), static_cast<long>(std::ceil((b.bottom() + kClear) / kStep))};
  case Left: return {static_cast<long>(std::floor((b.x - kClear) / kStep)), cellOf(port.y + 0.5)};
  default: return {static_cast<long>(std::ceil((b.right() + kClear) / kStep)), cellOf(port.y + 0.5)};
  }
}

Pt at(std::pair<long, long> c) { return {static_cast<double>(c.first) * kStep, static_cast<double>(c.second) * kStep}; }

} // namespace

std::vector<std::vector<Pt>> route(const std::vector<Box>& boxes, const std::vector<bool>& open, const std::vector<Link>& links) {
  std::vector<std::vector<Pt>> out(links.size());
  if (boxes.empty()) return out;
  Grid grid(boxes, open);

  // Ends by box and side, in the order of what lies beyond them.
  std::vector<End> ends;
  std::map<size_t, int> loops;
  for (size_t i = 0; i < links.size(); ++i) {
    const Link& l = links[i];
    if (l.from >= boxes.size() || l.to >= boxes.size()) continue;
    if (l.from == l.to) {
      out[i] = loop(boxes[l.from], loops[l.from]++);
      continue;
    }
    const Box &a = boxes[l.from], &b = boxes[l.to];
    const int sa = facingSide(a, b);
    // Taken as the opposite of sa, not asked of facingSide again, which would answer Top for both
    // boxes when their centres coincide.
    const int sb = (sa + 2) % 4;
    ends.push_back({i, false, l.from, sa, sa % 2 ? b.center().y : b.center().x, {}});
    ends.push_back({i, true, l.to, sb, sb % 2 ? a.center().y : a.center().x, {}});
  }
  std::map<std::pair<size_t, int>, std::vector<size_t>> bySide;
  for (size_t k = 0; k < ends.size(); ++k) bySide[{ends[k].box, ends[k].side}].push_back(k);
  for (auto& [key, list] : bySide) {
    // Ends in the order of their far boxes keep lines from crossing right at the side; equal ones
    // stay in link order.
    std::stable_sort(list.begin(), list.end(), [&](size_t p, size_t q) { return ends[p].other < ends[q].other; });
    const Box& b = boxes[key.first];
    const int side = key.second;
    const bool level = side == Top || side == Bottom;
    const std::vector<double> along = level ? spread(b.x, b.right(), list.size()) : spread(b.y, b.bottom(), list.size());
    for (size_t k = 0; k < list.size(); ++k) {
      End& e = ends[list[k]];
      const double edge = side == Top ? b.y : side == Bottom ? b.bottom() : side == Left ? b.x : b.right();
      e.port = level ? Pt{along[k], std::round(edge)} : Pt{std::round(edge), along[k]};
    }
  }
  std::vector<const End*> tail(links.size(), nullptr), head(links.size(), nullptr);
  // Pointers into `ends`, so nothing may be added to it from here on.
  for (const End& e : ends) (e.head ? head : tail)[e.link] = &e;

  for (size_t i = 0; i < links.size(); ++i) {
    if (!tail[i] || !head[i]) continue;
    const End &s = *tail[i], &t = *head[i];
    const auto cs = outside(boxes[s.box], s.side, s.port), ct = outside(boxes[t.box], t.side, t.port);
    const int inward = (t.side + 2) % 4;
    std::vector<std::pair<long, long>> cells;
    // A narrow window around the two ends is tried first, as it keeps the search small; the last
    // one is bounded by the grid itself.
    for (long grow : {8L, 40L, 1L << 20}) {
      cells = grid.path(cs.first, cs.second, s.side, ct.first, ct.second, inward, std::min(cs.first, ct.first) - grow,
                        std::min(cs.second, ct.second) - grow, std::max(cs.first, ct.first) + grow,
                        std::max(cs.second, ct.second) + grow);
      if (!cells.empty()) break;
    }
    std::vector<Pt> points{s.port};
    if (cells.empty()) {
      // No way round: a plain elbow.
      points.push_back(at(cs));
      points.push_back({at(cs).x, at(ct).y});
      points.push_back(at(ct));
    } else {
      grid.mark(cells);
      // The port and its grid point may be off by a fraction of a step across: meet it squarely.
      const Pt first = at(cells.front());
      // On a side too short for a slot the port is at its middle: with port x = 47 the grid point
      // is at 40, and a corner at x = 47 keeps both segments at right angles.
      if (s.side % 2 == 0 && first.x != s.port.x) points.push_back({s.port.x, first.y});
      if (s.side % 2 == 1 && first.y != s.port.y) points.push_back({first.x, s.port.y});
      for (const auto& c : cells) points.push_back(at(c));
      const Pt last = at(cells.back());
      if (t.side % 2 == 0 && last.x != t.port.x) points.push_back({t.port.x, last.y});
      if (t.side % 2 == 1 && last.y != t.port.y) points.push_back({last.x, t.port.y});
    }
    points.push_back(t.port);
    // The middle point goes in last, since simplified would take it out again as part of a
    // straight run.
    out[i] = withMiddle(simplified(points));
  }
  return out;
}

int crossings(const std::vector<std::vector<Pt>>& routes) {
  struct Seg {
    Pt a, b;
    size_t route;
  };
  std::vector<Seg> level, upright;
  for (size_t r = 0; r < routes.size(); ++r)
    for (size_t i = 1; i < routes[r].size(); ++i) {
      Pt a = routes[r][i - 1], b = routes[r][i];
      // Stored from left to right or from top to bottom, so the test below can compare plain
      // ranges.
      if (a.y == b.y) level.push_back({{std::min(a.x, b.x), a.y}, {std::max(a.x, b.x), a.y}, r});
      else if (a.x == b.x) upright.push_back({{a.x, std::min(a.y, b.y)}, {a.x, std::max(a.y, b.y)}, r});
    }
  int count = 0;
  for (const Seg& h : level)
    for (const Seg& v : upright)
      if (h.route != v.route && v.a.x > h.a.x && v.a.x < h.b.x && h.a.y > v.a.y && h.a.y < v.b.y) ++count;
  return count;
}

int segmentsThroughBoxes(const std::vector<Box>& boxes, const std::vector<bool>& open, const std::vector<Link>& links,
                         const std::vector<std::vector<Pt>>& routes) {
  int count = 0;
  for (size_t r = 0; r < routes.size() && r < links.size(); ++r)
    for (size_t i = 1; i < routes[r].size(); ++i) {
      const Pt a = routes[r][i - 1], b = routes[r][i];
      const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
      // Counts pairs of segment and box, so one segment through two boxes adds two.
      for (size_t k = 0; k < boxes.size(); ++k) {
        if (open[k]) continue;
        const Box& o = boxes[k];
        // Through the inside: the segment's span meets the open inside of the box.
        if (x1 > o.x && x0 < o.right() && y1 > o.y && y0 < o.bottom() &&
            (x0 == x1 ? (x0 > o.x && x0 < o.right()) : (y0 > o.y && y0 < o.bottom())))
          ++count;
      }
    }
  return count;
}

int overlaps(const std::vector<Box>& boxes, const std::vector<bool>& open) {
  std::vector<size_t> order;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (!open[i]) order.push_back(i);
  // Sorted by left edge, so the inner loop can stop at the first box that starts at or past the
  // right edge of box i: those after it start no further left.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxes[a].x < boxes[b].x; });
  int count = 0;
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size() && boxes[order[j]].x < boxes[order[i]].right(); ++j)
      if (overlap(boxes[order[i]], boxes[order[j]])) ++count;
  return count;
}

} // namespace kestrova::layout
