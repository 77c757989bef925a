/*
 * Cuts a path into the separate dashes of a pattern, working on straight edges only. apply()
 * cleans up the pattern, flattens the path into polygons and decides whether dashing is
 * worthwhile. Dasher then walks one polygon at a time, carrying the unfinished dash or gap from
 * edge to edge so that dashes bend round corners.
 */
#include "KestrovaRender/SceneDash.h"

#include <QLineF>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>

namespace {

// Curves are flattened finely enough to stay smooth when the canvas zooms in.
constexpr double flattening = 64;

class Dasher {
public:
  Dasher(const std::vector<double>& pattern, QPainterPath& out) : pattern_(pattern), out_(out) {}

  void run(const QPolygonF& poly) {
    index_ = 0;
    remaining_ = pattern_[0];
    on_ = true;
    started_ = false;
    start_ = poly.first();
    for (qsizetype i = 1; i < poly.size(); ++i) segment(poly[i - 1], poly[i]);
  }

private:
  void segment(QPointF p, QPointF q) {
    const double length = QLineF(p, q).length();
    double at = 0;
    // With pattern 4, 2 and an edge of 10, the cuts fall at 4 and 6, and the dash from 6 reaches
    // the end. The comparison is strict, so that dash is closed on the next edge with nothing
    // remaining.
    while (length - at > remaining_) {
      at += remaining_;
      const QPointF r = p + (q - p) * (at / length);
      if (on_) {
        if (remaining_ > 0 || started_) draw(r);
        started_ = false;
      } else {
        start_ = r;
      }
      index_ = (index_ + 1) % pattern_.size();
      remaining_ = pattern_[index_];
      on_ = !on_;
    }
    remaining_ -= length - at;
    if (on_ && length > at) draw(q);
  }

  void draw(QPointF to) {
    // The move waits for the first line, so gaps leave no empty subpaths.
    if (!started_) {
      out_.moveTo(start_);
      started_ = true;
    }
    out_.lineTo(to);
  }

  const std::vector<double>& pattern_;
  QPainterPath& out_;
  std::size_t index_ = 0;
  double remaining_ = 0;
  bool on_ = true;
  bool started_ = false;
  QPointF start_;
};

double length(const QPolygonF& poly) {
  double sum = 0;
  for (qsizetype i = 1; i < poly.size(); ++i) sum += QLineF(poly[i - 1], poly[i]).length();
  return sum;
}

} // namespace

namespace SceneDash {

QPainterPath apply(const QPainterPath& path, const std::vector<double>& lengths) {
  std::vector<double> pattern;
  double period = 0;
  for (const double l : lengths) {
    pattern.push_back(std::max(l, 0.0));
    period += pattern.back();
  }
  // Written as a negation so that a NaN period also returns the path.
  if (!(period > 0)) return path;
  if (pattern.size() % 2 != 0) {
    pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    period *= 2;
  }

  const QTransform back = QTransform::fromScale(1 / flattening, 1 / flattening);
  // Flattening at 64 times the size makes the curve error 64 times smaller once scaled back.
  QList<QPolygonF> polys = path.toSubpathPolygons(QTransform::fromScale(flattening, flattening));
  double total = 0;
  for (QPolygonF& poly : polys) {
    poly = back.map(poly);
    total += length(poly);
  }
  // A length of 600 with pattern 4, 2 gives 600 / 6 * 2 = 200 pieces, gaps included.
  if (total / period * double(pattern.size()) > pieceLimit) return path;

  QPainterPath out;
  out.setFillRule(path.fillRule());
  // Every dash a move and a line (more at corners): grown one by one, the elements would be
  // copied again and again.
  qsizetype corners = 0;
  for (const QPolygonF& poly : polys) corners += poly.size();
  out.reserve(int(std::min(pieceLimit * 2, 2 * (total / period + double(polys.size())) * double(pattern.size()) / 2)) +
              int(corners));
  Dasher dasher(pattern, out);
  for (const QPolygonF& poly : polys) {
    if (poly.size() < 2) continue;
    if (pattern[0] >= length(poly)) {
      out.addPolygon(poly);
      if (poly.isClosed()) out.closeSubpath();
      continue;
    }
    dasher.run(poly);
  }
  return out;
}

} // namespace SceneDash
