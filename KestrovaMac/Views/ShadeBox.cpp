/*
 * Paints a rounded box by calling its colour functions on every paint; fill_ must be callable,
 * while an empty edge_ passes on an invalid colour.
 */
#include "Views/ShadeBox.h"

#include "Views/Look.h"

#include <QPainter>

ShadeBox::ShadeBox(double radius, Shade fill, Shade edge, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)), edge_(std::move(edge)) {}

QColor ShadeBox::base(const QWidget* widget) { return widget->palette().color(QPalette::Base); }

void ShadeBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  Look::roundBox(p, QRectF(rect()), radius_, fill_(this), edge_ ? edge_(this) : QColor());
}
