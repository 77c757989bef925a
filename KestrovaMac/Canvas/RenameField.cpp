#include "Canvas/RenameField.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QFocusEvent>
#include <QKeyEvent>

RenameField::RenameField(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("diagram.rename"));
  setAccessibleName(QStringLiteral("diagram.rename"));
  connect(this, &QLineEdit::editingFinished, this, [this] {
    if (!windowAway_) emit finished();
  });
}

void RenameField::focusOutEvent(QFocusEvent* e) {
  windowAway_ = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
  QLineEdit::focusOutEvent(e);
  windowAway_ = false;
}

void RenameField::inputMethodEvent(QInputMethodEvent* e) {
  preedit_ = e->preeditString();
  QLineEdit::inputMethodEvent(e);
}

void RenameField::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    emit cancelled();
    return;
  }
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !preedit_.isEmpty()) {
    // Ask the input method to commit; one that does not gets its syllable committed here.
    QGuiApplication::inputMethod()->commit();
    if (!preedit_.isEmpty()) {
      QInputMethodEvent commit;
      commit.setCommitString(preedit_);
      inputMethodEvent(&commit);
    }
  }
  QLineEdit::keyPressEvent(e);
  // A line edit passes Return on to its parent: here that is the canvas, whose Return opens the
  // selected table's specification. The name is committed; nothing else happens.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) e->accept();
}
