// One frame: the cached scene layer (or, while a zoom settles, the old layer scaled), the preview
// of an edit being dragged, then the overlays only the canvas knows.
#include "Canvas/CanvasHitTest.h"
#include "Canvas/DiagramCanvas.h"
#include "Canvas/SceneLayer.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/Renderer.h"
#include "KestrovaRender/SceneFont.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor accent = QColor::fromRgbF(0.12f, 0.44f, 0.92f);

// Builds a round-capped pen, or a dashed one when lengths are given. The lengths are divided by
// width, so width must not be zero: {3, 2} at width 1.5 becomes the pattern 2, 1.33. Dashes get
// flat caps because round ones would lengthen each dash by the pen width and eat into the gaps.
QPen pen(const QColor& color, double width, std::initializer_list<qreal> dash = {}) {
  QPen p(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (dash.size() > 0) {
    // Qt's dash pattern is in units of the pen width; the drawing's dashes are in points.
    QList<qreal> pattern;
    for (qreal d : dash) pattern << d / width;
    p.setDashPattern(pattern);
    p.setCapStyle(Qt::FlatCap);
  }
  return p;
}

QFont labelFont() {
  QFont f = SceneFont::make(11, true, false);
  f.setWeight(QFont::DemiBold);
  return f;
}

void squareAt(QPainter& p, QPointF c, double side) { p.drawRect(QRectF(c.x() - side / 2, c.y() - side / 2, side, side)); }

void dotAt(QPainter& p, QPointF c, double diameter) { p.drawEllipse(c, diameter / 2, diameter / 2); }

} // namespace

// The order is fixed, because each step paints over the one before: paper, scene, drag preview,
// overlays.
void DiagramCanvas::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QRectF bounds(rect());
  const QRectF area = QRectF(e->rect()) & bounds;
  p.fillRect(area, scene_->paper);
  const Viewport v = viewport();
  // paintStale does its own drawing and its result decides whether paint still has to run, so it
  // must come last in this chain. A pan while the zoom settles leaves the scales equal and takes
  // the regular path.
  const bool stale = settle_.isActive() && layer_->scale() != v.scale && layer_->paintStale(p, v, area);
  if (!stale) layer_->paint(p, v, area, devicePixelRatioF(), previewSkip_);

  if (preview_ && !preview_->hide.isEmpty()) {
    // Maps scene to view as (scene - box origin) * scale + translation: with box left 100, scale 2
    // and tx 10, scene x 150 lands at 110. The calls read backwards because QPainter applies the
    // last one to a point first. The restore must come before drawOverlays, which works in view
    // coordinates.
    p.save();
    p.translate(v.tx, v.ty);
    p.scale(v.scale, v.scale);
    p.translate(-scene_->box.topLeft());
    // The view's rectangle mapped back into the scene: with the same numbers its left edge is 100
    // - 10 / 2 = 95.
    const QRectF visible(scene_->box.left() - v.tx / v.scale, scene_->box.top() - v.ty / v.scale,
                         bounds.width() / v.scale, bounds.height() / v.scale);
    Renderer::draw(*preview_, p, visible, 1);
    p.restore();
  }
  drawOverlays(p);
}

void DiagramCanvas::drawOverlays(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  // A pan leaves the geometry as it is, so the selection stays visible. Other drags hide it even
  // before a preview arrives, since outline and handles would still show the old geometry.
  const bool dragging = dragged_ && drag_ && drag_->kind != Drag::Pan;
  if (!preview_ && !dragging) drawSelection(p);
  drawPeers(p);
  drawToolFeedback(p);
}

void DiagramCanvas::drawSelection(QPainter& p) {
  const QStringList ids = !chosen_.isEmpty() ? chosen_ : state_.selected ? QStringList{*state_.selected} : QStringList{};
  // Also true when chosen_ is empty and the ids come from state_.selected.
  const bool single = chosen_.size() < 2;
  const QColor paper = scene_->paper;
  QColor glow = accent;
  glow.setAlphaF(0.35f);
  for (const QString& id : ids) {
    const SceneShape* s = shapeById(id);
    if (!s) continue;
    if (!s->isConnector) {
      const QRectF r = toView(s->frame).normalized();
      p.setPen(pen(accent, 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r.adjusted(-3, -3, 3, 3), 2, 2);
      if (editable && single) {
        p.setBrush(paper);
        // The handles sit on the frame itself, not on the outline drawn 3 points outside it;
        // armHandles tests presses against the same frame.
        for (const auto& h : CanvasHit::handles(r)) squareAt(p, h.point, 8);
      }
      continue;
    }
    // The path comes from lines when the connector has an entry there, otherwise from the shape's
    // two stored ends. With neither, points stays empty and nothing is drawn for this connector.
    QList<QPointF> points;
    const auto line = lines.constFind(id);
    if (line != lines.constEnd()) points = line->points;
    else if (s->ends) points = {{(*s->ends)[0], (*s->ends)[1]}, {(*s->ends)[2], (*s->ends)[3]}};
    for (QPointF& q : points) q = toView(q);
    const bool message = s->type == u"Message";
    if (points.size() >= 2) {
      p.setPen(pen(glow, 3));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(points.data(), int(points.size()));
    }
    p.setPen(pen(accent, 1.5));
    p.setBrush(accent);
    const bool bends = editable && single && !message;
    // Ends get dots and inner bends get squares, matching armHandles, where bends can be dragged
    // and the two ends cannot.
    for (int i = 0; i < points.size(); ++i) {
      if (i == 0 || i == points.size() - 1) dotAt(p, points[i], 8);
      else if (bends) squareAt(p, points[i], 9);
    }
    if (editable && single) {
      if (points.size() >= 2 && !message) {
        // One plus per segment, so three points give two. It marks where armHandles lets a press
        // add a bend.
        for (int i = 0; i + 1 < points.size(); ++i) {
          const QPointF m = (points[i] + points[i + 1]) / 2;
          p.setBrush(paper);
          dotAt(p, m, 8);
          p.drawLine(QPointF(m.x() - 2.5, m.y()), QPointF(m.x() + 2.5, m.y()));
          p.drawLine(QPointF(m.x(), m.y() - 2.5), QPointF(m.x(), m.y() + 2.5));
        }
      }
      if (line != lines.constEnd() && line->caption) {
        p.setPen(pen(accent, 1.5, {3, 2}));
        p.setBrush(Qt::NoBrush);
        p.drawRect(toView(*line->caption).normalized().adjusted(-2, -2, 2, 2));
      }
    }
  }
}

void DiagramCanvas::drawPeers(QPainter& p) {
  if (peers_.isEmpty()) return;
  const QFont font = labelFont();
  const QFontMetricsF metrics(font);
  p.setFont(font);
  // Draws a name on a filled label whose top left corner is at. drawText takes the baseline, hence
  // the added ascent. The label's pen and brush stay set afterwards, so the loop below sets its
  // own again for each frame.
  const auto tag = [&](QPointF at, const QString& name, const QColor& color) {
    const QRectF t(at, QSizeF(metrics.horizontalAdvance(name) + 8, metrics.height() + 2));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(t, 3, 3);
    p.setPen(Qt::white);
    p.drawText(QPointF(t.left() + 4, t.top() + 1 + metrics.ascent()), name);
  };
  for (const Peer& peer : peers_) {
    const QColor color = CanvasHit::peerColor(peer.color);
    for (const QString& id : peer.selection) {
      const SceneShape* s = shapeById(id);
      if (!s) continue;
      const QRectF r = toView(s->frame).normalized().adjusted(-5, -5, 5, 5);
      p.setPen(pen(color, 1.5, {4, 3}));
      p.setBrush(Qt::NoBrush);
      p.drawRect(r);
      tag(QPointF(r.left(), r.top() - 16), peer.name, color);
    }
    if (peer.cursor) {
      // Only the tip is mapped from the scene. The other corners are offsets in view points, so
      // the arrow keeps its size at any zoom.
      const QPointF c = toView(*peer.cursor);
      QPainterPath arrow;
      arrow.moveTo(c);
      arrow.lineTo(c.x(), c.y() + 14);
      arrow.lineTo(c.x() + 4, c.y() + 10);
      arrow.lineTo(c.x() + 10, c.y() + 12);
      arrow.closeSubpath();
      arrow.setFillRule(Qt::WindingFill);
      p.fillPath(arrow, color);
      tag(QPointF(c.x() + 10, c.y() + 12), peer.name, color);
    }
  }
}

void DiagramCanvas::drawToolFeedback(QPainter& p) {
  const QPen dashed = pen(accent, 1.5, {5, 4});
  p.setBrush(Qt::NoBrush);
  if (areaFrom_ && areaTo_) {
    p.setPen(dashed);
    // stroke_ is filled for freehand tools alone. Until it has two points there is no line to draw
    // and the rectangle is shown.
    if (stroke_.size() < 2) {
      const QRectF r = QRectF(*areaFrom_, *areaTo_).normalized();
      QColor wash = accent;
      wash.setAlphaF(0.06f);
      p.fillRect(r, wash);
      p.drawRect(r);
    } else {
      p.drawPolyline(stroke_.data(), int(stroke_.size()));
    }
  }
  if (!penPoints_.isEmpty()) {
    QList<QPointF> points;
    // Pen points are kept in scene coordinates and mapped on each paint, so the path follows pans
    // and zooms; pointer_ is already in view coordinates.
    for (const QPointF& q : penPoints_) points << toView(q);
    if (pointer_) points << *pointer_;
    p.setPen(dashed);
    p.drawPolyline(points.data(), int(points.size()));
  }
  if (toolMode_ && toolMode_->first && pointer_) {
    // If the first end is not in this scene, no line is drawn.
    if (const SceneShape* s = shapeById(*toolMode_->first)) {
      p.setPen(dashed);
      p.drawLine(toView(s->frame).center(), *pointer_);
    }
  }
}
