#pragma once
// A full-width tile of one dialect: its drum, name and a one-line caption, chosen by a press
// ("dbtile.<id>"), with a slot at its right end (a checkbox) that a press of the tile leaves alone.
#include <QWidget>

#include <functional>

class QLabel;

class DbTile : public QWidget {
  Q_OBJECT
public:
  DbTile(const QString& dialect, std::function<void()> action, QWidget* trailing = nullptr, QWidget* parent = nullptr);

  void setSub(const QString& text, const QColor& color);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  QString sub() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QLabel* sub_;
  bool selected_ = false;
};
