/*
 * Sets a button's minimum width from its size hint or text, polishing first so the style's font
 * counts.
 */
#include "Views/ButtonRoom.h"

#include <QAbstractButton>

namespace ButtonRoom {

void give(QAbstractButton* button) {
  button->ensurePolished();
  button->setMinimumWidth(button->sizeHint().width() + 16);
}

void yield(QAbstractButton* button) {
  button->ensurePolished();
  button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 28);
}

} // namespace ButtonRoom
