#pragma once
// SQL through libsqlite3, for the native build (the server, tools and tests).
#include "Sql.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace kestrova {

class NativeSqlDb : public SqlDb {
public:
  // A new, empty database in memory.
  NativeSqlDb();
  // A database over a copy of the bytes of a database file, in memory.
  explicit NativeSqlDb(const std::vector<uint8_t>& bytes);
  ~NativeSqlDb() override;
  NativeSqlDb(const NativeSqlDb&) = delete;
  NativeSqlDb& operator=(const NativeSqlDb&) = delete;

  void exec(const std::string& sql) override;
  std::vector<Json> query(const std::string& sql, const Json& params = Json::array()) override;
  void run(const std::string& sql, const Json& rows) override;
  std::string queryRows(const std::string& sql) override;
  void runText(const std::string& sql, const std::string& param) override;
  void guard(const ReadBounds& bounds) override;

  // The database as the bytes of a database file.
  std::vector<uint8_t> bytes() const;

private:
  static int progress(void* self);
  [[noreturn]] void fail(int rc) const;

  sqlite3* db_ = nullptr;
  long long stepsLeft_ = 0;
};

} // namespace kestrova
