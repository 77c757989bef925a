/*
 * Checks the connection records members send and keeps them in db_connections, with passwords
 * sealed under the record's id. A request body becomes a draft in readConnection, before the
 * database is touched; save and update then settle which record is meant and hand it to write,
 * inside one transaction. What goes back to the member is built by recordOf, which tells whether a
 * password is stored but not what it is.
 */
#include "DbConnections.h"

#include "ApiError.h"
#include "App.h"
#include "Database.h"
#include "SecretBox.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <cctype>

namespace server {

using nlohmann::json;

namespace {

// These limits count bytes, not characters, since they are compared with std::string::size().
constexpr std::size_t hostMost = 255;
constexpr std::size_t nameMost = 128;
constexpr std::size_t textMost = 255;
constexpr std::size_t passwordMost = 1024;

// A text member: absent gives the fallback; another type, a broken or over-long text, or one with
// control characters is refused.
std::string textField(const json& body, const char* key, std::size_t most, const char* tooLong, std::string fallback = {}) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw ApiError(400, "CONNECTION_INVALID");
  std::string text = it->get<std::string>();
  if (!validUtf8(text)) throw ApiError(400, "CONNECTION_INVALID");
  if (hasControl(text)) throw ApiError(400, "CONNECTION_CONTROL");
  if (text.size() > most) throw ApiError(400, tooLong);
  return text;
}

json recordOf(const Database::Statement& s) {
  // id, dbms, name, host, port, database, user, options, password, created_at, updated_at
  json options = json::parse(s.text(7), nullptr, false);
  // Parsing with exceptions off gives a discarded value for broken text, which is no object
  // either, so one bad row shows empty options instead of failing the whole list.
  if (!options.is_object()) options = json::object();
  return {{"connectionId", s.text(0)}, {"dbms", s.text(1)},         {"name", s.text(2)},
          {"host", s.text(3)},         {"port", s.integer(4)},      {"database", s.text(5)},
          {"user", s.text(6)},         {"options", options},        {"hasPassword", s.maybeText(8).has_value()},
          {"createdOn", isoTime(s.integer(9))}, {"modifiedOn", isoTime(s.integer(10))}};
}

// For comparing hosts; the stored spelling is kept. The cast matters because tolower is undefined
// for a negative char.
std::string lowerHost(std::string_view host) {
  std::string out(host);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// recordOf reads these columns by position, so a change in their order must be made in both. The
// trailing space lets callers append their WHERE.
const char* const selectRecord = "SELECT id, dbms, name, host, port, database_name, user_name, options, password, created_at, "
                                 "updated_at FROM db_connections ";

} // namespace

ConnectionDraft readConnection(const json& body) {
  ConnectionDraft d;
  std::string dbms = textField(body, "dbms", 16, "CONNECTION_DBMS");
  // Upper-cased before the comparison, so "mysql" is taken as MYSQL. A missing dbms arrives as
  // empty text and is refused by the same test.
  for (char& c : dbms) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (dbms != "POSTGRESQL" && dbms != "ORACLE" && dbms != "MYSQL") throw ApiError(400, "CONNECTION_DBMS");
  d.dbms = dbms;
  // A missing host passes as empty text: a record may be saved without one, and fetchDdl refuses
  // it later.
  d.host = textField(body, "host", hostMost, "CONNECTION_HOST");
  d.name = textField(body, "name", nameMost, "CONNECTION_NAME", dbms);
  d.database = textField(body, "database", textMost, "CONNECTION_TEXT");
  d.user = textField(body, "user", textMost, "CONNECTION_TEXT");
  const auto port = body.find("port");
  // A port sent as text or as 5432.0 is refused too, as neither is a JSON integer.
  if (port == body.end() || !port->is_number_integer()) throw ApiError(400, "CONNECTION_PORT");
  d.port = port->get<std::int64_t>();
  if (d.port < 1 || d.port > 65535) throw ApiError(400, "CONNECTION_PORT");
  if (const auto options = body.find("options"); options != body.end() && !options->is_null()) {
    if (!options->is_object()) throw ApiError(400, "CONNECTION_INVALID");
    // Other option keys are dropped without an error, and an empty value is the same as leaving
    // the key out.
    for (const char* key : {"schema", "service"}) {
      const std::string v = textField(*options, key, textMost, "CONNECTION_TEXT");
      if (!v.empty()) d.options[key] = v;
    }
  }
  // Read apart from textField, as it has no control character test here; fetchDdl tests the
  // password before use. An empty one counts as absent, so an update that sends "" keeps the
  // stored password.
  if (const auto pw = body.find("password"); pw != body.end() && !pw->is_null()) {
    if (!pw->is_string()) throw ApiError(400, "CONNECTION_INVALID");
    std::string text = pw->get<std::string>();
    if (text.size() > passwordMost) throw ApiError(400, "CONNECTION_PASSWORD");
    if (!validUtf8(text)) throw ApiError(400, "CONNECTION_INVALID");
    if (!text.empty()) d.password = std::move(text);
  }
  return d;
}

json DbConnections::list(const std::string& memberId) {
  auto lock = db_.lock();
  // rowid settles the order of records created in the same millisecond.
  auto s = db_.prepare(std::string(selectRecord) + "WHERE member_id = ? ORDER BY created_at, rowid");
  s.bind(1, memberId);
  json items = json::array();
  while (s.step()) items.push_back(recordOf(s));
  return items;
}

std::optional<json> DbConnections::find(const std::string& memberId, const std::string& id) {
  auto s = db_.prepare(std::string(selectRecord) + "WHERE member_id = ? AND id = ?");
  s.bind(1, memberId).bind(2, id);
  if (!s.step()) return std::nullopt;
  return recordOf(s);
}

// Finds the row by id alone, so the caller must already have settled that it is the member's. It
// must also run inside the caller's transaction: the refusal below throws, and the rollback then
// undoes a row save has just inserted.
void DbConnections::write(const std::string& id, const ConnectionDraft& d) {
  const std::int64_t at = now_();
  // The stored password was given for one server: a record pointed at another (dbms, host or
  // port) takes only a password sent with the change, and one sent without it is refused with
  // words that say so, rather than left without a password behind the member's back.
  {
    auto before = db_.prepare("SELECT dbms, host, port, password IS NOT NULL FROM db_connections WHERE id = ?");
    if (before.bind(1, id).step()) {
      // Host "DB1" against "db1" is the same server, while port 5432 against 5433 is a move. A row
      // save has just inserted always looks moved, with its empty host and port 0, but passes
      // because it has no password yet.
      const bool moved =
          before.text(0) != d.dbms || lowerHost(before.text(1)) != lowerHost(d.host) || before.integer(2) != d.port;
      if (moved && before.integer(3) != 0 && !d.password) throw ApiError(400, "CONNECTION_PASSWORD_AGAIN");
    }
  }
  auto s = db_.prepare("UPDATE db_connections SET dbms = ?, name = ?, host = ?, port = ?, database_name = ?, user_name = ?, "
                       "options = ?, updated_at = ? WHERE id = ?");
  s.bind(1, d.dbms).bind(2, d.name).bind(3, d.host).bind(4, d.port).bind(5, d.database).bind(6, d.user);
  s.bind(7, d.options.dump()).bind(8, at).bind(9, id).run();
  // An absent password keeps the stored one.
  if (d.password)
    db_.prepare("UPDATE db_connections SET password = ? WHERE id = ?").bindBlob(1, box_.seal(*d.password, id)).bind(2, id).run();
}

json DbConnections::save(const std::string& memberId, const ConnectionDraft& d) {
  auto lock = db_.lock();
  Transaction t(db_);
  std::string id;
  {
    // A member has one record per dbms, so this finds the one to overwrite. The inner scope
    // releases the statement before the writes.
    auto existing = db_.prepare("SELECT id FROM db_connections WHERE member_id = ? AND dbms = ?");
    existing.bind(1, memberId).bind(2, d.dbms);
    if (existing.step()) id = existing.text(0);
  }
  // Ids made here begin with "c", so an empty id can only mean that no row was found.
  const bool created = id.empty();
  if (created) {
    id = "c" + Wire::hex(Wire::randomBytes(12));
    const std::int64_t at = now_();
    // Inserts a bare row for write to fill in, so that new and existing records take the same
    // path, password sealing included.
    db_.prepare("INSERT INTO db_connections (id, member_id, dbms, name, host, port, database_name, user_name, options, "
                "created_at, updated_at) VALUES (?, ?, ?, '', '', 0, '', '', '{}', ?, ?)")
        .bind(1, id)
        .bind(2, memberId)
        .bind(3, d.dbms)
        .bind(4, at)
        .bind(5, at)
        .run();
  }
  write(id, d);
  t.commit();
  // The lock is still held after the commit, so no other thread of this process can change the
  // record before it is read back.
  return *find(memberId, id);
}

std::optional<json> DbConnections::update(const std::string& memberId, const std::string& id, const ConnectionDraft& d) {
  auto lock = db_.lock();
  Transaction t(db_);
  const auto record = find(memberId, id);
  if (!record) return std::nullopt;
  // Changing the dbms must not give the member two records of one kind. The throw leaves the
  // transaction uncommitted, so it is rolled back.
  if ((*record)["dbms"] != d.dbms) {
    auto other = db_.prepare("SELECT 1 FROM db_connections WHERE member_id = ? AND dbms = ? AND id <> ?");
    other.bind(1, memberId).bind(2, d.dbms).bind(3, id);
    if (other.step()) throw ApiError(409, "CONNECTION_TAKEN");
  }
  write(id, d);
  t.commit();
  return find(memberId, id);
}

// None covers both a record that is not the member's and one without a password. The id passed to
// open must be the one write sealed with.
std::optional<std::string> DbConnections::password(const std::string& memberId, const std::string& id) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT password FROM db_connections WHERE member_id = ? AND id = ?");
  s.bind(1, memberId).bind(2, id);
  if (!s.step()) return std::nullopt;
  const auto sealed = s.maybeText(0);
  if (!sealed) return std::nullopt;
  return box_.open(*sealed, id);
}

Result listConnections(App& app, Call& call) { return {200, {{"items", app.connections().list(call.member->id)}}}; }

Result saveConnection(App& app, Call& call) {
  // Read first, so a malformed body is refused before a transaction begins.
  const ConnectionDraft draft = readConnection(call.object());
  return {200, app.connections().save(call.member->id, draft)};
}

Result updateConnection(App& app, Call& call) {
  const ConnectionDraft draft = readConnection(call.object());
  // Another member's record is as unknown as one that never was.
  const auto record = app.connections().update(call.member->id, call.params.at(0), draft);
  if (!record) throw ApiError(404, "NOT_FOUND");
  return {200, *record};
}

} // namespace server
