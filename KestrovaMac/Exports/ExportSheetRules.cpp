/*
 * Turns export options and generated text into the strings the sheet compares, shows or saves
 * under; no state is kept between calls.
 */
#include "Exports/ExportSheetRules.h"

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

// The defaults with dialect "mysql" give "false|mysql|false|colon|false|false". An option missing
// from this list could change without a new generation.
QString identity(const Options& o) {
  return QStringList{yes(o.wholeProject), o.dialect, yes(o.crud), o.binds, yes(o.quoteAll), yes(o.json)}.join(u'|');
}

int lineCount(const QString& text) { return text.isEmpty() ? 0 : int(text.count(u'\n')) + 1; }

QString sqlSummary(const QString& text, bool crud) {
  if (crud) return L(QStringLiteral("{0} 줄"), lineCount(text));
  return L(QStringLiteral("CREATE TABLE {0} 개 · {1} 줄"), int(text.count(QStringLiteral("CREATE TABLE"))), lineCount(text));
}

// CRUD text counts as SQL once it holds anything but white space. DDL must contain CREATE TABLE,
// so DDL made only of other statements still gets the hint.
std::optional<QString> emptyHint(const QString& text, const Options& o) {
  if (o.crud ? !text.trimmed().isEmpty() : text.contains(QStringLiteral("CREATE TABLE"))) return std::nullopt;
  return o.wholeProject ? L(QStringLiteral("이 프로젝트에는 테이블이 없습니다 — ERD 에 테이블을 더하면 여기에 SQL 이 나옵니다."))
                        : L(QStringLiteral("이 다이어그램에는 테이블이 없습니다 — 범위를 「프로젝트 전체」로 바꾸면 프로젝트의 모든 "
                                           "테이블을 씁니다."));
}

QString fileName(Kind kind, const std::optional<QString>& base, const Options& o) {
  const QString name = WindowRules::safeFileName(base.value_or(QStringLiteral("kestrova")));
  // The OpenAPI name depends on json alone and leaves out dialect and crud. Every kind but swagger
  // falls through to the .sql name below.
  if (kind == Kind::swagger) return name + QStringLiteral("-openapi.") + (o.json ? QStringLiteral("json") : QStringLiteral("yaml"));
  return name + u'-' + (o.crud ? QStringLiteral("crud") : QStringLiteral("ddl")) + u'-' + o.dialect + QStringLiteral(".sql");
}

} // namespace ExportSheetRules
