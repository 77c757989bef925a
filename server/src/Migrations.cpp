#include "Migrations.h"

#include "Database.h"

#include <string>

namespace server {

const std::vector<std::string_view>& migrations() {
  static const std::vector<std::string_view> steps{
      // 1: members, sessions, invites and sign-up verifications.
      R"sql(
        CREATE TABLE members (
          id TEXT PRIMARY KEY,
          login_id TEXT NOT NULL UNIQUE,
          email TEXT NOT NULL UNIQUE,
          name TEXT NOT NULL,
          role TEXT NOT NULL,
          status TEXT NOT NULL DEFAULT 'ACTIVE',
          password_hash TEXT NOT NULL,
          created_at INTEGER NOT NULL,
          password_changed_at INTEGER NOT NULL
        );
        CREATE TABLE sessions (
          id TEXT PRIMARY KEY,
          member_id TEXT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
          key_sealed BLOB NOT NULL,
          client TEXT NOT NULL,
          created_at INTEGER NOT NULL,
          expires_at INTEGER NOT NULL,
          revoked_at INTEGER
        );
        CREATE INDEX sessions_member ON sessions(member_id);
        CREATE TABLE invites (
          code_hash TEXT PRIMARY KEY,
          kind TEXT NOT NULL,
          email TEXT,
          role TEXT NOT NULL,
          created_by TEXT,
          created_at INTEGER NOT NULL,
          expires_at INTEGER NOT NULL,
          used_by TEXT,
          used_at INTEGER
        );
        CREATE TABLE verifications (
          id TEXT PRIMARY KEY,
          invite_hash TEXT NOT NULL REFERENCES invites(code_hash) ON DELETE CASCADE,
          email TEXT NOT NULL,
          number_hash TEXT NOT NULL,
          attempts INTEGER NOT NULL DEFAULT 0,
          created_at INTEGER NOT NULL,
          expires_at INTEGER NOT NULL,
          used_at INTEGER
        );
      )sql",
  };
  return steps;
}

void migrate(Database& db) {
  auto lock = db.lock();
  const auto& steps = migrations();
  const int at = db.userVersion();
  if (at > int(steps.size())) {
    throw DatabaseError("the database was written by a newer server (schema " + std::to_string(at) + ")");
  }
  for (int i = at; i < int(steps.size()); ++i) {
    Transaction t(db);
    db.exec(steps[std::size_t(i)]);
    db.exec("PRAGMA user_version = " + std::to_string(i + 1));
    t.commit();
  }
}

} // namespace server
