/*
 * Draws a folded column as a narrow strip that acts as one button, and provides the small header
 * button for folding. Both take a callback and run it on click; they do not change any column
 * themselves. Hover state is kept only to choose the colours in paintEvent().
 */
#include "Views/FoldedColumn.h"

#include "Views/Glyph.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QPainter>

FoldedColumn::FoldedColumn(const QString& title, QIcon symbol, const QString& help, const QString& id,
                           std::function<void()> open, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
  setText(title);
  setObjectName(id);
  setToolTip(help);
  setAccessibleName(title);
  setFixedWidth(28);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setFont(Look::font(Look::Text::callout));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [open = std::move(open)] {
    // An empty callback is allowed; calling an empty std::function would throw.
    if (open) open();
  });
}

void FoldedColumn::enterEvent(QEnterEvent*) {
  hover_ = true;
  // The tint and ink depend on `hover_`, so each change needs a repaint.
  update();
}

void FoldedColumn::leaveEvent(QEvent*) {
  hover_ = false;
  update();
}

void FoldedColumn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (hover_) p.fillRect(rect(), Look::withAlpha(Look::accent(this), 0.08));
  const QColor ink = hover_ ? Look::accent(this) : Look::secondary(this);
  const double cx = width() / 2.0;
  // From the top: chevrons at 16 to 32, symbol at 42 to 58, title frame from 68 to 158.
  double y = 16;
  paintGlyph(p, Glyph::unfoldRight, QRectF(cx - 8, y, 16, 16), ink);
  y += 16 + 10;
  Look::symbol(p, symbol_, QRectF(cx - 8, y, 16, 16), ink);
  y += 16 + 10;
  // The title reads from bottom to top in a 20 × 90 frame.
  p.save();
  // The origin moves to the middle of the title frame first, so the quarter turn makes the 90 wide
  // text rectangle stand upright in place.
  p.translate(cx, y + 45);
  p.rotate(-90);
  p.setPen(ink);
  p.setFont(font());
  p.drawText(QRectF(-45, -10, 90, 20), Qt::AlignCenter, text());
  p.restore();
}

FoldColumnButton::FoldColumnButton(const QString& what, const QString& id, std::function<void()> action,
                                   QWidget* parent)
    : GlyphButton(Glyph::foldLeft, 14, QPalette::PlaceholderText, parent) {
  setObjectName(id);
  const QString text = L(QStringLiteral("{0} 접기"), what);
  setToolTip(text);
  setAccessibleName(text);
  connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}
