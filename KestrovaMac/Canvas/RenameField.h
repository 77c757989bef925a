#pragma once
// The text field laid over a shape while it is renamed. Escape cancels; Return, Tab and the focus
// moving away end the editing. Return while an input method is composing (a Korean syllable)
// commits the syllable first, so the name ends as the user sees it.
#include <QLineEdit>

class RenameField : public QLineEdit {
  Q_OBJECT
public:
  explicit RenameField(QWidget* parent);
  const QString& composing() const { return preedit_; }

signals:
  void cancelled();

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;

private:
  QString preedit_;
};
