/*
 * Chooses the SQLite or PostgreSQL store by the address and passes work to it under one recursive
 * lock. A Statement carries that lock and a Transaction holds it until destroyed, so calls nest on
 * one thread while other threads wait.
 */
#include "Database.h"

#include "PostgresStore.h"
#include "SqliteStore.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

namespace server {

bool isPostgresAddress(std::string_view store) {
  return store.rfind("postgresql://", 0) == 0 || store.rfind("postgres://", 0) == 0;
}

Database::Database(const std::string& store) : origin_(Wire::hex(Wire::randomBytes(8))) {
  if (isPostgresAddress(store)) store_ = std::make_unique<PostgresStore>(store);
  else store_ = std::make_unique<SqliteStore>(store);
}

Database::~Database() = default;

Database::Statement Database::prepare(std::string_view sql) {
  auto hold = lock();
  return Statement(store_->prepare(std::string(sql)), std::move(hold));
}

void Database::exec(std::string_view sql) {
  const auto hold = lock();
  store_->exec(dialect() == StoreDialect::postgres ? forPostgres(sql) : std::string(sql));
}

void Database::execSchema(std::string_view step) {
  const auto hold = lock();
  store_->exec(dialect() == StoreDialect::postgres ? schemaForPostgres(step) : std::string(step));
}

Transaction::Transaction(Database& db) : db_(db), hold_(db.lock()) { db_.store().begin(); }

Transaction::~Transaction() {
  if (!done_) {
    // Runs while hold_ is still held. A destructor may run during another exception, where a
    // second one escaping would end the process.
    try {
      db_.store().rollback();
    } catch (...) {
    }
  }
}

void Transaction::commit() {
  db_.store().commit();
  // Set after the store's commit returns, so a commit that throws is followed by a rollback.
  done_ = true;
}

} // namespace server
