#pragma once
// A tooltip for a server's or a person's text. Qt takes a tooltip that looks like markup as
// markup; this one is always shown as the text it is, on one line.
#include <QString>

inline QString plainTip(const QString& text) {
  return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}
