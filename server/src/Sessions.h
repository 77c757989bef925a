#pragma once
// Signed-in sessions. The database holds the SHA-256 of each bearer token, never the token,
// and the session's sealing key sealed under the master key. Sessions are cached in memory;
// every change goes through this class, so the cache never goes stale.
//
// Expired and revoked sessions are kept for a while so that their requests can still be answered
// with a sealed AUTH_REQUIRED, which the client can open and act on.
#include "Clock.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

class Database;
class SecretBox;

struct SessionInfo {
  std::string id; // hex SHA-256 of the token
  std::string memberId;
  std::string key; // 32-byte sealing key
  std::int64_t expiresAt = 0;
  std::optional<std::int64_t> revokedAt;
  std::string keyId; // the personal API key it was opened with; empty for a password sign-in

  bool live(std::int64_t now) const { return !revokedAt && now < expiresAt; }
};

class Sessions {
public:
  // ttlMs: a session ends after this long without use.
  Sessions(Database& db, const SecretBox& box, NowMs now, std::int64_t ttlMs);

  // A new session; returns its bearer token. The caller may hold the database lock.
  std::string create(std::string_view memberId, std::string_view key, std::string_view client,
                     std::string_view apiKeyId = {});
  // The session of a token in any state; none for a token never issued (or long purged).
  // Using a live session moves its end forward.
  std::optional<SessionInfo> find(std::string_view token);
  void revoke(std::string_view id);
  // Revokes every live session of the member but one; returns how many ended.
  std::int64_t revokeOthers(std::string_view memberId, std::string_view keepId);
  // Revokes every live session opened with a personal API key.
  void revokeKey(std::string_view apiKeyId);
  // Forgets sessions that ended more than the keep period ago.
  void purge();

  static std::string idOf(std::string_view token);

private:
  std::optional<SessionInfo> load(const std::string& id);
  Database& db_;
  const SecretBox& box_;
  NowMs now_;
  std::int64_t ttl_;
  std::mutex mutex_;
  std::unordered_map<std::string, SessionInfo> cache_;
};

} // namespace server
