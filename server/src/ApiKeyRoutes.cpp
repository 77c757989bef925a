/*
 * Checks requests about a member's API keys and signs a client in with such a key. The key
 * handlers validate the body and leave storage to ApiKeys, passing the caller's member id so that
 * another member's key counts as not found. The sign-in has no session to rely on: it looks the
 * key up by the id in the body, verifies the signature, and opens a session that carries the key's
 * id. App looks that key up again on later requests of the session.
 */
#include "ApiKeyRoutes.h"

#include "ApiError.h"
#include "App.h"
#include "AuthRoutes.h"
#include "ProjectRoutes.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/KeySignIn.h"
#include "KestrovaWire/P256SigningKey.h"
#include "KestrovaWire/Wire.h"

#include <set>

namespace server {
namespace {

constexpr std::size_t projectsMost = 500;
constexpr std::int64_t daysMost = 3650;

std::string keyName(const nlohmann::json& body) {
  const auto name = acceptableName(requireString(body, "name"));
  if (!name) throw ApiError(400, "NAME_INVALID");
  return *name;
}

// None when the body leaves projects out or gives null, and the key is then unlimited. An empty
// list stays a list, and such a key reaches no project.
std::optional<std::vector<std::string>> keyProjects(App& app, const Call& call, const nlohmann::json& body) {
  const auto it = body.find("projects");
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_array() || it->size() > projectsMost) throw ApiError(400, "BAD_REQUEST");
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& id : *it) {
    if (!id.is_string()) throw ApiError(400, "BAD_REQUEST");
    // Only projects the member can read now; a key never reaches further than its member.
    try {
      reachFor(app, call.member->id, id.get<std::string>(), true);
    } catch (const ApiError&) {
      // Whatever reachFor refused with, the answer is the same 400, so it does not tell an unknown
      // project from one out of reach.
      throw ApiError(400, "BAD_REQUEST");
    }
    // Repeats are dropped and the first order kept: b, a, b is stored as b, a.
    if (seen.insert(id.get<std::string>()).second) out.push_back(id);
  }
  return out;
}

bool nonceAcceptable(const std::string& nonce) {
  return nonce.size() >= 16 && nonce.size() <= 128 &&
         nonce.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_+/=") == std::string::npos;
}

} // namespace

Result listApiKeys(App& app, Call& call) { return {200, app.apiKeys().list(call.member->id)}; }

Result addApiKey(App& app, Call& call) {
  const nlohmann::json body = call.object();
  NewApiKey key;
  key.name = keyName(body);
  key.scope = requireString(body, "scope");
  if (key.scope != "READ" && key.scope != "EDIT") throw ApiError(400, "BAD_REQUEST");
  const auto publicKey = Wire::unbase64(requireString(body, "publicKey"));
  if (!publicKey || !Wire::isPublicKey(*publicKey)) throw ApiError(400, "KEY_INVALID");
  key.publicKey = *publicKey;
  key.projects = keyProjects(app, call, body);
  // Absent or null means the key does not expire. The value must be a JSON integer from 1 to 3650,
  // so 1.5 and "30" are refused.
  if (const auto days = body.find("expiresDays"); days != body.end() && !days->is_null()) {
    if (!days->is_number_integer() || days->get<std::int64_t>() < 1 || days->get<std::int64_t>() > daysMost) {
      throw ApiError(400, "BAD_REQUEST");
    }
    key.days = days->get<std::int64_t>();
  }
  return {200, app.apiKeys().create(call.member->id, key)};
}

Result renameApiKey(App& app, Call& call) {
  const std::string name = keyName(call.object());
  if (!app.apiKeys().rename(call.member->id, call.params[0], name)) throw ApiError(404, "NOT_FOUND");
  return {200, {{"keyId", call.params[0]}, {"name", name}}};
}

Result revokeApiKey(App& app, Call& call) {
  if (!app.apiKeys().revoke(call.member->id, call.params[0])) throw ApiError(404, "NOT_FOUND");
  // The order matters: sessionsEnded judges the member's sockets by whether their session is still
  // live, so the key's sessions must be ended before it runs.
  app.sessions().revokeKey(call.params[0]);
  app.sessionsEnded(call.member->id);
  return {200, nlohmann::json::object()};
}

Result keyLogIn(App& app, Call& call) {
  const nlohmann::json body = call.object();
  const std::string keyId = requireString(body, "keyId");
  const std::string clientKey = requireString(body, "clientKey");
  const std::string time = requireString(body, "time");
  const std::string nonce = requireString(body, "nonce");
  const std::string signature = requireString(body, "signature");
  // Refused before anything is counted, so an empty or overlong id never becomes an account in the
  // login pacing.
  if (keyId.empty() || keyId.size() > 64) throw ApiError(401, "KEY_INVALID");
  const std::string account = "key:" + keyId;
  if (auto refusal = loginWait(app, call.source, account)) throw *refusal;
  const std::int64_t now = app.now();
  // Counts the failure against the address and the key, and gives one answer for all the checks
  // below, so a caller cannot tell an unknown key from a bad signature or an inactive member.
  const auto failed = [&] {
    app.loginPace().failed(call.source, account, now);
    return ApiError(401, "KEY_INVALID");
  };
  const auto t = parseInteger(time);
  // App builds the nonce store with this same window: a request too old for the store to remember
  // is also too old to pass here.
  if (!t || *t < now - Wire::windowMs || *t > now + Wire::windowMs || !nonceAcceptable(nonce)) throw failed();
  const auto key = app.apiKeys().find(keyId);
  const auto signatureBytes = Wire::unbase64(signature);
  // The signed message is rebuilt from the fields as they were sent, with time as text; writing
  // the parsed number out again could change it and break the signature.
  if (!key || !key->live(now) || !signatureBytes ||
      !Wire::verifyP256(key->publicKey, Wire::keySignInMessage(keyId, clientKey, time, nonce), *signatureBytes)) {
    throw failed();
  }
  const auto member = app.members().byId(key->memberId);
  if (!member || member->status != "ACTIVE") throw failed();
  // Last: a signed request that was refused for another reason may still be sent once more.
  if (!app.keyNonces().remember(nonce, *t, now)) throw failed();
  app.loginPace().succeeded(call.source, account, now);
  nlohmann::json session = openSession(app, *member, body, keyId);
  app.apiKeys().noteUse(*key, call.source);
  return {200, std::move(session)};
}

} // namespace server
