/*
 * Carries an edit in progress over a rebuild in two steps. The constructor has to run while the
 * old view still holds the keyboard focus, and into() once the new view is shown. In between only
 * copies of the name, text and cursor are kept, so the old widgets may be deleted meanwhile.
 */
#include "Forms/FocusCarry.h"

#include "Views/CommitText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

FocusCarry::FocusCarry(QWidget* old) {
  QWidget* focus = QApplication::focusWidget();
  if (!old || !focus || !old->isAncestorOf(focus) || focus->objectName().isEmpty()) return;
  name_ = focus->objectName();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    typed_ = line->isModified();
    text_ = line->text();
    cursor_ = line->cursorPosition();
    line->setModified(false); // leaving it finishes nothing
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(focus)) {
    text_ = area->toPlainText();
    cursor_ = area->textCursor().position();
    if (auto* owner = qobject_cast<CommitText*>(area->parentWidget())) {
      // The area's typed state is judged by comparing it with its owner's value, and must be read
      // before the text is put back.
      typed_ = text_ != owner->value();
      area->setPlainText(owner->value()); // leaving it finishes nothing
    }
  }
}

void FocusCarry::into(QWidget* fresh) const {
  if (name_.isEmpty() || !fresh) return;
  QWidget* twin = fresh->findChild<QWidget*>(name_);
  if (!twin || !twin->isVisibleTo(fresh) || !twin->isEnabled()) return;
  twin->setFocus(Qt::OtherFocusReason);
  if (!typed_) return;
  if (auto* line = qobject_cast<QLineEdit*>(twin)) {
    line->setText(text_);
    // setText() clears the modified flag; raising it again lets a further rebuild still see the
    // text as typed.
    line->setModified(true);
    line->setCursorPosition(cursor_);
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(twin)) {
    area->setPlainText(text_);
    QTextCursor at = area->textCursor();
    at.setPosition(std::min(cursor_, int(text_.size())));
    area->setTextCursor(at);
  }
}
