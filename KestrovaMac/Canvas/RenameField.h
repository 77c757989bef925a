#pragma once
// The text field laid over a shape while it is renamed. Escape cancels; Return, Tab and the focus
// moving away within the window end the editing (`finished`); another window or a popup coming
// forward leaves it open, so that the name is still there to finish when the window is back. Return while an input method is composing (a Korean syllable)
// commits the syllable first, so the name ends as the user sees it.
#include <QLineEdit>

class RenameField : public QLineEdit {
  Q_OBJECT
public:
  explicit RenameField(QWidget* parent);
  const QString& composing() const { return preedit_; }

signals:
  void cancelled();
  void finished();

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

private:
  QString preedit_;
  bool windowAway_ = false; // set while a focus loss to another window is handled
};
