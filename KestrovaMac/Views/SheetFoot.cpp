/*
 * Lays out the bottom row of a sheet, with an error line behind a warning sign on the left and the
 * given buttons on the right. The constructor ends by calling setError, so the first state follows
 * the same rules as later ones.
 */
#include "Views/SheetFoot.h"

#include "Views/ClampedLabel.h"
#include "Views/Glyph.h"
#include "Views/Look.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
const QColor errorRed(0xE5, 0x39, 0x35);
}

SheetFoot::SheetFoot(std::optional<QString> error, QWidget* buttons, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 12, 20, 12);
  auto* sign = new QLabel(this);
  sign->setPixmap(glyphIcon(Glyph::warning, errorRed, 14).pixmap(14, 14));
  sign->setAlignment(Qt::AlignTop);
  sign_ = sign;
  error_ = new ClampedLabel(QString(), 2, this);
  error_->setObjectName(QStringLiteral("foot.error"));
  error_->setFont(Look::font(Look::Text::callout));
  QPalette red = error_->palette();
  red.setColor(QPalette::WindowText, errorRed);
  error_->setPalette(red);
  row->addWidget(sign_, 0, Qt::AlignVCenter);
  row->addWidget(error_, 1, Qt::AlignVCenter);
  row->addStretch(0);
  if (buttons) row->addWidget(buttons, 0, Qt::AlignVCenter | Qt::AlignRight);
  setError(std::move(error));
}

void SheetFoot::setError(std::optional<QString> error) {
  sign_->setVisible(error.has_value());
  error_->setVisible(error.has_value());
  error_->setText(error.value_or(QString()));
}

// isHidden reports what setError chose, whereas isVisible would also be false while the sheet
// itself is not on screen.
bool SheetFoot::showsError() const { return !sign_->isHidden(); }
