#pragma once
// The rules of the SQL and OpenAPI export sheet that need no widget: its kinds, the identity of a
// generation, the summary of generated SQL and the file name it is saved under.
#include <QString>

#include <optional>

namespace ExportSheetRules {

// What the window's sheet shows: the two export kinds, then the diagram gallery and the server
// projects sheet, which other parts of the window present.
enum class Kind { sql, swagger, gallery, projects };
QString raw(Kind kind);
// None for any other text.
std::optional<Kind> kindOf(const QString& raw);

struct Options {
  bool wholeProject = false;
  QString dialect;
  bool crud = false;
  QString binds = QStringLiteral("colon");
  bool quoteAll = false;
  bool json = false;
};
// The six options joined by "|": a generation runs again only when this changes.
QString identity(const Options& options);

// 0 for an empty text, else the pieces between line feeds (a trailing one adds a line).
int lineCount(const QString& text);
// "{0} 줄" for CRUD, "CREATE TABLE {0} 개 · {1} 줄" for DDL (exact-case statements counted).
QString sqlSummary(const QString& text, bool crud);
// What the empty SQL box says once a generation found no table to write: none while there is SQL.
std::optional<QString> emptyHint(const QString& text, const Options& options);
// Shop-ddl-postgresql.sql, Shop-crud-mysql.sql, Shop-openapi.yaml: the base with runs of file-name
// separators replaced by "_", "kestrova" when there is no base.
QString fileName(Kind kind, const std::optional<QString>& base, const Options& options);

} // namespace ExportSheetRules
