#pragma once
// One icon drawn in a colour role of the widget's palette when it paints, so a placeholder picture
// made under the light palette still shows after the window turns dark.
#include <QPalette>
#include <QWidget>

class SymbolLabel : public QWidget {
  Q_OBJECT
public:
  SymbolLabel(QString symbol, int size, QPalette::ColorRole role, qreal opacity, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {size_, size_}; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString symbol_;
  int size_;
  QPalette::ColorRole role_;
  qreal opacity_;
};
