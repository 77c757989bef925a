#pragma once
// A capsule search field: a magnifier, a borderless text field showing the prompt while empty,
// and a clear button while there is text. It filters nothing itself; owners follow textChanged.
#include <QWidget>

class QLineEdit;
class QToolButton;

class SearchBox : public QWidget {
  Q_OBJECT
public:
  explicit SearchBox(const QString& prompt, QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  QLineEdit* field() const { return field_; }
  QToolButton* clearButton() const { return clear_; }

signals:
  void textChanged(const QString& text);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QLineEdit* field_;
  QToolButton* clear_;
  class GlyphLabel* magnifier_;
};
