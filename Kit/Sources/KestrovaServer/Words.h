#pragma once
// The translation layer. Every user-visible text is written in Korean in the source and passed
// through L() when shown; L() looks it up in the word table of the interface language and fills
// its {0}, {1}, ... placeholders. Korean is the source language and has no table.
//
// The language, its locale, the table text, the table and the shapes are worked out once per
// process and never change afterwards: a new choice takes effect at the next launch. The rules
// themselves live in Words::detail as plain functions so they can be exercised with any input.
#include <QHash>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Words {

struct Language {
  QString id;
  QString name;
};

// The ten interface languages, in the order the settings window offers them.
const QList<Language>& languages();

// Settings key holding the chosen language id.
inline constexpr const char* key = "kestrova.lang";

// The stored choice: one of the ten ids, or "system". Read from the settings on every call.
QString choice();
// The language in use, always one of the ten ids. Worked out once per process.
QString lang();
// The language the texts are shown in, which the server is asked to answer in: lang() when it is
// Korean or its word table was found, else Korean (without a table every text shows as written).
QString spoken();
// The supported language for a locale or language identifier (en-US, zh_TW, pt, ...), if any.
std::optional<QString> match(const QString& identifier);
// Stores the choice for the next launch; "system" or an unknown id clears it.
void choose(const QString& id);
// The locale of lang(). Worked out once.
QLocale locale();
// The privacy-policy page for lang(); the site comes from the "kestrova.privacySite" setting.
QString privacyURL();
// The word table file's text for lang(), if there is one. Worked out once.
std::optional<QString> tableText();
// An already filled text (undo names from the core, history entries) translated back through
// the table's placeholder shapes.
QString translate(const QString& text);
// text with its {n} placeholders replaced by args[n]; anything else stays as written.
QString fill(const QString& text, const QVariantList& args);

namespace detail {

using Table = QHash<QString, QString>;

// One table key turned into a pattern that matches the key with its placeholders filled.
struct Shape {
  QString key;
  QRegularExpression pattern;
  int literal = 0; // grapheme clusters of the key outside its placeholders
};

bool isLanguage(const QString& id);
// lang() from a stored choice and the system's preferred languages, in order.
QString resolveLang(const QString& choice, const QStringList& systemLanguages);
// "ko_KR" for "ko", ...; "en_US" for anything unknown.
QString localeName(const QString& lang);
QString privacyURLFor(const QString& lang, const QString& site);
// The table file for lang under a bundle root: <root>/Core/<lang>.json, then <root>/<lang>.json.
// None for Korean, a missing or unreadable file, or bytes that are not UTF-8.
std::optional<QString> loadTableText(const QString& root, const QString& lang);
// A JSON object of strings, else an empty table.
Table parseTable(const QString& text);
// The shapes of a table, most literal characters first, then by key.
QList<Shape> buildShapes(const Table& table);
// L()'s lookup: the table's entry for the exact text, else the text before its first "@@".
QString lookup(const QString& lang, const Table& table, const QString& text);
QString translateWith(const QString& lang, const Table& table, const QList<Shape>& shapes, const QString& text);

// lookup() against this process's language and table.
QString pick(const QString& text);
// fill() once the first "{" is known to be at brace.
QString fillFrom(const QString& text, const QVariantList& args, qsizetype brace);

// Each L() argument as a QVariant whose toString() is its plain text.
template <typename T>
QVariant toVariant(T&& value) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, QVariant>) {
    return std::forward<T>(value);
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
  } else if constexpr (std::is_same_v<D, QStringView>) {
    return value.toString();
  } else if constexpr (std::is_convertible_v<T, QString>) {
    // QString, string literals, const char*, QLatin1String, QChar
    return QString(std::forward<T>(value));
  } else if constexpr (std::is_enum_v<D>) {
    return QVariant::fromValue(static_cast<std::underlying_type_t<D>>(value));
  } else {
    return QVariant::fromValue(std::forward<T>(value));
  }
}

} // namespace detail
} // namespace Words

// The text translated into the interface language, with {0}, {1}, ... filled from args.
// Called wherever a view draws text: one "@@" search, one table lookup and one "{" scan,
// and the argument list is only built when there is a placeholder to fill.
template <typename... A>
QString L(const QString& text, A&&... args) {
  QString out = Words::detail::pick(text);
  if constexpr (sizeof...(A) > 0) {
    const qsizetype brace = out.indexOf(QLatin1Char('{'));
    if (brace >= 0) {
      return Words::detail::fillFrom(out, QVariantList{Words::detail::toVariant(std::forward<A>(args))...}, brace);
    }
  }
  return out;
}
