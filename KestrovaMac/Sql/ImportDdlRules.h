#pragma once
// The rules of the DDL import sheet that need no widget: what the core's reading says, whether it
// can be placed, what a placement reported, and what the database tab sends to the server.
#include "Sql/DbConnection.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <map>
#include <vector>
#include <optional>

class PreparedScene;
struct SceneShape;

namespace ImportDdlRules {

// Files and drops larger than this are not read: a full dump of a big database is no DDL to edit.
constexpr qint64 maxFileBytes = 32LL * 1024 * 1024;

// The core's answer to a reading, each key read with its type (another type counts as absent).
struct Reading {
  std::optional<qint64> tables;
  std::optional<qint64> foreignKeys;
  std::optional<QString> dialectLabel;
  std::optional<qint64> skipped;
  QStringList warnings;
  QStringList names;
  bool more = false;
  bool failed = false;          // "error" present, whatever its type
  std::optional<QString> error; // its text, when it is one
  bool hasParsed = false;
};
Reading reading(const nlohmann::json& read);

// The dialect id of a label the card header marks ("PostgreSQL" → "postgresql"); none for others.
std::optional<QString> markedDialect(const QString& label);

// The diagram takes tables: an ER diagram, or any diagram already holding a table.
bool isErd(const QString& diagramType, const std::vector<SceneShape>& shapes);
// The same of the scene shown; false without one.
bool isErd(const PreparedScene* scene);
// The reading holds something to place: a table or a relationship.
bool placeable(const Reading& r);
// "이 다이어그램에 넣기" is offered: an ER diagram, nothing under way, something to place that
// has not been placed yet (a second press would place the same tables again).
bool canPut(const std::optional<nlohmann::json>& read, bool busy, bool erd, bool placed);

// A placement's report: the "report" object of the answer's free-form part; none without one.
std::optional<nlohmann::json> report(const std::optional<nlohmann::json>& rest);
struct ReportLines {
  QString made;     // "새로 만든 테이블 N · FK M"
  QString existing; // empty when none
  QString unresolved;
};
ReportLines reportLines(const nlohmann::json& report);

// The summary's first line: "N 테이블 · FK M" and the dialect part.
QString summaryCounts(const Reading& r);
QString summaryDialect(const Reading& r);
QString summaryNames(const Reading& r);

// ---- The database tab ----
// The port text of a form: its own, else the dialect's default (empty when none).
QString portText(const QString& dialect, const DbConnection& c);
// The saved record of the dialect while the form still shows exactly it; none otherwise.
std::optional<nlohmann::json> savedConnection(const std::map<QString, nlohmann::json>& server, const QString& dialect,
                                              const DbConnection& c);
// The body of POST /db/ddl: the saved record's id, else the typed connection; the password only
// when one was typed.
nlohmann::json fetchBody(const QString& dialect, const DbConnection& c, const QString& password,
                         const std::optional<nlohmann::json>& saved);
// The fetch button is offered.
bool canFetch(const DbConnection& c, bool busy);
// A failed read as the sheet shows it: the app's own sentence for the server's code, then the
// server's text when it says more than that sentence (a tool's first error line, in its own
// language); the server's text alone for a code that is no database read's.
QString fetchFailure(const QString& code, const QString& text);
// The line after a read, from its tool ("pg_dump 15.4") and the reading of what came: how many
// tables, and either what to press or that there is nothing to place.
QString fetchedLine(const QString& via, const Reading& r);

} // namespace ImportDdlRules
