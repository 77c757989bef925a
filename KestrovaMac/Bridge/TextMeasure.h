#pragma once
// Text widths for the core's canvas: the same Qt font engine and font ("Noto Sans CJK KR") that
// the scene renderer draws with, measured on a 72 dpi device so that one point is one scene
// unit. Widths are cached by font string and text, fonts by size and style. Not thread-safe:
// each engine owns one and uses it on its worker.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

class TextMeasure {
public:
  // The family every text is measured and drawn in.
  static QString family();
  // The size in points of a CSS font shorthand: the first run of digits and dots right before
  // "px", else 10.
  static double pointSize(const QString& css);
  // "12.0|true|false": the size in its shortest round-trip form with a fraction, bold, italic.
  static QString fontKey(double size, bool bold, bool italic);
  // The font for a size and style; size 0 is the application font's default size.
  static QFont makeFont(double size, bool bold, bool italic);

  // The width in points of text in the font that the CSS shorthand names by size, "bold" and
  // "italic" (plain, case-sensitive substring tests; the family is ignored).
  double width(const QString& css, const QString& text);

  qsizetype cachedWidths() const { return widths_.size(); }
  qsizetype cachedFonts() const { return fonts_.size(); }

  // Beyond this many entries the width cache starts empty again.
  static constexpr qsizetype widthLimit = 50000;

private:
  QImage device_;
  QHash<QString, QFont> fonts_;
  QHash<QString, double> widths_;
};
