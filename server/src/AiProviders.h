#pragma once
// The assistant's providers: shared ones (no owner) that members are granted, and members' own.
// Keys are sealed with the SecretBox under the provider's id and never leave the server: lists
// say only whether a key is held. A federated provider holds no key; its vendor ids stand instead.
#include "Clock.h"
#include "Database.h"
#include "Federation.h"
#include "Options.h"
#include "SecretBox.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace server {

struct ProviderRecord {
  std::string id;
  std::optional<std::string> ownerId; // none: shared
  std::string name;
  std::string baseUrl;
  std::string model;
  bool enabled = true;
  std::string key; // opened; empty when none
  std::optional<FederationIds> federation;
};

// What a save sets. The key: kept when absent, removed by null, replaced by a text.
struct ProviderInput {
  std::string name;
  std::string baseUrl;
  std::string model;
  bool enabled = true;
  std::optional<FederationIds> federation;
  enum class Key { keep, clear, set } keyChange = Key::keep;
  std::string key;
};

class AiProviders {
public:
  // The id of the shared provider that --ai-url names.
  static constexpr const char* configuredId = "default";
  // Own providers a member may have.
  static constexpr int ownLimit = 20;

  AiProviders(Database& db, const SecretBox& box, NowMs now);

  // Makes the provider of the command line a shared one granted to every member, or drops it when
  // the command line names none. Throws std::runtime_error when its key file cannot be read.
  void configure(const Options& options);

  // {granted: [{providerId, name, model}], mine: [{providerId, name, baseUrl, model, enabled,
  // hasKey, federation, subject?}]}, each in the order made, at most 200.
  nlohmann::json list(const std::string& memberId);

  // Throws ApiError 409 AI_PROVIDERS_TOO_MANY past the member's limit. Answers the new id.
  std::string create(const std::string& memberId, const ProviderInput& input);
  // False when the member owns no provider of that id. A change of address to another place
  // (scheme, host or port) while a key is stored must give a key or drop it (null): otherwise
  // 400 AI_KEY_AGAIN, and nothing changes. The same holds for updateShared.
  bool update(const std::string& memberId, const std::string& id, const ProviderInput& input);
  bool remove(const std::string& memberId, const std::string& id);

  // A provider the member may ask now: enabled, and granted to the member or the member's own;
  // with an empty id the first the member is offered. None otherwise.
  std::optional<ProviderRecord> usable(const std::string& memberId, const std::string& id);

  // The shared providers for administrators, in the order made: {items: [{providerId, name,
  // baseUrl, model, enabled, hasKey, federation, everyone, memberIds, members: [{memberId, name,
  // loginId, status}]}]}. Keys are never in it.
  nlohmann::json listShared();
  std::string createShared(const ProviderInput& input);
  // False when there is no shared provider of that id.
  bool updateShared(const std::string& id, const ProviderInput& input);
  bool removeShared(const std::string& id);
  // Replaces the members a shared provider is granted to (a grant to every member stays). False
  // when there is no shared provider of that id; 400 BAD_REQUEST when a member id is unknown.
  bool setGrants(const std::string& id, const std::vector<std::string>& memberIds);

private:
  std::string insert(const std::optional<std::string>& ownerId, const ProviderInput& input);
  bool change(const std::optional<std::string>& ownerId, const std::string& id, const ProviderInput& input);
  std::optional<ProviderRecord> read(Database::Statement& s);

  Database& db_;
  const SecretBox& box_;
  NowMs now_;
};

} // namespace server
