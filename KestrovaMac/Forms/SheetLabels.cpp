/*
 * Builds the labels of forms and sheets from the widget's own font and palette, so that they
 * differ only in weight, in size relative to that font, and in colour role.
 */
#include "Forms/SheetLabels.h"

#include <QLabel>

namespace SheetLabels {

namespace {
QLabel* styled(const QString& text, QWidget* parent, bool bold, double scale) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(bold);
  if (scale != 1) font.setPointSizeF(font.pointSizeF() * scale);
  label->setFont(font);
  return label;
}
} // namespace

QLabel* title(const QString& text, QWidget* parent) { return styled(text, parent, true, 1.4); }

QLabel* bold(const QString& text, QWidget* parent) { return styled(text, parent, true, 1); }

QLabel* secondary(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // A palette role instead of a fixed colour lets the text follow a change of the palette.
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = styled(text, parent, false, 0.85);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

} // namespace SheetLabels
