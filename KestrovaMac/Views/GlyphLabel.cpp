/*
 * Shows a fixed glyph either as a plain widget or as a button. The label looks up its colour at
 * each paint, while the button holds a ready-made icon, which has to be made again when the
 * palette changes.
 */
#include "Views/GlyphLabel.h"

#include <QEvent>
#include <QPainter>

GlyphLabel::GlyphLabel(Glyph glyph, int size, QPalette::ColorRole role, QWidget* parent)
    : QWidget(parent), glyph_(glyph), size_(size), role_(role) {
  setFixedSize(size, size);
}

void GlyphLabel::setGlyph(Glyph glyph) {
  glyph_ = glyph;
  update();
}

void GlyphLabel::setColor(QColor color) {
  color_ = color;
  update();
}

void GlyphLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A valid color_ wins over the palette role.
  paintGlyph(p, glyph_, QRectF(rect()), color_.isValid() ? color_ : palette().color(role_));
}

GlyphButton::GlyphButton(Glyph glyph, int size, QPalette::ColorRole role, QWidget* parent)
    : QToolButton(parent), glyph_(glyph), size_(size), role_(role) {
  setAutoRaise(true);
  setIconSize({size, size});
  paintIcon();
}

void GlyphButton::paintIcon() { setIcon(glyphIcon(glyph_, palette().color(role_), size_)); }

void GlyphButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) paintIcon();
  QToolButton::changeEvent(event);
}
