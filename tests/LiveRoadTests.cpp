// Live editing with the real server, the real client's live socket and the members' cores: every
// edit reaches every window as a change in revision order, presence goes to the others, a window
// that was away catches up, and a frame that does not open ends only its own socket.
#include "EndToEnd.h"
#include "LiveMember.h"

#include "KestrovaServer/LiveSocket.h"
#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Frame.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QWebSocket>

#include <algorithm>

using kestrova::Json;

namespace {

class LiveRoad : public EndToEnd {
protected:
  void SetUp() override {
    EndToEnd::SetUp();
    admin = signUpAdmin();
    projectId = await(admin->upload(sampleBytes(), QStringLiteral("shop.vpp"), std::nullopt)).projectId;
  }

  // Another window of the administrator: a session of its own.
  std::shared_ptr<KestrovaClient> window() {
    return await(KestrovaClient::signIn(server->base(), QString::fromLatin1(adminEmail),
                                        QString::fromLatin1(adminPassword), &network));
  }

  static bool welcomed(LiveMember& m, std::size_t count = 1) { return welcomedLive(m, count); }
  static bool allAt(const std::vector<LiveMember*>& members, long long revision) { return allLiveAt(members, revision); }

  std::shared_ptr<KestrovaClient> admin;
  QString projectId;
};

} // namespace

TEST_F(LiveRoad, ThreeWindowsStayInStepWithTheServer) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string diagram = erDiagram(sample);
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  const std::string product = elementNamed(sample, "DBTable", "product");
  const std::string email = elementNamed(sample, "DBColumn", "email");
  const std::string phone = elementNamed(sample, "DBColumn", "phone");
  const auto diagramOf = [&](const char* type) {
    for (const auto& [id, d] : sample.diagrams.rows())
      if (kestrova::text(d, "type") == type) return id;
    return std::string();
  };
  const std::string sequence = diagramOf("InteractionDiagram"), states = diagramOf("StateDiagram");
  const std::string fragment = elementNamed(sample, "CombinedFragment", "");
  const std::string invoice = elementNamed(sample, "Class", "Invoice");

  LiveMember a(admin, projectId, "ma"), b(window(), projectId, "mb"), c(window(), projectId, "mc");
  // One after the other, so that each knows who was there before it.
  a.connect();
  ASSERT_TRUE(welcomed(a));
  b.connect();
  ASSERT_TRUE(welcomed(b));
  c.connect();
  ASSERT_TRUE(welcomed(c));
  EXPECT_EQ(a.welcomes[0].at("revision"), 1);
  EXPECT_TRUE(a.welcomes[0].at("peers").empty());
  ASSERT_EQ(b.welcomes[0].at("peers").size(), 1u);
  EXPECT_EQ(c.welcomes[0].at("peers").size(), 2u);
  const Json peerA = b.welcomes[0].at("peers").at(0);
  EXPECT_EQ(peerA.at("name"), "관리자");
  EXPECT_EQ(peerA.at("memberId"), admin->session().member.memberId.toStdString());

  // Interleaved edits, some of them on the same table, one on what another just changed.
  a.editLive("move", {diagram, {shapeOf(sample, customer)}, {20, 0}});
  b.editLive("renameNode", {customer, "client"});
  c.editLive("resize", {diagram, shapeOf(sample, customer), {{"x", 60}, {"y", 40}, {"w", 260}, {"h", 150}}});
  a.editLive("updateColumn", {email, {{"name", "mail"}}});
  b.editLive("deleteColumn", {email});
  c.editLive("moveColumn", {phone, -1});
  // Other kinds of diagram: a fragment's operator and operands, a return message, a member, a
  // new state and a transition to it.
  b.editLive("setOperator", {fragment, "loop"});
  a.editLive("addOperand", {sequence, fragment});
  c.editLive("addReturnFor", {sequence, elementNamed(sample, "Message", "reserve()")});
  b.editLive("addAttribute", {invoice});
  a.editLive("addElement", {states, "state", {400, 200}});
  c.editLive("addConnector", {states, "transition", shapeOf(sample, elementNamed(sample, "State", "Shipped")),
                              shapeOf(sample, elementNamed(sample, "State", "Placed"))});
  a.editLive("addColumn", {product, {{"name", "weight"}, {"type", 27}, {"nullable", true}, {"primaryKey", false}}});
  c.editLive("addRelationship", {diagram, shapeOf(sample, customer), shapeOf(sample, product), "one-many"});
  ASSERT_TRUE(a.stepLive(false)); // a takes its column back after the others' edits
  const long long last = a.applied;
  EXPECT_EQ(last, 16);

  ASSERT_TRUE(allAt({&a, &b, &c}, last));
  // a applied its last revision from the answer; its echo may still be on the way.
  ASSERT_TRUE(waitUntil([&] {
    a.pump();
    return !a.changeRevisions.empty() && a.changeRevisions.back() >= last;
  }));
  const kestrova::Model onServer = a.serverModel();
  for (LiveMember* m : {&a, &b, &c}) {
    EXPECT_TRUE(m->session.model() == onServer) << m->clientId;
    // Every change came to every window, its own too, once and in revision order.
    std::vector<long long> expected;
    for (long long r = 2; r <= last; ++r) expected.push_back(r);
    EXPECT_EQ(m->changeRevisions, expected) << m->clientId;
  }
  EXPECT_TRUE(elementNamed(onServer, "DBColumn", "weight").empty());
  EXPECT_EQ(kestrova::text(*onServer.elements.find(customer), "name"), "client");
  EXPECT_EQ(kestrova::text(*onServer.elements.find(fragment), "operator"), "loop");
  EXPECT_EQ(onServer.elements.with("parent", fragment).size(), 3u);

  // Presence goes to the others, marked with the sender's peer id.
  a.socket->send({{"t", "presence"}, {"diagramId", diagram}, {"selection", {shapeOf(sample, customer)}},
                  {"editing", false}, {"cursor", {{"x", 10.5}, {"y", 20}}}});
  ASSERT_TRUE(waitUntil([&] {
    b.pump();
    c.pump();
    return !b.presences.empty() && !c.presences.empty();
  }));
  for (LiveMember* m : {&b, &c}) {
    const Json& p = m->presences.back();
    EXPECT_EQ(p.at("id"), peerA.at("id"));
    EXPECT_EQ(p.at("diagramId"), diagram);
    EXPECT_EQ(p.at("selection"), Json::array({shapeOf(sample, customer)}));
    EXPECT_EQ(p.at("cursor").at("x"), 10.5);
  }
  a.pump();
  EXPECT_TRUE(a.presences.empty()) << "a's own presence is not sent back to it";
}

TEST_F(LiveRoad, AWindowThatWasAwayCatchesUp) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string orders = elementNamed(sample, "DBTable", "orders");
  LiveMember a(admin, projectId, "ma"), c(window(), projectId, "mc");
  a.connect();
  c.connect();
  ASSERT_TRUE(welcomed(a) && welcomed(c));
  a.editLive("renameNode", {orders, "purchase"});
  ASSERT_TRUE(allAt({&c}, 2));

  c.disconnect();
  a.editLive("renameNode", {orders, "purchases"});
  a.editLive("addTable", {erDiagram(sample), {900, 900}});
  c.connect();
  ASSERT_TRUE(welcomed(c, 2));
  // The welcome tells where the project stands; what was missed comes from the changes since.
  EXPECT_EQ(c.welcomes.back().at("revision"), 4);
  c.catchUp();
  EXPECT_EQ(c.applied, 4);
  a.editLive("renameNode", {orders, "sales"});
  ASSERT_TRUE(allAt({&c}, 5));
  EXPECT_TRUE(c.session.model() == a.serverModel());
}

TEST_F(LiveRoad, RightsDecideWhoMayFollowAProject) {
  LiveMember a(admin, projectId, "ma");
  a.connect();
  ASSERT_TRUE(welcomed(a));
  // A member the project is not shared with is refused for good.
  const auto other = signUpMember(*admin, QStringLiteral("other@example.com"), QStringLiteral("다른 사람"));
  auto refused = LiveSocket::live(*other, projectId, QStringLiteral("mo"));
  std::atomic<int> refusedCode{0};
  refused->setOnClose([&](int code) { refusedCode = code; });
  refused->connect();
  ASSERT_TRUE(waitUntil([&] { return refusedCode != 0; }));
  EXPECT_EQ(refusedCode, 1008);

  // The owner moves the project to the trash: whoever followed it is told its rights changed.
  await(admin->trashProject(projectId));
  ASSERT_TRUE(waitUntil([&] { return !a.closeCodes().empty(); }));
  EXPECT_EQ(a.closeCodes(), std::vector<int>{4001});
}

TEST_F(LiveRoad, AFrameThatDoesNotOpenEndsOnlyItsOwnSocket) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string orders = elementNamed(sample, "DBTable", "orders");
  const auto second = window();
  const std::string key = admin->key().toStdString();
  const std::string otherKey = second->key().toStdString();
  const Json ping = {{"t", "ping"}};

  // Each case: frames a raw connection of the administrator's session sends after the welcome.
  struct Case {
    const char* what;
    std::vector<std::string> frames;
  };
  std::string flipped = Wire::sealFrame(key, "live", Wire::toServer, 0, ping);
  flipped[12] = flipped[12] == 'A' ? 'B' : 'A';
  const std::string first = Wire::sealFrame(key, "live", Wire::toServer, 0, ping);
  const Case cases[] = {
      {"tampered", {flipped}},
      {"replayed", {first, first}},
      {"reordered", {Wire::sealFrame(key, "live", Wire::toServer, 1, ping), first}},
      {"another session's key", {Wire::sealFrame(otherKey, "live", Wire::toServer, 0, ping)}},
      {"the server's direction", {Wire::sealFrame(key, "live", Wire::fromServer, 0, ping)}},
      {"not a frame", {"hello"}},
  };

  LiveMember watcher(second, projectId, "mw");
  watcher.connect();
  ASSERT_TRUE(welcomed(watcher));
  for (const Case& c : cases) {
    QWebSocket raw;
    QNetworkRequest request = *LiveSocket::requestFor(admin->session(), QStringLiteral("/api/live/") + projectId +
                                                                             QStringLiteral("?client=mr"));
    int texts = 0;
    QObject::connect(&raw, &QWebSocket::textMessageReceived, [&](const QString&) { ++texts; });
    bool gone = false;
    QObject::connect(&raw, &QWebSocket::disconnected, [&] { gone = true; });
    raw.open(request);
    ASSERT_TRUE(waitUntil([&] { return texts > 0; })) << c.what << ": no welcome";
    for (const std::string& f : c.frames) raw.sendTextMessage(QString::fromStdString(f));
    ASSERT_TRUE(waitUntil([&] { return gone; })) << c.what;
    EXPECT_EQ(raw.closeCode(), 4002) << c.what;
  }
  // The other window of the same member saw nothing of it and still follows every change.
  const long long before = watcher.applied;
  const auto editor = std::make_unique<LiveMember>(admin, projectId, "ma");
  editor->editLive("renameNode", {orders, "purchase"});
  ASSERT_TRUE(allAt({&watcher}, before + 1));
  EXPECT_TRUE(watcher.closeCodes().empty());
  EXPECT_TRUE(watcher.session.model() == editor->serverModel());
}

TEST_F(LiveRoad, NoticeChannelWelcomesWithTheUnreadCount) {
  auto socket = LiveSocket::notices(*admin);
  std::mutex mutex;
  std::vector<Json> messages;
  socket->setOnMessage([&](const Json& m) {
    std::lock_guard lock(mutex);
    messages.push_back(m);
  });
  socket->connect();
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard lock(mutex);
    return !messages.empty();
  }));
  EXPECT_EQ(messages[0], (Json{{"t", "welcome"}, {"unread", 0}}));

  const Json list = await(admin->call(QStringLiteral("GET"), QStringLiteral("/notices")));
  EXPECT_EQ(list.at("items"), Json::array());
  EXPECT_EQ(list.at("unread"), 0);
  EXPECT_EQ(list.at("mail"), true);
  const Json mail = await(admin->call(QStringLiteral("PUT"), QStringLiteral("/notices/settings"), Json{{"mail", false}}));
  EXPECT_EQ(mail.at("mail"), false);
  EXPECT_EQ(await(admin->call(QStringLiteral("GET"), QStringLiteral("/notices"))).at("mail"), false);
  socket->close();
}
