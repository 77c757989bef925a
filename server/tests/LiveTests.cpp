// The live channel over real sockets on a loopback port: who may open one, what goes out and in
// what order, frames that do not open, withdrawn rights, limits, a slow reader, stop and TLS.
#include "LiveFixture.h"

#include "ModelSubset.h"
#include "Presence.h"
#include "Rows.h"
#include "SocketGate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <regex>

using namespace server;
using kestrova::Json;
using http_verb = boost::beast::http::verb;

namespace {

// The one presence message the tests send. Without its "t" it is what presenceFields must give
// back unchanged, and with the sender's peer id added it is what the other sockets must receive.
const Json presence = {{"t", "presence"},
                       {"diagramId", "d1"},
                       {"selection", {"s1", "s2"}},
                       {"cursor", {{"x", 1.5}, {"y", -2}}},
                       {"editing", false}};

// A self-signed certificate and its key for 127.0.0.1, written as PEM files.
void writeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
  EVP_PKEY* pkey = EVP_EC_gen("P-256");
  X509* x = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  // Valid from an hour before now until a day after, so a handshake right after the files are
  // written falls well inside the period.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, pkey);
  // The name stays owned by the certificate: the entry added through this pointer lands in x
  // itself, and X509_free releases it with the rest.
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name and the signature below is by the certificate's own key,
  // so this one file can serve both as the server's certificate and as the root the TLS client
  // verifies against.
  X509_set_issuer_name(x, name);
  // Signing comes after the fields are set, because the signature covers them; a field changed
  // later would no longer match it.
  X509_sign(x, pkey, EVP_sha256());
  FILE* f = std::fopen(cert.c_str(), "w");
  PEM_write_X509(f, x);
  std::fclose(f);
  f = std::fopen(key.c_str(), "w");
  // No cipher and no passphrase: the key file is plain PEM and can be loaded without a prompt.
  PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(x);
  EVP_PKEY_free(pkey);
}

} // namespace

// Two tables: request targets against the channel and project id read from them, and Cookie
// headers against the session token found in them.
TEST(SocketGate, PathsAndCookies) {
  struct PathCase {
    const char* target;
    // Without a value the target is no socket path: an empty project id, a second path segment, a
    // broken percent escape, or a longer word that merely starts like a channel. The notice
    // channel has an empty project id, and the query is not part of either value.
    std::optional<std::pair<std::string, std::string>> want; // channel, project id
  } paths[] = {
      {"/api/live/p1?client=m1", std::pair{"live", "p1"}},
      {"/api/live/a%20b", std::pair{"live", "a b"}},
      {"/api/notices?lang=ko", std::pair{"notice", ""}},
      {"/api/notices", std::pair{"notice", ""}},
      {"/api/live/", std::nullopt},
      {"/api/live/a/b", std::nullopt},
      {"/api/live/%zz", std::nullopt},
      {"/api/v1/live/p1", std::nullopt},
      {"/api/noticesx", std::nullopt},
  };
  for (const auto& c : paths) {
    const auto got = socketPath(c.target);
    // Fatal on a mismatch, so that *c.want below is read only when both sides hold a value.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.target;
    if (got) EXPECT_EQ(std::pair(got->channel, got->projectId), *c.want) << c.target;
  }
  // The cookie's name must match whole, blanks around name and value are dropped, the first of two
  // equal names wins ("x", not "y"), and a header without the cookie gives an empty token.
  const std::pair<const char*, const char*> cookies[] = {
      {"kv_session=abc", "abc"}, {"a=1; kv_session=abc; b=2", "abc"}, {" kv_session = abc ", "abc"},
      {"kv_sessionx=abc", ""},  {"", ""},                            {"a=1;kv_session=x;kv_session=y", "x"},
  };
  for (const auto& [header, token] : cookies) EXPECT_EQ(sessionCookie(header), token) << header;
}

// Each message is either normalised to all four fields, with defaults for the missing ones, or
// refused whole: one bad field gives no value at all rather than a partly filled one.
TEST(Presence, FieldsAreCheckedAndDefaulted) {
  const Json defaults = {{"diagramId", nullptr}, {"selection", Json::array()}, {"cursor", nullptr}, {"editing", false}};
  Json most = Json::array();
  // The selection's limit from both sides: s0 to s199, 200 entries, pass; the same list with s200
  // added, 201 entries, is refused.
  for (int i = 0; i < 200; ++i) most.push_back("s" + std::to_string(i));
  Json tooMany = most;
  tooMany.push_back("s200");
  struct Case {
    Json message;
    // The fields as they go to the peers, without "t"; no value where the message must be refused.
    std::optional<Json> want;
  } cases[] = {
      {{{"t", "presence"}}, defaults},
      {presence, without(presence, "t")},
      {{{"selection", most}}, Json{{"diagramId", nullptr}, {"selection", most}, {"cursor", nullptr}, {"editing", false}}},
      {{{"cursor", nullptr}, {"diagramId", nullptr}}, defaults},
      {{{"selection", tooMany}}, std::nullopt},
      {{{"selection", {"s1", 2}}}, std::nullopt},
      {{{"selection", "s1"}}, std::nullopt},
      {{{"cursor", {{"x", 1}}}}, std::nullopt},
      {{{"cursor", {{"x", "1"}, {"y", 2}}}}, std::nullopt},
      {{{"cursor", {1, 2}}}, std::nullopt},
      {{{"diagramId", 5}}, std::nullopt},
      {{{"editing", "yes"}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(presenceFields(c.message), c.want) << c.message.dump();

  // The colour is a '#' and six upper-case hex digits, and depends on the member id alone, which
  // lets two windows of one member show the same colour.
  EXPECT_TRUE(std::regex_match(memberColor("m1"), std::regex("#[0-9A-F]{6}")));
  EXPECT_EQ(memberColor("m1"), memberColor("m1"));
}

// Follows one project through its sockets: a joins alone, b joins and shows presence, c joins
// later and must be told what it missed, then b goes. The peer entries taken from the first
// messages are the expected values for the later ones.
TEST_F(LiveFixture, WelcomeJoinPresenceAndLeave) {
  serve();
  const std::string id = sharedProject(false);
  auto a = live(owner, id);
  // Read without naming a type, so that anything sent ahead of the welcome would fail the
  // comparison below.
  const auto welcome = a->next();
  ASSERT_TRUE(welcome);
  EXPECT_EQ(*welcome, (Json{{"t", "welcome"}, {"peers", Json::array()}, {"revision", 1}}));

  auto b = live(other, id);
  const auto bWelcome = b->next("welcome");
  ASSERT_TRUE(bWelcome);
  ASSERT_EQ((*bWelcome)["peers"].size(), 1u);
  const Json aPeer = (*bWelcome)["peers"][0];
  EXPECT_EQ(aPeer["memberId"], owner.member.id);
  EXPECT_EQ(aPeer["name"], "Owner");
  EXPECT_EQ(aPeer["color"], memberColor(owner.member.id));
  // With the keys that identify the peer taken away, what is left must be exactly the defaults,
  // since a has shown no presence yet.
  EXPECT_EQ(without(without(without(without(aPeer, "id"), "memberId"), "name"), "color"),
            (Json{{"diagramId", nullptr}, {"selection", Json::array()}, {"cursor", nullptr}, {"editing", false}}));
  const auto join = a->next();
  ASSERT_TRUE(join);
  EXPECT_EQ((*join)["t"], "join");
  const Json bPeer = (*join)["peer"];
  EXPECT_EQ(bPeer["memberId"], other.member.id);
  EXPECT_EQ(bPeer["name"], "Other");
  EXPECT_NE(bPeer["id"], aPeer["id"]);

  // Pings and presence that does not pass are not relayed; the next presence is.
  b->send({{"t", "ping"}});
  // The cursor's x is a string, so presenceFields refuses the message. The socket must survive
  // that: the valid presence sent after it on the same socket still has to arrive.
  b->send({{"t", "presence"}, {"cursor", {{"x", "far"}, {"y", 0}}}});
  b->send({{"t", "somethingElse"}});
  b->send(presence);
  // Read without a type on purpose: had the ping, the bad cursor or the unknown message been
  // relayed, it would come first here and differ from what is wanted.
  const auto relayed = a->next();
  ASSERT_TRUE(relayed);
  Json want = presence;
  // A relayed presence is the message as sent plus the peer id of the socket it came from, which
  // is the id the join announced.
  want["id"] = bPeer["id"];
  EXPECT_EQ(*relayed, want);

  // A newcomer sees both, with the presence they have shown; a second window of the same member
  // is a peer of its own with the member's colour.
  auto c = live(owner, id);
  const auto cWelcome = c->next("welcome");
  ASSERT_TRUE(cWelcome);
  ASSERT_EQ((*cWelcome)["peers"].size(), 2u);
  // Peers are listed in the order they joined: a first and still as b saw it, then b.
  EXPECT_EQ((*cWelcome)["peers"][0], aPeer);
  Json bNow = bPeer;
  // b's entry as the join announced it, with the four presence fields replaced by those b has
  // shown since.
  for (const char* key : {"diagramId", "selection", "cursor", "editing"}) bNow[key] = presence[key];
  EXPECT_EQ((*cWelcome)["peers"][1], bNow);
  const auto cJoin = a->next("join");
  ASSERT_TRUE(cJoin);
  EXPECT_EQ((*cJoin)["peer"]["color"], aPeer["color"]);

  // Letting the client go ends its connection; both sockets that remain must hear of it, and the
  // message carries nothing but the peer's id.
  b.reset();
  for (WsClient* s : {a.get(), c.get()}) {
    const auto leave = s->next("leave");
    ASSERT_TRUE(leave);
    EXPECT_EQ(*leave, (Json{{"t", "leave"}, {"id", bPeer["id"]}}));
  }
}

// Two threads race their edits, then one editor renames, undoes and redoes. What each socket was
// sent is compared, revision by revision, with the catch-up list, so a lost, doubled or swapped
// change shows at its place.
TEST_F(LiveFixture, ChangesReachEverySocketInRevisionOrder) {
  serve();
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = sharedProject(true);
  std::vector<std::unique_ptr<WsClient>> sockets;
  sockets.push_back(live(owner, id));
  sockets.push_back(live(owner, id));
  sockets.push_back(live(other, id));
  // Waiting for the welcomes puts all three sockets in the project at revision 1, before the first
  // edit; one that joined later would miss revision 2 and fail the count below.
  for (auto& s : sockets) ASSERT_TRUE(s->next("welcome"));

  // Two members edit at once; then undo and redo steps.
  const std::string diagram = erDiagram(sample);
  const std::string shape = shapeOf(sample, elementNamed(sample, "DBTable", "customer"));
  constexpr int perMember = 10;
  std::vector<std::thread> editors;
  for (const Caller* who : {&owner, &other}) {
    editors.emplace_back([&, who] {
      // Each thread has a session of its own, opened from the sample, and nothing in the loop
      // feeds it the other member's changes. The server must still accept all the moves and put
      // them in one order.
      kestrova::Session s;
      kestrova::NativeSqlDb db(kestrova::projectBytes(sample));
      s.open(db, "shop.vpp");
      for (int i = 0; i < perMember; ++i) {
        // Not an ASSERT: in a thread's lambda that would return from the lambda alone and let the
        // test go on.
        EXPECT_TRUE(send(*who, http_verb::post, "/projects/" + id + "/ops",
                         s.opBody("move", {diagram, {shape}, {1, 0}}, who->member.id))
                        .ok());
      }
    });
  }
  for (auto& t : editors) t.join();
  // Started after both threads have ended, so that its three steps are certain to be the last
  // three revisions.
  Editor e(*this, other, id, "me");
  ASSERT_TRUE(e.edit("renameNode", {elementNamed(sample, "DBTable", "customer"), "client"}).ok());
  ASSERT_TRUE(e.step(false).ok());
  ASSERT_TRUE(e.step(true).ok());
  // The upload is revision 1, the moves add 2 * 10, and rename, undo and redo add 3: the last
  // revision is 24.
  constexpr int last = 1 + 2 * perMember + 3;

  // Each socket, the editors' own included, gets every revision once, in order, as the catch-up
  // lists it.
  const Json items = get(owner, "/projects/" + id + "/changes?since=1").data["items"];
  // The catch-up after revision 1 holds revisions 2 to 24, 23 items, so revision r stands at index
  // r - 2.
  ASSERT_EQ(items.size(), std::size_t(last - 1));
  for (auto& s : sockets) {
    for (int revision = 2; revision <= last; ++revision) {
      const auto change = s->next("change");
      ASSERT_TRUE(change);
      EXPECT_EQ((*change)["revision"], revision);
      // The pushed change and the catch-up's item are the same but for the message type, so a
      // client can apply either in the same way.
      EXPECT_EQ(without(*change, "t"), items[std::size_t(revision - 2)]);
    }
  }
  // Index 24 - 3 = 21 is revision 23, the undo, between the rename (22) and the redo (24). An undo
  // step is credited like an edit, with client, name and member.
  const Json& undo = items[std::size_t(last - 3)];
  EXPECT_EQ(undo["client"], "me");
  EXPECT_EQ(undo["name"], "Other");
  EXPECT_EQ(undo["by"], other.member.id);
  EXPECT_TRUE(undo["rows"].is_array());

  // A newcomer's welcome names the revision it starts from.
  auto late = live(other, id);
  const auto welcome = late->next("welcome");
  ASSERT_TRUE(welcome);
  EXPECT_EQ((*welcome)["revision"], last);
}

// Each case is refused for another reason but must look the same to the client: an upgrade that
// succeeds, no message, then close code 1008.
TEST_F(LiveFixture, RefusedUpgradesCloseWithPolicyViolation) {
  serve();
  const std::string id = sharedProject(false);
  const std::string own = upload(owner, kestrova::sampleProject());
  const std::string trashed = upload(owner, kestrova::sampleProject());
  ASSERT_TRUE(post(owner, "/projects/" + trashed + "/trash", Json::object()).ok());
  // A second sign-in of the owner. Its session is revoked in place of the first, which the other
  // cases go on using.
  const Caller gone = signIn("owner@example.com", "Owner");
  app->sessions().revoke(Sessions::idOf(gone.token));

  struct Case {
    const char* what;
    const Caller& who;
    std::string project; // empty: the notice channel
    // Left empty, the fixture fills in the caller's own token; the cases with a cookie of their
    // own replace it.
    std::string cookie;
  } cases[] = {
      {"no session cookie", owner, id, "theme=dark"},
      {"unknown token", owner, id, "kv_session=nonsense"},
      {"revoked session", gone, id, ""},
      {"not shared", other, own, ""},
      {"in the trash", owner, trashed, ""},
      {"no such project", owner, "p404", ""},
      {"notices without a session", owner, "", "kv_session=nonsense"},
  };
  for (const Case& c : cases) {
    WsOptions o;
    o.cookie = c.cookie;
    auto s = c.project.empty() ? notices(c.who, o) : live(c.who, c.project, o);
    // The refusal comes after the upgrade, as a close code. This differs from the limit on
    // sockets, which answers with an HTTP status instead of upgrading.
    EXPECT_TRUE(s->upgraded) << c.what;
    EXPECT_EQ(s->closed(), 1008) << c.what;
    // Nothing may have been sent before the close, not even a welcome, which would give away the
    // peers and the revision.
    EXPECT_EQ(s->waiting(), 0u) << c.what;
  }
  // None of the refused sockets was left in the hub.
  EXPECT_EQ(app->hub().open(), 0u);

  // Without the upgrade, the socket paths are no REST routes.
  server::HttpRequest plain{http_verb::get, "/api/live/" + id, 11};
  EXPECT_EQ(app->handle(plain).result_int(), 404);
}

// A member who sees one diagram follows that diagram: each revision comes, with only what it did
// to the diagram's part of the model, and nothing of who did what elsewhere; the catch-up keeps
// the same bounds.
TEST_F(LiveFixture, APartsSocketGetsOnlyWhatEachChangeDoesToItsDiagram) {
  serve();
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  const std::string er = erDiagram(sample);
  app->projects().share(id, {other.member.id, er, true, false, false, false, false, now});
  std::string states;
  // The id of the sample's state diagram, which lies outside the share and is where the second
  // edit goes.
  for (const auto& [d, row] : sample.diagrams.rows())
    if (kestrova::text(row, "type") == "StateDiagram") states = d;
  auto part = live(other, id);
  ASSERT_TRUE(part->next("welcome"));
  Editor e(*this, owner, id, "mo");
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  ASSERT_TRUE(e.edit("renameNode", {customer, "client"}).ok());          // r2: on the diagram
  ASSERT_TRUE(e.edit("addElement", {states, "state", {400, 200}}).ok()); // r3: elsewhere

  // Begins as the part the member may read and is changed by pushed rows alone. That it equals the
  // same part of the server's model at the end shows the pushes are enough to keep a client in
  // step.
  kestrova::Model seen = kestrova::modelSubset(sample, {er});
  const auto mine = part->next("change");
  ASSERT_TRUE(mine);
  EXPECT_EQ((*mine)["revision"], 2);
  EXPECT_EQ((*mine)["by"], owner.member.id);
  kestrova::applyRows(seen, (*mine)["rows"]);
  EXPECT_EQ(kestrova::text(*seen.elements.find(customer), "name"), "client");
  const auto elsewhere = part->next("change");
  ASSERT_TRUE(elsewhere);
  // Compared whole: the revision still comes, so the numbers the client sees have no gap, but with
  // no rows and without the author, client or label.
  EXPECT_EQ(*elsewhere, (Json{{"t", "change"}, {"revision", 3}, {"rows", Json::array()}}));
  const kestrova::Model server = ProjectFixture::modelOf(get(owner, "/projects/" + id + "/vpp").body);
  EXPECT_TRUE(seen == kestrova::modelSubset(server, {er}));

  // Catching up: revisions that left the diagram alone come bare; one that touched it asks for a
  // new read of the part.
  const Json bare = get(other, "/projects/" + id + "/changes?since=2").data;
  // After revision 2 only revision 3 is missing, and that one left the diagram alone. Asked from
  // revision 1, the rename in revision 2 is included, and the answer is to reload.
  EXPECT_EQ(bare, (Json{{"reload", false}, {"revision", 3}, {"items", {{{"revision", 3}, {"rows", Json::array()}}}}}));
  EXPECT_EQ(get(other, "/projects/" + id + "/changes?since=1").data["reload"], true);
}

// For each kind of bad frame a new victim joins, sends it and must be closed with 4002. An edit
// after each case then shows that the watcher and a second socket of the victim's session still
// get their changes.
TEST_F(LiveFixture, UnreadableFramesCloseOnlyTheirSocket) {
  serve();
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = sharedProject(false);
  auto watcher = live(owner, id);
  auto sibling = live(other, id); // the same session as the victims, on a connection of its own
  ASSERT_TRUE(watcher->next("welcome"));
  ASSERT_TRUE(sibling->next("welcome"));
  Editor editor(*this, owner, id, "mo");
  const std::string diagram = erDiagram(sample);
  const std::string shape = shapeOf(sample, elementNamed(sample, "DBTable", "customer"));

  struct Case {
    const char* what;
    // Makes the frames from the victim itself, because they are sealed with its key; the number
    // given to seal is the frame's place in the sequence, from 0.
    std::function<std::vector<std::string>(WsClient&)> frames;
    // Set where the first frame is still good: in the replay the first frame 0 opens and is
    // relayed, and the second frame 0 closes the socket.
    bool firstRelayed = false;
  } cases[] = {
      {"tampered",
       [](WsClient& v) {
         std::string f = v.seal(presence, 0);
         // Picks whichever of the two letters is not there already, so the frame is certain to
         // differ from the sealed one.
         f[20] = f[20] == 'A' ? 'B' : 'A';
         return std::vector{f};
       }},
      {"replayed", [](WsClient& v) { return std::vector{v.seal(presence, 0), v.seal(presence, 0)}; }, true},
      {"reordered", [](WsClient& v) { return std::vector{v.seal(presence, 1), v.seal(presence, 0)}; }},
      {"another session's key", [this](WsClient& v) { return std::vector{v.seal(presence, 0, owner.key)}; }},
      {"not an object", [](WsClient& v) { return std::vector{v.seal(Json::array({1, 2}), 0)}; }},
      {"not a frame", [](WsClient&) { return std::vector<std::string>{"hello"}; }},
  };
  for (const Case& c : cases) {
    auto victim = live(other, id);
    ASSERT_TRUE(victim->next("welcome")) << c.what;
    for (std::string& f : c.frames(*victim)) victim->sendText(std::move(f));
    EXPECT_EQ(victim->closed(), 4002) << c.what;
    if (c.firstRelayed) {
      const auto relayed = watcher->next("presence");
      ASSERT_TRUE(relayed) << c.what;
      EXPECT_EQ((*relayed)["selection"], presence["selection"]) << c.what;
    }
    // The other sockets of the project go on as before.
    const Reply r = editor.edit("move", {diagram, {shape}, {1, 0}});
    ASSERT_TRUE(r.ok()) << c.what;
    for (WsClient* s : {watcher.get(), sibling.get()}) {
      const auto change = s->next("change");
      ASSERT_TRUE(change) << c.what;
      EXPECT_EQ((*change)["revision"], r.data["revision"]) << c.what;
    }
  }
}

TEST_F(LiveFixture, WithdrawnRightsCloseWith4001) {
  serve();
  // Once by moving the project to the trash, once by deleting it; both must close its sockets in
  // the same way.
  for (const bool remove : {false, true}) {
    const std::string id = sharedProject(true);
    // A second project with the same two members, to show that the close follows the project and
    // not the member.
    const std::string kept = sharedProject(true);
    auto mine = live(owner, id);
    auto theirs = live(other, id);
    auto elsewhere = live(other, kept);
    auto bell = notices(other);
    for (WsClient* s : {mine.get(), theirs.get(), elsewhere.get()}) ASSERT_TRUE(s->next("welcome"));
    ASSERT_TRUE(bell->next("welcome"));

    const Reply r = remove ? send(owner, http_verb::delete_, "/projects/" + id) : post(owner, "/projects/" + id + "/trash", Json::object());
    ASSERT_TRUE(r.ok()) << r.code;
    // The owner's own socket is closed as well, although the owner is the one who asked.
    EXPECT_EQ(mine->closed(), 4001) << remove;
    EXPECT_EQ(theirs->closed(), 4001) << remove;

    // Sockets of other projects and the notice channel stay.
    Editor e(*this, owner, kept, "mo");
    const kestrova::Model sample = kestrova::sampleProject();
    ASSERT_TRUE(e.edit("renameNode", {elementNamed(sample, "DBTable", "customer"), "client"}).ok());
    const auto change = elsewhere->next("change");
    ASSERT_TRUE(change);
    // The upload was revision 1, so this rename is revision 2 of the project that was kept.
    EXPECT_EQ((*change)["revision"], 2);
    // Posted after the closes, so its arrival proves that the member's notice socket outlived
    // them.
    app->notices().post(other.member.id, {"still here", std::nullopt});
    ASSERT_TRUE(bell->next("notice"));
  }
}

TEST_F(LiveFixture, SocketsPerMemberAreLimited) {
  // Options are set before start(), so that the server under test runs with them.
  options.socketsPerMember = 2;
  start();
  serve();
  const std::string id = sharedProject(false);
  auto first = live(owner, id);
  auto bell = notices(owner);
  // A project socket and a notice socket count together: these two fill the owner's places.
  ASSERT_TRUE(first->upgraded && bell->upgraded);
  auto third = live(owner, id);
  EXPECT_FALSE(third->upgraded);
  // Refused before the upgrade, with HTTP 429, so there is no socket and no close code to read.
  EXPECT_EQ(third->status, 429);
  auto theirs = live(other, id); // another member's places are their own
  EXPECT_TRUE(theirs->upgraded);

  // A socket let go and another opened at once: the server may not have seen the first end yet
  // when the second comes, and lets the second wait for its place.
  first.reset();
  auto again = live(owner, id);
  EXPECT_TRUE(again->upgraded);
  EXPECT_TRUE(again->next("welcome"));
}

// One reader keeps up while the other reads nothing. The slow one must be cut off once its queue
// is full, after an unbroken run of the first changes, without holding up the fast one.
TEST_F(LiveFixture, SlowReaderIsClosedAndItsQueueStaysBounded) {
  options.socketQueueBytes = 256 * 1024;
  start();
  serve();
  const std::string id = sharedProject(false);
  auto fast = live(owner, id);
  WsOptions slowly;
  slowly.paused = true;
  // A small receive buffer leaves little room on the client's side, so the backlog soon reaches
  // the server's own queue.
  slowly.receiveBuffer = 4096;
  auto slow = live(other, id, slowly);
  ASSERT_TRUE(fast->next("welcome"));
  // A paused client cannot be asked for its welcome, so the hub's count tells when it has joined;
  // changes published earlier would not be meant for it.
  ASSERT_TRUE(eventually([&] { return app->hub().openOn(id) == 2; })); // the slow one has joined

  // Far more than the queue and the connection's buffers together hold, at the pace of the
  // reader that keeps up.
  constexpr int count = 200;
  // 200 changes of 64 KiB come to 12.5 MiB, against a queue of 256 KiB, which has room for about
  // four.
  const std::string filler(64 * 1024, 'x');
  for (int revision = 2; revision < 2 + count; ++revision) {
    app->hub().publishChange(id, {{"revision", revision}, {"rows", Json::array()}, {"label", filler}});
    // Reading each change before the next is published keeps the fast reader's queue short, so
    // that the limit strikes the slow one alone.
    const auto change = fast->next("change");
    ASSERT_TRUE(change);
    ASSERT_EQ((*change)["revision"], revision);
  }

  slow->resume();
  ASSERT_TRUE(slow->next("welcome"));
  int received = 0;
  while (const auto change = slow->next("change")) {
    // What did get through must be the first changes without a gap: 2, 3, 4 and so on. Changes are
    // lost by the close, not left out of the middle.
    ASSERT_EQ((*change)["revision"], 2 + received);
    ++received;
  }
  EXPECT_EQ(slow->closed(), 1013);
  EXPECT_LT(received, count / 2); // the rest was dropped, not held
  EXPECT_TRUE(eventually([&] { return app->hub().openOn(id) == 1; }));
}

TEST_F(LiveFixture, EndedSessionsAndSilentSocketsAreDropped) {
  options.socketIdleMs = 300;
  start();
  serve();
  const std::string id = sharedProject(false);
  // A second session of the owner, so that logging it out leaves the session behind the other
  // sockets alone.
  const Caller leaving = signIn("owner@example.com", "Owner");
  auto ended = live(leaving, id);
  auto bell = notices(leaving);
  auto kept = live(owner, id);
  ASSERT_TRUE(ended->next("welcome") && bell->next("welcome") && kept->next("welcome"));
  ASSERT_TRUE(send(leaving, http_verb::post, "/auth/logout").ok());
  // Run by hand, so that the test does not depend on when the server would do it. Both kinds of
  // socket of the ended session must go.
  app->sweepSockets();
  EXPECT_EQ(ended->closed(), 1008);
  EXPECT_EQ(bell->closed(), 1008);

  // The one that stays but says nothing is dropped after the idle limit; pings keep another.
  auto pinging = live(owner, id);
  ASSERT_TRUE(pinging->next("welcome"));
  // 15 pings 100 ms apart take at least 1.5 s, five times the idle limit of 300 ms, while each gap
  // stays well below it.
  for (int i = 0; i < 15; ++i) {
    pinging->send({{"t", "ping"}});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // 1006 is not sent by a peer: it stands for a connection that ended without a close frame, so a
  // silent socket is dropped, not told.
  EXPECT_EQ(kept->closed(), 1006);
  // The one left is the socket that kept pinging.
  EXPECT_EQ(app->hub().openOn(id), 1u);
}

TEST_F(LiveFixture, GracefulStopSaysGoingAway) {
  serve();
  const std::string id = sharedProject(false);
  auto s = live(owner, id);
  auto bell = notices(other);
  ASSERT_TRUE(s->next("welcome"));
  ASSERT_TRUE(bell->next("welcome"));
  // Both kinds of socket must be told 1001, going away, which a client can tell apart from a
  // refusal or withdrawn rights.
  halt();
  EXPECT_EQ(s->closed(), 1001);
  EXPECT_EQ(bell->closed(), 1001);
}

TEST_F(LiveFixture, LiveChannelOverTls) {
  options.tlsCert = dir / "cert.pem";
  options.tlsKey = dir / "key.pem";
  // The files have to exist before start(), which brings the server up with them.
  writeCertificate(*options.tlsCert, *options.tlsKey);
  start();
  serve();
  const std::string id = sharedProject(false);
  boost::asio::ssl::context tls(boost::asio::ssl::context::tls_client);
  // The self-signed certificate is its own root. With verify_peer and no root loaded that covers
  // it, the handshake would fail.
  tls.load_verify_file(options.tlsCert->string());
  tls.set_verify_mode(boost::asio::ssl::verify_peer);
  WsOptions o;
  o.cookie = "kv_session=" + other.token;
  o.tls = &tls;
  TlsWsClient s(port, "/api/live/" + id + "?client=c2", other.key, "live", o);
  ASSERT_TRUE(s.upgraded);
  const auto welcome = s.next();
  ASSERT_TRUE(welcome);
  EXPECT_EQ((*welcome)["t"], "welcome");
  Editor e(*this, owner, id, "mo");
  const kestrova::Model sample = kestrova::sampleProject();
  ASSERT_TRUE(e.edit("renameNode", {elementNamed(sample, "DBTable", "customer"), "client"}).ok());
  const auto change = s.next("change");
  ASSERT_TRUE(change);
  EXPECT_EQ((*change)["client"], "mo");
  // Frames from the client open too: the socket stays and gets the next change.
  s.send({{"t", "ping"}});
  s.send(presence);
  ASSERT_TRUE(e.edit("renameNode", {elementNamed(sample, "DBTable", "customer"), "customer"}).ok());
  const auto next = s.next("change");
  ASSERT_TRUE(next);
  // Revision 2 was the rename to "client"; this is the rename back, made after the client's own
  // two frames.
  EXPECT_EQ((*next)["revision"], 3);
}
