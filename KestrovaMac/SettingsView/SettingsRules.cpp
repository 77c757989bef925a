/*
 * Holds the settings window's page table and text conversions as functions without widgets.
 * sectionOf() and rawOf() search the same static table in opposite directions and fall back to the
 * general page.
 */
#include "SettingsView/SettingsRules.h"

#include "KestrovaServer/Words.h"

#include <QLocale>

#include <limits>

namespace SettingsRules {

const QList<SectionInfo>& sections() {
  // The order has to match the Section enum, because SettingsView casts between tab index and
  // Section.
  static const QList<SectionInfo> list = {
      {Section::general, QStringLiteral("general"), QStringLiteral("일반"), QStringLiteral("gearshape")},
      {Section::diagram, QStringLiteral("diagram"), QStringLiteral("다이어그램"), QStringLiteral("paintpalette")},
      {Section::files, QStringLiteral("files"), QStringLiteral("파일"), QStringLiteral("trash")},
      {Section::notices, QStringLiteral("notices"), QStringLiteral("알림"), QStringLiteral("bell")},
      {Section::account, QStringLiteral("account"), QStringLiteral("계정"), QStringLiteral("person.crop.circle")},
  };
  return list;
}

Section sectionOf(const QString& raw) {
  for (const SectionInfo& info : sections())
    if (info.raw == raw) return info.section;
  return Section::general;
}

QString rawOf(Section section) {
  for (const SectionInfo& info : sections())
    if (info.section == section) return info.raw;
  return QStringLiteral("general");
}

// " +030 " gives 30. "-5" is read as a number and then fails the range, while "3 0" fails at the
// inner blank.
std::optional<qint64> trashDays(const QString& text) {
  qsizetype from = 0, to = text.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (from < to && blank(text[from])) ++from;
  while (to > from && blank(text[to - 1])) --to;
  if (from == to) return std::nullopt;
  bool negative = false;
  if (text[from] == u'+' || text[from] == u'-') {
    negative = text[from] == u'-';
    ++from;
  }
  if (from == to) return std::nullopt;
  qint64 value = 0;
  for (qsizetype i = from; i < to; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    // Tested before multiplying, so the next line cannot overflow however long the text is. For
    // the digit 8 the limit is 922337203685477579: one more, times ten plus 8, would pass the
    // qint64 maximum.
    if (value > (std::numeric_limits<qint64>::max() - (c - u'0')) / 10) return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (negative) value = -value;
  if (value < 1 || value > 365) return std::nullopt;
  return value;
}

QString resolved(const QString& choice, const QStringList& systemLanguages) {
  return Words::detail::resolveLang(choice, systemLanguages);
}

QString resolved(const QString& choice) { return resolved(choice, QLocale::system().uiLanguages()); }

} // namespace SettingsRules
