#include "Forms/SuggestField.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

SuggestField::SuggestField(const QString& label, const QString& value, QStringList suggestions, const QString& id,
                           Commit commit, QWidget* parent)
    : CommitField(QString(), value, id, false, QString(), std::move(commit), parent), suggestions_(std::move(suggestions)),
      offered_(new QStringListModel(this)), completer_(new QCompleter(offered_, this)) {
  field()->setAccessibleName(label);
  // The list offered is chosen here, not by the completer: it would match prefixes only and
  // offer every match.
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->setMaxVisibleItems(10);
  completer_->setWidget(field());
  QLineEdit* edit = field();
  connect(edit, &QLineEdit::textEdited, this, &SuggestField::offer);
  // A chosen entry is the user's text: Return or leaving the field commits it.
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), edit, [edit](const QString& chosen) {
    edit->setText(chosen);
    edit->setModified(true);
  });
}

QStringList SuggestField::matches(const QStringList& suggestions, const QString& text, int limit) {
  QStringList out;
  for (const QString& s : suggestions) {
    if (out.size() >= limit) break;
    if (text.isEmpty() || s.contains(text, Qt::CaseInsensitive)) out.append(s);
  }
  return out;
}

void SuggestField::offer(const QString& text) {
  const QStringList now = matches(suggestions_, text);
  offered_->setStringList(now);
  if (now.isEmpty() || !field()->hasFocus()) {
    completer_->popup()->hide();
    return;
  }
  completer_->complete();
}
