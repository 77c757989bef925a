/*
 * Turns a press position into geometric answers: the nearest spot or segment of a polyline, the
 * resize handle under a point, and the rectangle that a handle drag gives. The segment functions
 * build on each other: nearestSegment compares segmentDistance values, which measure to
 * nearestOnSegment. No state is kept, so the caller chooses the units and must pass points and
 * rectangles in the same ones.
 */
#include "Canvas/CanvasHitTest.h"

#include "Canvas/CanvasViewport.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace CanvasHit {

QPointF nearestOnSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  // A segment without length would divide by zero below.
  if (length2 <= 0) return a;
  const double t = std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0);
  return a + ab * t;
}

double segmentDistance(QPointF p, QPointF a, QPointF b) {
  const QPointF d = p - nearestOnSegment(p, a, b);
  return std::hypot(d.x(), d.y());
}

int nearestSegment(const QList<QPointF>& points, QPointF p) {
  if (points.size() < 2) return 0;
  int best = 0;
  double bestDistance = segmentDistance(p, points[0], points[1]);
  for (int i = 1; i + 1 < points.size(); ++i) {
    const double d = segmentDistance(p, points[i], points[i + 1]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

std::array<Handle, 8> handles(const QRectF& r) {
  const double midX = r.center().x(), midY = r.center().y();
  return {{{"nw", {r.left(), r.top()}},
           {"n", {midX, r.top()}},
           {"ne", {r.right(), r.top()}},
           {"w", {r.left(), midY}},
           {"e", {r.right(), midY}},
           {"sw", {r.left(), r.bottom()}},
           {"s", {midX, r.bottom()}},
           {"se", {r.right(), r.bottom()}}}};
}

// Handles are tried in the order of handles(), not by distance: on a rectangle 10 wide, a press on
// the top edge 4 from the left gives "nw" although "n" is nearer.
std::optional<QString> handleAt(const QRectF& r, QPointF p) {
  for (const Handle& h : handles(r)) {
    const QPointF d = h.point - p;
    if (std::hypot(d.x(), d.y()) <= reach) return QString::fromLatin1(h.name);
  }
  return std::nullopt;
}

QRectF resized(QRectF r, QStringView handle, double dx, double dy) {
  double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  const bool west = handle.contains(u'w'), east = handle.contains(u'e');
  const bool north = handle.startsWith(u'n'), south = handle.startsWith(u's');
  if (west) {
    x += dx;
    w -= dx;
  }
  if (east) w += dx;
  if (north) {
    y += dy;
    h -= dy;
  }
  if (south) h += dy;
  // The moved edge gives way, not the opposite one: x 0, width 30 and "w" dragged by 25 give x 25,
  // width 5, then x 20, width 10, with the right edge still at 30.
  if (w < 10) {
    if (west) x -= 10 - w;
    w = 10;
  }
  if (h < 10) {
    if (north) y -= 10 - h;
    h = 10;
  }
  using CanvasViewport::whole;
  return {whole(x), whole(y), whole(w), whole(h)};
}

QColor peerColor(QStringView text) {
  const QColor grey(0x88, 0x88, 0x88);
  if (text.isEmpty()) return grey;
  const QStringView rest = text.mid(1);
  if (rest.isEmpty() || rest.size() > 8) return grey;
  bool ok = false;
  const quint32 n = rest.toUInt(&ok, 16);
  // toUInt also accepts forms such as surrounding spaces, so each character must itself be a hex
  // digit; non-ASCII ones are mapped to 0, which fails the test.
  for (QChar c : rest)
    if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0)) ok = false;
  if (!ok) return grey;
  if (rest.size() == 8) return QColor(int(n >> 24 & 0xff), int(n >> 16 & 0xff), int(n >> 8 & 0xff), int(n & 0xff));
  // Short texts are not widened: "#f80" is the number 0x000f80 and gives red 0, green 15, blue
  // 128.
  return QColor(int(n >> 16 & 0xff), int(n >> 8 & 0xff), int(n & 0xff));
}

} // namespace CanvasHit
