/*
 * Answers text widths through two caches. A width lookup tries the exact CSS string and text
 * first; on a miss it reads size and style from the CSS, fetches or makes the font for them,
 * measures and stores the result. Different CSS strings with the same size and style therefore
 * share one font but not their widths.
 */
#include "TextMeasure.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRegularExpression>

#include <charconv>

QString TextMeasure::family() { return QStringLiteral("Noto Sans CJK KR"); }

double TextMeasure::pointSize(const QString& css) {
  static const QRegularExpression run(QStringLiteral("[\\d.]+(?=px)"));
  const auto match = run.match(css);
  if (!match.hasMatch()) return 10;
  const std::string digits = match.captured().toStdString();
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole run has to be one number: "1.2.3px" stops after 1.2 and falls back to 10.
  if (error != std::errc() || end != digits.data() + digits.size()) return 10;
  return value;
}

QString TextMeasure::fontKey(double size, bool bold, bool italic) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, size);
  QString number = QString::fromLatin1(buffer, error == std::errc() ? end - buffer : 0);
  // 12 prints as "12" and becomes "12.0"; exponents, nan and inf are left as they are.
  if (!number.contains(u'.') && !number.contains(u'e') && !number.contains(u'n') && !number.contains(u'i')) {
    number += QLatin1String(".0");
  }
  const auto flag = [](bool on) { return on ? QLatin1String("true") : QLatin1String("false"); };
  return number + u'|' + flag(bold) + u'|' + flag(italic);
}

QFont TextMeasure::makeFont(double size, bool bold, bool italic) {
  QFont font(family());
  font.setPointSizeF(size > 0 ? size : QGuiApplication::font().pointSizeF());
  font.setBold(bold);
  font.setItalic(italic);
  // Unhinted outlines scale linearly, so widths measured here hold at every zoom of the renderer.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

double TextMeasure::width(const QString& css, const QString& text) {
  // The NUL keeps the border between the parts, so "a" with "bc" and "ab" with "c" get different
  // keys.
  const QString widthKey = css + QChar(0) + text;
  if (const auto hit = widths_.constFind(widthKey); hit != widths_.constEnd()) return *hit;

  const double size = pointSize(css);
  const bool bold = css.contains(QLatin1String("bold"));
  const bool italic = css.contains(QLatin1String("italic"));
  const QString key = fontKey(size, bold, italic);
  auto font = fonts_.constFind(key);
  if (font == fonts_.constEnd()) font = fonts_.insert(key, makeFont(size, bold, italic));

  if (device_.isNull()) {
    device_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    device_.setDotsPerMeterX(2835); // 72 dpi
    device_.setDotsPerMeterY(2835);
  }
  const double measured = QFontMetricsF(*font, &device_).horizontalAdvance(text);
  // Tested before the insert, so the cache holds at most widthLimit + 1 entries.
  if (widths_.size() > widthLimit) widths_.clear();
  widths_.insert(widthKey, measured);
  return measured;
}
