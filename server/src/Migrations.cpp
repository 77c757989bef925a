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
      // 2: projects, their revisions, snapshots, named versions and shares; the member's tags,
      // recent list and settings.
      R"sql(
        CREATE TABLE projects (
          id TEXT PRIMARY KEY,
          owner_id TEXT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
          name TEXT NOT NULL,
          source_file TEXT,
          scratch INTEGER NOT NULL DEFAULT 0,
          revision INTEGER NOT NULL,
          created_at INTEGER NOT NULL,
          modified_at INTEGER NOT NULL,
          trashed_at INTEGER,
          purge_at INTEGER
        );
        CREATE INDEX projects_owner ON projects(owner_id);
        CREATE INDEX projects_due ON projects(purge_at) WHERE purge_at IS NOT NULL;
        CREATE TABLE revisions (
          project_id TEXT NOT NULL,
          revision INTEGER NOT NULL,
          member_id TEXT NOT NULL,
          at INTEGER NOT NULL,
          label TEXT,
          row_count INTEGER NOT NULL,
          diagrams TEXT NOT NULL,
          change TEXT NOT NULL,
          client TEXT,
          seq INTEGER,
          body_hash BLOB,
          PRIMARY KEY (project_id, revision)
        ) WITHOUT ROWID;
        CREATE INDEX revisions_edit ON revisions(project_id, client, seq);
        CREATE TABLE revision_diagrams (
          project_id TEXT NOT NULL,
          diagram_id TEXT NOT NULL,
          revision INTEGER NOT NULL,
          PRIMARY KEY (project_id, diagram_id, revision)
        ) WITHOUT ROWID;
        CREATE TABLE snapshots (
          project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
          revision INTEGER NOT NULL,
          bytes BLOB NOT NULL,
          UNIQUE (project_id, revision)
        );
        CREATE TABLE versions (
          id INTEGER PRIMARY KEY AUTOINCREMENT,
          project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
          revision INTEGER NOT NULL,
          name TEXT NOT NULL,
          note TEXT,
          member_id TEXT NOT NULL,
          at INTEGER NOT NULL
        );
        CREATE INDEX versions_project ON versions(project_id);
        CREATE TABLE shares (
          project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
          member_id TEXT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
          diagram_id TEXT NOT NULL DEFAULT '',
          can_view INTEGER NOT NULL DEFAULT 1,
          can_edit INTEGER NOT NULL DEFAULT 0,
          save_owner INTEGER NOT NULL DEFAULT 0,
          save_own INTEGER NOT NULL DEFAULT 0,
          can_print INTEGER NOT NULL DEFAULT 0,
          shared_at INTEGER NOT NULL,
          PRIMARY KEY (project_id, member_id, diagram_id)
        );
        CREATE INDEX shares_member ON shares(member_id);
        CREATE TABLE tags (
          project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
          member_id TEXT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
          tags TEXT NOT NULL,
          PRIMARY KEY (project_id, member_id)
        );
        CREATE TABLE recent (
          member_id TEXT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
          project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
          opened_at INTEGER NOT NULL,
          pinned INTEGER NOT NULL DEFAULT 0,
          PRIMARY KEY (member_id, project_id)
        );
        CREATE TABLE member_settings (
          member_id TEXT PRIMARY KEY REFERENCES members(id) ON DELETE CASCADE,
          trash_days INTEGER NOT NULL,
          notify_mail INTEGER NOT NULL,
          lang TEXT
        );
      )sql",
      // 3: members' notices and the devices their notices are pushed to.
      R"sql(
        CREATE TABLE notices (
          id TEXT PRIMARY KEY,
          member_id TEXT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
          title TEXT NOT NULL,
          project_id TEXT,
          body TEXT NOT NULL,
          created_at INTEGER NOT NULL,
          read_at INTEGER
        );
        CREATE INDEX notices_member ON notices(member_id, created_at);
        CREATE INDEX notices_unread ON notices(member_id) WHERE read_at IS NULL;
        CREATE TABLE push_subscriptions (
          member_id TEXT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
          kind TEXT NOT NULL,
          token TEXT NOT NULL,
          env TEXT NOT NULL,
          at INTEGER NOT NULL,
          PRIMARY KEY (member_id, kind, token)
        );
      )sql",
      // 4: each share gets a stable id its owner can name it by; shares made before get one too.
      R"sql(
        ALTER TABLE shares ADD COLUMN share_id TEXT;
        UPDATE shares SET share_id = 's' || lower(hex(randomblob(12)));
        CREATE UNIQUE INDEX shares_id ON shares(share_id);
      )sql",
      // 5: the assistant's providers (shared ones have no owner), who is granted a shared one
      // ('' for every member), and members' saved chats with their turns.
      R"sql(
        CREATE TABLE ai_providers (
          id TEXT PRIMARY KEY,
          owner_id TEXT REFERENCES members(id) ON DELETE CASCADE,
          name TEXT NOT NULL,
          base_url TEXT NOT NULL,
          model TEXT NOT NULL,
          enabled INTEGER NOT NULL DEFAULT 1,
          key_sealed BLOB,
          organization_id TEXT,
          service_account_id TEXT,
          federation_rule_id TEXT,
          workspace_id TEXT,
          created_at INTEGER NOT NULL,
          modified_at INTEGER NOT NULL
        );
        CREATE INDEX ai_providers_owner ON ai_providers(owner_id);
        CREATE TABLE ai_provider_grants (
          provider_id TEXT NOT NULL REFERENCES ai_providers(id) ON DELETE CASCADE,
          member_id TEXT NOT NULL,
          PRIMARY KEY (provider_id, member_id)
        ) WITHOUT ROWID;
        CREATE TABLE ai_chats (
          id TEXT PRIMARY KEY,
          member_id TEXT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
          project_key TEXT NOT NULL,
          diagram_id TEXT NOT NULL,
          title TEXT NOT NULL,
          exchanges INTEGER NOT NULL DEFAULT 0,
          created_at INTEGER NOT NULL,
          modified_at INTEGER NOT NULL
        );
        CREATE INDEX ai_chats_place ON ai_chats(member_id, project_key, diagram_id, modified_at);
        CREATE TABLE ai_turns (
          chat_id TEXT NOT NULL REFERENCES ai_chats(id) ON DELETE CASCADE,
          n INTEGER NOT NULL,
          role TEXT NOT NULL,
          content TEXT NOT NULL,
          at INTEGER NOT NULL,
          body TEXT NOT NULL,
          PRIMARY KEY (chat_id, n)
        ) WITHOUT ROWID;
      )sql",
      // 6: members' database connections, one per dbms; the password sealed with the row's id.
      R"sql(
        CREATE TABLE db_connections (
          id TEXT PRIMARY KEY,
          member_id TEXT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
          dbms TEXT NOT NULL,
          name TEXT NOT NULL,
          host TEXT NOT NULL,
          port INTEGER NOT NULL,
          database_name TEXT NOT NULL,
          user_name TEXT NOT NULL,
          options TEXT NOT NULL,
          password BLOB,
          created_at INTEGER NOT NULL,
          updated_at INTEGER NOT NULL,
          UNIQUE (member_id, dbms)
        );
      )sql",
      // 7: members' last sign-in; personal API keys (only their public half), and the key a session
      // was opened with.
      R"sql(
        ALTER TABLE members ADD COLUMN last_login_at INTEGER;
        CREATE TABLE api_keys (
          id TEXT PRIMARY KEY,
          member_id TEXT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
          name TEXT NOT NULL,
          scope TEXT NOT NULL,
          public_key BLOB NOT NULL,
          projects TEXT,
          created_at INTEGER NOT NULL,
          expires_at INTEGER,
          revoked_at INTEGER,
          last_used_at INTEGER,
          last_used_ip TEXT
        );
        CREATE INDEX api_keys_member ON api_keys(member_id, created_at);
        ALTER TABLE sessions ADD COLUMN api_key_id TEXT;
        CREATE INDEX sessions_api_key ON sessions(api_key_id) WHERE api_key_id IS NOT NULL;
      )sql",
      // 8: what server processes sharing one store must know of each other: the nonces of sealed
      // requests seen within the time window (by their digest), and counted attempts (failed
      // logins, sign-ups, searches) with the time that counts for each.
      R"sql(
        CREATE TABLE seen_nonces (
          book TEXT NOT NULL,
          digest BLOB NOT NULL,
          ends_at INTEGER NOT NULL,
          PRIMARY KEY (book, digest)
        ) WITHOUT ROWID;
        CREATE INDEX seen_nonces_end ON seen_nonces(ends_at);
        CREATE TABLE counted_attempts (
          book TEXT NOT NULL,
          key TEXT NOT NULL,
          count INTEGER NOT NULL,
          at INTEGER NOT NULL,
          PRIMARY KEY (book, key)
        ) WITHOUT ROWID;
        CREATE INDEX counted_attempts_at ON counted_attempts(book, at);
      )sql",
      // 9: assistant jobs as the process running each writes them, so that a poll that reaches
      // another process of a shared store reads the reply so far and the end.
      R"sql(
        CREATE TABLE ai_jobs (
          id TEXT PRIMARY KEY,
          member_id TEXT NOT NULL,
          started_at INTEGER NOT NULL,
          reply TEXT NOT NULL DEFAULT '',
          ended_at INTEGER,
          answer TEXT,
          failure_code TEXT,
          failure_message TEXT
        );
        CREATE INDEX ai_jobs_ended ON ai_jobs(ended_at);
      )sql",
      // 10: who is present on the live sockets of each process of a shared store, so that the
      // members on the others see them; a row goes with its socket or with its process.
      R"sql(
        CREATE TABLE live_presence (
          peer_id TEXT PRIMARY KEY,
          project_id TEXT NOT NULL,
          process TEXT NOT NULL,
          peer TEXT NOT NULL
        );
        CREATE INDEX live_presence_process ON live_presence(process);
      )sql",
      // 11: background jobs handed between the processes of a shared store: written by the process
      // that took the request, claimed by one that has room, its outcome kept for the first.
      R"sql(
        CREATE TABLE queued_jobs (
          id TEXT PRIMARY KEY,
          kind TEXT NOT NULL,
          member_id TEXT NOT NULL,
          payload TEXT NOT NULL,
          queued_at INTEGER NOT NULL,
          queued_by TEXT NOT NULL,
          claimed_by TEXT,
          ended_at INTEGER,
          outcome TEXT
        );
        CREATE INDEX queued_jobs_waiting ON queued_jobs(kind, queued_at);
        CREATE INDEX queued_jobs_member ON queued_jobs(member_id, kind);
        CREATE INDEX queued_jobs_claimed ON queued_jobs(claimed_by);
      )sql",
      // 12: the process that took each nonce, so that a balancer's retry of a request whose process
      // died before answering is taken by another process.
      R"sql(
        ALTER TABLE seen_nonces ADD COLUMN process TEXT;
      )sql",
  };
  return steps;
}

void migrate(Database& db) {
  auto lock = db.lock();
  const auto& steps = migrations();
  // Server processes that start together on one shared database take turns; the first applies
  // the steps and the others find them applied.
  Transaction t(db);
  if (db.dialect() == StoreDialect::postgres) db.exec("SELECT pg_advisory_xact_lock(7060001)");
  const int at = db.userVersion();
  if (at > int(steps.size())) {
    throw DatabaseError("the database was written by a newer server (schema " + std::to_string(at) + ")");
  }
  for (int i = at; i < int(steps.size()); ++i) {
    db.execSchema(steps[std::size_t(i)]);
    db.setUserVersion(i + 1);
  }
  t.commit();
}

} // namespace server
