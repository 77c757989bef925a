// Keys, wheel and pinch zoom, and the edit and stacking-order actions with their enablement.
#include "Canvas/DiagramCanvas.h"

#include "KestrovaRender/PreparedScene.h"

#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

namespace {

// Qt can set further flags, such as KeypadModifier on the arrow keys on macOS. Masking them off
// lets key() compare a chord with ==.
constexpr Qt::KeyboardModifiers chordKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

void DiagramCanvas::keyPressEvent(QKeyEvent* e) {
  if (!key(e)) QWidget::keyPressEvent(e);
}

// Returns whether the key was used; on false keyPressEvent hands it to QWidget. The order of the
// tests matters: an unfinished pen path takes Return and Escape before the tool or the selection
// can react to them.
bool DiagramCanvas::key(QKeyEvent* e) {
  const int k = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers() & chordKeys;
  const bool isReturn = k == Qt::Key_Return || k == Qt::Key_Enter;
  // On macOS Qt reports the Command key as ControlModifier by default.
  if (k == Qt::Key_0 && (mods & Qt::ControlModifier)) {
    fit();
    return true;
  }
  if ((k == Qt::Key_Return || k == Qt::Key_Escape) && !penPoints_.isEmpty()) {
    // The path is emptied before the callback runs, so the host finds none in progress. Escape, or
    // Return with fewer than two points, just discards it.
    const QList<QPointF> points = std::exchange(penPoints_, {});
    pointer_.reset();
    update();
    if (k == Qt::Key_Return && points.size() >= 2 && callbacks.onTool)
      callbacks.onTool(ToolEvent{.kind = ToolEvent::Stroke, .points = points});
    return true;
  }
  if (k == Qt::Key_Escape) {
    if (!toolMode_) {
      // The outer optional is present and the inner one empty, which asks set() to clear the
      // selection. A bare std::nullopt would leave the outer one empty, which does not ask for
      // that.
      chosen_.clear();
      set({.selected = std::optional<QString>()});
    } else if (callbacks.onTool) {
      callbacks.onTool(ToolEvent{.kind = ToolEvent::Cancel});
    }
    return true;
  }
  const SceneShape* selected = state_.selected ? shapeById(*state_.selected) : nullptr;
  if ((k == Qt::Key_C || k == Qt::Key_O) && mods == (Qt::ShiftModifier | Qt::AltModifier) && editable && selected)
    return optionShiftKey(k);
  if (isReturn && editable && selected &&
      (selected->type == u"DBTable" || selected->type == u"DBView" || selected->type == u"DBForeignKey")) {
    if (callbacks.onSpec) callbacks.onSpec(selected->id);
    return true;
  }
  if ((k == Qt::Key_Backspace || k == Qt::Key_Delete) && editable && state_.selected) {
    if (callbacks.onDelete) callbacks.onDelete();
    return true;
  }
  if (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down) {
    const double step = (mods & Qt::ShiftModifier) ? 10 : 1;
    const double dx = k == Qt::Key_Left ? -step : k == Qt::Key_Right ? step : 0;
    const double dy = k == Qt::Key_Up ? -step : k == Qt::Key_Down ? step : 0;
    const QStringList candidates = !chosen_.isEmpty() ? chosen_ : selection();
    // Connectors are left out of the move. The committed arguments are the ids followed by the
    // offset: Shift+Right with shapes a and b gives [["a","b"],[10,0]].
    nlohmann::json movable = nlohmann::json::array();
    for (const QString& id : candidates)
      if (const SceneShape* s = shapeById(id); s && !s->isConnector) movable.push_back(id.toStdString());
    if (!editable || movable.empty()) return false;
    if (callbacks.onCommit) callbacks.onCommit(QStringLiteral("move"), {movable, {dx, dy}});
    return true;
  }
  return false;
}

// Relies on key() having checked that state_.selected names a shape, since both are dereferenced
// here without a test. The key counts as used even when the type has no matching action.
bool DiagramCanvas::optionShiftKey(int k) {
  const QString id = *state_.selected;
  QString type = shapeById(id)->type;
  // A type given as a string in the menu data replaces the scene shape's own type for the choice
  // below.
  if (callbacks.shapeMenu) {
    if (const auto answer = callbacks.shapeMenu(id)) {
      const auto t = answer->find(QStringLiteral("type"));
      if (t != answer->end() && t->second.string()) type = *t->second.string();
    }
  }
  const auto action = [&](const char* name) {
    if (callbacks.onShapeAction) callbacks.onShapeAction(id, QString::fromLatin1(name), {});
  };
  const bool classLike = type == u"Class" || type == u"Interface";
  if (k == Qt::Key_O) {
    if (classLike) action("newOperation");
  } else if (classLike) {
    action("newAttribute");
  } else if (type == u"ProcedureContainer") {
    action("newProcedure");
  } else if (type == u"DBTriggerContainer") {
    action("newTrigger");
  } else if (type == u"DBTable" || type == u"ProcedureResultSet") {
    if (callbacks.onNewColumn) callbacks.onNewColumn(id);
  }
  return true;
}

void DiagramCanvas::wheelEvent(QWheelEvent* e) {
  // Devices that scroll by pixels give their vertical pixels. Otherwise the angle is used, where a
  // usual wheel notch is 120, so one notch gives 1.
  const bool precise = !e->pixelDelta().isNull();
  const double delta = precise ? e->pixelDelta().y() : e->angleDelta().y() / 120.0;
  zoom(CanvasViewport::wheelFactor(delta, precise), e->position());
  e->accept();
}

bool DiagramCanvas::event(QEvent* e) {
  if (e->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(e);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture's value is a relative change: 0.05 zooms by 1.05 and -0.05 by 0.95.
      zoom(1 + gesture->value(), gesture->position());
      return true;
    }
  }
  return QWidget::event(e);
}

void DiagramCanvas::deleteSelection() {
  if (editable && state_.selected && callbacks.onDelete) callbacks.onDelete();
}

// A paste carries the last known pointer position and no ids; the other verbs carry the selection
// and no point.
void DiagramCanvas::clipboard(const QString& verb) {
  if (!editable || !callbacks.onClipboard) return;
  if (verb == u"paste") {
    if (canPaste) callbacks.onClipboard(verb, {}, pointerAt_);
    return;
  }
  callbacks.onClipboard(verb, selection(), std::nullopt);
}

void DiagramCanvas::order(const QString& how, const QStringList& ids) {
  // Connectors and ids without a shape are dropped, and nothing is committed when no box remains.
  // canPerform applies the same rule to the selection, so the two must change together.
  nlohmann::json kept = nlohmann::json::array();
  for (const QString& id : ids)
    if (const SceneShape* s = shapeById(id); s && !s->isConnector) kept.push_back(id.toStdString());
  if (!editable || kept.empty() || scene_->diagramType == u"InteractionDiagram" || !callbacks.onCommit) return;
  callbacks.onCommit(QStringLiteral("order"), {kept, how.toStdString()});
}

// An action name not tested here is reported as possible.
bool DiagramCanvas::canPerform(const QString& action) const {
  if (action == u"delete" || action == u"cut" || action == u"copy" || action == u"duplicate")
    return editable && state_.selected.has_value();
  if (action == u"paste") return editable && canPaste;
  if (action == u"bringToFront" || action == u"bringForward" || action == u"sendBackward" || action == u"sendToBack") {
    if (!editable || scene_->diagramType == u"InteractionDiagram") return false;
    for (const QString& id : selection())
      if (const SceneShape* s = shapeById(id); s && !s->isConnector) return true;
    return false;
  }
  return true;
}
