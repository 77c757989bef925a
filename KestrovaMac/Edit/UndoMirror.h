#pragma once
// One entry of the window's QUndoStack, standing for one undoable change the core keeps in its own
// history. The stack calls redo() when the entry is pushed, long after the change was made: that
// first call does nothing. Every later undo() or redo() asks the window to step the core in that
// direction; while the window only realigns the stack (muted), the calls do nothing.
#include <QUndoCommand>

#include <functional>
#include <memory>

class UndoMirror : public QUndoCommand {
public:
  using Step = std::function<void(bool forward)>;
  UndoMirror(const QString& text, Step step, std::shared_ptr<bool> muted);

  void undo() override;
  void redo() override;

private:
  Step step_;
  std::shared_ptr<bool> muted_;
  bool pushed_ = false;
};
