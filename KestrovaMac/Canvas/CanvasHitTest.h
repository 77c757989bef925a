#pragma once
// The geometry rules of pointer input as plain functions: distances to segments, the eight resize
// handles, resizing by a handle, and a peer's colour.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace CanvasHit {

// How near, in view points, a press must come to a handle, bend or line.
inline constexpr double reach = 6;

struct Handle {
  const char* name;
  QPointF point;
};

// Distance from p to the segment a–b, the projection clamped to its ends; a zero-length segment
// measures to a.
double segmentDistance(QPointF p, QPointF a, QPointF b);
// The point of the segment a–b nearest to p.
QPointF nearestOnSegment(QPointF p, QPointF a, QPointF b);
// Index i of the segment points[i]–points[i + 1] nearest to p; the first on a tie, 0 below two points.
int nearestSegment(const QList<QPointF>& points, QPointF p);

// "nw", "n", "ne", "w", "e", "sw", "s", "se" on the rectangle's corners and edge midpoints.
std::array<Handle, 8> handles(const QRectF& r);
// The first handle within reach of p.
std::optional<QString> handleAt(const QRectF& r, QPointF p);
// The rectangle dragged by a handle by (dx, dy), kept at least 10 × 10 with the opposite edge in
// place, every value rounded.
QRectF resized(QRectF r, QStringView handle, double dx, double dy);

// A member's colour: the text after its first character read as hexadecimal. Eight digits are
// RRGGBBAA component by component; fewer are one number whose low 24 bits are RGB. Anything else
// is grey 0x888888.
QColor peerColor(QStringView text);

} // namespace CanvasHit
