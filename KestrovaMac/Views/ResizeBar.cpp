#include "Views/ResizeBar.h"

#include <QMouseEvent>

ResizeBar::ResizeBar(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SizeHorCursor);
  setMouseTracking(true);
  setFixedWidth(9);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void ResizeBar::hover(bool on) {
  if (onHover) onHover(on);
}

void ResizeBar::enterEvent(QEnterEvent*) { hover(true); }

void ResizeBar::leaveEvent(QEvent*) {
  // During a drag the pointer may leave the strip; the drag look stays until release.
  if (!start_) hover(false);
}

void ResizeBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  start_ = event->scenePosition();
  hover(true);
}

void ResizeBar::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click resets; where the drag began stays as it was.
  if (event->button() != Qt::LeftButton) return;
  if (onReset) onReset();
}

void ResizeBar::mouseMoveEvent(QMouseEvent* event) {
  if (start_ && onDrag) onDrag(event->scenePosition().x() - start_->x());
}

void ResizeBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  start_.reset();
  if (onEnd) onEnd();
  hover(false);
}
