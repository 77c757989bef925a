#include "Databases.h"

#include <libpq-fe.h>
#include <mysql.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace sqltests {
namespace {

std::string freshName() {
  static std::atomic<int> counter{0};
  return "kt_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

pg_conn* connectPg(int port, const std::string& db) {
  const std::string info = "host=127.0.0.1 port=" + std::to_string(port) + " user=kestrova dbname=" + db +
                           " client_encoding=UTF8 connect_timeout=10";
  PGconn* c = PQconnectdb(info.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    const std::string error = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("PostgreSQL: " + error);
  }
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  return c;
}

void mustRun(pg_conn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  const std::string error = ok ? "" : PQresultErrorMessage(r);
  PQclear(r);
  if (!ok) throw std::runtime_error("PostgreSQL: " + error);
}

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

} // namespace

std::optional<int> envPort(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::atoi(value);
}

Postgres::Postgres(int port) : name_(freshName()) {
  admin_ = connectPg(port, "postgres");
  mustRun(admin_, "CREATE DATABASE " + name_ + " ENCODING 'UTF8' TEMPLATE template0");
  conn_ = connectPg(port, name_);
}

Postgres::~Postgres() {
  if (conn_) PQfinish(conn_);
  if (admin_) {
    PQclear(PQexec(admin_, ("DROP DATABASE IF EXISTS " + name_).c_str()));
    PQfinish(admin_);
  }
}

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

Rows Postgres::query(const std::string& sql, const std::vector<std::string>& params, std::string* error, long* affected) {
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                             nullptr, 0);
  const ExecStatusType status = PQresultStatus(r);
  Rows rows;
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
    rows = rowsOf(r);
    if (affected) *affected = std::atol(PQcmdTuples(r));
  } else if (error) {
    *error = PQresultErrorMessage(r);
  }
  PQclear(r);
  return rows;
}

MariaDb::MariaDb(int port) : name_(freshName()) {
  conn_ = mysql_init(nullptr);
  mysql_options(conn_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  unsigned int timeout = 10;
  mysql_options(conn_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  if (!mysql_real_connect(conn_, "127.0.0.1", "root", nullptr, nullptr, static_cast<unsigned>(port), nullptr,
                          CLIENT_MULTI_STATEMENTS)) {
    const std::string error = mysql_error(conn_);
    mysql_close(conn_);
    conn_ = nullptr;
    throw std::runtime_error("MariaDB: " + error);
  }
  if (auto error = run("CREATE DATABASE " + name_ + " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci; USE " + name_))
    throw std::runtime_error("MariaDB: " + *error);
}

MariaDb::~MariaDb() {
  if (!conn_) return;
  run("DROP DATABASE IF EXISTS " + name_);
  mysql_close(conn_);
}

std::optional<std::string> MariaDb::run(const std::string& script) {
  if (mysql_real_query(conn_, script.data(), script.size()) != 0) return std::string(mysql_error(conn_));
  // Every statement of the script has a result to take, and an error stops the rest.
  for (;;) {
    if (MYSQL_RES* res = mysql_store_result(conn_)) mysql_free_result(res);
    else if (mysql_errno(conn_) != 0) return std::string(mysql_error(conn_));
    const int next = mysql_next_result(conn_);
    if (next == -1) return std::nullopt;
    if (next > 0) return std::string(mysql_error(conn_));
  }
}

Rows MariaDb::query(const std::string& sql) {
  if (mysql_real_query(conn_, sql.data(), sql.size()) != 0) throw std::runtime_error(std::string("MariaDB: ") + mysql_error(conn_));
  MYSQL_RES* res = mysql_store_result(conn_);
  Rows rows;
  if (!res) return rows;
  const unsigned fields = mysql_num_fields(res);
  while (MYSQL_ROW row = mysql_fetch_row(res)) {
    const unsigned long* lengths = mysql_fetch_lengths(res);
    Row out;
    for (unsigned i = 0; i < fields; ++i)
      out.push_back(row[i] ? std::optional<std::string>(std::string(row[i], lengths[i])) : std::nullopt);
    rows.push_back(std::move(out));
  }
  mysql_free_result(res);
  return rows;
}

} // namespace sqltests
