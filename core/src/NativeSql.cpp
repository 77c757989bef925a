#include "NativeSql.h"

#include <sqlite3.h>

#include <cstring>

namespace kestrova {
namespace {

[[noreturn]] void fail(sqlite3* db, int rc) {
  throw SqlError(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const std::string& sql) {
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) fail(db, rc);
  }
  ~Statement() { sqlite3_finalize(stmt); }
};

void bind(sqlite3* db, sqlite3_stmt* stmt, const Json& params) {
  int i = 1;
  for (const Json& v : params) {
    int rc = SQLITE_OK;
    if (v.is_null()) rc = sqlite3_bind_null(stmt, i);
    else if (v.is_boolean()) rc = sqlite3_bind_int(stmt, i, v.get<bool>() ? 1 : 0);
    else if (v.is_number_integer()) rc = sqlite3_bind_int64(stmt, i, v.get<sqlite3_int64>());
    else if (v.is_number()) rc = sqlite3_bind_double(stmt, i, v.get<double>());
    else if (v.is_string()) {
      const auto& s = v.get_ref<const std::string&>();
      rc = sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else {
      const std::string s = v.dump();
      rc = sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) fail(db, rc);
    ++i;
  }
}

Json column(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
  case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(stmt, i));
  case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
  case SQLITE_NULL: return nullptr;
  default: {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
  }
  }
}

} // namespace

NativeSqlDb::NativeSqlDb() {
  const int rc = sqlite3_open(":memory:", &db_);
  if (rc != SQLITE_OK) fail(db_, rc);
}

NativeSqlDb::NativeSqlDb(const std::vector<uint8_t>& bytes) : NativeSqlDb() {
  // SQLite owns and may grow the buffer; it frees it on close.
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(bytes.empty() ? 1 : bytes.size()));
  if (!buffer) throw SqlError("out of memory");
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  const int rc = sqlite3_deserialize(db_, "main", buffer, size, size,
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  if (rc != SQLITE_OK) fail(db_, rc);
}

NativeSqlDb::~NativeSqlDb() { sqlite3_close(db_); }

void NativeSqlDb::exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "sqlite error";
    sqlite3_free(error);
    throw SqlError(message);
  }
}

std::vector<Json> NativeSqlDb::query(const std::string& sql, const Json& params) {
  Statement s(db_, sql);
  bind(db_, s.stmt, params);
  std::vector<Json> rows;
  const int columns = sqlite3_column_count(s.stmt);
  for (;;) {
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(db_, rc);
    Json row = Json::array();
    for (int i = 0; i < columns; ++i) row.push_back(column(s.stmt, i));
    rows.push_back(std::move(row));
  }
  return rows;
}

void NativeSqlDb::run(const std::string& sql, const Json& rows) {
  Statement s(db_, sql);
  for (const Json& row : rows) {
    bind(db_, s.stmt, row);
    const int rc = sqlite3_step(s.stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(db_, rc);
    sqlite3_reset(s.stmt);
    sqlite3_clear_bindings(s.stmt);
  }
}

std::optional<std::string> NativeSqlDb::queryText(const std::string& sql) {
  Statement s(db_, sql);
  const int rc = sqlite3_step(s.stmt);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) fail(db_, rc);
  if (sqlite3_column_type(s.stmt, 0) == SQLITE_NULL) return std::nullopt;
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
  return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s.stmt, 0)));
}

void NativeSqlDb::runText(const std::string& sql, const std::string& param) {
  Statement s(db_, sql);
  if (sqlite3_bind_text(s.stmt, 1, param.data(), static_cast<int>(param.size()), SQLITE_STATIC) != SQLITE_OK)
    fail(db_, SQLITE_ERROR);
  const int rc = sqlite3_step(s.stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(db_, rc);
}

std::vector<uint8_t> NativeSqlDb::bytes() const {
  sqlite3_int64 size = 0;
  unsigned char* data = sqlite3_serialize(db_, "main", &size, 0);
  if (!data) throw SqlError("could not serialise the database");
  std::vector<uint8_t> out(data, data + size);
  sqlite3_free(data);
  return out;
}

} // namespace kestrova
