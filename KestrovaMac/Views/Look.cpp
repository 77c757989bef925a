/*
 * Gives the views their fonts, palette colours and basic shapes. The functions keep no state:
 * colours are read from the widget passed in at the time of the call, so callers should ask again
 * at each paint rather than store them. The rounded shapes all go through roundBox.
 */
#include "Views/Look.h"

#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace Look {

QFont font(Text style, QFont::Weight weight) {
  QFont f;
  switch (style) {
  case Text::title3: f.setPixelSize(15); break;
  case Text::headline:
    f.setPixelSize(13);
    // Normal is also the default argument, so a headline cannot be had in normal weight.
    if (weight == QFont::Normal) weight = QFont::DemiBold;
    break;
  case Text::body: f.setPixelSize(13); break;
  case Text::callout: f.setPixelSize(12); break;
  case Text::caption: f.setPixelSize(10); break;
  }
  f.setWeight(weight);
  return f;
}

QFont digits(QFont font) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
  font.setFeature(QFont::Tag("tnum"), 1);
#endif
  // Before that the interface fonts' digits are of one width already.
  return font;
}

QColor withAlpha(QColor color, double opacity) {
  // Scales the alpha already there instead of replacing it: 0.5 at opacity 0.5 becomes 0.25.
  color.setAlphaF(float(color.alphaF() * opacity));
  return color;
}

QColor primary(const QWidget* widget, double opacity) {
  return withAlpha(widget->palette().color(QPalette::WindowText), opacity);
}

QColor secondary(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

QColor accent(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

bool dark(const QWidget* widget) { return widget->palette().color(QPalette::Window).lightnessF() < 0.5; }

void roundBox(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& border) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(rect, radius, radius);
  if (border.isValid()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(border, 1));
    // A 1 px pen straddles its path, so the path moves in by half a pixel to keep the stroke
    // inside rect. The radius shrinks by the same half to keep the corners parallel.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
  }
  painter.restore();
}

void capsule(QPainter& painter, const QRectF& rect, const QColor& fill) {
  roundBox(painter, rect, rect.height() / 2, fill);
}

void sidePane(QPainter& painter, const QWidget* widget, const QRectF& rect) {
  roundBox(painter, rect, 18, withAlpha(widget->palette().color(QPalette::Base), 0.7), primary(widget, 0.08));
}

void symbol(QPainter& painter, const QIcon& icon, const QRectF& rect, const QColor& color) {
  const QSize side = rect.size().toSize();
  // The device's pixel ratio keeps the symbol sharp: a side of 14 at ratio 2 asks for 28 pixels.
  QPixmap pixmap = icon.pixmap(side, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
  if (pixmap.isNull()) return;
  QPainter tint(&pixmap);
  // SourceIn keeps the pixmap's alpha and replaces its colour, so only the icon's shape counts.
  tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  tint.fillRect(pixmap.rect(), color);
  tint.end();
  painter.drawPixmap(rect, pixmap, QRectF(pixmap.rect()));
}

void retire(QWidget* widget) {
  widget->hide();
  widget->setParent(nullptr);
  // Deletion waits for the event loop, so a signal handler of the widget can still return into it.
  widget->deleteLater();
}

QFrame* divider() {
  // Made without a parent; the caller has to place it or delete it.
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

} // namespace Look
