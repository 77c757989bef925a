/*
 * Steps backward with false and forward with true, once pushed_ has absorbed the push.
 */
#include "Edit/UndoMirror.h"

UndoMirror::UndoMirror(const QString& text, Step step) : QUndoCommand(text), step_(std::move(step)) {}

void UndoMirror::undo() { step_(false); }

void UndoMirror::redo() {
  if (!pushed_) {
    pushed_ = true; // the change is already made
    return;
  }
  step_(true);
}
