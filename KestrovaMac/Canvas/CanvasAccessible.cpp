/*
 * Presents the canvas and its scene shapes as a tree of accessible elements. The factory makes one
 * CanvasAccessible per canvas, which makes its ShapeElements when a child is first asked for and
 * afterwards finds them by registered id. An element stores only its position and reads label,
 * frame and selection from the canvas at each query, so it answers with current data.
 */
#include "Canvas/CanvasAccessible.h"

#include "Canvas/DiagramCanvas.h"

#include "KestrovaRender/PreparedScene.h"

CanvasAccessible::CanvasAccessible(DiagramCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::Grouping) {}

// The elements belong to Qt's accessibility cache, which deletes them when their ids are given
// back here.
CanvasAccessible::~CanvasAccessible() {
  for (QAccessible::Id id : elements_) QAccessible::deleteAccessibleInterface(id);
}

void CanvasAccessible::install() {
  static bool done = false;
  if (done) return;
  done = true;
  // Null for other classes leaves them to Qt's remaining factories.
  QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
    if (key == QLatin1String("DiagramCanvas"))
      if (auto* canvas = qobject_cast<DiagramCanvas*>(object)) return new CanvasAccessible(canvas);
    return nullptr;
  });
}

// The cast holds because the constructor accepts nothing but a DiagramCanvas.
DiagramCanvas* CanvasAccessible::canvas() const { return static_cast<DiagramCanvas*>(widget()); }

QString CanvasAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return canvas()->scene().name;
  return QAccessibleWidget::text(t);
}

// Const because const queries trigger it; the const_cast is there since elements keep a non-const
// parent pointer.
void CanvasAccessible::build() const {
  if (!elements_.empty()) return;
  const int n = int(canvas()->scene().shapes.size());
  elements_.reserve(size_t(n));
  auto* self = const_cast<CanvasAccessible*>(this);
  for (int i = 0; i < n; ++i)
    elements_.push_back(QAccessible::registerAccessibleInterface(new ShapeElement(canvas(), i, self)));
}

int CanvasAccessible::childCount() const { return int(canvas()->scene().shapes.size()); }

QAccessibleInterface* CanvasAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  build();
  return QAccessible::accessibleInterface(elements_[size_t(index)]);
}

int CanvasAccessible::indexOfChild(const QAccessibleInterface* child) const {
  build();
  for (size_t i = 0; i < elements_.size(); ++i)
    if (QAccessible::accessibleInterface(elements_[i]) == child) return int(i);
  return -1;
}

// Takes screen coordinates. The hit shape is matched by address, not by id, so its position is
// found only if shapeAt points into the scene's own shapes.
QAccessibleInterface* CanvasAccessible::childAt(int x, int y) const {
  const SceneShape* s = canvas()->shapeAt(canvas()->mapFromGlobal(QPoint(x, y)));
  if (!s) return nullptr;
  const auto& shapes = canvas()->scene().shapes;
  for (size_t i = 0; i < shapes.size(); ++i)
    if (&shapes[i] == s) return child(int(i));
  return nullptr;
}

ShapeElement::ShapeElement(DiagramCanvas* canvas, int position, QAccessibleInterface* parent)
    : canvas_(canvas), position_(position), parent_(parent) {}

QWindow* ShapeElement::window() const { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }

QString ShapeElement::identifier() const {
  if (!canvas_) return {};
  return canvas_->scene().diagramType + u'.' + canvas_->scene().shapes[size_t(position_)].id;
}

QString ShapeElement::text(QAccessible::Text t) const {
  if (!canvas_) return {};
  const SceneShape& s = canvas_->scene().shapes[size_t(position_)];
  switch (t) {
  case QAccessible::Name:
    return s.label;
  case QAccessible::Description:
    return s.type; // the role description
  default:
    return t == accessibleIdentifier ? identifier() : QString();
  }
}

QRect ShapeElement::rect() const {
  if (!canvas_ || !canvas_->window()) return {};
  // Normalizing turns negative widths and heights positive, and aligning rounds outward: a span
  // from 10.4 to 20.2 becomes 10 to 21, so the shape stays covered.
  const QRect view = canvas_->toView(canvas_->scene().shapes[size_t(position_)].frame).normalized().toAlignedRect();
  return QRect(canvas_->mapToGlobal(view.topLeft()), view.size());
}

QAccessible::Role ShapeElement::role() const {
  if (!canvas_) return QAccessible::NoRole;
  return canvas_->scene().shapes[size_t(position_)].isConnector ? QAccessible::Grouping : QAccessible::Button;
}

QAccessible::State ShapeElement::state() const {
  QAccessible::State st;
  st.selectable = true;
  // Selection is compared by shape id, the same id that doAction hands to select.
  if (canvas_) st.selected = canvas_->state().selected == canvas_->scene().shapes[size_t(position_)].id;
  return st;
}

// Qt finds the press action only through this cast; other interfaces are answered with null.
void* ShapeElement::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  return nullptr;
}

QStringList ShapeElement::actionNames() const { return {pressAction()}; }

// Pressing selects the shape. Other action names, and presses after the canvas is gone, are
// ignored.
void ShapeElement::doAction(const QString& name) {
  if (name != pressAction() || !canvas_) return;
  canvas_->select(canvas_->scene().shapes[size_t(position_)].id);
}
