#pragma once
// The store the server's tests run on. The suite runs twice: on the embedded SQLite file, and with
// KESTROVA_TEST_STORE=postgresql on the throwaway PostgreSQL of tests/sql/start-databases.sh
// (KESTROVA_TEST_PG_PORT), where every store asked for is a schema of its own.
#include <string>

namespace server {

bool testOnPostgres();
// A fresh, empty store's address for Options::store; "" on SQLite (the data folder's file).
std::string freshTestStore();
// freshTestStore(), or `sqliteFile` on SQLite: for tests that open a Database themselves.
std::string freshTestStoreOr(const std::string& sqliteFile);
// The address of the tests' PostgreSQL database itself (its public schema); "" on SQLite.
std::string testPostgresBase();

} // namespace server
