#include "Edit/UndoMirror.h"

UndoMirror::UndoMirror(const QString& text, Step step, std::shared_ptr<bool> muted)
    : QUndoCommand(text), step_(std::move(step)), muted_(std::move(muted)) {}

void UndoMirror::undo() {
  if (!*muted_) step_(false);
}

void UndoMirror::redo() {
  if (!pushed_) {
    pushed_ = true; // the change is already made
    return;
  }
  if (!*muted_) step_(true);
}
