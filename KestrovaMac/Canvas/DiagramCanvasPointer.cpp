// Hit testing and the pointer: presses arm a drag, drag steps preview, releases commit or select.
#include "Canvas/CanvasHitTest.h"
#include "Canvas/DiagramCanvas.h"

#include "KestrovaRender/PreparedScene.h"

#include <QMouseEvent>

#include <cmath>

using CanvasViewport::whole;

// What is seen is what a press takes: a line's path counts only where no box painted over the line
// covers the point (the scene paints lines under the boxes, and its captions over everything, so a
// caption always counts).
std::optional<QString> DiagramCanvas::lineAt(QPointF p) const {
  // The top-most box under the point, by its place in the painting order (last is top-most).
  const QPointF sp = toScene(p);
  // The scan runs from the top-most shape down and stops at the first box containing the point. -1
  // means no box covers it, and then no line is skipped.
  int cover = -1;
  const auto& shapes = scene_->shapes;
  for (int i = int(shapes.size()) - 1; i >= 0 && cover < 0; --i)
    if (!shapes[size_t(i)].isConnector && shapes[size_t(i)].frame.normalized().contains(sp)) cover = i;
  std::optional<QString> best;
  double bestDistance = CanvasHit::reach;
  bool found = false;
  // A line at position 3 under a box at position 7 is skipped, while one at position 9 is
  // measured. Distances are taken in view points, so the reach feels the same at any zoom. On a
  // tie the earlier key in the map wins.
  for (auto it = lines.constBegin(); it != lines.constEnd(); ++it) {
    const Line& line = it.value();
    if (line.caption && toView(*line.caption).normalized().adjusted(-2, -2, 2, 2).contains(p)) return it.key();
    // Hidden there under a box painted after it.
    if (cover >= 0 && index_.value(it.key(), -1) < cover) continue;
    for (int i = 0; i + 1 < line.points.size(); ++i) {
      const double d = CanvasHit::segmentDistance(p, toView(line.points[i]), toView(line.points[i + 1]));
      if (d <= CanvasHit::reach && (!found || d < bestDistance)) {
        found = true;
        bestDistance = d;
        best = it.key();
      }
    }
  }
  return best;
}

// A line within reach wins over the box beneath it, then boxes are tried from the top down. The
// result points into the shapes of scene_, so it must not be kept beyond that scene.
const SceneShape* DiagramCanvas::shapeAt(QPointF p) const {
  if (const auto line = lineAt(p))
    if (const SceneShape* s = shapeById(*line)) return s;
  const QPointF sp = toScene(p);
  const auto& shapes = scene_->shapes;
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
    if (!it->isConnector && it->frame.normalized().contains(sp)) return &*it;
  // Without any line geometry lineAt can find nothing, so connectors are then hit by their frames,
  // widened by 4 scene units because a straight line's frame can be very thin.
  if (lines.isEmpty()) {
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
      if (it->isConnector && it->frame.normalized().adjusted(-4, -4, 4, 4).contains(sp)) return &*it;
  }
  return nullptr;
}

void DiagramCanvas::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  press(e->position(), 1, e->modifiers());
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so press has
// already run once with a count of 1.
void DiagramCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
  press(e->position(), 2, e->modifiers());
}

void DiagramCanvas::mouseMoveEvent(QMouseEvent* e) {
  const QPointF p = e->position();
  // Told during a drag too, so that the members watching see the pointer go with what it moves.
  pointerAt_ = toScene(p);
  if (callbacks.onPointer) callbacks.onPointer(pointerAt_);
  if (e->buttons() & Qt::LeftButton) return dragStep(p, e->modifiers());
  // The position is kept just for the line drawn from the first end or from the pen path; other
  // hovering causes no repaint.
  if ((toolMode_ && toolMode_->first) || !penPoints_.isEmpty()) {
    pointer_ = p;
    update();
  }
  updateCursor(p);
}

void DiagramCanvas::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  release(e->position(), e->modifiers());
}

void DiagramCanvas::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  if (callbacks.onPointer) callbacks.onPointer(std::nullopt);
}

// Hover shows what a press would do through the cursor only; shapes are never highlighted.
void DiagramCanvas::updateCursor(QPointF p) {
  if (toolMode_) return;
  Qt::CursorShape shape = Qt::ArrowCursor;
  // Handles are tested before shapes, as press does, so the cursor agrees with what a press would
  // start.
  if (editable && chosen_.size() == 1) {
    if (const SceneShape* s = shapeById(chosen_.first()); s && !s->isConnector) {
      if (const auto h = CanvasHit::handleAt(toView(s->frame), p)) {
        if (*h == u"nw" || *h == u"se") shape = Qt::SizeFDiagCursor;
        else if (*h == u"ne" || *h == u"sw") shape = Qt::SizeBDiagCursor;
        else if (*h == u"n" || *h == u"s") shape = Qt::SizeVerCursor;
        else shape = Qt::SizeHorCursor;
      }
    }
  }
  if (shape == Qt::ArrowCursor && editable) {
    if (const SceneShape* s = shapeAt(p)) shape = s->isConnector ? Qt::PointingHandCursor : Qt::SizeAllCursor;
  }
  if (cursor().shape() != shape) setCursor(shape);
}

// Returns true when the press has been dealt with, which includes the double click that removes a
// bend and leaves no drag armed. Bends are tried first, then segment middles, then the caption, so
// where they overlap the existing bend wins.
bool DiagramCanvas::armHandles(QPointF p, int clicks) {
  if (!editable || chosen_.size() != 1) return false;
  const QString id = chosen_.first();
  const SceneShape* s = shapeById(id);
  if (!s) return false;
  if (!s->isConnector) {
    if (const auto h = CanvasHit::handleAt(toView(s->frame), p)) {
      drag_ = Drag{.kind = Drag::Resize, .id = id, .handle = *h, .frame = s->frame};
      return true;
    }
    return false;
  }
  if (s->type == u"Message") return false;
  const auto line = lines.constFind(id);
  if (line == lines.constEnd()) return false;
  QList<QPointF> points = line->points;
  const int n = int(points.size());
  const auto near = [&](QPointF scenePoint) {
    const QPointF d = toView(scenePoint) - p;
    return std::hypot(d.x(), d.y()) <= CanvasHit::reach;
  };
  // Inner points only: with four points k runs over 1 and 2, and with two points there is nothing
  // to test.
  for (int k = 1; k <= n - 2; ++k) {
    if (!near(points[k])) continue;
    if (clicks != 2) {
      drag_ = Drag{.kind = Drag::Bend, .id = id, .index = k, .points = points};
    } else {
      drag_.reset();
      // The commit carries the path that remains: removing index 1 from A, B, C sends A, C.
      QList<QPointF> rest = points;
      rest.removeAt(k);
      if (callbacks.onCommit)
        callbacks.onCommit(QStringLiteral("bends"), {id.toStdString(), CanvasDrag::pairs(rest), "delete"});
    }
    return true;
  }
  // A press near the middle of a segment puts a new bend there: between (0, 0) and (100, 0) it is
  // (50, 0), inserted at index 1. The drag holds this extended path while lines stays unchanged.
  for (int k = 0; k + 1 < n; ++k) {
    const QPointF m(whole((points[k].x() + points[k + 1].x()) / 2), whole((points[k].y() + points[k + 1].y()) / 2));
    if (!near(m)) continue;
    points.insert(k + 1, m);
    drag_ = Drag{.kind = Drag::Bend, .id = id, .index = k + 1, .points = points, .isNew = true};
    return true;
  }
  if (line->caption && toView(*line->caption).normalized().adjusted(-2, -2, 2, 2).contains(p)) {
    drag_ = Drag{.kind = Drag::Caption, .id = id, .frame = *line->caption, .points = points};
    return true;
  }
  return false;
}

QStringList DiagramCanvas::connectEnds(QPointF p) const {
  const SceneShape* s = shapeAt(p);
  if (!s) return {};
  const QPointF sp = toScene(p);
  QStringList ids{s->id};
  const auto& shapes = scene_->shapes;
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
    if (!it->isConnector && it->frame.normalized().contains(sp) && it->id != s->id) ids << it->id;
  return ids;
}

// A tool gets the press first. A connecting tool over empty canvas falls through to the ordinary
// handling, so the canvas can still be panned with it.
void DiagramCanvas::press(QPointF p, int clicks, Qt::KeyboardModifiers mods) {
  setFocus(Qt::MouseFocusReason);
  const bool shift = mods & Qt::ShiftModifier;
  if (toolMode_) {
    const ToolMode& tool = *toolMode_;
    if (tool.mode == u"place") {
      if (tool.multi) {
        // The first press of the double click has already added its point, so this one adds none:
        // a click at A and a double click at B give the stroke A, B. With fewer than two points
        // the press adds one like any other.
        if (clicks >= 2 && penPoints_.size() >= 2) {
          const QList<QPointF> points = std::exchange(penPoints_, {});
          pointer_.reset();
          update();
          if (callbacks.onTool) callbacks.onTool(ToolEvent{.kind = ToolEvent::Stroke, .points = points});
        } else {
          penPoints_ << toScene(p);
          pointer_ = p;
          update();
        }
        return;
      }
      if (tool.area) {
        // The area stays in view coordinates until release converts it. A non-empty stroke_ is
        // what marks the tool as freehand for dragStep and release.
        areaFrom_ = areaTo_ = p;
        stroke_ = tool.freehand ? QList<QPointF>{p} : QList<QPointF>{};
        return;
      }
      if (callbacks.onTool) callbacks.onTool(ToolEvent{.kind = ToolEvent::Place, .point = toScene(p)});
      return;
    }
    if (tool.mode == u"connect") {
      if (const QStringList ids = connectEnds(p); !ids.isEmpty()) {
        drag_.reset();
        // Only a press that picks the first end starts a drag to the other.
        if (!tool.first) connecting_ = ids.first();
        else connecting_.reset();
        dragStart_ = dragLast_ = p;
        dragged_ = false;
        if (callbacks.onTool) callbacks.onTool(ToolEvent{.kind = ToolEvent::Shape, .point = toScene(p), .shapes = ids});
        return;
      }
    }
  }

  connecting_.reset();
  // Presses a tool has taken are not counted here, whereas dragStep and release count on entry.
  ++state_.events[0];
  dragStart_ = dragLast_ = p;
  dragged_ = false;
  lastEdit_.reset();
  // Panning is the default that the cases below replace. It remains for empty canvas and for a
  // canvas that is not editable, where release then selects the shape clicked.
  drag_ = Drag{.kind = Drag::Pan};
  if (armHandles(p, clicks)) return;

  const SceneShape* s = shapeAt(p);
  // A double click on a connector other than a message is not a rename and goes on as an ordinary
  // press.
  if (clicks == 2 && s && editable && !(s->isConnector && s->type != u"Message")) {
    drag_.reset();
    const QString id = s->id;
    choose(id, false);
    if (callbacks.onInline) callbacks.onInline(id, toScene(p));
    else if (callbacks.onRename) callbacks.onRename(id);
    return;
  }
  if (!editable || !s) return;
  if (!s->isConnector) {
    // Pressing one of several chosen shapes without Shift takes the whole group along. The
    // selection is left alone for now: with A and B chosen, dragging A moves both, while a plain
    // click on A chooses only A on release.
    const QStringList ids = !chosen_.contains(s->id) || shift ? QStringList{s->id} : chosen_;
    drag_ = Drag{.kind = Drag::Move, .id = s->id, .ids = ids};
    return;
  }
  const QString id = s->id;
  const auto line = lines.constFind(id);
  const bool geometry = line != lines.constEnd() && line->points.size() >= 2;
  if (s->type == u"Message" && geometry) {
    // The points are copied first, so nothing after choose reads through the iterator into lines.
    const QList<QPointF> points = line->points;
    choose(id, shift);
    drag_ = Drag{.kind = Drag::Message, .id = id, .points = points};
    return;
  }
  const QList<QPointF> points = geometry ? line->points : QList<QPointF>{};
  choose(id, shift);
  if (geometry) {
    // Dragging the body of a line pulls out a new bend at the pressed point, placed in the nearest
    // segment. fromBody tells release that a click without a drag must not add it.
    QList<QPointF> inserted = points;
    const QPointF sp = toScene(p);
    const int k = CanvasHit::nearestSegment(inserted, sp);
    inserted.insert(k + 1, QPointF(whole(sp.x()), whole(sp.y())));
    drag_ = Drag{.kind = Drag::Bend, .id = id, .index = k + 1, .points = inserted, .isNew = true, .fromBody = true};
  }
}

void DiagramCanvas::dragStep(QPointF p, Qt::KeyboardModifiers mods) {
  ++state_.events[1];
  if (areaFrom_) {
    areaTo_ = p;
    // A new point is recorded once the pointer is 2 view points away on either axis: after (10,
    // 10), (11, 11) is dropped and (12, 10) is kept.
    if (!stroke_.isEmpty() && (std::abs(p.x() - stroke_.last().x()) >= 2 || std::abs(p.y() - stroke_.last().y()) >= 2))
      stroke_ << p;
    update();
    return;
  }
  if (!drag_ && !connecting_) return;
  if (!dragged_) {
    // Horizontal and vertical travel are added up: 2 + 1 is still a click, 2 + 2 starts a drag.
    // Once started it stays a drag, even if the pointer returns to its start.
    if (std::abs(p.x() - dragStart_.x()) + std::abs(p.y() - dragStart_.y()) <= 3) return;
    dragged_ = true;
  }
  if (connecting_) {
    // The rubber line follows the drag from the first end (drawn once the host has taken it).
    pointer_ = p;
    update();
    return;
  }
  // Measured from the press and not from the last step, so rounding does not add up over a long
  // drag. At scale 2, 24 view points are 12 scene units. A pan instead adds the view distance
  // since dragLast_, which still holds the press position at its first step, so the travel before
  // the threshold is not lost.
  const QPointF d(whole((p.x() - dragStart_.x()) / state_.scale), whole((p.y() - dragStart_.y()) / state_.scale));
  if (drag_->kind == Drag::Pan) {
    set({.tx = state_.tx + p.x() - dragLast_.x(), .ty = state_.ty + p.y() - dragLast_.y()});
  } else {
    // A shape pressed while not chosen becomes the selection once its drag really starts.
    if (drag_->kind == Drag::Move && !chosen_.contains(drag_->id)) choose(drag_->id, false);
    const auto step = CanvasDrag::step(*drag_, d, state_.scale, mods & Qt::ShiftModifier, mods & Qt::AltModifier);
    // A step without an edit leaves the earlier one in place, and release commits whatever is
    // stored here last.
    if (step.last) lastEdit_ = step.last;
    if (step.preview && callbacks.onPreview) callbacks.onPreview(step.preview->op, step.preview->args);
    update(); // the selection overlay gives way to the preview
  }
  dragLast_ = p;
}

void DiagramCanvas::release(QPointF p, Qt::KeyboardModifiers mods) {
  ++state_.events[2];
  const bool adding = editable && (mods & Qt::ShiftModifier);
  if (areaFrom_) {
    const QPointF from = *areaFrom_;
    areaFrom_.reset();
    areaTo_.reset();
    update();
    // A freehand tool reports a stroke even for a mere click, since the press has put one point in
    // and the release point is added here. The points are converted to scene coordinates together
    // at the end.
    if (!stroke_.isEmpty()) {
      QList<QPointF> points = std::exchange(stroke_, {});
      points << p;
      for (QPointF& q : points) q = toScene(q);
      if (callbacks.onTool) callbacks.onTool(ToolEvent{.kind = ToolEvent::Stroke, .points = points});
    } else if (std::abs(p.x() - from.x()) + std::abs(p.y() - from.y()) > 6) {
      // Reached when the added travel exceeds 6: from (10, 10), a release at (13, 13) counts as a
      // click and places, one at (14, 13) makes an area. The point is the top left corner
      // whichever way the drag went, and at scale 2 a width of 100 view points becomes 50.
      const ToolEvent area{.kind = ToolEvent::Area,
                           .point = toScene(QPointF(std::min(p.x(), from.x()), std::min(p.y(), from.y()))),
                           .size = QSizeF(std::abs(p.x() - from.x()) / state_.scale, std::abs(p.y() - from.y()) / state_.scale),
                           .release = toScene(p)};
      if (callbacks.onTool) callbacks.onTool(area);
    } else if (callbacks.onTool) {
      callbacks.onTool(ToolEvent{.kind = ToolEvent::Place, .point = toScene(p)});
    }
    return;
  }
  // The pending end is cleared whatever happens next. A click, or a drag ending on the same shape,
  // reports nothing more, as press has already offered that shape.
  if (const auto from = std::exchange(connecting_, std::nullopt)) {
    // Released over another shape after a drag: that shape is offered as the other end.
    const bool moved = std::exchange(dragged_, false);
    const QStringList ids = moved ? connectEnds(p) : QStringList();
    if (!ids.isEmpty() && ids.first() != *from && callbacks.onTool)
      callbacks.onTool(ToolEvent{.kind = ToolEvent::Shape, .point = toScene(p), .shapes = ids});
    return;
  }
  if (!drag_) return;
  // The drag is copied and cleared before any callback, so code called from here finds no drag
  // under way.
  const Drag drag = *drag_;
  drag_.reset();
  if (dragged_) {
    dragged_ = false;
    if (lastEdit_) {
      CanvasEdit edit = *lastEdit_;
      lastEdit_.reset();
      // The bend edit lacks its last argument, which says whether the dragged point was new or
      // already part of the line.
      if (drag.kind == Drag::Bend) edit.args.push_back(drag.isNew ? "add" : "move");
      if (callbacks.onCommit) callbacks.onCommit(edit.op, edit.args);
    } else {
      publish(true); // a pan reports where it ended at once
    }
    update();
    return;
  }
  // A press that never became a drag ends here. Resize, caption and message clicks need nothing,
  // because their shape was chosen before or during the press.
  switch (drag.kind) {
  case Drag::Move:
    choose(drag.id, adding);
    break;
  case Drag::Pan: {
    const SceneShape* s = shapeAt(p);
    choose(s ? std::optional(s->id) : std::nullopt, adding);
    // A connecting tool clicked where nothing can be joined: the host says why.
    if (!s && toolMode_ && toolMode_->mode == u"connect" && callbacks.onTool)
      callbacks.onTool(ToolEvent{.kind = ToolEvent::Shape, .point = toScene(p)});
    break;
  }
  case Drag::Bend:
    // A click on a segment's plus adds the bend without a drag, while a click on the line's body
    // only selects it.
    if (drag.isNew && !drag.fromBody && callbacks.onCommit)
      callbacks.onCommit(QStringLiteral("bends"), {drag.id.toStdString(), CanvasDrag::pairs(drag.points), "add"});
    break;
  default:
    break;
  }
}
