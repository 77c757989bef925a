/*
 * Fills the widget's whole rectangle, corners rounded by 6, with the palette's WindowText colour
 * at 4 % opacity, looked up at each paint.
 */
#include "Forms/FormCard.h"

#include <QPainter>
#include <QPainterPath>

FormCard::FormCard(const QString& name, QWidget* parent) : QFrame(parent) { setObjectName(name); }

void FormCard::paintEvent(QPaintEvent*) {
  QColor fill = palette().color(QPalette::WindowText);
  fill.setAlphaF(0.04);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), 6, 6);
  p.fillPath(card, fill);
}
