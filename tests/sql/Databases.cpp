/*
 * Gives each test a throwaway database on a local PostgreSQL or MariaDB server and reads its
 * schema back as text facts. The constructors create a freshly named database and connect to it,
 * and the destructors drop it. Scripts go through run(), which returns an error or nothing, while
 * the one-argument query() throws. catalogue() sends a series of those queries and turns the rows
 * into strings joined with |, in the same field order for both servers.
 */
#include "Databases.h"

#include <libpq-fe.h>
#include <mysql.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace sqltests {
namespace {

// The process id keeps test programs running side by side apart, and the counter separates
// databases within one process: process 4711 gets kt_4711_1, then kt_4711_2. The name holds only
// lower-case letters, digits and underscores, so it can go into SQL unquoted.
std::string freshName() {
  static std::atomic<int> counter{0};
  return "kt_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// The caller owns the returned connection and must end it with PQfinish.
pg_conn* connectPg(int port, const std::string& db) {
  const std::string info = "host=127.0.0.1 port=" + std::to_string(port) + " user=kestrova dbname=" + db +
                           " client_encoding=UTF8 connect_timeout=10";
  PGconn* c = PQconnectdb(info.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    // The message is copied first because it belongs to the connection, which PQfinish frees.
    // libpq hands back a connection object even for a failed attempt, so it has to be finished
    // here too.
    const std::string error = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("PostgreSQL: " + error);
  }
  // Drops server notices, which libpq would otherwise print to stderr.
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  return c;
}

// For setup statements that have to succeed. The error text is copied before PQclear, since it
// lives in the result.
void mustRun(pg_conn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  const std::string error = ok ? "" : PQresultErrorMessage(r);
  PQclear(r);
  if (!ok) throw std::runtime_error("PostgreSQL: " + error);
}

// Keeps SQL NULL apart from an empty string by storing it as nullopt. The result stays the
// caller's to clear.
Rows rowsOf(PGresult* r) {
  Rows rows;
  for (int i = 0; i < PQntuples(r); ++i) {
    Row row;
    for (int j = 0; j < PQnfields(r); ++j)
      row.push_back(PQgetisnull(r, i, j) ? std::nullopt : std::optional<std::string>(PQgetvalue(r, i, j)));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Turns NULL into an empty string for building facts. Where NULL carries meaning of its own, as
// with a collation or an index predicate, the callers test the optional before using this.
std::string text(const std::optional<std::string>& v) { return v.value_or(""); }

} // namespace

// An unset variable and an empty one both count as no port.
std::optional<int> envPort(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::atoi(value);
}

Postgres::Postgres(int port) : name_(freshName()) {
  // A connection needs an existing database, so the first one goes to postgres. It stays open
  // because it is also needed to drop the new database at the end.
  admin_ = connectPg(port, "postgres");
  // template0 is used since it accepts an encoding other than its own, whatever the server's
  // default is.
  mustRun(admin_, "CREATE DATABASE " + name_ + " ENCODING 'UTF8' TEMPLATE template0");
  conn_ = connectPg(port, name_);
}

Postgres::~Postgres() {
  // The test connection goes first: PostgreSQL refuses to drop a database that still has a session
  // in it, and a session can't drop the database it is connected to.
  if (conn_) PQfinish(conn_);
  if (admin_) {
    PQclear(PQexec(admin_, ("DROP DATABASE IF EXISTS " + name_).c_str()));
    PQfinish(admin_);
  }
}

// PQexec takes a whole script, stops at the first failing statement and returns the last result.
// Without transaction commands of its own the script is one transaction, so a failure undoes its
// earlier statements too. A script that is empty counts as success.
std::optional<std::string> Postgres::run(const std::string& script) {
  PGresult* r = PQexec(conn_, script.c_str());
  const ExecStatusType status = PQresultStatus(r);
  std::optional<std::string> error;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
    error = PQresultErrorMessage(r);
  PQclear(r);
  return error;
}

Rows Postgres::query(const std::string& sql) {
  std::string error;
  Rows rows = query(sql, {}, &error, nullptr);
  if (!error.empty()) throw std::runtime_error("PostgreSQL: " + error + " in " + sql);
  return rows;
}

// Parameters are bound as text to $1, $2 and so on, with their types left to the server, and the
// protocol allows a single statement here. On success error is left as it was, so callers pass it
// in empty; on failure affected is left as it was.
Rows Postgres::query(const std::string& sql, const std::vector<std::string>& params, std::string* error, long* affected) {
  std::vector<const char*> values;
  // These pointers refer into params, which must stay unchanged until the call below returns.
  for (const std::string& p : params) values.push_back(p.c_str());
  PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                             nullptr, 0);
  const ExecStatusType status = PQresultStatus(r);
  Rows rows;
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
    rows = rowsOf(r);
    // The count comes as text. It is empty for commands without one, such as CREATE TABLE, and
    // atol makes that 0.
    if (affected) *affected = std::atol(PQcmdTuples(r));
  } else if (error) {
    *error = PQresultErrorMessage(r);
  }
  PQclear(r);
  return rows;
}

// Reads the public schema of the test's database. Names and positions are part of each fact, so
// the order in which rows arrive doesn't matter.
Catalogue Postgres::catalogue() {
  Catalogue c;
  for (const Row& r : query("SELECT table_name FROM information_schema.tables "
                               "WHERE table_schema = 'public' AND table_type = 'BASE TABLE'"))
    c.tables.insert(text(r[0]));
  // The EXISTS clause leaves out the columns of views, which information_schema.columns lists
  // along with those of tables. A fact starts like orders|id|1|NO| and ends with what typeFacts
  // makes of the type, length, precision and scale.
  for (const Row& r : query("SELECT table_name, column_name, ordinal_position, is_nullable, data_type, "
                               "character_maximum_length, numeric_precision, numeric_scale "
                               "FROM information_schema.columns c WHERE table_schema = 'public' AND EXISTS "
                               "(SELECT 1 FROM information_schema.tables t WHERE t.table_schema = c.table_schema "
                               "AND t.table_name = c.table_name AND t.table_type = 'BASE TABLE')"))
    c.columns.insert(text(r[0]) + "|" + text(r[1]) + "|" + text(r[2]) + "|" + text(r[3]) + "|" +
                     typeFacts(text(r[4]), r[5], r[6], r[7]));
  // PostgreSQL requires constraint names to be unique only within a table, so the join compares
  // the table name as well.
  for (const Row& r : query("SELECT k.table_name, k.column_name, k.ordinal_position "
                               "FROM information_schema.table_constraints t JOIN information_schema.key_column_usage k "
                               "ON k.constraint_schema = t.constraint_schema AND k.constraint_name = t.constraint_name "
                               "AND k.table_name = t.table_name "
                               "WHERE t.constraint_type = 'PRIMARY KEY' AND t.table_schema = 'public'"))
    c.primaryKeys.insert(text(r[0]) + "|" + text(r[1]) + "|" + text(r[2]));
  // position_in_unique_constraint pairs the columns of a composite key correctly. If (a, b) refers
  // to (y, x) of a key declared as (x, y), a has position 2 and is matched with y, not x.
  for (const Row& r : query("SELECT k.table_name, k.column_name, k.ordinal_position, p.table_name, p.column_name, "
                               "rc.update_rule, rc.delete_rule "
                               "FROM information_schema.referential_constraints rc "
                               "JOIN information_schema.key_column_usage k ON k.constraint_schema = rc.constraint_schema "
                               "AND k.constraint_name = rc.constraint_name "
                               "JOIN information_schema.key_column_usage p ON p.constraint_schema = rc.unique_constraint_schema "
                               "AND p.constraint_name = rc.unique_constraint_name "
                               "AND p.ordinal_position = k.position_in_unique_constraint "
                               "WHERE rc.constraint_schema = 'public'"))
    c.foreignKeys.insert(text(r[0]) + "|" + text(r[1]) + "|" + text(r[2]) + "|" + text(r[3]) + "|" + text(r[4]) + "|" +
                         text(r[5]) + "|" + text(r[6]));
  for (const Row& r : query("SELECT table_name, column_name, data_type, column_default, collation_name "
                            "FROM information_schema.columns c "
                            "WHERE table_schema = 'public' AND EXISTS (SELECT 1 FROM information_schema.tables t "
                            "WHERE t.table_schema = c.table_schema AND t.table_name = c.table_name "
                            "AND t.table_type = 'BASE TABLE')")) {
    // A default that begins with nextval( names a sequence. It is recorded as counting, the word
    // the MariaDB catalogue uses for auto_increment, so the sequence's name stays out of the fact.
    const bool counting = text(r[3]).rfind("nextval(", 0) == 0;
    c.details.insert(text(r[0]) + "|" + text(r[1]) + "|" + text(r[2]) + "|" + (counting ? "counting" : defaultFact(r[3])) +
                     (r[4] ? "|" + text(r[4]) : ""));
  }
  for (const Row& r : query("SELECT table_name FROM information_schema.views WHERE table_schema = 'public'"))
    c.views.insert(text(r[0]));
  // Primary keys are left out because they have facts of their own. In indkey an expression has
  // attribute number 0 and no column name, so it appears as expr, and the ordinality keeps the
  // columns in index order. A unique index on an expression and then city reads
  // orders|unique|expr,city.
  for (const Row& r : query(
           "SELECT t.relname, i.relname, ix.indisunique, "
           "(SELECT string_agg(CASE WHEN k.attnum = 0 THEN 'expr' ELSE a.attname END, ',' ORDER BY k.ord) "
           "FROM unnest(ix.indkey) WITH ORDINALITY AS k(attnum, ord) "
           "LEFT JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum), "
           "pg_get_expr(ix.indpred, ix.indrelid) "
           "FROM pg_index ix JOIN pg_class t ON t.oid = ix.indrelid JOIN pg_class i ON i.oid = ix.indexrelid "
           "JOIN pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = 'public' AND NOT ix.indisprimary")) {
    // Booleans arrive as the text t or f. The index name is kept out of this fact and stored in
    // indexNames, so indexes can be compared by what they cover even when their names differ.
    c.indexes.insert(text(r[0]) + "|" + (text(r[2]) == "t" ? "unique" : "index") + "|" + text(r[3]) +
                     (r[4] ? " WHERE " + text(r[4]) : ""));
    c.indexNames.insert(text(r[0]) + "|" + text(r[1]));
  }
  for (const Row& r : query("SELECT conrelid::regclass::text, pg_get_constraintdef(oid) FROM pg_constraint "
                            "WHERE contype = 'c' AND connamespace = 'public'::regnamespace"))
    c.checks.insert(text(r[0]) + "|" + text(r[1]));
  return c;
}

// The options have to be set between mysql_init and the connect call, as they apply to the
// connection being made.
MariaDb::MariaDb(int port) : name_(freshName()) {
  conn_ = mysql_init(nullptr);
  mysql_options(conn_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  unsigned int timeout = 10;
  mysql_options(conn_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  // The numeric address makes the client use TCP and the given port; with localhost it would pick
  // the Unix socket on Linux. CLIENT_MULTI_STATEMENTS is what lets run() send a whole script at
  // once.
  if (!mysql_real_connect(conn_, "127.0.0.1", "root", nullptr, nullptr, static_cast<unsigned>(port), nullptr,
                          CLIENT_MULTI_STATEMENTS | CLIENT_FOUND_ROWS)) { // rows matched, not changed
    const std::string error = mysql_error(conn_);
    mysql_close(conn_);
    conn_ = nullptr;
    throw std::runtime_error("MariaDB: " + error);
  }
  // The USE in the same script makes the new database the connection's current one. The catalogue
  // depends on this, because its queries filter on DATABASE().
  if (auto error = run("CREATE DATABASE " + name_ + " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci; USE " + name_))
    throw std::runtime_error("MariaDB: " + *error);
}

// Unlike PostgreSQL, MariaDB lets a session drop the database it is using, so one connection is
// enough.
MariaDb::~MariaDb() {
  if (!conn_) return;
  run("DROP DATABASE IF EXISTS " + name_);
  mysql_close(conn_);
}

std::optional<std::string> MariaDb::run(const std::string& script) {
  if (mysql_real_query(conn_, script.data(), script.size()) != 0) return std::string(mysql_error(conn_));
  // Every statement of the script has a result to take, and an error stops the rest.
  for (;;) {
    // A null result means either a statement without rows or a failure, and only mysql_errno tells
    // which. Results left untaken would make the next command fail as out of sync.
    if (MYSQL_RES* res = mysql_store_result(conn_)) mysql_free_result(res);
    else if (mysql_errno(conn_) != 0) return std::string(mysql_error(conn_));
    // -1 means no more results, 0 that another one is ready, and a positive value that the next
    // statement failed. Statements before a failed one keep their effect unless the script uses a
    // transaction.
    const int next = mysql_next_result(conn_);
    if (next == -1) return std::nullopt;
    if (next > 0) return std::string(mysql_error(conn_));
  }
}

Rows MariaDb::query(const std::string& sql) {
  std::string error;
  Rows rows = query(sql, &error, nullptr);
  if (!error.empty()) throw std::runtime_error("MariaDB: " + error + " in " + sql);
  return rows;
}

Catalogue MariaDb::catalogue() {
  Catalogue c;
  for (const Row& r : query("SELECT TABLE_NAME FROM information_schema.TABLES "
                               "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'"))
    c.tables.insert(text(r[0]));
  for (const Row& r : query("SELECT c.TABLE_NAME, c.COLUMN_NAME, c.ORDINAL_POSITION, c.IS_NULLABLE, c.DATA_TYPE, "
                               "c.CHARACTER_MAXIMUM_LENGTH, c.NUMERIC_PRECISION, c.NUMERIC_SCALE "
                               "FROM information_schema.COLUMNS c JOIN information_schema.TABLES t "
                               "ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_NAME = c.TABLE_NAME "
                               "WHERE c.TABLE_SCHEMA = DATABASE() AND t.TABLE_TYPE = 'BASE TABLE'"))
    c.columns.insert(text(r[0]) + "|" + text(r[1]) + "|" + text(r[2]) + "|" + text(r[3]) + "|" +
                     typeFacts(text(r[4]), r[5], r[6], r[7]));
  // MariaDB gives every primary key the constraint name PRIMARY, so the name is enough to find its
  // columns.
  for (const Row& r : query("SELECT TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION FROM information_schema.KEY_COLUMN_USAGE "
                               "WHERE TABLE_SCHEMA = DATABASE() AND CONSTRAINT_NAME = 'PRIMARY'"))
    c.primaryKeys.insert(text(r[0]) + "|" + text(r[1]) + "|" + text(r[2]));
  // Here KEY_COLUMN_USAGE itself names the referenced table and column, so the second join that
  // PostgreSQL needs for pairing isn't necessary.
  for (const Row& r : query("SELECT k.TABLE_NAME, k.COLUMN_NAME, k.ORDINAL_POSITION, k.REFERENCED_TABLE_NAME, "
                               "k.REFERENCED_COLUMN_NAME, r.UPDATE_RULE, r.DELETE_RULE "
                               "FROM information_schema.KEY_COLUMN_USAGE k JOIN information_schema.REFERENTIAL_CONSTRAINTS r "
                               "ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
                               "AND r.TABLE_NAME = k.TABLE_NAME "
                               "WHERE k.TABLE_SCHEMA = DATABASE() AND k.REFERENCED_TABLE_NAME IS NOT NULL"))
    c.foreignKeys.insert(text(r[0]) + "|" + text(r[1]) + "|" + text(r[2]) + "|" + text(r[3]) + "|" + text(r[4]) + "|" +
                         text(r[5]) + "|" + text(r[6]));
  // A collation other than the database's own is a fact of the column.
  const std::string usual = text(query("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                       "WHERE SCHEMA_NAME = DATABASE()")
                                     .at(0)
                                     .at(0));
  // DATA_TYPE alone says int for both int and int unsigned, so the sign is taken from COLUMN_TYPE
  // and added.
  for (const Row& r : query("SELECT c.TABLE_NAME, c.COLUMN_NAME, "
                            "CONCAT(c.DATA_TYPE, IF(c.COLUMN_TYPE LIKE '% unsigned%', ' unsigned', '')), "
                            "c.COLUMN_DEFAULT, c.EXTRA, c.COLLATION_NAME "
                            "FROM information_schema.COLUMNS c JOIN information_schema.TABLES t "
                            "ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_NAME = c.TABLE_NAME "
                            "WHERE c.TABLE_SCHEMA = DATABASE() AND t.TABLE_TYPE = 'BASE TABLE'")) {
    const bool counting = text(r[4]).find("auto_increment") != std::string::npos;
    const bool updated = text(r[4]).find("on update") != std::string::npos;
    c.details.insert(text(r[0]) + "|" + text(r[1]) + "|" + text(r[2]) + "|" + (counting ? "counting" : defaultFact(r[3])) +
                     (updated ? "|on update" : "") + (r[5] && text(r[5]) != usual ? "|" + text(r[5]) : ""));
  }
  for (const Row& r : query("SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE()"))
    c.views.insert(text(r[0]));
  // STATISTICS has one row for each indexed column, and the grouping folds them into one row per
  // index, in index order. A prefix length follows its column, so an index on the first 10
  // characters of name and on city gives name(10),city.
  for (const Row& r : query("SELECT TABLE_NAME, INDEX_NAME, MIN(NON_UNIQUE), INDEX_TYPE, "
                            "GROUP_CONCAT(CONCAT(COLUMN_NAME, IFNULL(CONCAT('(', SUB_PART, ')'), '')) "
                            "ORDER BY SEQ_IN_INDEX SEPARATOR ',') FROM information_schema.STATISTICS "
                            "WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME <> 'PRIMARY' "
                            "GROUP BY TABLE_NAME, INDEX_NAME, INDEX_TYPE")) {
    // FULLTEXT is tested first because such an index is also marked non-unique and would otherwise
    // be taken for a plain one.
    const std::string kind = text(r[3]) == "FULLTEXT" ? "fulltext" : text(r[2]) == "0" ? "unique" : "index";
    c.indexes.insert(text(r[0]) + "|" + kind + "|" + text(r[4]));
    c.indexNames.insert(text(r[0]) + "|" + text(r[1]));
  }
  for (const Row& r : query("SELECT TABLE_NAME, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
                            "WHERE CONSTRAINT_SCHEMA = DATABASE()"))
    c.checks.insert(text(r[0]) + "|" + text(r[1]));
  return c;
}

// Runs one statement. Unlike in the PostgreSQL overload, error must not be null, since it is
// written without a check; affected may be null.
Rows MariaDb::query(const std::string& sql, std::string* error, long* affected) {
  if (mysql_real_query(conn_, sql.data(), sql.size()) != 0) {
    *error = mysql_error(conn_);
    return {};
  }
  Rows rows;
  if (MYSQL_RES* res = mysql_store_result(conn_)) {
    const unsigned fields = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      // The lengths belong to the row just fetched, so they are read again for each row. Building
      // the string from pointer and length keeps values that contain zero bytes whole.
      const unsigned long* lengths = mysql_fetch_lengths(res);
      Row out;
      for (unsigned i = 0; i < fields; ++i)
        out.push_back(row[i] ? std::optional<std::string>(std::string(row[i], lengths[i])) : std::nullopt);
      rows.push_back(std::move(out));
    }
    mysql_free_result(res);
  } else if (mysql_errno(conn_) != 0) {
    *error = mysql_error(conn_);
  }
  // Because of CLIENT_FOUND_ROWS, an UPDATE that matches 3 rows and changes 1 reports 3. For a
  // SELECT this is the number of rows stored.
  if (affected) *affected = static_cast<long>(mysql_affected_rows(conn_));
  return rows;
}

} // namespace sqltests
