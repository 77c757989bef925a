#pragma once
// One entry of the window's QUndoStack, standing for one undoable change the core keeps in its own
// history. The stack calls redo() when the entry is pushed, long after the change was made: that
// first call does nothing. Every later undo() or redo() asks the window to step the core in that
// direction.
#include <QUndoCommand>

#include <functional>

class UndoMirror : public QUndoCommand {
public:
  using Step = std::function<void(bool forward)>;
  UndoMirror(const QString& text, Step step);

  void undo() override;
  void redo() override;

private:
  Step step_;
  bool pushed_ = false;
};
