// Several server processes on one PostgreSQL database behind one address: two real
// kestrova-server processes share a fresh database of the throwaway PostgreSQL
// (tests/sql/start-databases.sh), and haproxy from Debian balances every request and socket
// between them. Members whose sockets are on different processes see each other's edits live,
// and a process killed in the middle of the edits loses no answered edit while the other goes on.
#include "EndToEnd.h"
#include "LiveMember.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

#include <set>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <signal.h>
#include <cstdlib>
#include <thread>

using kestrova::Json;

namespace {

constexpr const char* haproxyBinary = "/usr/sbin/haproxy";

int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

class ServerFarm : public ::testing::Test {
protected:
  void SetUp() override {
    const char* pgPort = std::getenv("KESTROVA_TEST_PG_PORT");
    if (!pgPort) GTEST_SKIP() << "KESTROVA_TEST_PG_PORT is not set: start the servers with tests/sql/start-databases.sh";
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(haproxyBinary))) << "haproxy is missing: scripts/setup installs it";
    ASSERT_TRUE(dir.isValid());
    const QString database = QStringLiteral("farm_") + QUuid::createUuid().toString(QUuid::Id128);
    QProcess psql;
    psql.start(QStringLiteral("psql"), {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                        QString::fromLatin1(pgPort), QStringLiteral("-U"), QStringLiteral("kestrova"),
                                        QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-q"),
                                        QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                                        QStringLiteral("CREATE DATABASE ") + database});
    ASSERT_TRUE(psql.waitForFinished(30000) && psql.exitCode() == 0) << psql.readAllStandardError().toStdString();
    store = QStringLiteral("postgresql://kestrova@127.0.0.1:%1/%2").arg(QString::fromLatin1(pgPort), database);
    // One data folder for both: the same master key and signing key, as an installation copies
    // its conf folder to every machine. The first start makes them; the second reads them.
    for (int i = 0; i < 2; ++i) {
      // Reads of live databases may reach the farm's own PostgreSQL.
      processes.push_back(std::make_unique<ServerProcess>(
          dir.path(), QStringList{QStringLiteral("--store"), store, QStringLiteral("--db-fetch-allow"), QStringLiteral("127.0.0.1")}));
      ASSERT_TRUE(processes.back()->start()) << processes.back()->output().toStdString();
    }
    startBalancer();
  }

  void TearDown() override {
    if (balancer.state() != QProcess::NotRunning) {
      balancer.terminate();
      if (!balancer.waitForFinished(10000)) {
        balancer.kill();
        balancer.waitForFinished();
      }
    }
  }

  // Round robin, request by request and socket by socket; a process that does not answer its
  // health check is out within a fraction of a second, and a request it refused goes to the other.
  void startBalancer() {
    port = freePort();
    const QString config = dir.path() + QStringLiteral("/haproxy.cfg");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString text = QStringLiteral(
                       "global\n  maxconn 512\n"
                       "defaults\n  mode http\n  timeout connect 2s\n  timeout client 60s\n  timeout server 60s\n"
                       "  timeout tunnel 120s\n  retries 3\n  option redispatch 1\n  retry-on conn-failure empty-response\n"
                       "frontend farm\n  bind 127.0.0.1:%1\n  default_backend servers\n"
                       "backend servers\n  balance roundrobin\n  option httpchk GET /api/v1/health\n")
                       .arg(port);
    for (std::size_t i = 0; i < processes.size(); ++i) {
      text += QStringLiteral("  server s%1 127.0.0.1:%2 check inter 100 fall 1 rise 1\n").arg(i).arg(processes[i]->port());
    }
    file.write(text.toUtf8());
    file.close();
    balancer.setProcessChannelMode(QProcess::MergedChannels);
    balancer.start(QString::fromLatin1(haproxyBinary), {QStringLiteral("-db"), QStringLiteral("-f"), config});
    ASSERT_TRUE(balancer.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] {
      QTcpSocket probe;
      probe.connectToHost(QHostAddress::LocalHost, quint16(port));
      return probe.waitForConnected(200);
    })) << balancer.readAll().toStdString();
  }

  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

  std::shared_ptr<KestrovaClient> signUpAdmin() {
    const ServerProcess& any = *processes.front();
    const auto sent = await(KestrovaClient::signupCode(base(), any.startCode(), QStringLiteral("admin@example.com"), &network));
    return await(KestrovaClient::signUp(base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                        any.lastNumber(), QStringLiteral("관리자"), QStringLiteral("first admin password"),
                                        &network));
  }

  std::shared_ptr<KestrovaClient> signUpMember(const KestrovaClient& admin, const QString& email, const QString& name) {
    const ServerProcess& any = *processes.front();
    const auto invite = await(admin.call(QStringLiteral("POST"), QStringLiteral("/admin/invites"),
                                         nlohmann::json{{"email", email.toStdString()}}));
    const auto sent = await(KestrovaClient::signupCode(
        base(), QString::fromStdString(invite.at("code").get<std::string>()), email, &network));
    return await(KestrovaClient::signUp(base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                        any.lastNumber(), name, QStringLiteral("a member's password"), &network));
  }

  // The administrator's project, shared with a second member who may edit it.
  void twoMembersOnOneProject() {
    owner = signUpAdmin();
    bora = signUpMember(*owner, QStringLiteral("bora@example.com"), QStringLiteral("보라"));
    projectId = await(owner->upload(sampleBytes(), QStringLiteral("shop.vpp"), std::nullopt)).projectId;
    await(owner->call(QStringLiteral("PUT"), QStringLiteral("/projects/") + projectId + QStringLiteral("/shares"),
                      Json{{"email", "bora@example.com"}, {"diagramId", nullptr}, {"view", true}, {"edit", true},
                           {"saveOwner", true}, {"saveOwn", false}, {"print", false}}));
  }

  QTemporaryDir dir;
  QNetworkAccessManager network;
  QString store;
  std::vector<std::unique_ptr<ServerProcess>> processes;
  QProcess balancer;
  int port = 0;
  std::shared_ptr<KestrovaClient> owner, bora;
  QString projectId;
  // What the tests move: two tables of the sample project on its ER diagram.
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string diagram = erDiagram(sample);
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  const std::string product = elementNamed(sample, "DBTable", "product");
};

} // namespace

TEST_F(ServerFarm, MembersOnDifferentProcessesSeeEachOthersEditsLive) {
  twoMembersOnOneProject();

  // Round robin hands consecutive sockets to the two processes in turn, with nothing between them.
  LiveMember a(owner, projectId, "fa"), b(bora, projectId, "fb");
  a.connect();
  ASSERT_TRUE(welcomedLive(a));
  b.connect();
  ASSERT_TRUE(welcomedLive(b));

  // Each edit request goes to either process: every one of them takes the next revision, and
  // both members see every one live, in order.
  for (int i = 0; i < 6; ++i) {
    a.editLive("move", {diagram, {shapeOf(sample, customer)}, {10, 0}});
    b.editLive("move", {diagram, {shapeOf(sample, product)}, {0, 10}});
  }
  a.editLive("renameNode", {customer, "client"});
  b.editLive("addColumn", {product, {{"name", "weight"}, {"type", 27}, {"nullable", true}, {"primaryKey", false}}});
  const long long last = std::max(a.applied, b.applied);
  EXPECT_EQ(last, 15);
  ASSERT_TRUE(allLiveAt({&a, &b}, last));
  ASSERT_TRUE(waitUntil([&] {
    for (LiveMember* m : {&a, &b}) m->pump();
    return a.changeRevisions.size() >= std::size_t(last - 1) && b.changeRevisions.size() >= std::size_t(last - 1);
  }));
  const kestrova::Model onServer = a.serverModel();
  for (LiveMember* m : {&a, &b}) {
    EXPECT_TRUE(m->session.model() == onServer) << m->clientId;
    // Every revision once, in order, whichever process made it.
    std::vector<long long> expected;
    for (long long r = 2; r <= last; ++r) expected.push_back(r);
    EXPECT_EQ(m->changeRevisions, expected) << m->clientId;
  }
}

TEST_F(ServerFarm, AKilledProcessLosesNoAnsweredEditAndTheOtherGoesOn) {
  twoMembersOnOneProject();

  ProjectMember a(owner, projectId, "ka"), b(bora, projectId, "kb");
  std::vector<long long> answered;
  std::atomic<int> count{0};
  // One edit, sent again with the same body while it finds no process: a body that reached the
  // killed process and was stored answers again with its first revision.
  const auto edit = [&](ProjectMember& m, const std::string& op, const Json& args) {
    const std::string body = m.body(op, args);
    for (int attempt = 0; attempt < 100; ++attempt) {
      try {
        const Json answer = parsed(await(m.send(body)));
        answered.push_back(answer.at("revision").get<long long>());
        ++count;
        m.take(answer, false);
        return true;
      } catch (const std::exception&) {
        QThread::msleep(50);
      }
    }
    return false;
  };
  // Mid-stream, once ten edits are answered, the first process dies at once, whatever it is doing.
  const qint64 victim = processes.front()->pid();
  std::thread killer([&] {
    while (count < 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid_t(victim), SIGKILL);
  });
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(edit(a, "move", {diagram, {shapeOf(sample, customer)}, {5, 0}}));
    EXPECT_TRUE(edit(b, "move", {diagram, {shapeOf(sample, product)}, {0, 5}}));
  }
  killer.join();
  processes.front()->kill();
  // Every answered edit is a revision of its own, one after another, and all are stored.
  std::vector<long long> sorted = answered;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(sorted.size(), 40u);
  for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], static_cast<long long>(i) + 2);
  const Json history = parsed(await(owner->changes(projectId, 1)));
  ASSERT_FALSE(history.at("reload").get<bool>());
  EXPECT_EQ(history.at("items").size(), 40u);
  // The process left standing serves the project as both members hold it.
  a.catchUp();
  b.catchUp();
  const kestrova::Model onServer = a.serverModel();
  EXPECT_TRUE(a.session.model() == onServer);
  EXPECT_TRUE(b.session.model() == onServer);
  // A live socket opened now lands on it and starts at the newest revision.
  LiveMember late(bora, projectId, "kl");
  late.connect();
  ASSERT_TRUE(welcomedLive(late));
  EXPECT_EQ(late.welcomes.back().at("revision"), 41);
}

namespace {

// The first message of the kind that came in on the member's socket and passes `which`; read
// without taking it, so that pump() still sees everything.
std::optional<kestrova::Json> arrived(LiveMember& m, const std::string& kind,
                                      const std::function<bool(const kestrova::Json&)>& which) {
  std::lock_guard lock(m.box->mutex);
  for (const kestrova::Json& message : m.box->messages)
    if (message.value("t", "") == kind && which(message)) return message;
  return std::nullopt;
}

} // namespace

TEST_F(ServerFarm, MembersOnDifferentProcessesSeeEachOtherAndThoseOfAKilledProcessLeave) {
  twoMembersOnOneProject();
  // Round robin puts the two sockets on the two processes.
  LiveMember a(owner, projectId, "pa"), b(bora, projectId, "pb");
  a.connect();
  ASSERT_TRUE(welcomedLive(a));
  b.connect();
  ASSERT_TRUE(welcomedLive(b));
  std::optional<kestrova::Json> bJoined;
  ASSERT_TRUE(waitUntil([&] {
    bJoined = arrived(a, "join", [&](const kestrova::Json& m) { return m.at("peer").at("name") == "보라"; });
    return bJoined.has_value();
  }));
  const std::string bPeer = bJoined->at("peer").at("id");

  // Each shows where it is; the other sees it, and so learns its peer id.
  a.socket->send({{"t", "presence"}, {"diagramId", diagram}, {"selection", Json::array({customer})}});
  b.socket->send({{"t", "presence"}, {"diagramId", diagram}, {"selection", Json::array({product})}});
  std::optional<kestrova::Json> aShown, bShown;
  ASSERT_TRUE(waitUntil([&] {
    aShown = arrived(b, "presence", [&](const kestrova::Json& m) { return m.at("selection") == Json::array({customer}); });
    bShown = arrived(a, "presence", [&](const kestrova::Json& m) { return m.at("selection") == Json::array({product}); });
    return aShown && bShown;
  }));
  EXPECT_EQ(bShown->at("id"), bPeer);
  const std::string aPeer = aShown->at("id");
  EXPECT_NE(aPeer, bPeer);

  // The first process dies at once: the member whose socket was there is dropped by the other.
  processes.front()->kill();
  LiveMember* survivor = nullptr;
  std::string gonePeer;
  ASSERT_TRUE(waitUntil([&] {
    if (arrived(a, "leave", [&](const kestrova::Json& m) { return m.at("id") == bPeer; })) {
      survivor = &a, gonePeer = bPeer;
    } else if (arrived(b, "leave", [&](const kestrova::Json& m) { return m.at("id") == aPeer; })) {
      survivor = &b, gonePeer = aPeer;
    }
    return survivor != nullptr;
  }));
  // A newcomer on the process left standing is welcomed by the survivor alone.
  LiveMember late(survivor == &a ? bora : owner, projectId, "pl");
  late.connect();
  ASSERT_TRUE(welcomedLive(late));
  const Json peers = late.welcomes.back().at("peers");
  ASSERT_EQ(peers.size(), 1u) << peers.dump();
  EXPECT_NE(peers[0].at("id"), gonePeer);
}

TEST_F(ServerFarm, ReadsOfALiveDatabaseAreAnsweredWhicheverProcessRunsThem) {
  owner = signUpAdmin();
  // The farm's own database, read with pg_dump by whichever process claims each read; the
  // balancer hands consecutive requests to both processes.
  const Json body = {{"name", "farm"},          {"dbms", "POSTGRESQL"},
                     {"host", "127.0.0.1"},     {"port", std::atoi(std::getenv("KESTROVA_TEST_PG_PORT"))},
                     {"database", store.section(QLatin1Char('/'), -1).toStdString()},
                     {"user", "kestrova"},      {"options", Json::object()}};
  std::set<long long> counts;
  for (int i = 0; i < 4; ++i) {
    const Json read = await(owner->call(QStringLiteral("POST"), QStringLiteral("/db/ddl"), body));
    EXPECT_NE(read.at("ddl").get<std::string>().find("CREATE TABLE public.queued_jobs"), std::string::npos);
    EXPECT_EQ(read.at("via").get<std::string>().rfind("pg_dump ", 0), 0u) << read.at("via");
    counts.insert(read.at("tables").get<long long>());
  }
  // The same schema every time, read whole.
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_GT(*counts.begin(), 20);
}
