/*
 * Sets a copy button's text and icon for either state, with the check mark as tall as the font's
 * ascent and in the button's text colour.
 */
#include "Views/CopiedMark.h"

#include "Views/Glyph.h"

#include "KestrovaServer/Words.h"

#include <QAbstractButton>

void showCopied(QAbstractButton& button, bool copied) {
  button.setText(copied ? L(QStringLiteral("복사됨")) : L(QStringLiteral("복사")));
  if (!copied) {
    button.setIcon(QIcon());
    return;
  }
  const int side = button.fontMetrics().ascent();
  button.setIconSize(QSize(side, side));
  button.setIcon(glyphIcon(Glyph::check, button.palette().color(QPalette::ButtonText), side));
}
