/*
 * Lays out and paints the option controls: a bar that draws a translucent rounded panel behind the
 * layout it is given, and two columns that put a caption over a control. Both columns take their
 * caption from the same helper, so they look alike.
 */
#include "Views/OptionBar.h"

#include "Views/Look.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QLabel* caption(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(Look::font(Look::Text::caption, QFont::DemiBold));
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}
} // namespace

// setLayout takes ownership of content and makes its widgets children of the bar. Only the margins
// are set here; spacing and alignment come with the layout.
OptionBar::OptionBar(QLayout* content, QWidget* parent) : QWidget(parent) {
  setLayout(content);
  content->setContentsMargins(14, 12, 14, 12);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OptionBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Look::primary(this, 0.045));
  p.drawRoundedRect(QRectF(rect()), 14, 14);
  // The border's corners are tighter than the fill's, as drawn by the sheets it comes from.
  p.setPen(QPen(Look::primary(this, 0.09), 1));
  p.setBrush(Qt::NoBrush);
  // The half pixel inset puts the 1 px line fully inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

OptionField::OptionField(const QString& text, QWidget* content, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(5);
  column->addWidget(caption(text), 0, Qt::AlignLeft);
  column->addWidget(content, 0, Qt::AlignLeft);
}

FieldBox::FieldBox(const QString& label, QWidget* content, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(caption(label));
  // Other kinds of content keep their own minimum height.
  if (auto* field = qobject_cast<QLineEdit*>(content)) field->setMinimumHeight(28);
  column->addWidget(content);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}
