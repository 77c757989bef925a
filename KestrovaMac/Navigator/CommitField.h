#pragma once
// A one-line field that edits a copy of a model value and hands the finished text to its owner
// on Return or when focus leaves — never per keystroke, and never for a text that did not change.
// setValue() follows the model; it only replaces the text while the user is not typing, and it
// never calls commit, so programmatic updates do not echo back as edits.
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

class CommitField : public QWidget {
  Q_OBJECT
public:
  using Commit = std::function<void(const QString&)>;

  CommitField(const QString& label, const QString& value, const QString& id, bool allowEmpty, const QString& prompt,
              Commit commit, QWidget* parent = nullptr);

  void setValue(const QString& value);
  QString value() const { return value_; }
  QLineEdit* field() const { return field_; }
  QLabel* caption() const { return caption_; }

  // The finishing step: commits a trimmed, changed (and allowed) text, otherwise returns to the value.
  void done();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QString value_;
  bool allowEmpty_;
  Commit commit_;
  QLabel* caption_;
  QLineEdit* field_;
};
