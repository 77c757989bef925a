#pragma once
// The store's schema, one numbered step at a time, the same list for both stores (StoreDialect spells
// it for PostgreSQL); the number reached is kept in the store (SQLite: PRAGMA user_version).
#include <string_view>
#include <vector>

namespace server {

class Database;

// Every step in order; step i brings the schema from version i to i + 1.
const std::vector<std::string_view>& migrations();
// Applies the steps the database has not seen, all in one transaction. Refuses a database
// written by a newer server.
void migrate(Database& db);

} // namespace server
