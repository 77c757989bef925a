/*
 * Keeps the api_keys table and turns its rows into records and JSON. Each statement runs under the
 * database's lock. What a member asks for is matched on the member id as well as the key id, while
 * find and noteUse go by key id alone, because sign-in and session checks start from the key. No
 * row is deleted here: revoking sets a time, and the state shown is worked out from the times at
 * each answer.
 */
#include "ApiKeys.h"

#include "ApiError.h"
#include "Database.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <algorithm>

namespace server {
namespace {

// Positions matter: read takes columns 0 to 9 and list takes 10, the address, itself. A column put
// in the middle shifts them all.
constexpr const char* columns =
    "SELECT id, member_id, name, scope, public_key, projects, created_at, expires_at, revoked_at, last_used_at, "
    "last_used_ip FROM api_keys ";
constexpr std::int64_t dayMs = 24LL * 3600 * 1000;

ApiKeyRecord read(const Database::Statement& s) {
  ApiKeyRecord r{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), std::nullopt, s.integer(6),
                 s.maybeInteger(7), s.maybeInteger(8), s.maybeInteger(9)};
  // NULL leaves the list none, for an unlimited key. Text that is not a JSON array of strings
  // throws.
  if (const auto projects = s.maybeText(5)) r.projects = nlohmann::json::parse(*projects).get<std::vector<std::string>>();
  return r;
}

nlohmann::json recordJson(const ApiKeyRecord& r, const std::optional<std::string>& lastUsedIp, std::int64_t now) {
  // Revoked wins over expired, so a key revoked after its expiry shows as revoked. A key whose
  // expiry equals now is already expired.
  const char* state = r.revokedAt ? "revoked" : r.live(now) ? "active" : "expired";
  nlohmann::json item = {{"keyId", r.id},
                         {"name", r.name},
                         {"scope", r.scope},
                         {"projects", r.projects ? nlohmann::json(*r.projects) : nlohmann::json()},
                         {"state", state},
                         {"createdOn", isoTime(r.createdAt)},
                         {"expiresOn", r.expiresAt ? nlohmann::json(isoTime(*r.expiresAt)) : nlohmann::json()}};
  // These members are left out when unset, whereas projects and expiresOn are then present as
  // null.
  if (r.revokedAt) item["revokedOn"] = isoTime(*r.revokedAt);
  if (r.lastUsedAt) item["lastUsedOn"] = isoTime(*r.lastUsedAt);
  if (lastUsedIp) item["lastUsedIp"] = *lastUsedIp;
  return item;
}

} // namespace

bool ApiKeyRecord::reaches(const std::string& projectId) const {
  return !projects || std::find(projects->begin(), projects->end(), projectId) != projects->end();
}

nlohmann::json ApiKeys::list(const std::string& memberId) {
  auto lock = db_.lock();
  // The rowid settles the order of keys made in the same millisecond. Revoked keys take up places
  // among the 200 too.
  auto s = db_.prepare(std::string(columns) + "WHERE member_id = ? ORDER BY created_at DESC, rowid DESC LIMIT 200");
  s.bind(1, memberId);
  nlohmann::json items = nlohmann::json::array();
  const std::int64_t now = now_();
  while (s.step()) items.push_back(recordJson(read(s), s.maybeText(10), now));
  return {{"items", std::move(items)}, {"max", most}};
}

nlohmann::json ApiKeys::create(const std::string& memberId, const NewApiKey& key) {
  const std::int64_t now = now_();
  // Thirty days give an expiry 2,592,000,000 ms after now; without days there is none.
  ApiKeyRecord r{"k" + Wire::hex(Wire::randomBytes(12)), memberId, key.name, key.scope, key.publicKey, key.projects, now,
                 key.days ? std::optional<std::int64_t>(now + *key.days * dayMs) : std::nullopt, std::nullopt,
                 std::nullopt};
  auto lock = db_.lock();
  Transaction t(db_);
  auto count = db_.prepare("SELECT count(*) FROM api_keys WHERE member_id = ? AND revoked_at IS NULL");
  count.bind(1, memberId).step();
  // With 19 unrevoked keys one more is let in; with 20 this throws before the insert, and the
  // transaction is left uncommitted.
  if (count.integer(0) >= most) throw ApiError(409, "KEY_LIMIT");
  auto s = db_.prepare("INSERT INTO api_keys (id, member_id, name, scope, public_key, projects, created_at, expires_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, r.id).bind(2, memberId).bind(3, r.name).bind(4, r.scope).bindBlob(5, r.publicKey);
  if (r.projects) s.bind(6, nlohmann::json(*r.projects).dump());
  else s.bindNull(6);
  s.bind(7, now);
  if (r.expiresAt) s.bind(8, *r.expiresAt);
  else s.bindNull(8);
  s.run();
  t.commit();
  return recordJson(r, std::nullopt, now);
}

bool ApiKeys::rename(const std::string& memberId, const std::string& keyId, const std::string& name) {
  auto lock = db_.lock();
  db_.prepare("UPDATE api_keys SET name = ? WHERE id = ? AND member_id = ?").bind(1, name).bind(2, keyId).bind(3, memberId).run();
  // Read under the same lock as the update, before another statement can change the count. Revoked
  // keys can be renamed too.
  return db_.changes() > 0;
}

bool ApiKeys::revoke(const std::string& memberId, const std::string& keyId) {
  auto lock = db_.lock();
  auto found = db_.prepare("SELECT 1 FROM api_keys WHERE id = ? AND member_id = ?");
  // Ownership is checked on its own because the update below matches nothing for a key already
  // revoked. Such a key still answers true and keeps its first revocation time.
  if (!found.bind(1, keyId).bind(2, memberId).step()) return false;
  db_.prepare("UPDATE api_keys SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL").bind(1, now_()).bind(2, keyId).run();
  return true;
}

// Also returns revoked and expired keys; callers must check live() themselves.
std::optional<ApiKeyRecord> ApiKeys::find(const std::string& keyId) {
  auto lock = db_.lock();
  auto s = db_.prepare(std::string(columns) + "WHERE id = ?");
  s.bind(1, keyId);
  if (!s.step()) return std::nullopt;
  return read(s);
}

void ApiKeys::noteUse(const ApiKeyRecord& key, std::string_view address) {
  const std::int64_t now = now_();
  auto lock = db_.lock();
  // Checked in the statement too: another request of the key may have written it just now.
  auto s = db_.prepare("UPDATE api_keys SET last_used_at = ?, last_used_ip = ? WHERE id = ? AND "
                       "(last_used_at IS NULL OR last_used_at <= ?)");
  // With a use recorded at 100,000, a use at 159,999 writes nothing and one at 160,000 does. The
  // address is written only along with the time, so the two belong to the same use.
  s.bind(1, now).bind(2, address).bind(3, key.id).bind(4, now - useEveryMs).run();
}

} // namespace server
