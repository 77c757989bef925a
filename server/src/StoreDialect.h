#pragma once
// What the two stores spell differently. The server's SQL is written once, in SQLite's spelling
// where the two agree on meaning; forPostgres rewrites the rest from one table (placeholders, column
// types, implicit row ids, case-blind LIKE, planner hints, random bytes).
#include <string>
#include <string_view>

namespace server {

enum class StoreDialect { sqlite, postgres };

// The statement in PostgreSQL's spelling: `?` and `?N` become `$N` (outside quoted text) and the
// table's rewrites are applied.
std::string forPostgres(std::string_view sql);

// A schema step in PostgreSQL's spelling: as forPostgres, and every table that has an implicit
// row id in SQLite gets a `rowid` column that counts up in insertion order, so queries that order
// by it read the same on both.
std::string schemaForPostgres(std::string_view step);

} // namespace server
