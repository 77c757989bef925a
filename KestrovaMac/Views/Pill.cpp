/*
 * Paints a short text, with an optional icon before it, on a capsule tinted from the same colour.
 * sizeHint and paintEvent add up the same paddings, so a change to one needs the other.
 */
#include "Views/Pill.h"

#include "Views/Look.h"

#include <QPainter>

namespace {
constexpr int padX = 7, padY = 2, gap = 3;
}

Pill::Pill(QString text, QColor color, std::optional<QIcon> icon, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(color), icon_(std::move(icon)) {
  setFont(Look::font(Look::Text::caption, QFont::Medium));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(text_);
}

QSize Pill::sizeHint() const {
  const QFontMetrics m(font());
  const int icon = icon_ ? m.height() + gap : 0;
  return {padX * 2 + icon + m.horizontalAdvance(text_), padY * 2 + m.height()};
}

void Pill::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QSize size = sizeHint();
  // Keeps the hinted size and centres it vertically when the widget is taller.
  const QRectF box(0, (height() - size.height()) / 2.0, size.width(), size.height());
  Look::capsule(p, box, Look::withAlpha(color_, 0.14));
  const QFontMetrics m(font());
  double x = padX;
  if (icon_) {
    const int side = m.height() - 2;
    Look::symbol(p, *icon_, QRectF(x, box.center().y() - side / 2.0, side, side), color_);
    // With a font height of 14 the icon is 12 wide and the text starts at 7 + 14 + 3 = 24.
    x += m.height() + gap;
  }
  p.setPen(color_);
  p.setFont(font());
  p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}
