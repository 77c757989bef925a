/*
 * Lays out a centred symbol, title and optional description for a place with nothing to show; all
 * of it is built once in the constructor, and the stretches above and below keep it in the middle.
 */
#include "Navigator/EmptyState.h"

#include "Views/AppIcons.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString& symbol, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setSpacing(8);
  stack->addStretch(1);
  auto* picture = new QLabel(this);
  picture->setPixmap(AppIcons::icon(symbol).pixmap(36, 36, QIcon::Disabled));
  picture->setAlignment(Qt::AlignCenter);
  stack->addWidget(picture);
  auto* heading = new QLabel(title, this);
  heading->setObjectName(QStringLiteral("empty.title"));
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  heading->setFont(bold);
  heading->setAlignment(Qt::AlignCenter);
  heading->setWordWrap(true);
  stack->addWidget(heading);
  // An empty description gets no label at all, so it adds no spacing under the title.
  if (!description.isEmpty()) {
    auto* text = new QLabel(description, this);
    text->setForegroundRole(QPalette::PlaceholderText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    stack->addWidget(text);
  }
  stack->addStretch(1);
}
