/*
 * Paints a rounded box whose fill and border share one colour at two opacities; without a border
 * an invalid QColor is passed.
 */
#include "Views/TintBox.h"

#include "Views/Look.h"

#include <QPainter>

TintBox::TintBox(double radius, double fill, double border, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), border_(border) {}

void TintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  Look::roundBox(p, QRectF(rect()), radius_, Look::primary(this, fill_),
                 border_ > 0 ? Look::primary(this, border_) : QColor());
}
