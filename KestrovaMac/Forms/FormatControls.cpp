/*
 * Custom-painted controls and the colour conversions they need. The on and current states are only
 * set from outside through setOn() and setCurrent(), which store the flag and ask for a repaint; a
 * click by itself emits the button's signal and changes no state. The owner therefore has to
 * update its own data on a click and then set the flags again.
 */
#include "Forms/FormatControls.h"

#include "Views/Look.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace FormatColour {

QColor of(const FormatRules::Colour& c, double opacity) {
  // Components outside 0 to 255 are clamped and missing ones are 0: {255, 300} gives red 1, green
  // 1, blue 0.
  auto part = [&](int i) { return i < c.size() ? std::clamp(c[i], 0, 255) / 255.0 : 0.0; };
  return QColor::fromRgbF(float(part(0)), float(part(1)), float(part(2)), float(opacity));
}

FormatRules::Colour picked(const QColor& c) {
  const QColor rgb = c.toRgb();
  if (!rgb.isValid()) return {255, 255, 255};
  // Clamped first, as Qt colours can hold components beyond 0 to 1. For example 0.5 × 255 = 127.5
  // becomes 128.
  auto part = [](float f) { return static_cast<int>(std::lround(std::clamp(double(f), 0.0, 1.0) * 255)); };
  return {part(rgb.redF()), part(rgb.greenF()), part(rgb.blueF())};
}

} // namespace FormatColour

FormatChip::FormatChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setFont(Look::digits(Look::font(Look::Text::callout)));
  setCursor(Qt::PointingHandCursor);
}

void FormatChip::setOn(bool on) {
  on_ = on;
  update();
}

QSize FormatChip::sizeHint() const {
  const QFontMetrics fm(font());
  // Leaves 7 pixels on the left and right of the centred text and 3 above and below.
  return {fm.horizontalAdvance(text()) + 14, fm.height() + 6};
}

void FormatChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Look::roundBox(p, rect(), 6, on_ ? Look::accent(this) : Look::primary(this, 0.06));
  p.setPen(on_ ? QColor(Qt::white) : Look::primary(this));
  p.drawText(rect(), Qt::AlignCenter, text());
}

ColourTile::ColourTile(FormatRules::Colour colour, QSize size, double radius, QWidget* parent)
    : QAbstractButton(parent), colour_(std::move(colour)), size_(size), radius_(radius) {
  setFixedSize(size);
  setToolTip(FormatRules::components(colour_));
}

void ColourTile::setCurrent(bool current) {
  current_ = current;
  update();
}

void ColourTile::setColour(FormatRules::Colour colour) {
  colour_ = std::move(colour);
  setToolTip(FormatRules::components(colour_));
  update();
}

void ColourTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = current_ ? 2.5 : 1;
  // A pen straddles its path, so the outline is moved in by half its width; at 2.5 that is 1.25
  // per side, and nothing is cut off at the edge.
  const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
  p.setBrush(FormatColour::of(colour_));
  p.setPen(QPen(current_ ? Look::accent(this) : Look::withAlpha(Look::secondary(this), 0.4), w));
  p.drawRoundedRect(r, radius_, radius_);
}

EmptySlot::EmptySlot(QWidget* parent) : QWidget(parent) { setFixedSize(24, 24); }

void EmptySlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(Look::withAlpha(Look::secondary(this), 0.3), 1);
  pen.setDashPattern({3, 2});
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

StyleButton::StyleButton(QList<double> dash, QWidget* parent) : QAbstractButton(parent), face_(std::move(dash)) {
  setFixedSize(78, 22);
  setCursor(Qt::PointingHandCursor);
}

void StyleButton::setOn(bool on) {
  on_ = on;
  update();
}

void StyleButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Look::roundBox(p, rect(), 6, on_ ? Look::accent(this) : Look::primary(this, 0.06));
  // Centred in the fixed 78 × 22 size: 7 + 64 + 7 across and 6 + 10 + 6 down. Change them
  // together.
  const QRectF line(7, 6, 64, 10);
  face_.stroke(p, DashLine::outline(line), on_ ? QColor(Qt::white) : Look::primary(this), 1.5);
}
