/*
 * Builds a centred column that fills the space a list would take when it has nothing to show.
 * Everything happens in the constructor: the symbol, the bold title and, if its text is not empty,
 * the description are stacked once.
 */
#include "Views/EmptyState.h"

#include "Views/SymbolLabel.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString& symbol, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setSpacing(8);
  // This stretch and its twin at the end share the spare height, keeping the block vertically
  // centred.
  stack->addStretch(1);
  stack->addWidget(new SymbolLabel(symbol, 36, QPalette::WindowText, 0.4, this), 0, Qt::AlignHCenter);
  auto* heading = new QLabel(title, this);
  heading->setObjectName(QStringLiteral("empty.title"));
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  heading->setFont(bold);
  heading->setAlignment(Qt::AlignCenter);
  heading->setWordWrap(true);
  stack->addWidget(heading);
  if (!description.isEmpty()) {
    auto* text = new QLabel(description, this);
    text->setForegroundRole(QPalette::PlaceholderText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    stack->addWidget(text);
  }
  stack->addStretch(1);
}
