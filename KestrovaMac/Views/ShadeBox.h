#pragma once
// A plain container drawn as a rounded box whose fill (and, when given, 1 px edge) is worked out
// from the palette each time it paints, so it follows the light and dark looks: the backing of
// fields, notes and result panes.
#include <QColor>
#include <QWidget>

#include <functional>

class ShadeBox : public QWidget {
public:
  using Shade = std::function<QColor(const QWidget*)>;
  ShadeBox(double radius, Shade fill, Shade edge = {}, QWidget* parent = nullptr);

  // The text background of the palette, the fill of boxes that hold typed text.
  static QColor base(const QWidget* widget);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  double radius_;
  Shade fill_, edge_;
};
