// The DDL import sheet's rules without widgets: what a reading shows, when placing is offered,
// what a placement report says, and the bodies the database tab sends.
#include "Sql/ImportDdlRules.h"

#include "KestrovaRender/SceneShape.h"

#include <gtest/gtest.h>

using namespace ImportDdlRules;
using nlohmann::json;

TEST(ImportDdlRules, ReadingTakesEachKeyOnlyWithItsType) {
  // A key with the wrong type counts as missing and does not spoil the rest: the string "2" gives
  // no foreignKeys, and the number 1 is dropped from between the two warnings. 4.0 is taken as 4,
  // since JSON has no separate integer type.
  const Reading r = reading(json::parse(R"({"tables": 3, "foreignKeys": "2", "dialectLabel": "PostgreSQL",
      "skipped": 4.0, "warnings": ["a", 1, "b"], "names": ["x", "y"], "more": true, "parsed": {}})"));
  EXPECT_EQ(r.tables, 3);
  EXPECT_EQ(r.foreignKeys, std::nullopt);
  EXPECT_EQ(r.skipped, 4);
  EXPECT_EQ(r.warnings, (QStringList{"a", "b"}));
  // An empty object is enough here: what counts is that `parsed` is an object, not what it holds.
  EXPECT_TRUE(r.hasParsed);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(summaryNames(r), QStringLiteral("x  ·  y …"));
  // The missing foreign key count is shown as 0, while the reading itself keeps it as unset.
  EXPECT_EQ(summaryCounts(r), QStringLiteral("3 테이블 · FK 0"));
  EXPECT_EQ(summaryDialect(r), QStringLiteral(" · PostgreSQL 로 보임"));
  const Reading bad = reading(json::parse(R"({"error": 7})"));
  // The mere presence of `error` marks the reading as failed; its text is kept only when it is a
  // string. A caller must therefore be ready for a failure without a message.
  EXPECT_TRUE(bad.failed);
  EXPECT_EQ(bad.error, std::nullopt);
}

TEST(ImportDdlRules, PlacingNeedsAnErDiagramIdleAndSomethingFoundNotYetPlaced) {
  // One row turns each condition off in turn. Either count above zero is enough, so a script with
  // only relationships can be placed, while missing counts act like zeros.
  const struct {
    const char* read;
    bool busy, erd, placed, offered;
  } cases[] = {
      {R"({"tables": 0, "foreignKeys": 3})", false, true, false, true}, // relationships only
      {R"({"tables": 2})", false, true, false, true},
      {R"({"tables": 0, "foreignKeys": 0})", false, true, false, false},
      {R"({})", false, true, false, false},
      {R"({"tables": 2})", true, true, false, false},
      {R"({"tables": 2})", false, false, false, false},
      {R"({"tables": 2})", false, true, true, false}, // placed once already
      {nullptr, false, true, false, false},
  };
  for (const auto& c : cases) {
    // A null text stands for no reading at all, which differs from the empty object `{}`. It must
    // not reach json::parse, which cannot read from a null pointer.
    const std::optional<json> read = c.read ? std::optional(json::parse(c.read)) : std::nullopt;
    EXPECT_EQ(canPut(read, c.busy, c.erd, c.placed), c.offered) << (c.read ? c.read : "nil") << c.busy << c.erd << c.placed;
  }
}

TEST(ImportDdlRules, AFailedReadSaysWhatFailedBeforeTheToolsOwnLine) {
  // A known code gives its own sentence, with the tool's text after it in brackets. Empty text
  // adds no brackets, and text that equals the sentence once trimmed is shown once, as in the
  // timeout row with its outer spaces. With other codes the text passes through alone.
  const struct {
    const char* code;
    const char* text;
    const char* shown;
  } cases[] = {
      {"DB_UNREACHABLE", "pg_dump: error: connection to server at \"127.0.0.1\", port 1 failed: Connection refused",
       "DB 에 닿지 못했습니다. (pg_dump: error: connection to server at \"127.0.0.1\", port 1 failed: Connection refused)"},
      {"DB_AUTH_FAILED", "pg_dump: error: password authentication failed for user \"ann\"",
       "DB 가 사용자 또는 비밀번호를 받아들이지 않았습니다. (pg_dump: error: password authentication failed for user \"ann\")"},
      {"DB_FETCH_FAILED", "", "DB 구조를 읽지 못했습니다."},
      // The server's own sentence is not said twice.
      {"DB_NOT_ALLOWED", "이 서버는 그 DB 에 접속하도록 허락되지 않았습니다.", "이 서버는 그 DB 에 접속하도록 허락되지 않았습니다."},
      {"DB_TIMEOUT", " DB 를 읽는 데 너무 오래 걸려 멈췄습니다. ", "DB 를 읽는 데 너무 오래 걸려 멈췄습니다."},
      // Not a database read's code: the text as it came.
      {"DB_FETCH_BUSY", "DB 읽기가 이미 진행 중입니다. 잠시 뒤 다시 해 주세요.", "DB 읽기가 이미 진행 중입니다. 잠시 뒤 다시 해 주세요."},
      {"NETWORK", "서버에 닿지 못했습니다: 로그인한 뒤 쓸 수 있습니다.", "서버에 닿지 못했습니다: 로그인한 뒤 쓸 수 있습니다."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fetchFailure(QString::fromLatin1(c.code), QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.code;
}

TEST(ImportDdlRules, TheLineAfterAReadAsksForThePressOnlyWithSomethingToPlace) {
  const QString via = QStringLiteral("pg_dump 15.4");
  EXPECT_EQ(fetchedLine(via, reading(json::parse(R"({"tables": 2, "foreignKeys": 1})"))),
            QStringLiteral("pg_dump 15.4 로 2개 테이블을 받았습니다 — 아래 내용을 확인하고 「이 다이어그램에 넣기」를 누르세요."));
  // Zero counts and missing counts both lead to the line that does not ask for a press, in step
  // with canPut, which refuses both readings.
  for (const char* nothing : {R"({"tables": 0, "foreignKeys": 0})", R"({})"})
    EXPECT_EQ(fetchedLine(via, reading(json::parse(nothing))),
              QStringLiteral("pg_dump 15.4 로 읽었지만 이 다이어그램에 넣을 테이블이 없습니다."))
        << nothing;
}

TEST(ImportDdlRules, AnErDiagramOrOneHoldingATable) {
  std::vector<SceneShape> shapes;
  EXPECT_TRUE(isErd(QStringLiteral("ERDiagram"), shapes));
  EXPECT_FALSE(isErd(QStringLiteral("ClassDiagram"), shapes));
  // With no diagram at all the answer is no, so callers need not check for null first.
  EXPECT_FALSE(isErd(nullptr));
  SceneShape table;
  table.type = QStringLiteral("DBTable");
  shapes.push_back(table);
  // One table shape is enough, whatever the diagram's declared type; the same type with no shapes
  // was refused above.
  EXPECT_TRUE(isErd(QStringLiteral("ClassDiagram"), shapes));
}

TEST(ImportDdlRules, MarkedDialectsAreTheThreeLabelsOnly) {
  EXPECT_EQ(markedDialect(QStringLiteral("MySQL")), QStringLiteral("mysql"));
  EXPECT_EQ(markedDialect(QStringLiteral("Oracle")), QStringLiteral("oracle"));
  // The label is matched whole: "SQL" is part of "MySQL" but names no dialect.
  EXPECT_EQ(markedDialect(QStringLiteral("SQL")), std::nullopt);
}

TEST(ImportDdlRules, AReportListsTheFirstSixUnresolvedKeys) {
  // A report that is not an object is treated like no answer at all, so nothing is shown for it.
  EXPECT_EQ(report(json::parse(R"({"report": 3})")), std::nullopt);
  EXPECT_EQ(report(std::nullopt), std::nullopt);
  const auto r = report(json::parse(R"({"report": {"created": ["a", "b"], "foreignKeys": 1,
      "existing": ["c", "d"], "unresolved": ["1", "2", "3", "4", "5", "6", "7", "8"]}})"));
  ASSERT_TRUE(r);
  const ReportLines lines = reportLines(*r);
  EXPECT_EQ(lines.made, QStringLiteral("새로 만든 테이블 2 · FK 1"));
  EXPECT_EQ(lines.existing, QStringLiteral("이미 있어 건너뜀: c, d"));
  // Keys 7 and 8 are left out, and the line gives no sign that there were more.
  EXPECT_EQ(lines.unresolved, QStringLiteral("잇지 못한 FK: 1 · 2 · 3 · 4 · 5 · 6"));
  EXPECT_TRUE(reportLines(json::object()).existing.isEmpty());
}

namespace {

// The port stays text, as typed in the form; fetchBody turns it into a number. Schema and service
// may be left out because not every connection uses them.
DbConnection form(QString host, QString port, QString database, QString user, QString schema = {}, QString service = {}) {
  DbConnection c;
  c.host = host;
  c.port = port;
  c.database = database;
  c.user = user;
  c.schema = schema;
  c.service = service;
  return c;
}

} // namespace

TEST(ImportDdlRules, TheSavedRecordHoldsWhileTheFormShowsItExactly) {
  // Records are kept by dialect. One is reused only if host, port, database, user and schema all
  // match the form, so an edited form cannot be sent under the old record's id.
  const std::map<QString, json> server{{QStringLiteral("postgresql"), json::parse(R"({"connectionId": "c1",
      "host": "127.0.0.1", "port": 5432, "database": "shop", "user": "ann", "options": {"schema": "s"},
      "hasPassword": true})")}};
  const DbConnection same = form("127.0.0.1", "5432", "shop", "ann", "s");
  const auto saved = savedConnection(server, QStringLiteral("postgresql"), same);
  ASSERT_TRUE(saved);
  // The id replaces all the typed fields. A password is added only when one was typed, as the next
  // check shows.
  EXPECT_EQ(fetchBody(QStringLiteral("postgresql"), same, {}, saved), json::parse(R"({"connectionId": "c1"})"));
  EXPECT_EQ(fetchBody(QStringLiteral("postgresql"), same, QStringLiteral("pw"), saved),
            json::parse(R"({"connectionId": "c1", "password": "pw"})"));
  // The default port stands for an empty port field.
  EXPECT_TRUE(savedConnection(server, QStringLiteral("postgresql"), form("127.0.0.1", "", "shop", "ann", "s")));
  // Each form differs from the record in one field. The comparison is on whole text: 54321 does
  // not pass for 5432, and localhost is not taken as 127.0.0.1.
  for (const DbConnection& other : {form("127.0.0.1", "54321", "shop", "ann", "s"), form("localhost", "5432", "shop", "ann", "s"),
                                    form("127.0.0.1", "5432", "shop", "ann"), form("127.0.0.1", "5432", "shop", "bob", "s")})
    EXPECT_FALSE(savedConnection(server, QStringLiteral("postgresql"), other));
  EXPECT_FALSE(savedConnection(server, QStringLiteral("mysql"), same));
}

TEST(ImportDdlRules, TheTypedBodyCarriesPortsAsIntegersAndOraclesService) {
  // An empty port becomes the dialect's default, 3306 for MySQL and 1521 for Oracle, but "54a"
  // becomes 0 and not the default, so a mistyped port does not quietly reach another server.
  // Options list only the fields that were filled in. Oracle's empty database is filled from the
  // service, which is sent in the options as well.
  const struct {
    const char* dialect;
    DbConnection c;
    const char* body;
  } cases[] = {
      {"postgresql", form("h", "54321", "shop", "ann"),
       R"({"name": "postgresql", "dbms": "POSTGRESQL", "host": "h", "port": 54321, "database": "shop", "user": "ann", "options": {}})"},
      {"mysql", form("h", "", "shop", "ann"),
       R"({"name": "mysql", "dbms": "MYSQL", "host": "h", "port": 3306, "database": "shop", "user": "ann", "options": {}})"},
      {"postgresql", form("h", "54a", "shop", "ann", "s"),
       R"({"name": "postgresql", "dbms": "POSTGRESQL", "host": "h", "port": 0, "database": "shop", "user": "ann", "options": {"schema": "s"}})"},
      {"oracle", form("h", "", "", "ann", "HR", "ORCLPDB1"),
       R"({"name": "oracle", "dbms": "ORACLE", "host": "h", "port": 1521, "database": "ORCLPDB1", "user": "ann",
           "options": {"schema": "HR", "service": "ORCLPDB1"}})"},
  };
  // JSON values are compared, not text, so key order does not matter, but a port sent as a string
  // would fail.
  for (const auto& c : cases)
    EXPECT_EQ(fetchBody(QString::fromLatin1(c.dialect), c.c, {}, std::nullopt), json::parse(c.body)) << c.body;
}

TEST(ImportDdlRules, FetchingNeedsHostAndUser) {
  EXPECT_TRUE(canFetch(form("h", "", "", "u"), false));
  // The flag blocks a fetch even when the form is complete. An empty port or database does not, as
  // the first check shows.
  EXPECT_FALSE(canFetch(form("h", "", "", "u"), true));
  EXPECT_FALSE(canFetch(form("", "", "", "u"), false));
  EXPECT_FALSE(canFetch(form("h", "", "", ""), false));
}
