#pragma once
// The shared store: one connection to a PostgreSQL database that every server process of the
// installation uses. Statements are prepared on the connection once, by their SQL text.
#include "Database.h"

#include <unordered_map>

struct pg_conn;
struct pg_result;

namespace server {

class PostgresStore final : public StoreConnection {
public:
  explicit PostgresStore(const std::string& address);
  ~PostgresStore() override;

  StoreDialect dialect() const override { return StoreDialect::postgres; }
  StoreStatement& prepare(const std::string& sql) override;
  void exec(const std::string& sql) override;
  std::int64_t changes() const override { return changes_; }
  int schemaVersion() override;
  void setSchemaVersion(int version) override;
  void checkpoint() override {}
  void notify(std::string_view channel, std::string_view payload) override;
  void begin() override;
  void commit() override;
  void rollback() override;

  pg_conn* connection() const { return conn_; }
  // Counts the connections opened: a statement prepared on an older one is prepared again.
  int generation() const { return generation_; }
  // Throws the result's error (DatabaseConflict for the errors a retry mends) unless it succeeded;
  // takes the result over either way.
  pg_result* checked(pg_result* result, std::string_view what);
  void counted(pg_result* result);

  // A connection lost between transactions is opened again; statements are prepared anew.
  void reconnectIfLost();

private:

  std::string address_;
  pg_conn* conn_ = nullptr;
  std::int64_t changes_ = 0;
  int named_ = 0;
  int generation_ = 0;
  bool inTransaction_ = false;
  bool committing_ = false; // a connection lost now leaves the transaction's outcome unknown
  std::unordered_map<std::string, std::unique_ptr<StoreStatement>> cache_;
};

// Opens a connection to the address, with notices silenced; throws DatabaseError when it cannot.
pg_conn* openPostgres(const std::string& address);

} // namespace server
