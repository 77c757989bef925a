/*
 * Declares a store connection that owns one SQLite handle and the statements compiled on it;
 * notify does nothing here.
 */
#pragma once
// The embedded store: one SQLite file in write-ahead-log mode.
#include "Database.h"

#include <unordered_map>

struct sqlite3;

namespace server {

class SqliteStore final : public StoreConnection {
public:
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;

  StoreDialect dialect() const override { return StoreDialect::sqlite; }
  StoreStatement& prepare(const std::string& sql) override;
  void exec(const std::string& sql) override;
  std::int64_t changes() const override;
  int schemaVersion() override;
  void setSchemaVersion(int version) override;
  void checkpoint() override;
  void notify(std::string_view, std::string_view) override {}
  // IMMEDIATE takes the write lock at the start, so no other writer can get in between a
  // transaction's first read and its first write.
  void begin() override { exec("BEGIN IMMEDIATE"); }
  void commit() override { exec("COMMIT"); }
  void rollback() override { exec("ROLLBACK"); }

  [[noreturn]] void fail(std::string_view what) const;

private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<StoreStatement>> cache_;
};

} // namespace server
