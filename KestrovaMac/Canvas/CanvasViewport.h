#pragma once
// The viewport arithmetic of the diagram canvas as plain functions. A scene point p is shown at
// (p − box.topLeft) × scale + (tx, ty); tx, ty are the view position of the box's top-left corner.
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

struct Viewport {
  double scale = 1;
  double tx = 0;
  double ty = 0;

  bool operator==(const Viewport&) const = default;
};

namespace CanvasViewport {

inline constexpr double minScale = 0.05;
inline constexpr double maxScale = 8;

QPointF toView(QPointF scene, const Viewport& v, const QRectF& box);
QPointF toScene(QPointF view, const Viewport& v, const QRectF& box);
QRectF toView(const QRectF& scene, const Viewport& v, const QRectF& box);

// The bounds less the covered edges; the whole bounds when 20 points or less would remain.
QRectF seen(const QRectF& bounds, const QMarginsF& obscured);

// The box centred in seen with a 5 % margin; an empty scene at scale 1, 20 points inside seen's
// top-left corner. A box with a side that is zero, negative or not finite is fitted by its other
// side, and one with neither at scale 1 centred, so the result is always finite.
Viewport fit(const QRectF& seen, const QRectF& box, bool hasShapes);

// Zoom by factor about the view point p, the scale clamped to minScale…maxScale. A factor or
// point that is not finite, or a factor of zero or less, leaves the viewport as it is.
Viewport zoomAbout(const Viewport& v, double factor, QPointF p);

// The viewport that shows every scene point where v showed it while the box was `before`, now
// that the scene's box is `after`: a scene drawn again after an edit has the box of its new
// bounds, and the view must not jump when that box grows or shrinks.
Viewport carried(const Viewport& v, const QRectF& before, const QRectF& after);

// The factor of one wheel step: e^(d × 0.0015), where d is the precise delta, or lines × 40.
double wheelFactor(double delta, bool precise);

// Rounding to whole scene units, halves away from zero.
inline double whole(double v) { return v < 0 ? -double(qint64(-v + 0.5)) : double(qint64(v + 0.5)); }

} // namespace CanvasViewport
