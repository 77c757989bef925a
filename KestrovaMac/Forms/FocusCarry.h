#pragma once
// Keeps the keyboard focus, and the text being typed, across a view that is built again from new
// data: the field of the same objectName in the new view takes them over. The old field lets go
// of its text as soon as it is noted, so that losing the focus when it goes finishes no edit: the
// edit goes on in the new field.
#include <QPointer>
#include <QString>

class QWidget;

class FocusCarry {
public:
  // Notes the focused widget inside `old`, if any, and what is typed in it.
  explicit FocusCarry(QWidget* old);
  // Hands focus and typed text to the twin inside `fresh` (shown by then); nothing when there is none.
  void into(QWidget* fresh) const;

private:
  QString name_;
  QString text_;
  bool typed_ = false;
  int cursor_ = 0;
};
