#include "SqliteStore.h"

#include <sqlite3.h>

namespace server {
namespace {

class SqliteStatement final : public StoreStatement {
public:
  SqliteStatement(const SqliteStore& store, sqlite3_stmt* stmt) : store_(store), stmt_(stmt) {}
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }

  void bindInteger(int index, std::int64_t value) override { check(sqlite3_bind_int64(stmt_, index, value)); }
  void bindText(int index, std::string_view text) override {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may end before the
    // statement runs.
    check(sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT));
  }
  void bindBlob(int index, std::string_view bytes) override {
    check(sqlite3_bind_blob(stmt_, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT));
  }
  void bindNull(int index) override { check(sqlite3_bind_null(stmt_, index)); }
  bool step() override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    store_.fail("step");
  }
  bool isNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::int64_t integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
  std::string text(int column) const override {
    // Taking the length from SQLite keeps zero bytes inside the value. NULL and a zero-length
    // value both come back as an empty string; isNull tells them apart.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(data, std::size_t(size)) : std::string();
  }
  void reset() override {
    // sqlite3_reset leaves bound values in place, so they are cleared separately; a parameter left
    // unbound next time is then NULL, not the last caller's value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

private:
  void check(int rc) const {
    if (rc != SQLITE_OK) store_.fail("bind");
  }
  const SqliteStore& store_;
  sqlite3_stmt* stmt_;
};

} // namespace

SqliteStore::SqliteStore(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // A failed open can still leave a handle, which holds the message and has to be closed here:
    // the destructor does not run when the constructor throws.
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError("cannot open " + path + ": " + why);
  }
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
}

SqliteStore::~SqliteStore() {
  // sqlite3_close refuses while statements are unfinalized, so the cache goes first.
  cache_.clear();
  sqlite3_close(db_);
}

StoreStatement& SqliteStore::prepare(const std::string& sql) {
  // The same text returns the same statement, so two uses of one text must not overlap.
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) fail("prepare");
    it = cache_.emplace(sql, std::make_unique<SqliteStatement>(*this, stmt)).first;
  }
  return *it->second;
}

void SqliteStore::exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : "unknown";
    sqlite3_free(error);
    throw DatabaseError("SQL failed: " + why);
  }
}

std::int64_t SqliteStore::changes() const { return sqlite3_changes64(db_); }

int SqliteStore::schemaVersion() {
  auto& s = prepare("PRAGMA user_version");
  const int version = s.step() ? int(s.integer(0)) : 0;
  s.reset();
  return version;
}

void SqliteStore::setSchemaVersion(int version) { exec("PRAGMA user_version = " + std::to_string(version)); }

void SqliteStore::checkpoint() { sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr); }

void SqliteStore::fail(std::string_view what) const {
  // The extended code tells a duplicate key from other constraint failures: a broken foreign key
  // becomes a plain DatabaseError.
  const int code = sqlite3_extended_errcode(db_);
  const std::string why = std::string("SQLite ") + std::string(what) + ": " + sqlite3_errmsg(db_);
  if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_BUSY) {
    throw DatabaseConflict(why);
  }
  throw DatabaseError(why);
}

} // namespace server
