// Two server processes on one PostgreSQL store, as two Apps of this process on the same store and
// data folder (the same keys): what one of them learns the other must know. Only on PostgreSQL;
// the embedded store has one process by definition.
#include "AiFixture.h"
#include "LiveFixture.h"
#include "ModelSubset.h"
#include "NonceBook.h"
#include "KestrovaWire/Wire.h"
#include "Presence.h"
#include "PresenceBook.h"
#include "Rows.h"

#include <atomic>
#include <set>

using nlohmann::json;
using boost::beast::http::verb;

namespace {

class SharedStore : public LiveFixture {
public:
  void SetUp() override {
    if (!server::testOnPostgres()) GTEST_SKIP() << "the store is shared only on PostgreSQL";
    second = std::make_unique<server::App>(options, [this] { return now; });
  }
  void TearDown() override {
    if (secondServed) {
      secondServed->stop();
      secondServing.join();
    }
  }

  server::HttpReply deliver(const server::HttpRequest& req) override { return (to ? to : app.get())->handle(req); }

  // The request as the caller sends it, to the given process.
  Reply sendTo(server::App& which, const Caller& who, verb method, const std::string& target,
               const std::optional<std::string>& body = std::nullopt) {
    to = &which;
    Reply r = send(who, method, target, body);
    to = nullptr;
    return r;
  }

  // The second process listening on a loopback port of its own.
  unsigned short serveSecond() {
    secondServed = std::make_unique<server::HttpServer>(*second, options);
    const unsigned short at = secondServed->listen();
    secondServing = std::thread([this] { secondServed->run(); });
    return at;
  }

  // Bodies that move one table of the sample project, each numbered by its client.
  std::vector<std::string> moves(const std::string& projectId, const std::string& client, int count) {
    const Reply file = get(owner, "/projects/" + projectId + "/vpp");
    kestrova::NativeSqlDb db(std::vector<uint8_t>(file.body.begin(), file.body.end()));
    kestrova::Session session;
    session.open(db, "shop.vpp");
    const kestrova::Model& m = session.model();
    const std::string diagram = kestrova::erDiagram(m);
    const std::string shape = kestrova::shapeOf(m, kestrova::elementNamed(m, "DBTable", "customer"));
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(session.opBody("move", {diagram, {shape}, {1, 0}}, client));
    return out;
  }

  std::unique_ptr<server::App> second;
  server::App* to = nullptr;
  std::unique_ptr<server::HttpServer> secondServed;
  std::thread secondServing;
};

} // namespace

TEST_F(SharedStore, ARequestReplayedToTheOtherProcessIsRefused) {
  const SealedRequest req = sealedRequest(owner.token, owner.key, verb::get, "/auth/me", now);
  EXPECT_EQ(app->handle(req.http).result_int(), 200);
  EXPECT_EQ(second->handle(req.http).result_int(), 409);
  // A fresh request is answered there as here.
  EXPECT_TRUE(sendTo(*second, owner, verb::get, "/auth/me").ok());
}

TEST_F(SharedStore, ANonceOfAProcessThatIsGoneIsTakenOnceByTheRetryAndThatOfALiveOneNever) {
  server::NonceBook here(Wire::windowMs, &app->db(), "request"), there(Wire::windowMs, &second->db(), "request");
  // Seen by the other process, which lives: refused here.
  ASSERT_TRUE(there.remember("n-live", now, now));
  EXPECT_FALSE(here.remember("n-live", now, now));
  // Seen by a process that died before it answered: the balancer's retry of it is taken here,
  // once, and is then this process's.
  ASSERT_TRUE(there.remember("n-dead", now, now));
  {
    auto lock = app->db().lock();
    app->db().prepare("UPDATE seen_nonces SET process = '00000000000000fc' WHERE process = ?").bind(1, second->db().origin()).run();
  }
  EXPECT_TRUE(here.remember("n-dead", now, now));
  EXPECT_FALSE(here.remember("n-dead", now, now));
  EXPECT_FALSE(there.remember("n-dead", now, now));
}

TEST_F(SharedStore, ASessionEndedOnOneProcessIsEndedOnTheOther) {
  EXPECT_TRUE(sendTo(*second, other, verb::get, "/auth/me").ok());
  EXPECT_TRUE(sendTo(*app, other, verb::post, "/auth/logout", "{}").ok());
  EXPECT_EQ(sendTo(*second, other, verb::get, "/auth/me").code, "AUTH_REQUIRED");
  // The owner's session goes on on both.
  EXPECT_TRUE(sendTo(*second, owner, verb::get, "/auth/me").ok());
}

TEST_F(SharedStore, AConnectionTheDatabaseEndedIsOpenedAgain) {
  EXPECT_TRUE(sendTo(*app, owner, verb::get, "/auth/me").ok());
  // The database ends the process's connection (a restart, an operator): the statement under way
  // fails, and the next request finds a new connection with its statements prepared again.
  EXPECT_THROW(app->db().exec("SELECT pg_terminate_backend(pg_backend_pid())"), server::DatabaseError);
  EXPECT_TRUE(sendTo(*app, owner, verb::get, "/auth/me").ok());
  EXPECT_TRUE(sendTo(*app, owner, verb::get, "/projects").ok());
}

// The database ends the process's store connection while it waits between edits, and under an
// edit before its COMMIT (a trigger ends its own connection on the first revision stored): each
// edit runs again on a new connection and lands once, with the revisions one after another.
TEST_F(SharedStore, AnEditWhoseStoreConnectionTheDatabaseEndedLandsOnANewOne) {
  const std::string id = upload(owner, kestrova::sampleProject());
  const std::vector<std::string> bodies = moves(id, "ended", 2);
  std::int64_t backend = 0;
  {
    auto lock = app->db().lock();
    auto s = app->db().prepare("SELECT pg_backend_pid()");
    ASSERT_TRUE(s.step());
    backend = s.integer(0);
  }
  {
    auto lock = second->db().lock();
    second->db().prepare("SELECT pg_terminate_backend(?)").bind(1, backend).run();
    for (int i = 0; i < 200; ++i) {
      auto alive = second->db().prepare("SELECT 1 FROM pg_stat_activity WHERE pid = ?");
      if (!alive.bind(1, backend).step()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const Reply first = sendTo(*app, owner, verb::post, "/projects/" + id + "/ops", bodies[0]);
  ASSERT_TRUE(first.ok()) << first.code << " " << first.body;
  EXPECT_EQ(first.data["revision"], 2);

  {
    auto lock = second->db().lock();
    second->db().exec("CREATE SEQUENCE end_once");
    second->db().exec("CREATE FUNCTION end_own_connection() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                      "IF nextval('end_once') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
                      "RETURN NEW; END $$");
    second->db().exec("CREATE TRIGGER end_own_connection BEFORE INSERT ON revisions FOR EACH ROW "
                      "EXECUTE FUNCTION end_own_connection()");
  }
  const Reply next = sendTo(*app, owner, verb::post, "/projects/" + id + "/ops", bodies[1]);
  ASSERT_TRUE(next.ok()) << next.code << " " << next.body;
  EXPECT_EQ(next.data["revision"], 3);
  {
    auto lock = second->db().lock();
    auto ended = second->db().prepare("SELECT last_value FROM end_once");
    ASSERT_TRUE(ended.step());
    EXPECT_EQ(ended.integer(0), 2) << "the edit ran once on the connection that ended, once on the new one";
    auto stored = second->db().prepare("SELECT count(*), min(revision), max(revision) FROM revisions WHERE project_id = ?");
    ASSERT_TRUE(stored.bind(1, id).step());
    EXPECT_EQ(stored.integer(0), 3);
    EXPECT_EQ(stored.integer(1), 1);
    EXPECT_EQ(stored.integer(2), 3);
    auto project = second->db().prepare("SELECT revision FROM projects WHERE id = ?");
    ASSERT_TRUE(project.bind(1, id).step());
    EXPECT_EQ(project.integer(0), 3);
  }
}

TEST_F(SharedStore, AnnouncementsFromOutsideAnOperationNeverShareTheConnectionWithOne) {
  // A withdrawn share announces itself outside any operation while the listener thread reads the
  // store: both on the process's one connection at once, each waited for the other's answer.
  std::atomic<bool> done{false};
  std::thread announcer([&] {
    for (int i = 0; i < 300; ++i) app->db().notify("kestrova_test_announcements", std::to_string(i));
    done = true;
  });
  int reads = 0;
  while (!done) {
    auto lock = app->db().lock();
    auto s = app->db().prepare("SELECT 1");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.integer(0), 1);
    ++reads;
  }
  announcer.join();
  EXPECT_GT(reads, 0);
}

TEST_F(SharedStore, FailedLoginsOnEitherProcessPaceTheAccountOnBoth) {
  for (int i = 0; i < 10; ++i) {
    (i % 2 ? app : second)->loginPace().failed("10.0.0.1", "owner@example.com", now);
  }
  EXPECT_GT(second->loginPace().wait("10.0.0.1", "owner@example.com", now), 0);
  EXPECT_GT(app->loginPace().wait("10.0.0.1", "owner@example.com", now), 0);
  app->loginPace().succeeded("10.0.0.1", "owner@example.com", now);
  EXPECT_TRUE(second->loginPace().known("10.0.0.1", "owner@example.com", now));
  EXPECT_EQ(second->loginPace().wait("10.0.0.1", "owner@example.com", now), 0);
  for (int i = 0; i < 3; ++i) app->signupAttempts().add("10.0.0.2", now);
  EXPECT_TRUE(second->signupAttempts().reached("10.0.0.2", 3, now));
}

TEST_F(SharedStore, EditsOnBothProcessesAtOnceTakeEveryRevisionOnce) {
  const std::string id = upload(owner, kestrova::sampleProject());
  constexpr int each = 15;
  const std::vector<std::string> mine = moves(id, "here", each), theirs = moves(id, "there", each);
  std::vector<std::int64_t> here, there;
  std::atomic<bool> failed{false};
  const auto editor = [&](server::App& which, const std::vector<std::string>& bodies, std::vector<std::int64_t>& got) {
    for (const std::string& body : bodies) {
      const SealedRequest req = sealedRequest(owner.token, owner.key, verb::post, "/projects/" + id + "/ops", now, body);
      const server::HttpReply res = which.handle(req.http);
      const auto opened = Wire::open(owner.key, res.body(), Wire::replyAad(req.nonce, res.result_int(), "application/json", "", ""));
      const auto env = opened ? Wire::readEnvelope(*opened) : Wire::EnvelopeReading{};
      if (env.kind != Wire::EnvelopeReading::Kind::data) {
        failed = true;
        return;
      }
      got.push_back(env.data.at("revision").get<std::int64_t>());
    }
  };
  std::thread a([&] { editor(*app, mine, here); });
  std::thread b([&] { editor(*second, theirs, there); });
  a.join();
  b.join();
  ASSERT_FALSE(failed);
  // Each process's answers in order; together every revision from 2 on, once.
  EXPECT_TRUE(std::is_sorted(here.begin(), here.end()));
  EXPECT_TRUE(std::is_sorted(there.begin(), there.end()));
  std::set<std::int64_t> all(here.begin(), here.end());
  all.insert(there.begin(), there.end());
  ASSERT_EQ(all.size(), std::size_t(2 * each));
  EXPECT_EQ(*all.begin(), 2);
  EXPECT_EQ(*all.rbegin(), 1 + 2 * each);
  // Both processes hold the same model, the one the history rebuilds, and resending an answered
  // body to the other process answers with its first revision.
  const Reply fromHere = sendTo(*app, owner, verb::get, "/projects/" + id + "/vpp");
  const Reply fromThere = sendTo(*second, owner, verb::get, "/projects/" + id + "/vpp");
  EXPECT_EQ(fromHere.header("x-kestrova-revision"), std::to_string(1 + 2 * each));
  EXPECT_EQ(fromThere.header("x-kestrova-revision"), std::to_string(1 + 2 * each));
  EXPECT_TRUE(modelOf(fromHere.body) == modelOf(fromThere.body));
  const Reply again = sendTo(*second, owner, verb::post, "/projects/" + id + "/ops", mine.front());
  ASSERT_TRUE(again.ok()) << again.code;
  EXPECT_EQ(again.data.at("revision"), here.front());
}

TEST_F(SharedStore, ChangesAndNoticesOfOneProcessReachTheSocketsOfTheOther) {
  const std::string id = sharedProject(true);
  serve();
  const unsigned short first = port;
  // Sockets on the second process; the edits go to the first.
  port = serveSecond();
  auto watcher = live(other, id);
  auto bell = notices(other);
  port = first;
  ASSERT_TRUE(watcher->next("welcome"));
  ASSERT_TRUE(bell->next("welcome"));
  const std::vector<std::string> bodies = moves(id, "c9", 3);
  for (const std::string& body : bodies) ASSERT_TRUE(sendTo(*app, owner, verb::post, "/projects/" + id + "/ops", body).ok());
  for (std::int64_t revision = 2; revision <= 4; ++revision) {
    const auto change = watcher->next("change");
    ASSERT_TRUE(change);
    EXPECT_EQ(change->at("revision"), revision);
    EXPECT_EQ(change->at("by"), owner.member.id);
  }
  app->notices().post(other.member.id, {"from the first process", id, json::object()});
  const auto notice = bell->next("notice");
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->at("notice").at("title"), "from the first process");
  // Rights taken away on the first process close the socket on the second.
  app->db().prepare("DELETE FROM shares WHERE project_id = ? AND member_id = ?").bind(1, id).bind(2, other.member.id).run();
  app->rightsChanged(id);
  EXPECT_EQ(watcher->closed(), server::CloseCode::rightsChanged);
}

// The peer of `memberId` as the socket learns of it: in its welcome, or joining after it.
std::optional<json> peerSeen(WsClient& socket, const json& welcome, const std::string& memberId) {
  for (const json& peer : welcome.at("peers"))
    if (peer.at("memberId") == memberId) return peer;
  for (;;) {
    const auto join = socket.next("join");
    if (!join) return std::nullopt;
    if (join->at("peer").at("memberId") == memberId) return join->at("peer");
  }
}

TEST_F(SharedStore, MembersOnDifferentProcessesSeeEachOthersPresence) {
  const std::string id = sharedProject(true);
  serve();
  const unsigned short first = port;
  const unsigned short secondPort = serveSecond();
  port = first;
  auto a = live(owner, id);
  const auto aWelcome = a->next("welcome");
  ASSERT_TRUE(aWelcome);
  port = secondPort;
  auto b = live(other, id);
  port = first;
  const auto bWelcome = b->next("welcome");
  ASSERT_TRUE(bWelcome);
  const auto aSeenByB = peerSeen(*b, *bWelcome, owner.member.id);
  ASSERT_TRUE(aSeenByB);
  const auto bSeenByA = peerSeen(*a, *aWelcome, other.member.id);
  ASSERT_TRUE(bSeenByA);
  EXPECT_EQ(bSeenByA->at("name"), other.member.name);
  // Each process numbers its own sockets: the ids stay apart all the same.
  EXPECT_NE(aSeenByB->at("id"), bSeenByA->at("id"));

  // Presence small enough to ride along with its announcement, and a selection too long for one.
  std::vector<std::string> many;
  for (int i = 0; i < int(server::presenceSelectionMost); ++i) many.push_back(std::string(60, 'a' + char(i % 26)) + std::to_string(i));
  const json shown[] = {
      {{"t", "presence"}, {"diagramId", "d1"}, {"selection", json::array({"e1"})}, {"cursor", {{"x", 3}, {"y", 4}}}, {"editing", true}},
      {{"t", "presence"}, {"diagramId", "d2"}, {"selection", many}, {"cursor", nullptr}, {"editing", false}},
  };
  for (const json& message : shown) {
    b->send(message);
    const auto relayed = a->next("presence");
    ASSERT_TRUE(relayed) << message.dump().size();
    json want = message;
    want["id"] = bSeenByA->at("id");
    EXPECT_EQ(*relayed, want) << message.dump().size();
  }
  // A newcomer on the first process is welcomed with the presence shown on the second.
  auto c = live(owner, id);
  const auto cWelcome = c->next("welcome");
  ASSERT_TRUE(cWelcome);
  const auto bSeenByC = peerSeen(*c, *cWelcome, other.member.id);
  ASSERT_TRUE(bSeenByC);
  EXPECT_EQ(bSeenByC->at("selection"), many);
  c.reset();

  b.reset();
  // The newcomer's leave may come first.
  std::optional<json> leave;
  do leave = a->next("leave");
  while (leave && leave->at("id") != bSeenByA->at("id"));
  ASSERT_TRUE(leave);
  EXPECT_EQ(*leave, (json{{"t", "leave"}, {"id", bSeenByA->at("id")}}));
}

// A member who sees one diagram, on the second process, gets of the first process's changes what
// each does to that diagram, as the first process's own sockets would.
TEST_F(SharedStore, APartsSocketGetsTheRowsOfAnotherProcesssChanges) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  const std::string er = kestrova::erDiagram(sample);
  app->projects().share(id, {other.member.id, er, true, false, false, false, false, now});
  std::string states;
  for (const auto& [d, row] : sample.diagrams.rows())
    if (kestrova::text(row, "type") == "StateDiagram") states = d;
  serve();
  const unsigned short first = port;
  port = serveSecond();
  auto part = live(other, id);
  port = first;
  ASSERT_TRUE(part->next("welcome"));
  kestrova::Session session;
  {
    const Reply file = get(owner, "/projects/" + id + "/vpp");
    kestrova::NativeSqlDb db(std::vector<uint8_t>(file.body.begin(), file.body.end()));
    session.open(db, "shop.vpp");
  }
  const std::string customer = kestrova::elementNamed(sample, "DBTable", "customer");
  const std::string onTheDiagram = session.opBody("renameNode", {customer, "client"}, "mo");
  ASSERT_TRUE(sendTo(*app, owner, verb::post, "/projects/" + id + "/ops", onTheDiagram).ok()); // r2
  const std::string elsewhere = session.opBody("addElement", {states, "state", {400, 200}}, "mo");
  ASSERT_TRUE(sendTo(*app, owner, verb::post, "/projects/" + id + "/ops", elsewhere).ok()); // r3

  kestrova::Model seen = kestrova::modelSubset(sample, {er});
  const auto mine = part->next();
  ASSERT_TRUE(mine);
  EXPECT_EQ((*mine)["t"], "change") << mine->dump();
  EXPECT_EQ((*mine)["revision"], 2);
  EXPECT_EQ((*mine)["by"], owner.member.id);
  kestrova::applyRows(seen, (*mine)["rows"]);
  EXPECT_EQ(kestrova::text(*seen.elements.find(customer), "name"), "client");
  const auto bare = part->next();
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare, (json{{"t", "change"}, {"revision", 3}, {"rows", json::array()}}));
  const kestrova::Model server = ProjectFixture::modelOf(get(owner, "/projects/" + id + "/vpp").body);
  EXPECT_TRUE(seen == kestrova::modelSubset(server, {er}));
}

TEST_F(SharedStore, ThePeersOfAProcessThatIsGoneLeave) {
  const std::string id = sharedProject(true);
  serve();
  auto a = live(owner, id);
  ASSERT_TRUE(a->next("welcome"));
  // A process that wrote its peer and announced it, and then died: nobody holds its lock.
  const std::string dead = "00000000000000fe";
  const json peer = server::peerObject("cdead-1", other.member.id, other.member.name);
  {
    // The process's own threads use its connection too.
    auto lock = app->db().lock();
    app->db().prepare("INSERT INTO live_presence (peer_id, project_id, process, peer) VALUES (?, ?, ?, ?)")
        .bind(1, "cdead-1").bind(2, id).bind(3, dead).bind(4, peer.dump()).run();
    app->db().notify(server::presenceAnnouncements, json{{"o", dead}, {"k", "join"}, {"p", id}, {"i", "cdead-1"}}.dump());
  }
  const auto join = a->next("join");
  ASSERT_TRUE(join);
  EXPECT_EQ(join->at("peer"), peer);
  // The processes that live hold their locks: only the dead one goes, on both processes.
  EXPECT_EQ(second->dropGonePresence(), 1u);
  const auto leave = a->next("leave");
  ASSERT_TRUE(leave);
  EXPECT_EQ(leave->at("id"), "cdead-1");
  EXPECT_EQ(app->dropGonePresence(), 0u);
  auto lock = app->db().lock();
  auto left = app->db().prepare("SELECT COUNT(*) FROM live_presence WHERE process = ?");
  left.bind(1, dead);
  ASSERT_TRUE(left.step());
  EXPECT_EQ(left.integer(0), 0);
}

namespace {

class SharedAssistant : public AiFixture {
public:
  void SetUp() override {
    if (!server::testOnPostgres()) GTEST_SKIP() << "the store is shared only on PostgreSQL";
    second = std::make_unique<server::App>(options, [this] { return now; });
    secondServed = std::make_unique<server::HttpServer>(*second, options);
    secondPort = secondServed->listen();
    secondServing = std::thread([this] { secondServed->run(); });
  }
  void TearDown() override {
    if (!secondServed) return;
    secondServed->stop();
    secondServing.join();
  }

  std::unique_ptr<server::App> second;
  std::unique_ptr<server::HttpServer> secondServed;
  std::thread secondServing;
  unsigned short secondPort = 0;
};

} // namespace

TEST_F(SharedAssistant, AJobStartedOnOneProcessIsFollowedOnTheOther) {
  const std::vector<std::string> pieces{"주문 테이블을 ", "만들었습니다 😀", " — Orders", "."};
  provider.script(ChatProviderDouble::streaming(pieces, 150));
  const std::string job = startJob(owner, "주문 테이블을 만들어 줘");
  // Every poll reaches the other process.
  const unsigned short first = port;
  port = secondPort;
  expectWhole(follow(owner, job), pieces);
  // There as here, the job is its member's alone.
  EXPECT_EQ(poll(other, job, 0, 0).code, "NOT_FOUND");
  port = first;
  EXPECT_EQ(poll(other, job, 0, 0).code, "NOT_FOUND");
}
