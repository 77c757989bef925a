#include "App.h"

#include "AiRoutes.h"
#include "ApiError.h"
#include "JsonDepth.h"
#include "KeySessionRule.h"
#include "Log.h"
#include "ModelSubset.h"
#include "Migrations.h"
#include "PasswordHash.h"
#include "ProjectRoutes.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/Random.h"
#include "KestrovaWire/SealHeader.h"
#include "KestrovaWire/Wire.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace server {
namespace http = boost::beast::http;

namespace {

constexpr std::string_view prefix = "/api/v1";
constexpr std::string_view healthPath = "/api/v1/health";
// The requests waiting for the hashing threads take turns by source address. A few requests of one
// address (an office's members signing in together) may run or wait at once, and a few hundred in
// all.
constexpr std::size_t hashingPerSource = 8;
constexpr std::size_t hashingWaiting = 256;
// Failed logins: an address may fail 20 times (an office's typos) and an address on one account 5
// times without delay; each further failure doubles the wait from one second, up to 30 seconds
// for the address and a minute for the account. An account may be failed 20 times from addresses
// it never signed in from, then the same up to a minute. Quiet for 15 minutes, all are forgotten.
constexpr LoginPace::Rule loginsBySource{20, 1000, 30'000};
constexpr LoginPace::Rule loginsByAccount{5, 1000, 60'000};
constexpr LoginPace::Rule loginsByStrangers{20, 1000, 60'000};
constexpr std::int64_t loginForgetMs = 15 * 60 * 1000;
constexpr std::int64_t signupPeriodMs = 60 * 60 * 1000;

// The store's address: the shared database when one is given, else the embedded file.
std::string prepareData(const Options& o) {
  std::filesystem::create_directories(o.data / "conf" / "kestrova");
  ::chmod((o.data / "conf").c_str(), 0700);
  ::chmod((o.data / "conf" / "kestrova").c_str(), 0700);
  return o.store.empty() ? (o.data / "kestrova.sqlite3").string() : o.store;
}

// The store's channel on which server processes announce that a project's rights changed.
constexpr const char* rightsAnnouncements = "kestrova_rights";

// The store when other server processes share it; none for the embedded one.
Database* sharedStore(const Options& o, Database& db) { return o.store.empty() ? nullptr : &db; }

WorkspaceOptions workspaceOptions(const Options& o) {
  WorkspaceOptions w;
  w.snapshotEvery = o.snapshotEvery;
  w.idleMs = o.snapshotIdleMs;
  w.unloadMs = std::max<std::int64_t>(o.snapshotIdleMs, 10 * 60'000);
  w.shared = !o.store.empty();
  return w;
}

boost::beast::string_view bsv(std::string_view s) { return {s.data(), s.size()}; }

HttpReply reply(const HttpRequest& req, int status) {
  HttpReply res{static_cast<http::status>(status), req.version()};
  res.set(http::field::server, "kestrova");
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(req.keep_alive());
  return res;
}

HttpReply plain(const HttpRequest& req, int status, std::string envelope) {
  HttpReply res = reply(req, status);
  res.set(http::field::content_type, "application/json");
  res.body() = std::move(envelope);
  res.prepare_payload();
  return res;
}

std::string textOf(const ApiError& e, Lang lang) { return e.detail.empty() ? message(e.code, lang) : e.detail; }

void tellRetry(HttpReply& res, const ApiError& e) {
  if (e.retryAfter > 0) res.set(http::field::retry_after, std::to_string(e.retryAfter));
}

HttpReply plainError(const HttpRequest& req, const ApiError& e, Lang lang) {
  HttpReply res = plain(req, e.status, Wire::errorEnvelope(e.code, textOf(e, lang), e.facts));
  if (e.status == 401) res.set(http::field::www_authenticate, "Bearer");
  if (e.status == 405) res.set(http::field::allow, "GET, POST, PUT, PATCH, DELETE");
  tellRetry(res, e);
  return res;
}

// Binds the reply to the request's nonce and its own status, type, revision and rights, so no
// other reply can stand in for it and none of its headers can be changed on the way.
HttpReply sealed(const HttpRequest& req, int status, const std::string& body, const std::string& key,
                 const std::string& nonce, std::string_view type = "application/json",
                 const std::string& revision = {}, const std::string& access = {}) {
  HttpReply res = reply(req, status);
  res.set(http::field::content_type, bsv(Wire::sealedType));
  res.set(bsv(Wire::sealHeader), bsv(Wire::version));
  res.set(bsv(Wire::typeHeader), bsv(type));
  if (!revision.empty()) res.set(bsv(Wire::revisionHeader), revision);
  if (!access.empty()) res.set(bsv(Wire::accessHeader), access);
  res.body() = Wire::seal(key, body, Wire::replyAad(nonce, status, type, revision, access));
  res.prepare_payload();
  return res;
}

HttpReply sealedResult(const HttpRequest& req, Result& result, const std::string& key, const std::string& nonce) {
  if (!result.file) return sealed(req, result.status, Wire::okEnvelope(result.data), key, nonce);
  FileReply& f = *result.file;
  return sealed(req, result.status, f.bytes, key, nonce, f.type, f.revision ? std::to_string(*f.revision) : "",
                f.access);
}

std::string_view bearer(const HttpRequest& req) {
  const auto it = req.find(http::field::authorization);
  if (it == req.end()) return {};
  std::string_view value(it->value().data(), it->value().size());
  constexpr std::string_view scheme = "Bearer ";
  if (value.size() <= scheme.size() || value.substr(0, scheme.size()) != scheme) return {};
  return value.substr(scheme.size());
}

std::string_view header(const HttpRequest& req, std::string_view name) {
  const auto it = req.find(boost::beast::string_view(name.data(), name.size()));
  if (it == req.end()) return {};
  return {it->value().data(), it->value().size()};
}

ApiError routeError(const RouteMatch& match) {
  if (match.badEscape && !match.pathKnown) return ApiError(400, "BAD_REQUEST");
  return match.pathKnown ? ApiError(405, "METHOD_NOT_ALLOWED") : ApiError(404, "NOT_FOUND");
}

void logFailure(std::string_view where, const std::exception& e) {
  logLine("%.*s: %s", int(where.size()), where.data(), e.what());
}

// The sealed refusal for what a sealed request's handling threw.
HttpReply sealedFailure(const HttpRequest& req, const std::exception& e, const std::string& key, const std::string& nonce,
                        std::string_view target, Lang lang) {
  if (const auto* refusal = dynamic_cast<const ApiError*>(&e)) {
    HttpReply res = sealed(req, refusal->status, Wire::errorEnvelope(refusal->code, textOf(*refusal, lang), refusal->facts), key, nonce);
    tellRetry(res, *refusal);
    return res;
  }
  logFailure(target, e);
  return sealed(req, 500, Wire::errorEnvelope("INTERNAL", message("INTERNAL", lang)), key, nonce);
}

} // namespace

nlohmann::json Call::object() const {
  // Bounded, so that nothing later walks a member's nesting deep enough to overflow the stack.
  auto value = kestrova::parseBoundedJson(body);
  if (!value || !value->is_object()) throw ApiError(400, "BAD_JSON");
  return std::move(*value);
}

App::App(const Options& options, NowMs now, std::unique_ptr<Mailer> mailer, std::unique_ptr<PushSender> push)
    : options_(options), now_(std::move(now)), startedAt_(now_()), db_(prepareData(options)),
      box_(options.data / "conf" / "kestrova" / "master.key"), members_(db_, now_),
      sessions_(db_, box_, now_, options.sessionTtlMs), invites_(db_, now_), verifications_(db_, now_),
      nonces_(Wire::windowMs, sharedStore(options, db_), "request"), mailer_(mailer ? std::move(mailer) : std::make_unique<OutboxMailer>(options.data / "outbox")),
      projects_(db_, now_), revisions_(db_), lists_(db_), connections_(db_, box_, now_), signingKey_(options.data / "conf" / "kestrova" / "kest-signing.pem"),
      workspace_(projects_, revisions_, now_, workspaceOptions(options)),
      hub_(options.socketsPerMember, "c" + db_.origin().substr(0, 8) + "-"), presence_(db_, db_.origin()), push_(push ? std::move(push) : std::make_unique<NoPush>()),
      notices_(db_, now_, hub_, *push_), federation_(options, options.data / "conf" / "kestrova" / "ai-federation.pem", now_), aiProviders_(db_, box_, now_),
      aiChats_(db_, now_), apiKeys_(db_, now_), keyNonces_(Wire::windowMs, sharedStore(options, db_), "key"), jobs_(db_, now_), aiJobs_(options, now_, sharedStore(options, db_)),
      hashingGate_(hashingThreads, hashingPerSource, hashingWaiting),
      loginPace_(loginsBySource, loginsByAccount, loginsByStrangers, loginForgetMs, sharedStore(options, db_)),
      signupAttempts_(signupPeriodMs, sharedStore(options, db_), "signup"),
      memberSearches_(60'000, sharedStore(options, db_), "member-search"),
      shareChanges_(60'000, sharedStore(options, db_), "share-change") {
  if (options.store.empty()) ::chmod((options.data / "kestrova.sqlite3").c_str(), 0600);
  migrate(db_);
  aiProviders_.configure(options);
  workspace_.onCommitted([this](const std::string& projectId, std::int64_t revision, const std::string& memberId,
                                const nlohmann::json& change, const kestrova::Model& before) {
    publishChange(projectId, revision, memberId, change, before);
  });
  workspace_.onCaughtUp([this](const std::string& projectId, std::int64_t revision, const nlohmann::json& change,
                               const kestrova::Model& before) { keepPartRows(projectId, revision, change, before); });
  sessions_.purge();
  invites_.keepStartCode(startCodeFile(), members_.count() > 0);
  if (db_.shared()) {
    hub_.onPresence([this](const PresenceEvent& event) {
      try {
        presence_.tell(event);
      } catch (const std::exception& e) {
        logFailure("presence announcement", e);
      }
    });
    // The lock says this process lives for as long as its listening connection does.
    const std::string holdLock = "SELECT pg_advisory_lock(" + std::to_string(processLockKey(db_.origin())) + ")";
    jobs_.handle("ai", {[this] { return aiJobs_.reserve(); }, [this] { aiJobs_.release(); },
                        [this](ClaimedJob job) { runQueuedAiJob(*this, job); },
                        [this](const std::string& id) { return aiJobs_.againAfterGone(id); }});
    jobs_.handle("db", dbFetches_.kind(*this));
    jobs_.onEnded = [this](const std::string& id) { dbFetches_.ended(*this, id); };
    listener_ = std::make_unique<StoreListener>(
        options.store,
        std::vector<std::string>{liveAnnouncements, noticeAnnouncements, rightsAnnouncements, presenceAnnouncements, jobAnnouncements},
        [this](const std::string& channel, const std::string& payload) { heard(channel, payload); },
        std::vector<std::string>{holdLock});
    listener_->start();
    jobs_.start();
  }
}

App::~App() { jobs_.stop(); }

Work App::work(const HttpRequest& req) const {
  std::string_view target(req.target().data(), req.target().size());
  std::string_view path = target.substr(0, target.find('?'));
  if (path.substr(0, prefix.size()) != prefix) return Work::network;
  const RouteMatch match = matchRoute({req.method_string().data(), req.method_string().size()}, path.substr(prefix.size()));
  return match.route ? match.route->work : Work::network;
}

HttpReply App::tooLarge(const HttpRequest& req) {
  HttpReply res = refuse(req, ApiError(413, "TOO_LARGE"));
  // The body was not read, so the connection cannot carry another request.
  res.keep_alive(false);
  return res;
}

HttpReply App::pastCap(const HttpRequest& req) {
  HttpReply res;
  const std::string_view target(req.target().data(), req.target().size());
  if (req.method() == http::verb::get && target.substr(0, target.find('?')) == healthPath) {
    res = handle(req);
  } else {
    res = plainError(req, ApiError(503, "SERVER_BUSY"), langOf(header(req, "accept-language")));
    res.set(http::field::retry_after, "1");
  }
  res.keep_alive(false);
  return res;
}

HttpReply App::refuse(const HttpRequest& req, const ApiError& error) {
  const Lang lang = langOf(header(req, "accept-language"));
  const auto session = sessions_.find(bearer(req));
  const auto seal = Wire::parseSeal(header(req, Wire::sealHeader));
  if (session && seal) {
    HttpReply res = sealed(req, error.status, Wire::errorEnvelope(error.code, textOf(error, lang), error.facts), session->key, seal->n);
    tellRetry(res, error);
    return res;
  }
  return plainError(req, error, lang);
}

HttpReply App::handle(const HttpRequest& req, Parked* parked, std::string_view source) {
  const Lang lang = langOf(header(req, "accept-language"));
  const std::string_view target(req.target().data(), req.target().size());
  const auto question = target.find('?');
  const std::string_view path = target.substr(0, question);
  const std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  try {
    if (path.substr(0, prefix.size()) != prefix || (path.size() > prefix.size() && path[prefix.size()] != '/')) {
      throw ApiError(404, "NOT_FOUND");
    }
    const std::string_view sub = path.substr(prefix.size());
    const RouteMatch match = matchRoute({req.method_string().data(), req.method_string().size()}, sub);
    if (match.route && match.route->access == Access::open) {
      Call call{req, sub, query, lang, req.body(), std::nullopt, std::nullopt, match.params, source};
      const Result result = match.route->handler(*this, call);
      return plain(req, result.status, Wire::okEnvelope(result.data));
    }
    return handleSealed(req, match, sub, target, lang, parked, source);
  } catch (const ApiError& e) {
    return plainError(req, e, lang);
  } catch (const std::exception& e) {
    logFailure(target, e);
    return plainError(req, ApiError(500, "INTERNAL"), lang);
  }
}

HttpReply App::handleSealed(const HttpRequest& req, const RouteMatch& match, std::string_view path,
                            std::string_view target, Lang lang, Parked* parked, std::string_view source) {
  // Without a known session there is no key to seal with: the refusal goes plain.
  const auto session = sessions_.find(bearer(req));
  if (!session) {
    if (!match.route) throw routeError(match);
    throw ApiError(401, "AUTH_REQUIRED");
  }
  std::string nonce;
  try {
    const std::string_view sealText = header(req, Wire::sealHeader);
    if (sealText.empty()) throw ApiError(400, "SEAL_REQUIRED");
    const auto seal = Wire::parseSeal(sealText);
    if (!seal) throw ApiError(400, "SEAL_INVALID");
    nonce = seal->n;
    const std::string_view method(req.method_string().data(), req.method_string().size());
    const std::string aad = Wire::requestAad(method, target, seal->t, seal->n, seal->c);
    std::string body;
    if (!req.body().empty()) {
      if (seal->m || header(req, "content-type") != Wire::sealedType) throw ApiError(400, "SEAL_INVALID");
      auto opened = Wire::open(session->key, req.body(), aad);
      if (!opened) throw ApiError(400, "SEAL_INVALID");
      body = std::move(*opened);
    } else {
      const auto tag = seal->m ? Wire::unbase64(*seal->m) : std::nullopt;
      const auto opened = tag ? Wire::open(session->key, *tag, aad) : std::nullopt;
      if (!opened || !opened->empty()) throw ApiError(400, "SEAL_INVALID");
    }
    // From here on the request is authentic: it comes from the session's holder.
    const std::int64_t now = now_();
    if (!session->live(now)) throw ApiError(401, "AUTH_REQUIRED");
    const std::int64_t t = *Wire::parseTimeValue(seal->t);
    // Nonces of an earlier run are not known, so nothing made before this run started counts. The
    // refusal tells the server's clock, sealed, so that the client can seal the request again with
    // a time this run takes (it did nothing with this one).
    if (t < now - Wire::windowMs || t > now + Wire::windowMs || t < startedAt_) {
      ApiError skew(401, "CLOCK_SKEW");
      skew.facts = {{"serverTime", now}};
      throw skew;
    }
    if (!nonces_.remember(seal->n, t, now)) throw ApiError(409, "REPLAYED");
    if (!match.route) throw routeError(match);

    auto member = members_.byId(session->memberId);
    if (!member || member->status != "ACTIVE") throw ApiError(401, "AUTH_REQUIRED");
    if (match.route->access == Access::admin && member->role != adminRole) throw ApiError(403, "FORBIDDEN");
    const std::string_view query = target.find('?') == std::string_view::npos ? std::string_view()
                                                                               : target.substr(target.find('?') + 1);
    std::optional<ApiKeyRecord> apiKey;
    if (!session->keyId.empty()) {
      // A revoked or expired key ends its sessions.
      apiKey = apiKeys_.find(session->keyId);
      if (!apiKey || !apiKey->live(now)) {
        sessions_.revoke(session->id);
        throw ApiError(401, "AUTH_REQUIRED");
      }
      if (auto refusal = keySessionRefusal(*this, *apiKey, method, *match.route, match.params, query)) throw *refusal;
      if (!apiKey->lastUsedAt || now - *apiKey->lastUsedAt >= ApiKeys::useEveryMs) apiKeys_.noteUse(*apiKey, source);
    }
    Call call{req, path, query, lang, std::move(body), session, std::move(member), match.params, source};
    Result result = match.route->handler(*this, call);
    if (result.later && parked) {
      // Made and sealed for this request once there is news; the request outlives the wait.
      *parked = Parked{result.later->until, result.later->watch,
                       [&req, later = result.later, key = session->key, nonce, target, lang]() -> HttpReply {
                         try {
                           Result late = later->make();
                           return sealedResult(req, late, key, nonce);
                         } catch (const std::exception& e) {
                           return sealedFailure(req, e, key, nonce, target, lang);
                         }
                       }};
      return {};
    }
    if (result.later) result = result.later->make();
    if (apiKey) limitToKey(*apiKey, *match.route, result.data);
    return sealedResult(req, result, session->key, nonce);
  } catch (const std::exception& e) {
    return sealedFailure(req, e, session->key, nonce, target, lang);
  }
}

std::size_t App::purgeDue() {
  constexpr std::int64_t week = 7LL * 24 * 3600 * 1000;
  const std::int64_t now = now_();
  const std::vector<std::string> due = projects_.due(now, now - week);
  for (const std::string& id : due) removeProject(id);
  return due.size();
}

void App::startUpkeep() {
  purgeDue();
  std::int64_t lastPurge = now_();
  std::int64_t lastSweep = now_();
  workspace_.startBackground([this, lastPurge, lastSweep]() mutable {
    if (now_() - lastSweep >= 30'000) {
      lastSweep = now_();
      sweepSockets();
    }
    if (db_.shared()) {
      try {
        dropGonePresence();
      } catch (const std::exception& e) {
        logFailure("presence upkeep", e);
      }
      try {
        jobs_.dropGone();
      } catch (const std::exception& e) {
        logFailure("job upkeep", e);
      }
    }
    if (now_() - lastPurge < 60'000) return;
    lastPurge = now_();
    purgeDue();
  });
}

void App::fanOut(const std::string& projectId, std::int64_t upTo) {
  std::lock_guard lock(fanoutMutex_);
  const std::int64_t last = hub_.lastPublished(projectId);
  // No socket here follows the project, or they know it all: nothing to push.
  if (upTo <= last || hub_.openOn(projectId) == 0) return;
  const nlohmann::json caught = revisions_.since(projectId, last, upTo, workspace_.options().catchUpMost);
  if (caught.value("reload", false)) {
    hub_.publishRevision(projectId, upTo);
    return;
  }
  for (const auto& item : caught["items"]) hub_.publishChange(projectId, item, takePartRows(projectId, item.value("revision", std::int64_t(0))));
  std::lock_guard partLock(partRowsMutex_);
  if (const auto it = partRows_.find(projectId); it != partRows_.end()) {
    it->second.erase(it->second.begin(), it->second.upper_bound(upTo));
    if (it->second.empty()) partRows_.erase(it);
  }
}

void App::keepPartRows(const std::string& projectId, std::int64_t revision, const nlohmann::json& change,
                       const kestrova::Model& before) {
  try {
    const auto parts = hub_.partsOn(projectId);
    if (parts.empty()) return;
    LiveHub::PartRows rows;
    for (const auto& diagrams : parts) rows[diagrams] = kestrova::subsetRows(before, change.at("rows"), diagrams);
    std::lock_guard lock(partRowsMutex_);
    partRows_[projectId][revision] = std::move(rows);
  } catch (const std::exception& e) {
    // Without them, the sockets of the parts read their part again.
    logFailure("live part rows", e);
  }
}

LiveHub::PartRows App::takePartRows(const std::string& projectId, std::int64_t revision) {
  std::lock_guard lock(partRowsMutex_);
  const auto it = partRows_.find(projectId);
  if (it == partRows_.end()) return {};
  const auto found = it->second.find(revision);
  if (found == it->second.end()) return {};
  LiveHub::PartRows rows = std::move(found->second);
  it->second.erase(found);
  return rows;
}

void App::catchUpThenFanOut(const std::string& projectId, std::int64_t upTo) {
  // The model in memory takes on the other processes' revisions first, so that the rows of each
  // part that sockets here follow are worked out from the model each change found (keepPartRows).
  if (!hub_.partsOn(projectId).empty()) {
    try {
      workspace_.load(projectId);
    } catch (const std::exception& e) {
      logFailure("live catch-up", e);
    }
  }
  fanOut(projectId, upTo);
}

std::size_t App::dropGonePresence() {
  const std::vector<std::string> gone = presence_.dropGone();
  for (const std::string& process : gone) hub_.remoteGone(process);
  return gone.size();
}

void App::tellOwnPresence() {
  for (const PresenceEvent& event : hub_.localPresence()) presence_.tell(event);
}

void App::heardPresence(const nlohmann::json& said) {
  const std::string kind = said.value("k", std::string()), projectId = said.value("p", std::string());
  const std::string peerId = said.value("i", std::string());
  if (kind == "leave") {
    hub_.remoteLeave(projectId, peerId);
  } else if (kind == "gone") {
    // Taken for gone while this process's listening connection was away: its peers are written again.
    if (said.value("x", std::string()) == db_.origin()) {
      tellOwnPresence();
    } else {
      hub_.remoteGone(said.value("x", std::string()));
    }
  } else if (kind == "presence" && said.contains("f") && said["f"].is_object()) {
    hub_.remotePresence(projectId, said["f"]);
  } else if (kind == "join" || kind == "presence") {
    // Gone already when it left before this was read: its leave follows, or came first.
    if (const auto row = presence_.find(peerId)) hub_.remoteJoin(*row);
  }
}

void App::heard(const std::string& channel, const std::string& payload) {
  if (channel.empty()) {
    // The listener was away (or starts): the presence of the other processes is read whole, and
    // every project followed here catches up with the store.
    hub_.remoteReplace(presence_.others());
    tellOwnPresence();
    jobs_.wake();
    for (const std::string& projectId : hub_.projectsFollowed()) {
      if (const auto project = projects_.find(projectId)) catchUpThenFanOut(projectId, project->revision);
    }
    return;
  }
  const auto said = nlohmann::json::parse(payload, nullptr, false);
  if (!said.is_object() || said.value("o", std::string()) == db_.origin()) return;
  if (channel == liveAnnouncements) {
    catchUpThenFanOut(said.value("p", std::string()), said.value("r", std::int64_t(0)));
  } else if (channel == noticeAnnouncements && said.contains("msg")) {
    hub_.toMember(said.value("m", std::string()), said["msg"]);
  } else if (channel == rightsAnnouncements) {
    rightsChangedHere(said.value("p", std::string()));
  } else if (channel == presenceAnnouncements) {
    heardPresence(said);
  } else if (channel == jobAnnouncements) {
    jobs_.heard(payload);
  }
}

void App::publishChange(const std::string& projectId, std::int64_t revision, const std::string& memberId,
                        const nlohmann::json& change, const kestrova::Model& before) {
  // Revisions other processes committed before this one go out first, in order.
  if (db_.shared() && revision > 1) {
    try {
      fanOut(projectId, revision - 1);
    } catch (const std::exception& e) {
      logFailure("live catch-up", e);
    }
  }
  // The same item as the catch-up's, so that a client treats both alike.
  try {
    nlohmann::json item = change;
    item["revision"] = revision;
    item["by"] = memberId;
    if (const auto member = members_.byId(memberId)) item["name"] = member->name;
    // A member who follows only some diagrams gets only what the change does to them.
    LiveHub::PartRows parts;
    for (const auto& diagrams : hub_.partsOn(projectId)) parts[diagrams] = kestrova::subsetRows(before, change.at("rows"), diagrams);
    hub_.publishChange(projectId, std::move(item), parts);
  } catch (const std::exception& e) {
    logFailure("live change", e);
  }
}

void App::removeProject(const std::string& projectId) {
  workspace_.forget(projectId);
  projects_.remove(projectId);
  rightsChanged(projectId);
  hub_.forgetProject(projectId);
  std::lock_guard lock(partRowsMutex_);
  partRows_.erase(projectId);
}

void App::rightsChanged(const std::string& projectId) {
  rightsChangedHere(projectId);
  if (!db_.shared()) return;
  try {
    db_.notify(rightsAnnouncements, nlohmann::json{{"o", db_.origin()}, {"p", projectId}}.dump());
  } catch (const std::exception& e) {
    logFailure("rights announcement", e);
  }
}

void App::rightsChangedHere(const std::string& projectId) {
  std::set<std::string> withdrawn;
  for (const std::string& memberId : hub_.membersOn(projectId)) {
    if (!mayFollow(*this, memberId, projectId)) withdrawn.insert(memberId);
  }
  if (!withdrawn.empty()) hub_.withdraw(projectId, withdrawn);
}

void App::sweepSockets() {
  hub_.sweep([this](const Attendee& who) {
    const auto session = sessions_.find(who.token);
    if (!session || !session->live(now_()) || session->memberId != who.memberId || !keySessionLive(*session)) return false;
    const auto member = members_.byId(who.memberId);
    return member && member->status == "ACTIVE";
  });
}

bool App::keySessionLive(const SessionInfo& session) {
  if (session.keyId.empty()) return true;
  const auto key = apiKeys_.find(session.keyId);
  return key && key->live(now_());
}

void App::sessionsEnded(const std::string& memberId) {
  hub_.sweepMember(memberId, [this](const Attendee& who) {
    const auto session = sessions_.find(who.token);
    return session && session->live(now_());
  });
}

std::size_t App::finishUpkeep() {
  workspace_.stopBackground();
  return workspace_.flush();
}

const std::string& App::decoyHash() {
  std::call_once(decoyOnce_, [this] { decoyHash_ = hashPassword(Wire::base64(Wire::randomBytes(24))); });
  return decoyHash_;
}

} // namespace server
