#pragma once
// Workload-identity federation with the model vendor: the server signs short ES256 identity
// tokens with a P-256 key of its own (a 0600 file in the data folder, apart from the key that
// signs project files), publishes the public half as a JWKS for the vendor's console, and trades
// a token at the vendor's token endpoint (RFC 7523 JWT bearer grant) for an access token that it
// keeps until shortly before it expires. A member's own providers sign with the member's subject,
// shared ones with the server's shared subject, so a vendor rule can tell the two apart.
#include "ChatProvider.h"
#include "Clock.h"
#include "Options.h"
#include "SigningKey.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>

namespace server {

// The vendor's ids of one federated provider.
struct FederationIds {
  std::string organizationId;
  std::string serviceAccountId;
  std::string federationRuleId;
  std::string workspaceId; // empty when none
};

// URL-safe Base64 without padding (RFC 7515).
std::string base64url(std::string_view bytes);

class Federation {
public:
  // An identity token lives this long at most.
  static constexpr std::int64_t tokenLifeMs = 5 * 60'000;

  Federation(const Options& options, const std::filesystem::path& keyFile, NowMs now);

  // What the vendor's console wants registered: issuer, subject (a member's own providers),
  // sharedSubject, audience and the public keys as a JWKS.
  nlohmann::json info(const std::string& memberId) const;
  static std::string memberSubject(const std::string& memberId);
  static std::string sharedSubject();

  // A signed identity token for the subject: iss, sub, aud, iat, exp, jti.
  std::string assertion(const std::string& subject) const;

  // An access token for the ids and subject: the kept one while it has more than a minute left,
  // else a new one from the token endpoint. Throws ProviderError.
  std::string accessToken(const FederationIds& ids, const std::string& subject,
                          std::chrono::steady_clock::time_point deadline, std::stop_token stop);

private:
  nlohmann::json jwk() const;

  const std::string issuer_;
  const std::string audience_;
  const std::string tokenUrl_;
  const NowMs now_;
  SigningKey key_;
  std::string kid_;
  struct Kept {
    std::string token;
    std::int64_t until;
  };
  std::mutex mutex_;
  std::map<std::string, Kept> kept_;
};

} // namespace server
