/*
 * Assembles a filter row of fixed height and ties its clear button to the text. The field's
 * textChanged signal drives everything: typing shows the button, and clearing changes the text,
 * which hides it again and reaches the owners' handlers the same way.
 */
#include "Views/FilterBar.h"

#include "Views/Look.h"
#include "Views/SymbolLabel.h"
#include "Views/TintBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

FilterBar::FilterBar(const QString& prompt, const QString& id, QWidget* leading, QWidget* parent) : QWidget(parent) {
  setFixedHeight(34);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(6);
  // The leading view may be null; otherwise the layout makes this bar its parent.
  if (leading) row->addWidget(leading);
  auto* box = new TintBox(6, 0.06, 0, this);
  auto* inner = new QHBoxLayout(box);
  inner->setContentsMargins(6, 4, 6, 4);
  inner->setSpacing(4);
  auto* funnel = new SymbolLabel(QStringLiteral("line.3.horizontal.decrease.circle"), 14, QPalette::WindowText, 0.4, box);
  field_ = new QLineEdit(box);
  field_->setObjectName(id);
  field_->setFrame(false);
  field_->setPlaceholderText(prompt);
  // A transparent base lets the tint of the box show through the field.
  QPalette clearBase = field_->palette();
  clearBase.setColor(QPalette::Base, Qt::transparent);
  field_->setPalette(clearBase);
  clear_ = new QToolButton(box);
  clear_->setObjectName(id + QStringLiteral(".clear"));
  clear_->setAutoRaise(true);
  clear_->setText(QStringLiteral("×"));
  // Clicking the button leaves keyboard focus in the field, so typing can go on.
  clear_->setFocusPolicy(Qt::NoFocus);
  clear_->setVisible(false);
  inner->addWidget(funnel);
  inner->addWidget(field_, 1);
  inner->addWidget(clear_);
  row->addWidget(box, 1);
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
  connect(clear_, &QToolButton::clicked, field_, &QLineEdit::clear);
}
