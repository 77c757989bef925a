/*
 * Appends the band to the stack, so it sits on top only when called before anything else is added.
 */
#include "Views/ColumnBand.h"

#include <QHBoxLayout>
#include <QWidget>

QHBoxLayout* columnBand(QWidget* column, QBoxLayout* stack) {
  auto* band = new QWidget(column);
  band->setFixedHeight(50);
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(8, 0, 8, 0);
  stack->addWidget(band);
  return row;
}
