/*
 * Holds the decisions of the DDL import sheet as free functions without state: what a parse result
 * says, when it may be placed, which saved connection the form matches, what is sent to the server
 * and how results are worded. JSON is read through the small helpers at the top, which turn a
 * missing key or a wrong type into an empty result instead of an exception. reading() converts the
 * raw answer once, and the summary and placing rules work on that Reading.
 */
#include "Sql/ImportDdlRules.h"

#include "Views/Dialects.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

namespace {

// Null for a missing key and also for a value that is not an object, so callers need no check of
// their own. The pointer refers into the passed JSON and is valid only as long as that is.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it != object.end() ? &*it : nullptr;
}

std::optional<qint64> integer(const nlohmann::json& object, const char* key) {
  const nlohmann::json* v = member(object, key);
  if (!v || !v->is_number()) return std::nullopt;
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // Accepts a float only if it is a whole number within 2^53, up to which a double holds every
    // integer exactly: 3.0 gives 3, while 3.5 gives nothing.
    if (std::trunc(d) != d || std::fabs(d) > 9007199254740992.0) return std::nullopt;
    return qint64(d);
  }
  return v->is_number_unsigned() ? qint64(v->get<std::uint64_t>()) : v->get<qint64>();
}

std::optional<QString> text(const nlohmann::json& object, const char* key) {
  const nlohmann::json* v = member(object, key);
  if (!v || !v->is_string()) return std::nullopt;
  return QString::fromStdString(v->get<std::string>());
}

// Items that are not strings are skipped, so the list can be shorter than the JSON array.
QStringList texts(const nlohmann::json& object, const char* key) {
  QStringList out;
  const nlohmann::json* v = member(object, key);
  if (!v || !v->is_array()) return out;
  for (const auto& item : *v)
    if (item.is_string()) out << QString::fromStdString(item.get<std::string>());
  return out;
}

} // namespace

namespace ImportDdlRules {

// Counts stay optional here, so "not stated" differs from 0; the functions that show or compare
// them choose the 0 themselves.
Reading reading(const nlohmann::json& read) {
  Reading r;
  r.tables = integer(read, "tables");
  r.foreignKeys = integer(read, "foreignKeys");
  r.dialectLabel = text(read, "dialectLabel");
  r.skipped = integer(read, "skipped");
  r.warnings = texts(read, "warnings");
  r.names = texts(read, "names");
  const nlohmann::json* more = member(read, "more");
  r.more = more && more->is_boolean() && more->get<bool>();
  // The presence of the key decides, not its value. An error that is not a string still marks the
  // reading as failed, only without a text.
  r.failed = member(read, "error") != nullptr;
  r.error = text(read, "error");
  r.hasParsed = member(read, "parsed") != nullptr;
  return r;
}

// Matches the exact label, capitals included; any other label gives no dialect rather than a
// guess.
std::optional<QString> markedDialect(const QString& label) {
  if (label == u"PostgreSQL") return QStringLiteral("postgresql");
  if (label == u"Oracle") return QStringLiteral("oracle");
  if (label == u"MySQL") return QStringLiteral("mysql");
  return std::nullopt;
}

// Either sign is enough: the diagram's declared type or a single table shape in it.
bool isErd(const QString& diagramType, const std::vector<SceneShape>& shapes) {
  if (diagramType == u"ERDiagram") return true;
  for (const auto& shape : shapes)
    if (shape.type == u"DBTable") return true;
  return false;
}

bool isErd(const PreparedScene* scene) { return scene && isErd(scene->diagramType, scene->shapes); }

// Foreign keys alone are enough: 0 tables and 2 keys can be placed. Missing counts count as 0.
bool placeable(const Reading& r) { return r.tables.value_or(0) > 0 || r.foreignKeys.value_or(0) > 0; }

// The test of read must come before the dereference; placed keeps the same reading from being put
// in twice.
bool canPut(const std::optional<nlohmann::json>& read, bool busy, bool erd, bool placed) {
  return !busy && erd && !placed && read && placeable(reading(*read));
}

std::optional<nlohmann::json> report(const std::optional<nlohmann::json>& rest) {
  if (!rest || !rest->is_object()) return std::nullopt;
  const nlohmann::json* r = member(*rest, "report");
  if (!r || !r->is_object()) return std::nullopt;
  return *r;
}

// Lines without entries are left unset, apart from the first, which is made even when both counts
// are 0.
ReportLines reportLines(const nlohmann::json& report) {
  ReportLines out;
  const nlohmann::json* created = member(report, "created");
  const qint64 made = created && created->is_array() ? qint64(created->size()) : 0;
  out.made = L(QStringLiteral("새로 만든 테이블 {0} · FK {1}"), made, integer(report, "foreignKeys").value_or(0));
  if (const QStringList existing = texts(report, "existing"); !existing.isEmpty())
    out.existing = L(QStringLiteral("이미 있어 건너뜀: {0}"), existing.join(QStringLiteral(", ")));
  // Only the first six are listed: of eight unresolved keys, the last two do not appear.
  if (const QStringList unresolved = texts(report, "unresolved"); !unresolved.isEmpty())
    out.unresolved = L(QStringLiteral("잇지 못한 FK: {0}"), unresolved.mid(0, 6).join(QStringLiteral(" · ")));
  return out;
}

QString summaryCounts(const Reading& r) {
  return L(QStringLiteral("{0} 테이블 · FK {1}"), r.tables.value_or(0), r.foreignKeys.value_or(0));
}

QString summaryDialect(const Reading& r) {
  return r.dialectLabel ? L(QStringLiteral(" · {0} 로 보임"), *r.dialectLabel) : QString();
}

QString summaryNames(const Reading& r) {
  return r.names.join(QStringLiteral("  ·  ")) + (r.more ? QStringLiteral(" …") : QString());
}

// A blank port means the dialect's default. Comparing and sending both go through here, so a blank
// field matches a saved record that spells the default out.
QString portText(const QString& dialect, const DbConnection& c) {
  return c.port.isEmpty() ? Dialects::port(dialect) : c.port;
}

// Returns the server's record only while each compared field equals the form, so a single changed
// character makes the connection count as a new one. The password is not compared.
std::optional<nlohmann::json> savedConnection(const std::map<QString, nlohmann::json>& server, const QString& dialect,
                                              const DbConnection& c) {
  const auto it = server.find(dialect);
  if (it == server.end()) return std::nullopt;
  const nlohmann::json& record = it->second;
  // For Oracle a filled-in service name takes the place of the database name; fetchBody() applies
  // the same rule when sending, and the two must agree.
  const QString database = dialect == u"oracle" && !c.service.isEmpty() ? c.service : c.database;
  // A record without a host never matches, even against an empty form field, since an empty
  // optional differs from any string.
  if (text(record, "host") != c.host) return std::nullopt;
  const nlohmann::json* port = member(record, "port");
  if (!port || !port->is_number()) return std::nullopt;
  // Compared as text because the form holds text: a stored 5432 or 5432.0 both become "5432".
  const QString portDigits = port->is_number_float() ? QString::number(port->get<double>())
                             : port->is_number_unsigned() ? QString::number(port->get<std::uint64_t>())
                                                          : QString::number(port->get<qint64>());
  if (portDigits != portText(dialect, c)) return std::nullopt;
  if (text(record, "database") != database) return std::nullopt;
  if (text(record, "user") != c.user) return std::nullopt;
  const nlohmann::json* options = member(record, "options");
  // A record without a schema equals a blank schema field.
  const QString schema = options ? text(*options, "schema").value_or(QString()) : QString();
  if (schema != c.schema) return std::nullopt;
  return record;
}

// A matching saved connection is sent by its id alone, and the server finds the rest; otherwise
// all the form's fields go out. A record lacking the id also takes the second way.
nlohmann::json fetchBody(const QString& dialect, const DbConnection& c, const QString& password,
                         const std::optional<nlohmann::json>& saved) {
  nlohmann::json body = nlohmann::json::object();
  if (const auto id = saved ? text(*saved, "connectionId") : std::nullopt) {
    body["connectionId"] = id->toStdString();
  } else {
    const bool oracle = dialect == u"oracle";
    bool number = false;
    const qint64 port = portText(dialect, c).toLongLong(&number, 10);
    nlohmann::json options = nlohmann::json::object();
    if (!c.schema.isEmpty()) options["schema"] = c.schema.toStdString();
    if (oracle && !c.service.isEmpty()) options["service"] = c.service.toStdString();
    body["name"] = dialect.toStdString();
    body["dbms"] = dialect.toUpper().toStdString();
    body["host"] = c.host.toStdString();
    // Port text that is not a whole decimal number, such as "54a", is sent as 0.
    body["port"] = number ? port : 0;
    body["database"] = (oracle && !c.service.isEmpty() ? c.service : c.database).toStdString();
    body["user"] = c.user.toStdString();
    body["options"] = options;
  }
  // Added in both cases, but only if typed: with a saved connection, leaving the key out means no
  // new password was given.
  if (!password.isEmpty()) body["password"] = password.toStdString();
  return body;
}

bool canFetch(const DbConnection& c, bool busy) { return !busy && !c.user.isEmpty() && !c.host.isEmpty(); }

// An unknown code yields the trimmed text alone. For a known code the text is added in brackets,
// unless it is empty or repeats the sentence: DB_TIMEOUT with the text "limit 30s" gives the
// timeout sentence followed by "(limit 30s)".
QString fetchFailure(const QString& code, const QString& text) {
  // The server's own sentences for these codes, which it replaces by the tool's line when it has one.
  const std::map<QString, QString> sentences{
      {QStringLiteral("DB_NOT_ALLOWED"), L(QStringLiteral("이 서버는 그 DB 에 접속하도록 허락되지 않았습니다."))},
      {QStringLiteral("DB_UNREACHABLE"), L(QStringLiteral("DB 에 닿지 못했습니다."))},
      {QStringLiteral("DB_AUTH_FAILED"), L(QStringLiteral("DB 가 사용자 또는 비밀번호를 받아들이지 않았습니다."))},
      {QStringLiteral("DB_TIMEOUT"), L(QStringLiteral("DB 를 읽는 데 너무 오래 걸려 멈췄습니다."))},
      {QStringLiteral("DB_VERSION_UNSUPPORTED"), L(QStringLiteral("이 DB 버전은 서버의 도구로 읽을 수 없습니다."))},
      {QStringLiteral("DB_TOOL_MISSING"), L(QStringLiteral("서버에 DB 를 읽을 도구가 없습니다."))},
      {QStringLiteral("DB_OUTPUT_TOO_LARGE"), L(QStringLiteral("DB 구조가 너무 큽니다(32 MiB 이내)."))},
      {QStringLiteral("DB_FETCH_FAILED"), L(QStringLiteral("DB 구조를 읽지 못했습니다."))},
  };
  const auto it = sentences.find(code);
  const QString detail = text.trimmed();
  if (it == sentences.end()) return detail;
  if (detail.isEmpty() || detail == it->second) return it->second;
  return it->second + QStringLiteral(" (") + detail + u')';
}

// Uses the same placeable() test as canPut(), so it does not tell the user to press a button that
// has nothing to place.
QString fetchedLine(const QString& via, const Reading& r) {
  if (!placeable(r)) return L(QStringLiteral("{0} 로 읽었지만 이 다이어그램에 넣을 테이블이 없습니다."), via);
  return L(QStringLiteral("{0} 로 {1}개 테이블을 받았습니다 — 아래 내용을 확인하고 「이 다이어그램에 넣기」를 누르세요."), via,
           r.tables.value_or(0));
}

} // namespace ImportDdlRules
