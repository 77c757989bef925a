#pragma once
// The inline editor of one project's tags: chips with remove buttons, a field that commits with
// Return or a comma (a paste commits every complete piece), suggestions from the tags already in
// use, and Save and Cancel. Saving waits for the caller's action; a failure is shown and the
// editor stays open. The rules are FileList's.
#include <QCoro/QCoroTask>

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class TagEditor : public QWidget {
  Q_OBJECT
public:
  using Save = std::function<QCoro::Task<void>(QStringList tags)>;

  TagEditor(QStringList initial, QStringList known, std::function<void()> onCancel, Save onSave, QWidget* parent = nullptr);

  const QStringList& tags() const { return tags_; }
  QString text() const;
  bool busy() const { return busy_; }
  const std::optional<QString>& failed() const { return failed_; }
  // What Save would store: the chips, plus the pieces still in the field.
  QStringList pending() const;
  // At most ten suggestions from the known tags.
  QStringList offer() const;
  // The editor's height at its width.
  int heightFor(int width) const;

  void save();

  // The field's text after a change: complete pieces become chips, the rest stays (a plain rule).
  struct Committed {
    QStringList tags;
    QString text;
  };
  static std::optional<Committed> commas(const QStringList& tags, const QString& text);
  static QStringList offer(const QStringList& tags, const QStringList& known, const QString& text);

signals:
  // The editor's height changed (suggestions or a message came or went).
  void resized();

private:
  void returnPressed();
  void textEdited(const QString& text);
  void add(const QStringList& more);
  void rebuild();
  void finished(std::optional<QString> failure);

  QStringList tags_;
  QStringList known_;
  std::function<void()> onCancel_;
  Save onSave_;
  bool busy_ = false;
  std::optional<QString> failed_;
  bool changing_ = false;

  QWidget* box_;
  QHBoxLayout* chips_;
  QLineEdit* field_;
  QWidget* offers_;
  QHBoxLayout* offerRow_;
  QLabel* message_;
  QPushButton* cancel_;
  QPushButton* save_;
};
