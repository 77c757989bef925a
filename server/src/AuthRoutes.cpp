/*
 * Turns invites, mailed numbers and passwords into members and sealed sessions. Signing up takes
 * two calls: signupCode checks the invite and mails a number, then signUp checks that number and
 * writes the member and a first session in one transaction. Both signUp and logIn derive the
 * session key through agree and answer through sessionReply, with a new device token added. Failed
 * logins are paced by app.loginPace(): logIn records them, loginWait reads them, and admitHashing
 * asks the same question before a request waits for the hashing pool. Refusals leave the handlers
 * as thrown ApiErrors.
 */
#include "AuthRoutes.h"

#include "Messages.h"
#include "WordBook.h"

#include "ApiError.h"
#include "App.h"
#include "DeviceToken.h"
#include "JsonDepth.h"
#include "MemberAdmin.h"
#include "PasswordHash.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/Random.h"
#include "KestrovaWire/Wire.h"

#include <cstdio>

#ifndef KESTROVA_BUILD
// Used only when the build defines no KESTROVA_BUILD of its own; health reports the value.
#define KESTROVA_BUILD "dev"
#endif

namespace server {
namespace {

// Sign-up attempts (numbers asked for, wrong numbers) from one source address within the sign-up
// period.
constexpr int signupsPerSource = 30;

// Checks without counting, so the caller must add the attempt itself. With a most of 30, the 30th
// attempt finds a count of 29 and passes, and the next one finds 30 and gets the 429.
void refuseTooMany(Attempts& attempts, const std::string& key, int most, std::int64_t now) {
  if (attempts.reached(key, most, now)) throw ApiError(429, "TOO_MANY");
}

// What agree hands on, as raw bytes. The key goes into the session record and is not part of the
// reply; serverKey and salt go to the client in base64, so that it can derive the same key.
struct Handshake {
  std::string key;
  std::string serverKey;
  std::string salt;
};

// Runs before anything is written, so a bad client key leaves no trace.
Handshake agree(const nlohmann::json& body) {
  const auto clientKey = Wire::unbase64(requireString(body, "clientKey"));
  if (!clientKey || !Wire::isPublicKey(*clientKey)) throw ApiError(400, "KEY_INVALID");
  // A fresh pair for each handshake. Its private half ends with this call, as only the public key
  // is returned.
  const Wire::KeyPair pair = Wire::KeyPair::generate();
  const std::string salt = Wire::randomBytes(32);
  return {Wire::sessionKey(pair.agree(*clientKey), salt), pair.publicKey(), salt};
}

std::string clientWord(const nlohmann::json& body) {
  std::string client = optionalString(body, "client").value_or("");
  if (client.size() > 32) client.resize(32);
  return client;
}

nlohmann::json sessionReply(App& app, const std::string& token, const Handshake& h, const Member& member) {
  return {
      {"token", token},
      {"seal", {{"serverKey", Wire::base64(h.serverKey)}, {"salt", Wire::base64(h.salt)}, {"serverTime", app.now()}}},
      {"member", memberJson(member)},
  };
}

// The id of the account's device token that a login body carries under "device"; empty when it
// carries none that holds.
std::string deviceOf(App& app, const nlohmann::json& body, const std::string& account) {
  // A missing, malformed or no longer valid token is no error: the login goes on as one without a
  // device.
  const auto it = body.find("device");
  if (it == body.end() || !it->is_string()) return {};
  return DeviceToken::idOf(app.secrets(), it->get_ref<const std::string&>(), account, app.now()).value_or(std::string());
}

// A good login's session reply, with a new device token for the account.
nlohmann::json withDevice(App& app, nlohmann::json reply, const std::string& account) {
  reply["device"] = DeviceToken::issue(app.secrets(), account, app.now());
  return reply;
}

} // namespace

std::optional<ApiError> loginWait(App& app, std::string_view source, const std::string& account, std::string_view device) {
  const std::int64_t wait = app.loginPace().wait(source, account, app.now(), device);
  if (wait <= 0) return std::nullopt;
  ApiError refusal(429, "TOO_MANY");
  // Milliseconds are rounded up to whole seconds, so a client that waits as told does not come
  // back too early: 1 ms gives 1, 1500 gives 2, 2000 gives 2.
  refusal.retryAfter = (wait + 999) / 1000;
  return refusal;
}

nlohmann::json openSession(App& app, const Member& member, const nlohmann::json& body, std::string_view apiKeyId) {
  const Handshake h = agree(body);
  const std::string token = app.sessions().create(member.id, h.key, clientWord(body), apiKeyId);
  return sessionReply(app, token, h, member);
}

Result health(App& app, Call&) {
  std::string db = "up";
  try {
    // Taking the lock and running the query are both inside the try, so a database error turns
    // into "down" in a 200 reply: the probe still learns that the process answers.
    auto lock = app.db().lock();
    app.db().prepare("SELECT 1").run();
  } catch (const std::exception&) {
    db = "down";
  }
  return {200, {{"build", KESTROVA_BUILD}, {"db", db}}};
}

// Setup is needed exactly while there are no members, the same condition under which a START
// invite is accepted.
Result authStatus(App& app, Call&) { return {200, {{"setupNeeded", app.members().count() == 0}}}; }

Result signupCode(App& app, Call& call) {
  const nlohmann::json body = call.object();
  const std::string code = requireString(body, "inviteCode");
  const std::string email = normalizeEmail(requireString(body, "email"));
  if (!emailAcceptable(email)) throw ApiError(400, "EMAIL_INVALID");
  const std::string source(call.source);
  refuseTooMany(app.signupAttempts(), source, signupsPerSource, app.now());
  // Counted before the invite is looked up, so wrong codes use up the allowance, and so do
  // requests that succeed.
  app.signupAttempts().add(source, app.now());
  const auto invite = app.invites().usable(code);
  // An invite issued without an address fits any address; one with an address fits only that one,
  // compared in normalized form. The refusal is the same as for an unknown code.
  if (!invite || (invite->email && normalizeEmail(*invite->email) != email)) throw ApiError(403, "INVITE_INVALID");
  if (invite->kind == "START" && app.members().count() > 0) throw ApiError(403, "INVITE_INVALID");
  // Asked only after the invite has held, so a caller without a usable invite does not learn which
  // addresses have accounts.
  if (app.members().byEmail(email)) throw ApiError(409, "EMAIL_TAKEN");

  const auto started = app.verifications().start(invite->hash, email);
  // In the language the application asked in: the person has no settings yet.
  const std::string_view lang = langId(call.lang);
  // The number goes out only in this message. The reply carries just the verifyId, which signUp
  // needs together with the number.
  app.mailer().send({email, inLanguage(lang, "Kestrova 인증번호", {}),
                     inLanguage(lang, "인증번호: {0}\n\n10분 안에 넣어 주세요.", {started.number}) + "\n"});
  return {200, {{"verifyId", started.id}, {"channel", app.mailer().channel()}, {"email", email}}};
}

Result signUp(App& app, Call& call) {
  const nlohmann::json body = call.object();
  const std::string verifyId = requireString(body, "verifyId");
  const std::string number = requireString(body, "number");
  const auto name = acceptableName(requireString(body, "name"));
  const std::string password = requireString(body, "password");
  if (!name) throw ApiError(400, "NAME_INVALID");
  if (!passwordAcceptable(password)) throw ApiError(400, "WEAK_PASSWORD");
  const Handshake h = agree(body);
  const std::string source(call.source);
  refuseTooMany(app.signupAttempts(), source, signupsPerSource, app.now());
  // Only a VERIFY_INVALID counts against the source; other errors pass through uncounted. The
  // rethrow keeps the original error as the reply.
  const auto checked = [&] {
    try {
      return app.verifications().check(verifyId, number);
    } catch (const ApiError& e) {
      if (e.code == "VERIFY_INVALID") app.signupAttempts().add(source, app.now());
      throw;
    }
  }();
  // Hashing is slow on purpose, so it is done before the database lock is taken and does not hold
  // up other requests.
  const std::string hash = hashPassword(password);

  // Declared outside the locked block because the reply is built from them after the commit, with
  // the lock released.
  Member member;
  std::string token;
  bool first = false;
  {
    auto lock = app.db().lock();
    Transaction t(app.db());
    // Checked again inside the transaction: two sign-ups may race for one invite or address.
    const auto invite = app.invites().usableByHash(checked.inviteHash);
    if (!invite) throw ApiError(403, "INVITE_INVALID");
    first = invite->kind == "START";
    if (first && app.members().count() > 0) throw ApiError(403, "INVITE_INVALID");
    if (app.members().byEmail(checked.email)) throw ApiError(409, "EMAIL_TAKEN");
    member = app.members().create(checked.email, *name, first ? adminRole : memberRole, hash);
    // The member, the spent invite, the used number and the session belong to one transaction.
    // Moving one of them out could leave a member whose invite still works, or a spent invite
    // without a member.
    app.invites().markUsed(invite->hash, member.id);
    app.verifications().markUsed(verifyId);
    token = app.sessions().create(member.id, h.key, clientWord(body));
    // Signing up signs the member in: the administrators' list shows it as the last sign-in.
    noteLogin(app.db(), member.id, app.now());
    t.commit();
  }
  // The address a member signed up from is one the member signs in from.
  app.loginPace().succeeded(source, checked.email, app.now());
  // Waits for the commit, because a sign-up that fails earlier must leave the start code usable.
  if (first) app.invites().keepStartCode(app.startCodeFile(), true);
  return {200, withDevice(app, sessionReply(app, token, h, member), checked.email)};
}

Result logIn(App& app, Call& call) {
  const nlohmann::json body = call.object();
  const std::string email = normalizeEmail(requireString(body, "email"));
  const std::string password = requireString(body, "password");
  // The value is dropped here: this only refuses a login without a key before the password is
  // hashed. Whether the key is a valid point is checked later, by agree in openSession.
  requireString(body, "clientKey");
  const std::string device = deviceOf(app, body, email);
  // Comes before the hashing, so a login that must wait costs no password check, even when its
  // password is right.
  if (auto refusal = loginWait(app, call.source, email, device)) throw *refusal;
  const auto member = app.members().byEmail(email);
  // An unknown address is checked against the decoy hash, so it takes the same work as a known one
  // and ends in the same BAD_LOGIN. The result alone is not enough: the next line also needs
  // member to be set.
  const bool ok = verifyPassword(password, member ? member->passwordHash : app.decoyHash());
  if (!member || !ok) {
    app.loginPace().failed(call.source, email, app.now(), device);
    throw ApiError(401, "BAD_LOGIN");
  }
  // Follows the password check, so only someone who knows the password is told that the account is
  // locked. It is not recorded as a failed login.
  if (member->status != "ACTIVE") throw ApiError(403, "ACCOUNT_LOCKED");
  app.loginPace().succeeded(call.source, email, app.now(), device);
  nlohmann::json session = withDevice(app, openSession(app, *member, body), email);
  noteLogin(app.db(), member->id, app.now());
  return {200, std::move(session)};
}

// Requests other than a login, and login bodies it cannot read, get an empty admission: no refusal
// and not known. They go on to the handler, which gives the proper error. The address is
// normalized as in logIn, so both ask about the same account.
HashingAdmission admitHashing(App& app, const HttpRequest& request, std::string_view source) {
  if (request.method() != boost::beast::http::verb::post || request.target() != "/api/v1/auth/login") return {};
  const auto body = kestrova::parseBoundedJson(request.body());
  if (!body || !body->is_object()) return {};
  const auto email = body->find("email");
  if (email == body->end() || !email->is_string()) return {};
  const std::string account = normalizeEmail(email->get<std::string>());
  const std::string device = deviceOf(app, *body, account);
  return {loginWait(app, source, account, device), !device.empty() || app.loginPace().known(source, account, app.now())};
}

Result me(App&, Call& call) { return {200, memberJson(*call.member)}; }

Result logOut(App& app, Call& call) {
  app.sessions().revoke(call.session->id);
  app.sessionsEnded(call.member->id);
  return {200, nlohmann::json::object()};
}

Result changePassword(App& app, Call& call) {
  const nlohmann::json body = call.object();
  const std::string current = requireString(body, "current");
  const std::string next = requireString(body, "next");
  // The signed-in session is not enough; the current password must be given too. It is checked
  // before the new one is judged, so a wrong one gives PASSWORD_WRONG even if the new one is weak.
  if (!verifyPassword(current, call.member->passwordHash)) throw ApiError(403, "PASSWORD_WRONG");
  if (!passwordAcceptable(next)) throw ApiError(400, "WEAK_PASSWORD");
  app.members().setPassword(call.member->id, hashPassword(next));
  // Every other sign-in ends; the one that asked stays.
  const std::int64_t ended = app.sessions().revokeOthers(call.member->id, call.session->id);
  app.sessionsEnded(call.member->id);
  return {200, {{"revoked", ended}}};
}

Result issueInvite(App& app, Call& call) {
  const nlohmann::json body = call.object();
  int days = 7;
  if (const auto it = body.find("days"); it != body.end() && !it->is_null()) {
    // The range is tested on the 64-bit value, before the cast to int: 4294967297 would otherwise
    // shrink to 1 and pass. A missing or null "days" keeps 7, and a fraction such as 7.0 is
    // refused.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 1 || it->get<std::int64_t>() > 365) {
      throw ApiError(400, "BAD_REQUEST");
    }
    days = int(it->get<std::int64_t>());
  }
  std::optional<std::string> email = optionalString(body, "email");
  // An empty address means the same as none: the invite is not tied to an address.
  if (email && email->empty()) email.reset();
  if (email) {
    *email = normalizeEmail(*email);
    if (!emailAcceptable(*email)) throw ApiError(400, "EMAIL_INVALID");
  }
  const auto issued = app.invites().issue(days, email, call.member->id);
  return {200, {{"code", issued.code}, {"expiresOn", isoTime(issued.expiresAt)}}};
}

} // namespace server
