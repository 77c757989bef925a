/*
 * Trades identity tokens signed with the server's own key for access tokens, and keeps those for
 * reuse. accessToken() looks in kept_ first; on a miss it has assertion() sign a token, posts it
 * as a form through postToProvider(), checks the JSON reply and stores the result. The constructor
 * derives kid_ from the public key, and both info() and assertion() use it, so the published key
 * and the signed header name the same id. mutex_ guards kept_ alone and is not held during the
 * exchange.
 */
#include "Federation.h"

#include "ChatDialects.h"
#include "HttpChatProvider.h"
#include "JsonDepth.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <openssl/ecdsa.h>

#include <memory>

namespace server {
namespace {

// Access tokens are used until this long before they expire.
constexpr std::int64_t refreshBeforeMs = 60'000;
// An access token whose reply names no lifetime is kept this long.
constexpr std::int64_t unnamedLifeMs = 5 * 60'000;
constexpr std::size_t tokenReplyLimit = 64u << 10;

// The DER signature OpenSSL makes as the fixed 64 bytes of r and s that JWS wants.
std::string rawSignature(const std::string& der) {
  // d2i_ECDSA_SIG advances the pointer it is given, so it gets a local one; the result is ours to
  // free.
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(d2i_ECDSA_SIG(nullptr, &p, long(der.size())), ECDSA_SIG_free);
  if (!sig) throw std::runtime_error("cannot read the signature");
  std::string out(64, '\0');
  // DER drops leading zero bytes, while the fixed form needs each number at its full width.
  // BN_bn2binpad pads on the left, so a 31-byte r becomes one zero byte and then r, and s still
  // starts at offset 32.
  if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), reinterpret_cast<unsigned char*>(out.data()), 32) != 32 ||
      BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), reinterpret_cast<unsigned char*>(out.data() + 32), 32) != 32) {
    throw std::runtime_error("cannot write the signature");
  }
  return out;
}

// Leaves letters, digits and - . _ ~ as they are and writes other bytes as % and two hex digits:
// ':' is 0x3A and becomes "%3A". The bytes are taken as unsigned, so that those from 0x80 up give
// a valid index into hex.
std::string formEscape(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Collects a small reply body whole.
class Collect : public BodyReader {
public:
  void feed(std::string_view bytes) override {
    // Checked before the append, so body never grows past the limit.
    if (body.size() + bytes.size() > tokenReplyLimit) {
      throw ProviderError(ProviderError::Kind::failed, "The token endpoint's reply is too long.");
    }
    body.append(bytes);
  }
  void finish() override {}
  // Never done early: the reply is read to its end, as its JSON can only be parsed whole.
  bool done() const override { return false; }
  std::string body;
};

} // namespace

std::string base64url(std::string_view bytes) {
  std::string out = Wire::base64(bytes);
  for (char& c : out) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

Federation::Federation(const Options& options, const std::filesystem::path& keyFile, NowMs now)
    : issuer_(options.aiFederationIssuer), audience_(options.aiFederationAudience), tokenUrl_(options.aiFederationTokenUrl),
      now_(std::move(now)), key_(keyFile) {
  // The key's id is its RFC 7638 thumbprint, so it changes only with the key.
  const nlohmann::json k = jwk();
  // The thumbprint hashes the members in alphabetical order without spaces. nlohmann::json sorts
  // its keys and dump() writes none, so this text must stay exactly these four members.
  const std::string members = nlohmann::json{{"crv", k["crv"]}, {"kty", k["kty"]}, {"x", k["x"]}, {"y", k["y"]}}.dump();
  kid_ = base64url(Wire::sha256(members));
}

nlohmann::json Federation::jwk() const {
  const std::string point = key_.publicKey(); // 0x04, x, y
  // Offset 0 holds the format byte, so x is bytes 1 to 32 and y bytes 33 to 64.
  return {{"kty", "EC"}, {"crv", "P-256"}, {"x", base64url(point.substr(1, 32))}, {"y", base64url(point.substr(33, 32))}};
}

std::string Federation::memberSubject(const std::string& memberId) { return "kestrova:member:" + memberId; }
std::string Federation::sharedSubject() { return "kestrova:shared"; }

nlohmann::json Federation::info(const std::string& memberId) const {
  nlohmann::json key = jwk();
  key["kid"] = kid_;
  key["use"] = "sig";
  key["alg"] = "ES256";
  return {{"issuer", issuer_},
          {"subject", memberSubject(memberId)},
          {"sharedSubject", sharedSubject()},
          {"audience", audience_},
          {"keys", {{"keys", nlohmann::json::array({key})}}}};
}

std::string Federation::assertion(const std::string& subject) const {
  // The clock counts milliseconds and JWT times are seconds, so exp comes out as iat + 300.
  const std::int64_t now = now_() / 1000;
  const nlohmann::json header = {{"alg", "ES256"}, {"typ", "JWT"}, {"kid", kid_}};
  const nlohmann::json claims = {{"iss", issuer_},
                                 {"sub", subject},
                                 {"aud", audience_},
                                 {"iat", now},
                                 {"exp", now + tokenLifeMs / 1000},
                                 {"jti", Wire::hex(Wire::randomBytes(16))}};
  const std::string signingInput = base64url(header.dump()) + "." + base64url(claims.dump());
  return signingInput + "." + base64url(rawSignature(key_.sign(signingInput)));
}

std::string Federation::accessToken(const FederationIds& ids, const std::string& subject,
                                    std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  // Written as a JSON array so that neighbouring ids cannot run together: "ab", "c" and "a", "bc"
  // give different keys. The subject is part of it, so members never share a kept token.
  const std::string keptAs = nlohmann::json::array({ids.organizationId, ids.serviceAccountId, ids.federationRuleId,
                                                    ids.workspaceId, subject}).dump();
  {
    std::lock_guard lock(mutex_);
    const auto it = kept_.find(keptAs);
    // A token good until 600,000 is handed out while now is below 540,000.
    if (it != kept_.end() && it->second.until - refreshBeforeMs > now_()) return it->second.token;
  }
  const auto url = parseProviderUrl(tokenUrl_);
  if (issuer_.empty() || audience_.empty() || !url) {
    throw ProviderError(ProviderError::Kind::failed, "Identity federation is not set up on this server.");
  }
  // The assertion is also passed as the secret of the exchange, so that a refusal quoting it back
  // has it masked.
  const std::string jwt = assertion(subject);
  ProviderPost post;
  post.url = *url;
  post.contentType = "application/x-www-form-urlencoded";
  post.headers.emplace_back("accept", "application/json");
  post.body = "grant_type=" + formEscape("urn:ietf:params:oauth:grant-type:jwt-bearer") + "&assertion=" + formEscape(jwt) +
              "&organization_id=" + formEscape(ids.organizationId) + "&service_account_id=" +
              formEscape(ids.serviceAccountId) + "&federation_rule_id=" + formEscape(ids.federationRuleId);
  if (!ids.workspaceId.empty()) post.body += "&workspace_id=" + formEscape(ids.workspaceId);
  Collect reply;
  // The token endpoint is the operator's setting, not a member's: today's address rule.
  postToProvider(post, AddressRule::open(), reply, jwt, deadline, stop);
  const auto body = kestrova::parseBoundedJson(reply.body);
  if (!body || !body->is_object() || !body->contains("access_token") || !(*body)["access_token"].is_string() ||
      (*body)["access_token"].get_ref<const std::string&>().empty()) {
    throw ProviderError(ProviderError::Kind::failed, "The token endpoint answered without a token.");
  }
  const std::string token = (*body)["access_token"];
  const auto life = body->find("expires_in");
  // An expires_in of 3600 gives 3,600,000 ms; one that is absent or not a number gives the
  // five-minute default, of which four are used.
  const std::int64_t lifeMs = life != body->end() && life->is_number() ? std::int64_t(life->get<double>() * 1000) : unnamedLifeMs;
  std::lock_guard lock(mutex_);
  // Callers that missed at the same time each fetch a token, and the last one stored replaces the
  // others.
  kept_[keptAs] = {token, now_() + lifeMs};
  return token;
}

} // namespace server
