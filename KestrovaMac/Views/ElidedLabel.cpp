/*
 * Draws a label's text shortened with an ellipsis to the width it has. The tooltip carries the
 * full text only while it is cut, so it is worked out again after each new text and each resize.
 */
#include "Views/ElidedLabel.h"

#include "Views/PlainTip.h"

#include <QPainter>

#include <algorithm>

ElidedLabel::ElidedLabel(const QString& text, int keep, QWidget* parent) : QLabel(text, parent), keep_(keep) {
  setTextFormat(Qt::PlainText); // names and types are a person's text, never markup
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  tip();
}

void ElidedLabel::setText(const QString& text) {
  QLabel::setText(text);
  tip();
}

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
  // With keep_ 80, a text 200 wide may shrink to 80, while one 50 wide keeps its 50.
  return {std::min(keep_, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(foregroundRole()));
  p.setFont(font());
  p.drawText(contentsRect(), int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, shownText());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  tip();
}

void ElidedLabel::tip() { setToolTip(shownText() == text() ? QString() : plainTip(text())); }
