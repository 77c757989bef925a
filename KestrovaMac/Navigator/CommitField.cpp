#include "Navigator/CommitField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

CommitField::CommitField(const QString& label, const QString& value, const QString& id, bool allowEmpty,
                         const QString& prompt, Commit commit, QWidget* parent)
    : QWidget(parent), value_(value), allowEmpty_(allowEmpty), commit_(std::move(commit)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  caption_ = new QLabel(label, this);
  caption_->setVisible(!label.isEmpty());
  field_ = new QLineEdit(value, this);
  field_->setObjectName(id);
  field_->setAccessibleName(label);
  field_->setPlaceholderText(prompt);
  caption_->setBuddy(field_);
  row->addWidget(caption_);
  row->addWidget(field_, 1);
  field_->installEventFilter(this);
  connect(field_, &QLineEdit::returnPressed, this, &CommitField::done);
}

void CommitField::setValue(const QString& value) {
  value_ = value;
  // The user's edit in progress is never overwritten by an outside change.
  if (!field_->hasFocus()) field_->setText(value);
}

void CommitField::done() {
  const QString trimmed = field_->text().trimmed();
  // A text the user never touched is the model's own: it settles to the value, never commits.
  if (field_->isModified() && trimmed != value_ && (!trimmed.isEmpty() || allowEmpty_)) {
    if (commit_) commit_(trimmed);
    return; // the text follows the new value once the model has it and focus is gone
  }
  field_->setText(value_);
}

bool CommitField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_) {
    if (event->type() == QEvent::FocusOut) {
      done();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      field_->setText(value_);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
