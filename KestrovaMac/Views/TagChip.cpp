/*
 * Measures and paints tag capsules, and wraps the same painting in a button. Sizing and drawing
 * share font() and the 7 px sides, so these must change together.
 */
#include "Views/TagChip.h"

#include "Views/Look.h"

#include <QPainter>
#include <QWidget>

namespace TagChip {

QFont font() { return Look::font(Look::Text::caption, QFont::DemiBold); }

QSizeF size(const QString& label) {
  const QFontMetricsF m(font());
  return {m.horizontalAdvance(label) + 14, m.height() + 2};
}

// The widget supplies accent and palette and must not be null when on is true.
void paint(QPainter& p, const QRectF& rect, const QString& label, bool on, const QWidget* in) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = Look::accent(in);
  const double r = rect.height() / 2;
  p.setPen(on ? Qt::NoPen : QPen(Look::withAlpha(accent, 0.3), 1));
  p.setBrush(on ? accent : Look::withAlpha(accent, 0.1));
  // The half-pixel inset keeps the 1 px outline inside the rectangle.
  p.drawRoundedRect(on ? rect : rect.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
  p.setPen(on ? in->palette().color(QPalette::Window) : accent);
  p.setFont(font());
  p.drawText(rect.adjusted(7, 0, -7, 0), Qt::AlignCenter, label);
  p.restore();
}

} // namespace TagChip

TagChipButton::TagChipButton(QString label, bool on, QWidget* parent) : QAbstractButton(parent), on_(on) {
  setText(std::move(label));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

// A click does not change the state; it changes only through here.
void TagChipButton::setOn(bool on) {
  on_ = on;
  update();
}

// toSize() rounds to nearest, so 40.4 becomes 40; the extra pixel makes up for it.
QSize TagChipButton::sizeHint() const { return TagChip::size(text()).toSize() + QSize(1, 1); }

void TagChipButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  TagChip::paint(p, QRectF(rect()), text(), on_, this);
}
