#pragma once
// The server's one store connection, shared by the server's threads: the embedded SQLite file by
// default, or a PostgreSQL database that several server processes share. Callers hold lock() for
// the length of one operation; prepared statements are cached by their SQL text and reset when
// released. SQL is written once in SQLite's spelling; what PostgreSQL spells otherwise is
// rewritten by the StoreDialect table.
#include "StoreDialect.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace server {

class DatabaseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Another transaction got there first (a unique key taken, a serialization failure, a deadlock):
// the work may be tried again from its start.
class DatabaseConflict : public DatabaseError {
public:
  using DatabaseError::DatabaseError;
};

// The store's connection was lost under the operation (the database restarted, or ended the
// process that served this connection). A transaction it cut short kept nothing; one lost with its
// COMMIT (`duringCommit`) may have been kept or not. The next statement opens a new connection.
class DatabaseLost : public DatabaseError {
public:
  DatabaseLost(const std::string& why, bool duringCommit) : DatabaseError(why), duringCommit_(duringCommit) {}
  bool duringCommit() const { return duringCommit_; }

private:
  bool duringCommit_;
};

// One store's prepared statement; Database::Statement is its handle.
class StoreStatement {
public:
  virtual ~StoreStatement() = default;
  virtual void bindInteger(int index, std::int64_t value) = 0;
  virtual void bindText(int index, std::string_view text) = 0;
  virtual void bindBlob(int index, std::string_view bytes) = 0;
  virtual void bindNull(int index) = 0;
  virtual bool step() = 0;
  virtual bool isNull(int column) const = 0;
  virtual std::int64_t integer(int column) const = 0;
  virtual std::string text(int column) const = 0;
  // Back to before the first step, bindings cleared.
  virtual void reset() = 0;
};

// One store's connection.
class StoreConnection {
public:
  virtual ~StoreConnection() = default;
  virtual StoreDialect dialect() const = 0;
  // The statement of this SQL text (already in the store's own spelling), prepared once.
  virtual StoreStatement& prepare(const std::string& sql) = 0;
  virtual void exec(const std::string& sql) = 0;
  virtual std::int64_t changes() const = 0;
  virtual int schemaVersion() = 0;
  virtual void setSchemaVersion(int version) = 0;
  virtual void checkpoint() = 0;
  // Tells every connection that listens on the channel, when the transaction commits (at once
  // outside one); SQLite, which only this process uses, has no one to tell.
  virtual void notify(std::string_view channel, std::string_view payload) = 0;
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

class Database {
public:
  class Statement {
  public:
    // Holds the database's lock for as long as it lives, so that a statement is never interleaved
    // with another thread's on the one connection, even where a caller forgot lock().
    Statement(StoreStatement& stmt, std::unique_lock<std::recursive_mutex> hold) : stmt_(&stmt), hold_(std::move(hold)) {}
    Statement(Statement&& other) noexcept : stmt_(other.stmt_), hold_(std::move(other.hold_)) { other.stmt_ = nullptr; }
    Statement(const Statement&) = delete;
    ~Statement() {
      if (stmt_) stmt_->reset();
    }

    Statement& bind(int index, std::int64_t value) { return stmt_->bindInteger(index, value), *this; }
    Statement& bind(int index, std::string_view text) { return stmt_->bindText(index, text), *this; }
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bindBlob(int index, std::string_view bytes) { return stmt_->bindBlob(index, bytes), *this; }
    Statement& bindNull(int index) { return stmt_->bindNull(index), *this; }
    Statement& bind(int index, const std::optional<std::string>& text) {
      return text ? bind(index, std::string_view(*text)) : bindNull(index);
    }
    // Next row: true while there is one.
    bool step() { return stmt_->step(); }
    // Runs to completion.
    void run() {
      while (step()) {
      }
    }
    std::int64_t integer(int column) const { return stmt_->integer(column); }
    std::string text(int column) const { return stmt_->text(column); }
    std::optional<std::string> maybeText(int column) const {
      if (stmt_->isNull(column)) return std::nullopt;
      return text(column);
    }
    std::optional<std::int64_t> maybeInteger(int column) const {
      if (stmt_->isNull(column)) return std::nullopt;
      return integer(column);
    }

  private:
    StoreStatement* stmt_;
    std::unique_lock<std::recursive_mutex> hold_;
  };

  // `store`: a postgresql:// (or postgres://) connection address, or the path of the SQLite file.
  explicit Database(const std::string& store);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }
  StoreDialect dialect() const { return store_->dialect(); }
  Statement prepare(std::string_view sql);
  void exec(std::string_view sql);
  // One step of the schema (Migrations), in the store's spelling.
  void execSchema(std::string_view step);
  StoreConnection& store() { return *store_; }
  // True when other server processes may share the store (PostgreSQL).
  bool shared() const { return dialect() == StoreDialect::postgres; }
  // Takes the lock itself: announcements are sent from outside any operation too, and the one
  // connection must never carry two statements at once.
  void notify(std::string_view channel, std::string_view payload) {
    const auto hold = lock();
    store_->notify(channel, payload);
  }
  // This process's name among those that share the store: it skips what it told itself.
  const std::string& origin() const { return origin_; }
  std::int64_t changes() const { return store_->changes(); }
  // The number of the last schema step applied.
  int userVersion() { return store_->schemaVersion(); }
  void setUserVersion(int version) { store_->setSchemaVersion(version); }
  // SQLite: writes everything from the log into the main file before a clean stop.
  void checkpoint() { store_->checkpoint(); }

private:
  std::recursive_mutex mutex_;
  std::unique_ptr<StoreConnection> store_;
  std::string origin_;
};

// True for a store address that names a PostgreSQL database.
bool isPostgresAddress(std::string_view store);

// A transaction, rolled back unless commit() ran. On SQLite BEGIN IMMEDIATE takes the write lock
// at once; on PostgreSQL rows are locked as they are written. Hold the database lock around it.
class Transaction {
public:
  explicit Transaction(Database& db);
  ~Transaction();
  void commit();

private:
  Database& db_;
  std::unique_lock<std::recursive_mutex> hold_; // the connection is the transaction's until it ends
  bool done_ = false;
};

} // namespace server
