/*
 * Edits a multi-line copy of a stored value, with every way of finishing ending in done(). A
 * commit leaves value_ untouched; after construction only setValue() changes it. Until the owner
 * calls that with the new text, the apply button stays visible and another finish commits again.
 */
#include "Views/CommitText.h"

#include "KestrovaServer/Words.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

CommitText::CommitText(const QString& label, const QString& value, const QString& id, Commit commit, QWidget* parent)
    : QWidget(parent), value_(value), commit_(std::move(commit)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(4);
  auto* header = new QHBoxLayout;
  auto* caption = new QLabel(label, this);
  caption->setForegroundRole(QPalette::PlaceholderText);
  apply_ = new QPushButton(L(QStringLiteral("적용")), this);
  apply_->setObjectName(id + QStringLiteral(".apply"));
  apply_->setFocusPolicy(Qt::NoFocus); // pressing it must not first run done() through a focus change
  header->addWidget(caption);
  header->addStretch(1);
  header->addWidget(apply_);
  stack->addLayout(header);
  editor_ = new QPlainTextEdit(value, this);
  editor_->setObjectName(id);
  editor_->setAccessibleName(label);
  editor_->setMinimumHeight(60);
  editor_->setMaximumHeight(160);
  editor_->setTabChangesFocus(true);
  stack->addWidget(editor_);
  editor_->installEventFilter(this);
  connect(apply_, &QPushButton::clicked, this, &CommitText::done);
  connect(editor_, &QPlainTextEdit::textChanged, this, &CommitText::showApply);
  // The first text was set before the signal was connected, so the button's first state is set
  // here.
  showApply();
}

void CommitText::setValue(const QString& value) {
  value_ = value;
  // A focused editor keeps what the user typed. Equal text is not set again, because
  // setPlainText() would reset the caret and the undo history.
  if (!editor_->hasFocus() && editor_->toPlainText() != value) editor_->setPlainText(value);
  // Needed even when the text stayed as it was: value_ changed, and textChanged does not report
  // that.
  showApply();
}

void CommitText::done() {
  const QString text = editor_->toPlainText();
  static const QRegularExpression trailing(QStringLiteral("\\s+$"));
  QString trimmed = text;
  trimmed.remove(trailing);
  // The trimmed copy serves only this comparison: with a value of "a", the text "a\n" is no
  // change, while "b\n" is committed with its line break.
  if (trimmed == value_) return;
  if (commit_) commit_(text);
}

void CommitText::showApply() { apply_->setVisible(editor_->toPlainText() != value_); }

bool CommitText::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::FocusOut) {
      done();
    } else if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
        done();
        // Consumed here, so the editor never handles this key press itself.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}
