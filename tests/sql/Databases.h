#pragma once
// Connections to the throwaway test servers that start-databases.sh starts, each test in a fresh
// database of its own. Ports come from KESTROVA_TEST_PG_PORT and KESTROVA_TEST_MARIADB_PORT.
#include "SqlScripts.h"

#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct st_mysql;

namespace sqltests {

using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

// The port from the environment, or none when the servers were not started.
std::optional<int> envPort(const char* name);

class Postgres {
public:
  // Creates a database with a fresh name and connects to it.
  explicit Postgres(int port);
  ~Postgres();
  Postgres(const Postgres&) = delete;
  Postgres& operator=(const Postgres&) = delete;

  // Runs a script of several statements; the error text, or none.
  std::optional<std::string> run(const std::string& script);
  Rows query(const std::string& sql);
  // One statement with text parameters ($1, $2, ...): the rows, and the affected row count.
  Rows query(const std::string& sql, const std::vector<std::string>& params, std::string* error, long* affected);
  // What the catalogue (information_schema) holds about the schema.
  Catalogue catalogue();
  // The database's name, for the tools that dump it.
  const std::string& name() const { return name_; }

private:
  pg_conn* admin_ = nullptr;
  pg_conn* conn_ = nullptr;
  std::string name_;
};

class MariaDb {
public:
  explicit MariaDb(int port);
  ~MariaDb();
  MariaDb(const MariaDb&) = delete;
  MariaDb& operator=(const MariaDb&) = delete;

  std::optional<std::string> run(const std::string& script);
  Rows query(const std::string& sql);
  // One statement: the rows, and the affected row count; the error text in `error`.
  Rows query(const std::string& sql, std::string* error, long* affected);
  Catalogue catalogue();
  const std::string& name() const { return name_; }

private:
  st_mysql* conn_ = nullptr;
  std::string name_;
};

} // namespace sqltests
