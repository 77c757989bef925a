/*
 * Turns a drag and its offset into canvas edits. The step function works from the geometry stored
 * in the drag and changes nothing itself, so d has to be the whole offset from that geometry, not
 * the last movement. Each edit is a name with a JSON argument list; most kinds answer the same
 * edit twice, while a message drag answers two different ones.
 */
#include "Canvas/CanvasDrag.h"

#include "Canvas/CanvasHitTest.h"
#include "Canvas/CanvasViewport.h"

#include <cmath>

using CanvasViewport::whole;

namespace CanvasDrag {

nlohmann::json pairs(const QList<QPointF>& points) {
  nlohmann::json out = nlohmann::json::array();
  for (const QPointF& p : points) out.push_back({p.x(), p.y()});
  return out;
}

namespace {

nlohmann::json idList(const QStringList& ids) {
  nlohmann::json out = nlohmann::json::array();
  for (const QString& id : ids) out.push_back(id.toStdString());
  return out;
}

// Dividing by the scale makes the tolerance smaller in scene units as the scale grows. The point
// ahead is tested against the already snapped position, so it has the last word on each axis.
QPointF snapBend(const Drag& drag, QPointF q, double scale) {
  const double tolerance = CanvasHit::reach / scale;
  const auto snapTo = [&](QPointF other) {
    if (std::abs(q.x() - other.x()) <= tolerance) q.setX(other.x());
    if (std::abs(q.y() - other.y()) <= tolerance) q.setY(other.y());
  };
  if (drag.index > 0) snapTo(drag.points[drag.index - 1]);
  if (drag.index + 1 < drag.points.size()) snapTo(drag.points[drag.index + 1]);
  return {whole(q.x()), whole(q.y())};
}

QPointF captionOrigin(const Drag& drag, QPointF d, bool option) {
  const double w = drag.frame.width(), h = drag.frame.height();
  const QPointF c = drag.frame.center() + d;
  // Free placement: the caption follows the pointer's offset without looking for a line.
  if (option || drag.points.size() < 2) return {whole(c.x() - w / 2), whole(c.y() - h / 2)};
  const int k = CanvasHit::nearestSegment(drag.points, c);
  const QPointF a = drag.points[k], b = drag.points[k + 1];
  const QPointF q = CanvasHit::nearestOnSegment(c, a, b);
  // On a steep segment the caption goes beside the line, 3 units off, on the side its centre is
  // on: with q.x 40, c.x 50 it starts at 43.
  if (std::abs(b.y() - a.y()) > std::abs(b.x() - a.x())) {
    const double x = q.x() <= c.x() ? q.x() + 3 : q.x() - 3 - w;
    return {whole(x), whole(q.y() - h / 2)};
  }
  // Otherwise it goes below or above: with q.y 100, c.y 90 and h 10 it starts at 87 and ends 3
  // units above the line.
  const double y = q.y() < c.y() ? q.y() + 3 : q.y() - 3 - h;
  return {whole(q.x() - w / 2), whole(y)};
}

} // namespace

Step step(const Drag& drag, QPointF d, double scale, bool shift, bool option) {
  const std::string id = drag.id.toStdString();
  switch (drag.kind) {
  case Drag::Move: {
    double dx = d.x(), dy = d.y();
    // Shift keeps the larger axis; on a tie the vertical one stays.
    if (shift) {
      if (std::abs(dy) < std::abs(dx)) dy = 0;
      else dx = 0;
    }
    const CanvasEdit edit{QStringLiteral("move"), {idList(drag.ids), {dx, dy}}};
    return {edit, edit};
  }
  case Drag::Resize: {
    const QRectF r = CanvasHit::resized(drag.frame, drag.handle, d.x(), d.y());
    const CanvasEdit edit{QStringLiteral("resize"),
                          {id, {{"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}}}};
    return {edit, edit};
  }
  case Drag::Bend: {
    // A bend index outside the points answers an empty step.
    if (drag.index < 0 || drag.index >= drag.points.size()) return {};
    QList<QPointF> points = drag.points;
    points[drag.index] = snapBend(drag, drag.points[drag.index] + d, scale);
    const CanvasEdit edit{QStringLiteral("bends"), {id, pairs(points)}};
    return {edit, edit};
  }
  case Drag::Caption: {
    const QPointF origin = captionOrigin(drag, d, option);
    const CanvasEdit edit{QStringLiteral("caption"), {id, {origin.x(), origin.y()}}};
    return {edit, edit};
  }
  case Drag::Message: {
    if (drag.points.isEmpty()) return {};
    QList<QPointF> shifted;
    for (const QPointF& p : drag.points) shifted << QPointF(p.x(), p.y() + d.y());
    // The first edit carries the whole shifted line, the second only the new height of its first
    // point; d.x() is ignored.
    return {CanvasEdit{QStringLiteral("connector"), {id, pairs(shifted)}},
            CanvasEdit{QStringLiteral("moveMessage"), {id, drag.points[0].y() + d.y()}}};
  }
  case Drag::Pan:
    break;
  }
  return {};
}

} // namespace CanvasDrag
