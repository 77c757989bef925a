#pragma once
// A plain container drawn as a rounded box in faint tints of the accent colour: the backing of
// field groups, notes and filter fields.
#include <QWidget>

class TintBox : public QWidget {
public:
  // Opacities of the accent colour; a border of 0 draws none.
  TintBox(double radius, double fill, double border = 0, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  double radius_, fill_, border_;
};
