#include "Views/CommitField.h"

#include "KestrovaServer/Words.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
QPointer<CommitField> current;
} // namespace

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
  reason_ = new QLabel(this);
  reason_->setObjectName(id + QStringLiteral(".reason"));
  reason_->setWordWrap(true);
  reason_->setTextFormat(Qt::PlainText);
  QFont small = reason_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  reason_->setFont(small);
  QPalette red = reason_->palette();
  red.setColor(QPalette::WindowText, QColor(0xD7, 0x3A, 0x3A));
  reason_->setPalette(red);
  reason_->hide();
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(field_);
  column->addWidget(reason_);
  row->addWidget(caption_, 0, Qt::AlignTop);
  row->addLayout(column, 1);
  field_->installEventFilter(this);
  connect(field_, &QLineEdit::returnPressed, this, &CommitField::done);
  connect(field_, &QLineEdit::textEdited, reason_, &QLabel::hide);
}

void CommitField::setValue(const QString& value) {
  value_ = value;
  // The user's edit in progress is never overwritten by an outside change; a text left untouched
  // (or given back after a refusal) follows the model even in the focused field.
  if (!field_->hasFocus() || !field_->isModified()) {
    if (field_->text() != value) field_->setText(value);
  }
}

void CommitField::done() {
  const QString trimmed = field_->text().trimmed();
  // A text the user never touched is the model's own: it settles to the value, never commits.
  if (!field_->isModified() || trimmed == value_) {
    field_->setText(value_);
    return;
  }
  if (trimmed.isEmpty() && !allowEmpty_) {
    refuse(L(QStringLiteral("비워 둘 수 없습니다 — 전의 값을 그대로 둡니다.")));
    return;
  }
  reason_->hide();
  const QPointer<CommitField> outer = std::exchange(current, this);
  if (commit_) commit_(trimmed);
  current = outer;
  // The text follows the new value once the model has it and focus is gone.
}

void CommitField::refuse(const QString& why) {
  field_->setText(value_); // also clears the modified flag: leaving the field sends nothing more
  reason_->setText(why);
  reason_->setVisible(!why.isEmpty());
}

bool CommitField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_) {
    if (event->type() == QEvent::FocusOut) {
      // A pop-up of the field's own (its suggestions, its context menu) is no leaving of it.
      if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) done();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      field_->setText(value_);
      reason_->hide();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

CommitField* CommitField::committing() { return current; }

