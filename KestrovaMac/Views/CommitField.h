#pragma once
// A one-line field that edits a copy of a model value and hands the finished text to its owner
// on Return or when focus leaves — never per keystroke, and never for a text that did not change.
// setValue() follows the model; it only replaces the text while the user is not typing, and it
// never calls commit, so programmatic updates do not echo back as edits. A text that cannot be
// taken (blank where a value is required, or an edit the window refused) gives way to the stored
// value, and the field says why under it until the user types again.
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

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
  // The line under the field that says why a text was not taken; hidden while there is none.
  QLabel* reason() const { return reason_; }

  // The finishing step: commits a trimmed, changed (and allowed) text, otherwise returns to the value.
  void done();
  // The owner could not take the committed text: the stored value comes back, with the reason.
  void refuse(const QString& why);

  // The field whose commit function runs now; none outside one. An owner that sends the text as
  // an edit hands it to settle(), so that a text the window did not take does not stay on screen.
  static CommitField* committing();
  // Waits for the edit started for a field's text. When it comes back without a result and the
  // window (any owner with an error() text) says why, the field shows the stored value again with
  // that reason. True when applied.
  template <typename Owner, typename Result>
  static QCoro::Task<bool> settle(QPointer<CommitField> field, QPointer<Owner> owner,
                                  QCoro::Task<std::optional<Result>> running) {
    const auto applied = co_await running;
    if (applied) co_return true;
    // No result without a reason: the edit came back through the live channel first.
    if (field && owner && owner->error()) field->refuse(*owner->error());
    co_return false;
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QString value_;
  bool allowEmpty_;
  Commit commit_;
  QLabel* caption_;
  QLineEdit* field_;
  QLabel* reason_;
};
