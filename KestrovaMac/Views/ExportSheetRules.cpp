/*
 * Pure helpers behind an export sheet: they turn kinds into stored text and back through one
 * table, reduce the options to a comparable string, summarise SQL text and build file names.
 * Nothing here keeps state.
 */
#include "Views/ExportSheetRules.h"

#include "Window/WindowRules.h"

#include "KestrovaServer/Words.h"

#include <array>

namespace ExportSheetRules {
namespace {

constexpr std::array<std::pair<Kind, const char*>, 4> kinds{
    {{Kind::sql, "sql"}, {Kind::swagger, "swagger"}, {Kind::gallery, "gallery"}, {Kind::projects, "projects"}}};

QString yes(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

QString raw(Kind kind) {
  for (const auto& [k, name] : kinds)
    if (k == kind) return QString::fromLatin1(name);
  return {};
}

std::optional<Kind> kindOf(const QString& text) {
  for (const auto& [k, name] : kinds)
    if (text == QLatin1String(name)) return k;
  return std::nullopt;
}

QString identity(const Options& o) {
  // The field order is part of the string, so only identities built here compare meaningfully.
  return QStringList{yes(o.wholeProject), o.dialect, yes(o.crud), o.binds, yes(o.quoteAll), yes(o.json)}.join(u'|');
}

// A final newline counts as opening one more line: "a\nb\n" gives 3, while an empty text gives 0.
int lineCount(const QString& text) { return text.isEmpty() ? 0 : int(text.count(u'\n')) + 1; }

QString sqlSummary(const QString& text, bool crud) {
  if (crud) return L(QStringLiteral("{0} 줄"), lineCount(text));
  return L(QStringLiteral("CREATE TABLE {0} 개 · {1} 줄"), int(text.count(QStringLiteral("CREATE TABLE"))), lineCount(text));
}

QString fileName(Kind kind, const std::optional<QString>& base, const Options& o) {
  const QString name = WindowRules::safeFileName(base.value_or(QStringLiteral("kestrova")));
  if (kind == Kind::swagger) return name + QStringLiteral("-openapi.") + (o.json ? QStringLiteral("json") : QStringLiteral("yaml"));
  // Every kind but `swagger` ends here; base "shop" with crud off and dialect "x" gives
  // "shop-ddl-x.sql", if safeFileName leaves "shop" as it is.
  return name + u'-' + (o.crud ? QStringLiteral("crud") : QStringLiteral("ddl")) + u'-' + o.dialect + QStringLiteral(".sql");
}

} // namespace ExportSheetRules
