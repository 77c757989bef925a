/*
 * Builds the text side of a settings row from QLabels: the constructor stacks a name over an
 * optional hint made by caption(), and row() puts that stack beside a control. Names, hints and
 * captions are set to plain text, so markup in them appears literally.
 */
#include "SettingsView/SettingLabel.h"

#include "Views/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingLabel::SettingLabel(const QString& name, const QString& hint, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* title = new QLabel(name);
  title->setTextFormat(Qt::PlainText);
  title->setFont(Look::font(Look::Text::body));
  layout->addWidget(title);
  if (!hint.isEmpty()) layout->addWidget(caption(hint));
}

QLabel* SettingLabel::caption(const QString& text, const QColor& color) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(Look::font(Look::Text::caption));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color.isValid() ? color : Look::secondary(label));
  label->setPalette(palette);
  return label;
}

QWidget* SettingLabel::row(const QString& name, const QString& hint, QWidget* control) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(16);
  // Stretch 1 against the control's 0 gives the label all the spare width, so the hint wraps as
  // late as possible.
  layout->addWidget(new SettingLabel(name, hint), 1);
  layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
  return row;
}
