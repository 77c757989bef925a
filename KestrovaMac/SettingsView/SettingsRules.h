#pragma once
// The settings window's rules as plain functions: its pages and the stored choice of page, the
// trash-days field, the language a choice stands for.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace SettingsRules {

enum class Section { general, diagram, files, notices, account };

struct SectionInfo {
  Section section;
  QString raw;    // stored under sectionKey
  QString title;  // source text, translated by the caller
  QString symbol; // icon name
};

inline constexpr const char* sectionKey = "kestrova.settings.section";

// The pages in tab order.
const QList<SectionInfo>& sections();
// The page a stored value names; anything else is the general page.
Section sectionOf(const QString& raw);
QString rawOf(Section section);

// The days field as a number of days from 1 to 365: blanks and tabs around it are dropped, then
// an optional sign and decimal digits only; anything else, or a number out of range, is none.
std::optional<qint64> trashDays(const QString& text);

// The language a choice stands for: the choice itself, or for "system" the first of the system's
// preferred languages that is supported, else "en" — the rule the running language was fixed by.
QString resolved(const QString& choice, const QStringList& systemLanguages);
QString resolved(const QString& choice);

} // namespace SettingsRules
