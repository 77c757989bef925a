#pragma once
// The multi-line counterpart of CommitField: Return inserts a line break; the apply button
// (shown while the text differs from the value), Ctrl+Return or loss of focus hands the text,
// trailing white space included, to the owner unless it only differs by that trailing run.
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CommitText : public QWidget {
  Q_OBJECT
public:
  using Commit = std::function<void(const QString&)>;

  CommitText(const QString& label, const QString& value, const QString& id, Commit commit, QWidget* parent = nullptr);

  void setValue(const QString& value);
  QString value() const { return value_; }
  QPlainTextEdit* editor() const { return editor_; }
  QPushButton* applyButton() const { return apply_; }

  void done();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void showApply();

  QString value_;
  Commit commit_;
  QPlainTextEdit* editor_;
  QPushButton* apply_;
};
