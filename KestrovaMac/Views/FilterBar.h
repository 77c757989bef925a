#pragma once
// The filter field under a list: a leading view, then a funnel symbol, a plain field and a clear
// button while there is text, on a faint rounded box. Owners follow the field's textChanged.
#include <QWidget>

class QLineEdit;
class QToolButton;

class FilterBar : public QWidget {
  Q_OBJECT
public:
  FilterBar(const QString& prompt, const QString& id, QWidget* leading, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  QToolButton* clearButton() const { return clear_; }

private:
  QLineEdit* field_;
  QToolButton* clear_;
};
