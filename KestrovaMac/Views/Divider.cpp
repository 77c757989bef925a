/*
 * Builds a plain horizontal line, wrapped in a holder with a left margin when inset is positive.
 * Either widget is returned without a parent, so the caller must give it one.
 */
#include "Views/Divider.h"

#include <QFrame>
#include <QHBoxLayout>

QWidget* divider(int inset) {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  if (inset <= 0) return line;
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(inset, 0, 0, 0);
  row->addWidget(line);
  return holder;
}
