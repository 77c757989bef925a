#pragma once
// One SQLite connection shared by the server's threads. Callers hold lock() for the length of
// one operation; prepared statements are cached by their SQL text and reset when released.
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class DatabaseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Database {
public:
  class Statement {
  public:
    Statement(Database& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
    Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bindBlob(int index, std::string_view bytes);
    Statement& bindNull(int index);
    Statement& bind(int index, const std::optional<std::string>& text);
    // Next row: true while there is one.
    bool step();
    // Runs to completion.
    void run();
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<std::string> maybeText(int column) const;
    std::optional<std::int64_t> maybeInteger(int column) const;

  private:
    Database* db_;
    sqlite3_stmt* stmt_;
  };

  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }
  Statement prepare(std::string_view sql);
  void exec(std::string_view sql);
  std::int64_t changes() const;
  int userVersion();
  // Writes everything from the log into the main file before a clean stop.
  void checkpoint();

private:
  friend class Statement;
  [[noreturn]] void fail(std::string_view what) const;
  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// BEGIN IMMEDIATE … COMMIT, rolled back unless commit() ran. Hold the database lock around it.
class Transaction {
public:
  explicit Transaction(Database& db);
  ~Transaction();
  void commit();

private:
  Database& db_;
  bool done_ = false;
};

} // namespace server
