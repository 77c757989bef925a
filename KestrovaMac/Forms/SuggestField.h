#pragma once
// A one-line field for a value usually taken from a known list (data types, SQL types): while the
// user types, the entries that hold the typed text anywhere, in any letter case, are offered, the
// first twenty of them. It commits as a CommitField does, trimmed and only when changed, and never
// an empty text. The label belongs to the row of the form that holds the field.
#include "Views/CommitField.h"

#include <QStringList>

class QCompleter;
class QStringListModel;

class SuggestField : public CommitField {
public:
  SuggestField(const QString& label, const QString& value, QStringList suggestions, const QString& id, Commit commit,
               QWidget* parent = nullptr);

  // The entries offered for a text: all of them for an empty one, at most `limit`, in list order.
  static QStringList matches(const QStringList& suggestions, const QString& text, int limit = 20);
  QCompleter* completer() const { return completer_; }

private:
  void offer(const QString& text);

  QStringList suggestions_;
  QStringListModel* offered_;
  QCompleter* completer_;
};
