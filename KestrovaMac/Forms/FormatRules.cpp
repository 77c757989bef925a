/*
 * Decides which of the sheet's values are sent and in what form, and converts the recent colours
 * to and from their stored shape. ok() and reset() build a Sent in which an absent optional means
 * that nothing is said about that value; ok() also collects the colours used. The caller folds
 * those through remembered() into the list that recentOf() read, then saves what stored() returns,
 * so those two must agree on one format: a list of integer lists. Nothing here keeps state between
 * calls.
 */
#include "Forms/FormatRules.h"

#include "KestrovaServer/Words.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>

namespace FormatRules {

// Rounds to a tenth before clamping, so 1.26 becomes 1.3 and 25 becomes 20. Positive infinity
// gives 20; negative infinity and NaN give 0, as neither is greater than 0.
double weightValue(double typed) {
  if (!std::isfinite(typed)) return typed > 0 ? 20 : 0;
  return std::clamp(std::round(typed * 10) / 10, 0.0, 20.0);
}

int sizeValue(int typed) { return std::clamp(typed, 6, 72); }

// NaN is caught first because it would pass through the clamp and has no whole number to round to.
// 37.5 is sent as 38.
int seeSent(double see) {
  if (std::isnan(see)) return 0;
  return static_cast<int>(std::lround(std::clamp(see, 0.0, 100.0)));
}

// Each touched name adds one value, so a change of bold alone sends a font with just bold set, and
// also keeps the untouched fill from being sent.
Sent ok(const State& s, bool anyBox) {
  Sent out;
  if (!s.fontTouched.isEmpty()) {
    FormatApply::Font f;
    if (s.fontTouched.contains(QStringLiteral("size"))) f.size = s.fontSize;
    if (s.fontTouched.contains(QStringLiteral("bold"))) f.bold = s.bold;
    if (s.fontTouched.contains(QStringLiteral("italic"))) f.italic = s.italic;
    if (s.fontTouched.contains(QStringLiteral("rgb"))) {
      f.rgb = s.fontRgb;
      out.remembered.append(s.fontRgb);
    }
    out.font = f;
  }
  // A value the user did not touch goes only where it is every box's already: the first box's
  // fill must not overwrite the others'.
  const bool untouched = s.fillTouched.isEmpty() && s.lineTouched.isEmpty() && s.fontTouched.isEmpty();
  const bool rgb = s.fillTouched.contains(QStringLiteral("rgb")) || (untouched && s.fillsAgree);
  const bool see = s.fillTouched.contains(QStringLiteral("see")) || (untouched && s.fillsAgree);
  // With lines alone as targets no fill is sent, whatever the fill fields hold.
  if (anyBox && (rgb || see)) {
    FormatApply::Fill f;
    if (rgb) {
      f.rgb = s.rgb;
      out.remembered.append(s.rgb);
    }
    if (see) f.see = seeSent(s.see);
    out.fill = f;
  }
  if (!s.lineTouched.isEmpty()) {
    FormatApply::Line l;
    if (s.lineTouched.contains(QStringLiteral("rgb"))) {
      l.rgb = s.lineRgb;
      out.remembered.append(s.lineRgb);
    }
    if (s.lineTouched.contains(QStringLiteral("weight"))) l.weight = s.weight;
    if (s.lineTouched.contains(QStringLiteral("style"))) l.style = s.style;
    out.line = l;
  }
  return out;
}

// The tab's part is present though its values are absent, and that presence makes any() true. A
// tab other than fill or line counts as font. No colour is remembered.
Sent reset(const QString& tab) {
  Sent out;
  if (tab == u"fill") out.fill = FormatApply::Fill{};
  else if (tab == u"line") out.line = FormatApply::Line{std::nullopt, std::nullopt, std::nullopt, true};
  else out.font = FormatApply::Font{std::nullopt, std::nullopt, std::nullopt, std::nullopt, true};
  return out;
}

QList<Colour> recentOf(const QVariant& stored) {
  QList<Colour> out;
  // A string list passes here, but its entries are not lists, so the loop rejects it unless it is
  // empty.
  if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList) return out;
  for (const QVariant& entry : stored.toList()) {
    if (entry.typeId() != QMetaType::QVariantList) return {};
    Colour c;
    for (const QVariant& n : entry.toList()) {
      bool whole = false;
      const qlonglong v = n.toLongLong(&whole);
      // One bad number discards the whole list. Strings are refused by type because "12" would
      // convert, and the range is checked before the cast to int.
      if (!whole || n.typeId() == QMetaType::QString || v < INT_MIN || v > INT_MAX) return {};
      c.append(static_cast<int>(v));
    }
    out.append(c);
  }
  return out;
}

// Removing the colour first keeps the list without duplicates: A, B, C with C used again becomes
// C, A, B. A ninth colour pushes out the oldest.
QList<Colour> remembered(QList<Colour> list, const Colour& colour) {
  list.removeAll(colour);
  list.prepend(colour);
  return list.mid(0, recentMost);
}

QVariant stored(const QList<Colour>& list) {
  QVariantList out;
  for (const Colour& c : list) {
    QVariantList parts;
    for (int n : c) parts.append(n);
    // Wrapped in a QVariant so that it is added as one nested entry; appending the bare list would
    // add its numbers one by one.
    out.append(QVariant(parts));
  }
  return out;
}

QString what(int ids, bool anyBox, bool tables) {
  if (!anyBox) return L(QStringLiteral("선 {0}개"), ids);
  if (tables) return L(QStringLiteral("테이블 {0}개"), ids);
  return L(QStringLiteral("도형 {0}개"), ids);
}

QString components(const Colour& c) {
  QStringList parts;
  for (int n : c) parts.append(QString::number(n));
  return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A whole weight has no decimals, so 2 shows as "2" and 1.5 with one, using the locale's
// separator.
QString weightText(double w) {
  if (w == 0) return L(QStringLiteral("가늘게"));
  const double tenth = std::round(w * 10) / 10;
  return QLocale().toString(tenth, 'f', tenth == std::trunc(tenth) ? 0 : 1);
}

// Formatted without the locale, so the identifier is the same in every language. A whole number
// gets ".0": 2 gives "format.weight.2.0".
QString weightId(double w) {
  QString n = QString::number(w, 'g', QLocale::FloatingPointShortest);
  if (!n.contains(QLatin1Char('.')) && !n.contains(QLatin1Char('e'))) n += QStringLiteral(".0");
  return QStringLiteral("format.weight.") + n;
}

QString styleHelp(const QList<double>& dash) {
  // An empty pattern counts as solid, as does one without a positive length.
  if (std::none_of(dash.begin(), dash.end(), [](double d) { return d > 0; })) return L(QStringLiteral("실선"));
  QStringList parts;
  // Lengths past what a whole number holds are written as they are, without their fraction.
  for (double d : dash) parts.append(QString::number(std::trunc(d), 'f', 0));
  return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace FormatRules
