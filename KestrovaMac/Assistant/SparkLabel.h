#pragma once
// The label style of the assistant's titles: the symbol in the accent colour, then the title in
// the surrounding colour, 5 px apart.
#include <QWidget>

class QLabel;

class SparkLabel : public QWidget {
  Q_OBJECT
public:
  SparkLabel(const QString& symbolName, const QString& title, const QFont& font, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }

private:
  QLabel* title_ = nullptr;
};
