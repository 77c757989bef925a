/*
 * Issues, finds, extends and ends sessions, each kept as a database row and in a map in memory.
 * Changes go to the row first, under the database lock, and then to the map under mutex_. mutex_
 * is not held while the database lock is requested; because create may be called with the database
 * lock held, the reverse order could deadlock. With a shared store, find takes its answer from the
 * row and not from the map.
 */
#include "Sessions.h"

#include "Database.h"
#include "SecretBox.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <algorithm>

namespace server {
namespace {

// In milliseconds, like the clock values. The LL keeps the arithmetic in 64 bits: 30 days are
// 2,592,000,000, too many for a signed 32-bit integer.
constexpr std::int64_t day = 24LL * 3600 * 1000;
constexpr std::int64_t keepEnded = 30 * day;

// URL-safe base64 without padding: the token is opaque and goes into headers and cookies.
std::string tokenText(std::string_view bytes) {
  // The 32 bytes that create passes give 44 characters with one "=" at the end, so a token has 43.
  std::string t = Wire::base64(bytes);
  while (!t.empty() && t.back() == '=') t.pop_back();
  std::replace(t.begin(), t.end(), '+', '-');
  std::replace(t.begin(), t.end(), '/', '_');
  return t;
}

} // namespace

Sessions::Sessions(Database& db, const SecretBox& box, NowMs now, std::int64_t ttlMs)
    : db_(db), box_(box), now_(std::move(now)), ttl_(ttlMs) {}

std::string Sessions::idOf(std::string_view token) { return Wire::hex(Wire::sha256(token)); }

std::string Sessions::create(std::string_view memberId, std::string_view key, std::string_view client,
                             std::string_view apiKeyId) {
  const std::string token = tokenText(Wire::randomBytes(32));
  SessionInfo info{idOf(token), std::string(memberId), std::string(key), now_() + ttl_, std::nullopt, std::string(apiKeyId)};
  {
    auto lock = db_.lock();
    auto s = db_.prepare("INSERT INTO sessions (id, member_id, key_sealed, client, created_at, expires_at, api_key_id) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)");
    // The session id is also the context of the sealed key, so load must open it with the same id.
    s.bind(1, info.id).bind(2, info.memberId).bindBlob(3, box_.seal(key, info.id)).bind(4, client);
    s.bind(5, now_()).bind(6, info.expiresAt);
    if (apiKeyId.empty()) s.bindNull(7);
    else s.bind(7, apiKeyId);
    s.run();
  }
  std::lock_guard lock(mutex_);
  cache_[info.id] = info;
  return token;
}

// Returns expired and revoked sessions too; callers tell them apart with live().
std::optional<SessionInfo> Sessions::load(const std::string& id) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT member_id, key_sealed, expires_at, revoked_at, api_key_id FROM sessions WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  auto key = box_.open(s.text(1), id);
  if (!key) return std::nullopt; // sealed under another master key: as good as unknown
  return SessionInfo{id, s.text(0), std::move(*key), s.integer(2), s.maybeInteger(3), s.maybeText(4).value_or("")};
}

std::optional<SessionInfo> Sessions::find(std::string_view token) {
  // Refuses oversized input before hashing it; issued tokens are far shorter.
  if (token.empty() || token.size() > 256) return std::nullopt;
  const std::string id = idOf(token);
  const std::int64_t now = now_();
  std::optional<SessionInfo> info;
  if (db_.shared()) {
    // Another server process may have ended or moved the session: the store says.
    info = load(id);
    if (!info) return std::nullopt;
  } else {
    {
      std::lock_guard lock(mutex_);
      if (auto it = cache_.find(id); it != cache_.end()) info = it->second;
    }
    if (!info) {
      info = load(id);
      if (!info) return std::nullopt;
      std::lock_guard lock(mutex_);
      cache_.emplace(id, *info);
    }
  }
  // Slide the end forward at most once a day, so use costs no write per request.
  if (info->live(now) && info->expiresAt - now < ttl_ - std::min(day, ttl_ / 2)) {
    // With a ttl of 30 days this is reached once less than 29 days remain. With one hour the
    // margin is half the ttl, so it is reached when less than 30 minutes remain.
    info->expiresAt = now + ttl_;
    {
      auto lock = db_.lock();
      auto s = db_.prepare("UPDATE sessions SET expires_at = ? WHERE id = ? AND revoked_at IS NULL");
      s.bind(1, info->expiresAt).bind(2, id).run();
    }
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(id); it != cache_.end() && !it->second.revokedAt) it->second.expiresAt = info->expiresAt;
  }
  return info;
}

void Sessions::revoke(std::string_view id) {
  const std::int64_t now = now_();
  {
    auto lock = db_.lock();
    // Only the first revocation sets the time, so revoking again does not put off the purge.
    auto s = db_.prepare("UPDATE sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL");
    s.bind(1, now).bind(2, id).run();
  }
  std::lock_guard lock(mutex_);
  if (auto it = cache_.find(std::string(id)); it != cache_.end() && !it->second.revokedAt) it->second.revokedAt = now;
}

std::int64_t Sessions::revokeOthers(std::string_view memberId, std::string_view keepId) {
  const std::int64_t now = now_();
  std::int64_t ended = 0;
  {
    auto lock = db_.lock();
    auto s = db_.prepare("UPDATE sessions SET revoked_at = ? WHERE member_id = ? AND id <> ? AND revoked_at IS NULL "
                         "AND expires_at > ?");
    s.bind(1, now).bind(2, memberId).bind(3, keepId).bind(4, now).run();
    // Read while the lock is still held, so that the count belongs to the statement above.
    ended = db_.changes();
  }
  std::lock_guard lock(mutex_);
  for (auto& [id, info] : cache_) {
    if (info.memberId == memberId && id != keepId && !info.revokedAt) info.revokedAt = now;
  }
  return ended;
}

void Sessions::revokeKey(std::string_view apiKeyId) {
  // Password sign-ins carry an empty keyId in the map, so an empty argument would end all of them
  // in the loop below.
  if (apiKeyId.empty()) return;
  const std::int64_t now = now_();
  {
    auto lock = db_.lock();
    auto s = db_.prepare("UPDATE sessions SET revoked_at = ? WHERE api_key_id = ? AND revoked_at IS NULL");
    s.bind(1, now).bind(2, apiKeyId).run();
  }
  std::lock_guard lock(mutex_);
  for (auto& [id, info] : cache_) {
    if (info.keyId == apiKeyId && !info.revokedAt) info.revokedAt = now;
  }
}

void Sessions::purge() {
  // Rows and map entries are dropped by the same test, whichever end came first: a session revoked
  // on day 1 that would have expired on day 60 goes after day 31.
  const std::int64_t before = now_() - keepEnded;
  {
    auto lock = db_.lock();
    auto s = db_.prepare("DELETE FROM sessions WHERE expires_at < ? OR (revoked_at IS NOT NULL AND revoked_at < ?)");
    s.bind(1, before).bind(2, before).run();
  }
  std::lock_guard lock(mutex_);
  std::erase_if(cache_, [&](const auto& entry) {
    const SessionInfo& s = entry.second;
    return s.expiresAt < before || (s.revokedAt && *s.revokedAt < before);
  });
}

} // namespace server
