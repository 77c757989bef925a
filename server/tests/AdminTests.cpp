// Administrators' routes and personal API keys against the real server on a loopback port and its
// real SQLite store: paging and counts, the guards on locking and resetting, invite and provider
// lists that never carry a secret, and key sign-ins with what a key session may reach.
#include "LiveFixture.h"

#include "MemberAdmin.h"
#include "PasswordHash.h"

#include "KestrovaWire/KeySignIn.h"
#include "KestrovaWire/P256SigningKey.h"

#include <fstream>
#include <regex>
#include <sstream>

using namespace server;
using http_verb = boost::beast::http::verb;
using nlohmann::json;

namespace {

class Admin : public LiveFixture {
public:
  Admin() {
    app->members().create("admin@example.com", "Admin", "ADMIN", "h");
    admin = signIn("admin@example.com", "Admin");
    serve();
  }

  server::HttpReply deliver(const server::HttpRequest& req) override { return overLoopback(req); }

  Reply put(const Caller& who, const std::string& target, const json& body) {
    return send(who, http_verb::put, target, body.dump());
  }
  Reply patch(const Caller& who, const std::string& target, const json& body) {
    return send(who, http_verb::patch, target, body.dump());
  }
  Reply del(const Caller& who, const std::string& target) { return send(who, http_verb::delete_, target); }

  // An open request; answers status and envelope.
  std::pair<int, json> open(const std::string& path, const json& body) {
    server::HttpRequest req{http_verb::post, "/api/v1" + path, 11};
    req.set(boost::beast::http::field::content_type, "application/json");
    req.body() = body.dump();
    req.prepare_payload();
    const auto res = deliver(req);
    const auto env = Wire::readEnvelope(res.body());
    return {res.result_int(), env.kind == Wire::EnvelopeReading::Kind::data ? env.data : json{{"code", env.code}}};
  }

  // A key sign-in with a token, as the command-line client makes it.
  std::optional<Caller> keySignIn(const std::string& token, std::int64_t at) {
    const auto parsed = Wire::parseKeyToken(token);
    if (!parsed) return std::nullopt;
    const auto key = Wire::P256SigningKey::fromScalar(parsed->scalar);
    const Wire::KeyPair pair = Wire::KeyPair::generate();
    const std::string clientKey = Wire::base64(pair.publicKey());
    const std::string time = std::to_string(at);
    const std::string nonce = Wire::makeNonce();
    const auto [status, data] =
        open("/auth/key", {{"keyId", parsed->keyId},
                           {"clientKey", clientKey},
                           {"time", time},
                           {"nonce", nonce},
                           {"signature", Wire::base64(key.sign(Wire::keySignInMessage(parsed->keyId, clientKey, time, nonce)))}});
    lastKeyStatus = status;
    if (status != 200) return std::nullopt;
    Caller c;
    c.token = data["token"];
    c.key = Wire::sessionKey(pair.agree(*Wire::unbase64(data["seal"]["serverKey"].get<std::string>())),
                             *Wire::unbase64(data["seal"]["salt"].get<std::string>()));
    return c;
  }

  // Makes a key as the application does; answers the token.
  std::string makeKey(const Caller& who, const std::string& scope, const json& projects = nullptr,
                      const json& days = nullptr) {
    const auto key = Wire::P256SigningKey::generate();
    const Reply r = post(who, "/apikeys",
                         {{"name", " My Laptop (CLI) "},
                          {"scope", scope},
                          {"publicKey", Wire::base64(key.publicKey())},
                          {"projects", projects},
                          {"expiresDays", days}});
    EXPECT_TRUE(r.ok()) << r.code;
    return Wire::formatKeyToken(r.data.value("keyId", ""), key.scalar());
  }

  Caller admin;
  int lastKeyStatus = 0;
};

TEST_F(Admin, MembersArePagedCountedSearchedAndFilteredForAdministratorsOnly) {
  for (int i = 0; i < 24; ++i) app->members().create("m" + std::to_string(100 + i) + "@team.example", "Mem " + std::to_string(i), "MEMBER", "h");
  const std::string lockedId = app->members().byEmail("m105@team.example")->id;
  ASSERT_TRUE(patch(admin, "/admin/members/" + lockedId, {{"status", "LOCKED"}}).ok());

  const Reply page = get(admin, "/admin/members?limit=10&offset=20");
  ASSERT_TRUE(page.ok()) << page.code;
  EXPECT_EQ(page.data["total"], 27);
  EXPECT_EQ(page.data["items"].size(), 7u);
  EXPECT_EQ(page.data["counts"], (json{{"ACTIVE", 26}, {"LOCKED", 1}, {"LEFT", 0}}));

  const Reply found = get(admin, "/admin/members?q=TEAM.EXAMPLE&status=LOCKED");
  EXPECT_EQ(found.data["total"], 1);
  EXPECT_EQ(found.data["items"][0]["loginId"], "m105@team.example");
  EXPECT_EQ(found.data["counts"]["ACTIVE"], 23);
  // "%" and "_" are themselves, not patterns.
  EXPECT_EQ(get(admin, "/admin/members?q=%25").data["total"], 0);
  EXPECT_EQ(get(admin, "/admin/members?q=m1_").data["total"], 0);

  EXPECT_EQ(get(other, "/admin/members").status, 403);
  EXPECT_EQ(get(other, "/admin/invites").status, 403);
  for (const std::string& bad : std::vector<std::string>{"limit=0", "limit=101", "offset=-1", "status=GONE", "q=" + std::string(101, 'a')}) {
    EXPECT_EQ(get(admin, "/admin/members?" + bad).status, 400) << bad;
  }
  EXPECT_TRUE(get(admin, "/admin/members?q=" + std::string(100, 'a')).ok());
}

TEST_F(Admin, LockingEndsSessionsAtOnceAndRefusesSelfAndTheLastAdministrator) {
  EXPECT_TRUE(get(other, "/auth/me").ok());
  ASSERT_TRUE(patch(admin, "/admin/members/" + other.member.id, {{"status", "LOCKED"}}).ok());
  EXPECT_EQ(get(other, "/auth/me").status, 401);
  EXPECT_EQ(patch(admin, "/admin/members/" + admin.member.id, {{"status", "LOCKED"}}).status, 409);
  EXPECT_EQ(post(admin, "/admin/members/" + admin.member.id + "/password", json::object()).status, 409);
  EXPECT_EQ(patch(admin, "/admin/members/nobody", {{"status", "LOCKED"}}).status, 404);
  EXPECT_EQ(patch(admin, "/admin/members/" + owner.member.id, {{"status", "GONE"}}).status, 400);
  // Whoever asks, the only active administrator stays.
  EXPECT_THROW(setMemberStatus(app->db(), owner.member.id, admin.member.id, "LOCKED"), ApiError);
  EXPECT_EQ(app->members().byId(admin.member.id)->status, "ACTIVE");
  ASSERT_TRUE(patch(admin, "/admin/members/" + other.member.id, {{"status", "ACTIVE"}}).ok());
  EXPECT_EQ(get(admin, "/admin/members?status=LOCKED").data["total"], 0);
}

TEST_F(Admin, AResetPasswordSignsInWhileEveryOldSessionIsGone) {
  const Reply r = post(admin, "/admin/members/" + owner.member.id + "/password", json::object());
  ASSERT_TRUE(r.ok()) << r.code;
  const std::string temporary = r.data["temporaryPassword"];
  EXPECT_GE(temporary.size(), 10u);
  EXPECT_EQ(get(owner, "/auth/me").status, 401);
  const std::string stored = app->members().byId(owner.member.id)->passwordHash;
  EXPECT_EQ(stored.find(temporary), std::string::npos);
  const Wire::KeyPair pair = Wire::KeyPair::generate();
  const auto [status, data] = open("/auth/login", {{"email", "owner@example.com"}, {"password", temporary},
                                                   {"clientKey", Wire::base64(pair.publicKey())}});
  EXPECT_EQ(status, 200);
  // The sign-in is what the list shows as the last one.
  const Reply listed = get(admin, "/admin/members?q=owner@");
  EXPECT_EQ(listed.data["items"][0]["lastLoginOn"], isoTime(now));
}

TEST_F(Admin, InvitesAreListedNewestFirstWithLoginsAndNeverTheirCodes) {
  const Reply a = post(admin, "/admin/invites", {{"days", 7}, {"email", "new@example.com"}});
  now += 1000;
  const Reply b = post(admin, "/admin/invites", {{"days", 1}});
  ASSERT_TRUE(a.ok() && b.ok());
  const Reply list = get(admin, "/admin/invites?limit=1&offset=0");
  EXPECT_EQ(list.data["total"], 2);
  ASSERT_EQ(list.data["items"].size(), 1u);
  EXPECT_FALSE(list.data["items"][0].contains("email"));
  EXPECT_EQ(list.data["items"][0]["issuedByLogin"], "admin@example.com");
  const std::string all = get(admin, "/admin/invites").body;
  EXPECT_EQ(all.find(a.data["code"].get<std::string>()), std::string::npos);
  EXPECT_EQ(all.find(b.data["code"].get<std::string>()), std::string::npos);
  EXPECT_NE(all.find("new@example.com"), std::string::npos);
}

TEST_F(Admin, SharedProvidersKeepTheirKeysOutOfEveryAnswerAndGrantsAreWholeSets) {
  const std::string secret = "sk-very-secret-provider-key";
  const Reply made = post(admin, "/admin/ai/providers",
                          {{"name", "Team"}, {"baseUrl", "https://api.example.com"}, {"model", "m1"}, {"enabled", true}, {"apiKey", secret}});
  ASSERT_TRUE(made.ok()) << made.code;
  const std::string id = made.data["providerId"];
  EXPECT_EQ(post(admin, "/admin/ai/providers", {{"name", "Bad"}, {"baseUrl", "http://api.example.com"}, {"model", "m"}}).status, 400);

  ASSERT_TRUE(put(admin, "/admin/ai/providers/" + id + "/grants", {{"memberIds", {owner.member.id, other.member.id}}}).ok());
  EXPECT_EQ(put(admin, "/admin/ai/providers/" + id + "/grants", {{"memberIds", {owner.member.id, "nobody"}}}).status, 400);
  EXPECT_EQ(put(admin, "/admin/ai/providers/" + id + "/grants", {{"memberIds", json(std::vector<std::string>(1001, owner.member.id))}}).status, 400);
  const Reply list = get(admin, "/admin/ai/providers");
  ASSERT_EQ(list.data["items"].size(), 1u);
  const json& p = list.data["items"][0];
  EXPECT_EQ(p["hasKey"], true);
  EXPECT_EQ(p["memberIds"].size(), 2u);
  EXPECT_EQ(p["members"][0]["loginId"], "other@example.com");
  EXPECT_EQ(list.body.find(secret), std::string::npos);
  // The granted member is offered it; the key stays on the server.
  const Reply offered = get(owner, "/ai/providers");
  EXPECT_EQ(offered.data["granted"][0]["providerId"], id);
  EXPECT_EQ(offered.body.find(secret), std::string::npos);
  EXPECT_EQ(get(owner, "/admin/ai/providers").status, 403);

  // Nowhere on disk in clear.
  app->db().checkpoint();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find(secret), std::string::npos) << entry.path();
  }
  ASSERT_TRUE(del(admin, "/admin/ai/providers/" + id).ok());
  EXPECT_EQ(get(admin, "/admin/ai/providers").data["items"].size(), 0u);
}

TEST_F(Admin, AKeySignsInReadsOnlyWhatItMayAndEndsWithRevokeAndExpiry) {
  const std::string mine = upload(owner, kestrova::sampleProject());
  const std::string elsewhere = upload(owner, kestrova::sampleProject());
  const std::string token = makeKey(owner, "READ", json::array({mine}), 30);
  EXPECT_TRUE(std::regex_match(token, std::regex(R"(^kst_[^.]+\.[A-Za-z0-9_-]{43}$)"))) << token;

  const auto session = keySignIn(token, now);
  ASSERT_TRUE(session) << lastKeyStatus;
  const Reply listed = get(*session, "/projects");
  ASSERT_TRUE(listed.ok()) << listed.code;
  ASSERT_EQ(listed.data["items"].size(), 1u);
  EXPECT_EQ(listed.data["items"][0]["projectId"], mine);
  EXPECT_TRUE(get(*session, "/projects/" + mine + "/history").ok());
  EXPECT_EQ(get(*session, "/projects/" + elsewhere + "/history").status, 403);
  EXPECT_EQ(post(*session, "/projects/" + mine + "/ops", {{"op", "x"}}).status, 403);
  EXPECT_EQ(get(*session, "/apikeys").status, 403);
  // Its live channel opens on its project only.
  auto outside = live(*session, elsewhere);
  EXPECT_EQ(outside->closed(), 1008);
  auto inside = live(*session, mine);
  EXPECT_TRUE(inside->next("welcome"));
  EXPECT_EQ(post(*session, "/auth/password", {{"current", "a"}, {"next", "b"}}).status, 403);

  const Reply keys = get(owner, "/apikeys");
  ASSERT_EQ(keys.data["items"].size(), 1u);
  EXPECT_EQ(keys.data["items"][0]["state"], "active");
  EXPECT_TRUE(keys.data["items"][0].contains("lastUsedOn"));
  EXPECT_EQ(keys.data["items"][0]["lastUsedIp"], "127.0.0.1");
  EXPECT_EQ(keys.data["max"], 20);

  // The same signed sign-in is refused a second time; a wrong key looks like any other failure.
  const std::string keyId = keys.data["items"][0]["keyId"];
  const auto stranger = Wire::P256SigningKey::generate();
  EXPECT_FALSE(keySignIn(Wire::formatKeyToken(keyId, stranger.scalar()), now));
  EXPECT_EQ(lastKeyStatus, 401);
  EXPECT_FALSE(keySignIn(token, now - 10 * 60'000));

  // Expiry ends the session; so does revoking.
  now += 31LL * 24 * 3600 * 1000;
  EXPECT_EQ(get(*session, "/projects").status, 401);
  EXPECT_FALSE(keySignIn(token, now));
  owner = signIn("owner@example.com", "Owner");
  other = signIn("other@example.com", "Other");
  const std::string edit = makeKey(owner, "EDIT");
  const auto second = keySignIn(edit, now);
  ASSERT_TRUE(second);
  EXPECT_TRUE(get(*second, "/projects").ok());
  EXPECT_EQ(get(*second, "/projects").data["items"].size(), 2u);
  const std::string editId = Wire::parseKeyToken(edit)->keyId;
  EXPECT_EQ(del(other, "/apikeys/" + editId).status, 404);
  ASSERT_TRUE(del(owner, "/apikeys/" + editId).ok());
  EXPECT_EQ(get(*second, "/projects").status, 401);
  EXPECT_EQ(get(owner, "/apikeys").data["items"][0]["state"], "revoked");
}

TEST_F(Admin, KeysAreBoundedAndBadKeyRequestsChangeNothing) {
  const std::string project = upload(owner, kestrova::sampleProject());
  const std::string otherProject = upload(other, kestrova::sampleProject());
  const auto key = Wire::P256SigningKey::generate();
  const json good = {{"name", "k"}, {"scope", "EDIT"}, {"publicKey", Wire::base64(key.publicKey())},
                     {"projects", {project}}, {"expiresDays", 90}};
  const std::vector<std::pair<std::string, json>> bad{
      {"name", ""}, {"name", std::string(101, 'n')}, {"scope", "ADMIN"}, {"publicKey", Wire::base64(std::string(65, '\4'))},
      {"projects", {otherProject}}, {"projects", json(std::vector<std::string>(501, project))},
      {"expiresDays", 0}, {"expiresDays", 3651}};
  for (const auto& [field, value] : bad) {
    json body = good;
    body[field] = value;
    EXPECT_EQ(post(owner, "/apikeys", body).status, 400) << field << " " << value.dump().substr(0, 40);
  }
  EXPECT_EQ(get(owner, "/apikeys").data["items"].size(), 0u);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(post(owner, "/apikeys", good).ok()) << i;
  EXPECT_EQ(post(owner, "/apikeys", good).code, "KEY_LIMIT");
  const std::string first = get(owner, "/apikeys").data["items"][0]["keyId"];
  EXPECT_EQ(put(other, "/apikeys/" + first, {{"name", "mine"}}).status, 404);
  ASSERT_TRUE(put(owner, "/apikeys/" + first, {{"name", "renamed"}}).ok());
  ASSERT_TRUE(del(owner, "/apikeys/" + first).ok());
  EXPECT_TRUE(post(owner, "/apikeys", good).ok());
}

TEST_F(Admin, AProjectKeyReachesOnlyWhatBelongsToItsProjects) {
  const std::string mine = upload(owner, kestrova::sampleProject());
  const std::string elsewhere = upload(owner, kestrova::sampleProject());
  const std::string id = owner.member.id;
  const server::ChatTurnRecord q{"user", "q", json::object()}, a{"assistant", "a", json::object()};
  const std::string myChat = app->aiChats().record(id, std::nullopt, mine, "d1", "t", q, a)->chatId;
  const std::string otherChat = app->aiChats().record(id, std::nullopt, elsewhere, "d1", "t", q, a)->chatId;
  const auto notice = [&](std::optional<std::string> project) {
    return app->notices().post(id, {"n", std::move(project), json::object()})["noticeId"].get<std::string>();
  };
  const std::string myNotice = notice(mine), otherNotice = notice(elsewhere), accountNotice = notice(std::nullopt);

  const auto limited = keySignIn(makeKey(owner, "EDIT", json::array({mine})), now);
  ASSERT_TRUE(limited) << lastKeyStatus;
  // What belongs to its project it reaches.
  EXPECT_TRUE(get(*limited, "/ai/chats?project=" + mine + "&diagram=d1").ok());
  EXPECT_TRUE(get(*limited, "/ai/chats/" + myChat).ok());
  const Reply listed = get(*limited, "/notices");
  ASSERT_TRUE(listed.ok()) << listed.code;
  ASSERT_EQ(listed.data["items"].size(), 1u);
  EXPECT_EQ(listed.data["items"][0]["noticeId"], myNotice);
  EXPECT_EQ(listed.data["unread"], 1);
  EXPECT_TRUE(put(*limited, "/notices/" + myNotice + "/read", json::object()).ok());
  // Nothing about another project, and nothing of the whole account.
  const struct {
    http_verb method;
    std::string target;
    json body;
  } refused[] = {
      {http_verb::get, "/ai/chats?project=" + elsewhere + "&diagram=d1", nullptr},
      {http_verb::get, "/ai/chats?diagram=d1", nullptr},
      {http_verb::get, "/ai/chats/" + otherChat, nullptr},
      {http_verb::put, "/ai/chats/" + otherChat + "/turns/2", {{"applied", "x"}}},
      {http_verb::delete_, "/ai/chats/" + otherChat, nullptr},
      {http_verb::put, "/notices/" + otherNotice + "/read", json::object()},
      {http_verb::put, "/notices/" + accountNotice + "/read", json::object()},
      {http_verb::put, "/notices/read", json::object()},
      {http_verb::put, "/notices/settings", {{"mail", false}}},
      {http_verb::get, "/ai/providers", nullptr},
      {http_verb::post, "/ai/providers", {{"name", "p"}, {"baseUrl", "https://x.example.com"}, {"model", "m"}}},
      {http_verb::get, "/ai/federation", nullptr},
      {http_verb::post, "/ai/chat/jobs", {{"providerId", "default"}}},
      {http_verb::get, "/connections", nullptr},
      {http_verb::post, "/connections", {{"dbms", "POSTGRESQL"}}},
      {http_verb::post, "/db/ddl", {{"connectionId", "c"}}},
      {http_verb::put, "/settings", json::object()},
      {http_verb::delete_, "/recent", nullptr},
  };
  for (const auto& r : refused) {
    const Reply reply = send(*limited, r.method, r.target, r.body.is_null() ? std::nullopt : std::optional(r.body.dump()));
    EXPECT_EQ(reply.status, 403) << r.target;
  }
  EXPECT_TRUE(app->aiChats().owns(id, otherChat));
  // Nor does it hear the account's notices as they come.
  auto bell = notices(*limited);
  EXPECT_EQ(bell->closed(), 1008);

  // An account-wide key reaches the account.
  const auto whole = keySignIn(makeKey(owner, "EDIT"), now);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(get(*whole, "/ai/providers").ok());
  EXPECT_TRUE(get(*whole, "/ai/chats/" + otherChat).ok());
  EXPECT_EQ(get(*whole, "/notices").data["items"].size(), 3u);
}

} // namespace
