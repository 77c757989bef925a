/*
 * Builds a search field from a magnifier, a frameless line edit and a clear button, and paints the
 * capsule behind them. The line edit holds the only copy of the text: typing, setText and the
 * clear button all change it there, and its textChanged signal then updates the button and is
 * passed on to owners.
 */
#include "Views/SearchBox.h"

#include "Views/GlyphLabel.h"
#include "Views/Look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

SearchBox::SearchBox(const QString& prompt, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 5, 10, 5);
  row->setSpacing(5);
  magnifier_ = new GlyphLabel(Glyph::magnifier, 14, QPalette::PlaceholderText, this);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("search.field"));
  field_->setFrame(false);
  field_->setPlaceholderText(prompt);
  field_->setAttribute(Qt::WA_MacShowFocusRect, false);
  clear_ = new GlyphButton(Glyph::clear, 14, QPalette::PlaceholderText, this);
  clear_->setObjectName(QStringLiteral("search.clear"));
  clear_->setCursor(Qt::ArrowCursor);
  // Without focus of its own, the button leaves the keyboard focus in the field when it is
  // clicked.
  clear_->setFocusPolicy(Qt::NoFocus);
  clear_->setVisible(false);
  row->addWidget(magnifier_);
  row->addWidget(field_, 1);
  row->addWidget(clear_);
  // The field is transparent on the capsule.
  QPalette clearBase = field_->palette();
  clearBase.setColor(QPalette::Base, Qt::transparent);
  field_->setPalette(clearBase);
  // QLineEdit signals only real changes, so setting the text already shown emits nothing.
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clear_->setVisible(!text.isEmpty());
    emit textChanged(text);
  });
  connect(clear_, &QToolButton::clicked, this, [this] { field_->clear(); });
}

QString SearchBox::text() const { return field_->text(); }
void SearchBox::setText(const QString& text) { field_->setText(text); }

void SearchBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Look::capsule(p, QRectF(rect()), Look::primary(this, 0.06));
}
