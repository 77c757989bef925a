#pragma once
// Members' personal API keys. The server holds only each key's public half; the private scalar
// exists only in the token the member was shown once. A key may be limited to reading and to some
// projects; revoking it or its expiry ends the sessions opened with it.
#include "Clock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

class Database;

struct ApiKeyRecord {
  std::string id;
  std::string memberId;
  std::string name;
  std::string scope; // "READ" or "EDIT"
  std::string publicKey; // 65 bytes
  std::optional<std::vector<std::string>> projects; // none: every project of the member
  std::int64_t createdAt = 0;
  std::optional<std::int64_t> expiresAt;
  std::optional<std::int64_t> revokedAt;
  std::optional<std::int64_t> lastUsedAt;

  bool live(std::int64_t now) const { return !revokedAt && (!expiresAt || now < *expiresAt); }
  bool reaches(const std::string& projectId) const;
};

struct NewApiKey {
  std::string name;
  std::string scope;
  std::string publicKey;
  std::optional<std::vector<std::string>> projects;
  std::optional<std::int64_t> days;
};

class ApiKeys {
public:
  // Keys a member may hold that are not revoked (expired ones count until revoked).
  static constexpr int most = 20;
  // Last use is written at most this often.
  static constexpr std::int64_t useEveryMs = 60'000;

  ApiKeys(Database& db, NowMs now) : db_(db), now_(std::move(now)) {}

  // {items: [record…], max}, newest first.
  nlohmann::json list(const std::string& memberId);
  // The new key's record. Throws 409 KEY_LIMIT past `most`.
  nlohmann::json create(const std::string& memberId, const NewApiKey& key);
  // False when the member has no key of that id.
  bool rename(const std::string& memberId, const std::string& keyId, const std::string& name);
  bool revoke(const std::string& memberId, const std::string& keyId);
  std::optional<ApiKeyRecord> find(const std::string& keyId);
  // Records a use from an address, unless one was recorded within the last minute.
  void noteUse(const ApiKeyRecord& key, std::string_view address);

private:
  Database& db_;
  NowMs now_;
};

} // namespace server
