/*
 * Paints a named icon into a fixed square, asking for it anew at each paint.
 */
#include "Views/SymbolLabel.h"

#include "Views/AppIcons.h"

#include <QPainter>

SymbolLabel::SymbolLabel(QString symbol, int size, QPalette::ColorRole role, qreal opacity, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), size_(size), role_(role), opacity_(opacity) {
  setFixedSize(size, size);
}

void SymbolLabel::paintEvent(QPaintEvent*) {
  QColor ink = palette().color(role_);
  // Multiplying keeps the palette colour's own transparency: 0.5 at opacity 0.4 gives 0.2.
  ink.setAlphaF(ink.alphaF() * opacity_);
  QPainter p(this);
  AppIcons::icon(symbol_, ink).paint(&p, rect());
}
