// The live socket against a scripted WebSocket peer on loopback that seals, opens and counts frames
// with the same KestrovaWire functions as the server, and breaks the rules on purpose.
#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/LiveSocket.h"
#include "KestrovaServer/Words.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Frame.h"
#include "KestrovaWire/Wire.h"

#include "TestLoop.h"

#include <QTcpServer>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using json = nlohmann::json;

const QByteArray key(32, '\x05');
// Initialised from key, so it must stay below it. The Wire functions take the key as a
// std::string.
const std::string keyBytes = key.toStdString();

KestrovaClient client(const QString& server) {
  // The session carries the key as base64 while the peer uses the raw bytes. Both come from the
  // one constant; if they differed, no frame would open on either side.
  return KestrovaClient({server, QStringLiteral("tok"), QString::fromLatin1(key.toBase64()), 0, {"m1", "a@b.c", "A", "MEMBER"}},
                        nullptr);
}

// What the socket reported, in order: "open", "message <json>", "close <code>". Written on the
// socket's thread, read by the test.
class Reports {
public:
  // The callbacks hold this object's address, so a Reports must outlive the socket it is attached
  // to. The tests declare it first, which destroys it last.
  void attach(LiveSocket& socket) {
    socket.setOnOpen([this] { add(QStringLiteral("open")); });
    socket.setOnMessage([this](const json& m) { add(QStringLiteral("message ") + QString::fromStdString(m.dump())); });
    socket.setOnClose([this](int code) { add(QStringLiteral("close %1").arg(code)); });
  }
  void add(const QString& report) {
    std::lock_guard lock(mutex_);
    all_.append(report);
  }
  QStringList all() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the test can compare it while the socket's thread
    // goes on adding.
    return all_;
  }
  bool waitFor(qsizetype count) {
    // Satisfied by count reports or more. A surplus report passes here, which is why tests compare
    // the whole list afterwards.
    return TestLoop::until([&] { return all().size() >= count; });
  }

private:
  mutable std::mutex mutex_;
  QStringList all_;
};

// A WebSocket server on 127.0.0.1 playing the server's half of one channel.
class LivePeer {
public:
  // Held through a unique_ptr, so the signal handlers and the tests can keep its address while the
  // vector of connections grows.
  struct Connection {
    QWebSocket* ws = nullptr;
    QString target; // path and query as requested
    QByteArray cookie;
    QByteArray authorization;
    // The number the next frame from the client must have been sealed with.
    std::int64_t inSeq = 0;
    // The number the next frame to the client gets. It advances when a frame is built, not when it
    // is sent.
    std::int64_t outSeq = 0;
    QStringList received; // each frame opened ("<json>") or "unreadable"
    // Stays -1 while connected, so a test waits for the end with closeCode >= 0.
    int closeCode = -1;   // once the client is gone
  };

  explicit LivePeer(std::string channel = "live") : channel_(std::move(channel)) {
    TestLoop::app();
    // Port 0 lets the system pick a free port, which base() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QWebSocketServer::newConnection, [this] {
      // One signal may stand for several waiting connections, so the queue is emptied until it
      // gives null.
      while (QWebSocket* ws = server_.nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        Connection* raw = c.get();
        raw->ws = ws;
        // Without scheme and authority only path and query are left, such as
        // "/api/live/p1?client=m1", still percent-encoded as sent.
        raw->target = ws->requestUrl().toString(QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveAuthority);
        raw->cookie = ws->request().rawHeader("Cookie");
        raw->authorization = ws->request().rawHeader("Authorization");
        QObject::connect(ws, &QWebSocket::textMessageReceived, [this, raw](const QString& text) {
          const QByteArray frame = text.toUtf8();
          // The count goes up even if the frame does not open. A client that skipped or repeated a
          // number therefore shows up as "unreadable" in received.
          const auto m = Wire::openFrame(keyBytes, channel_, Wire::toServer, raw->inSeq++, frame.toStdString());
          raw->received.append(m ? QString::fromStdString(m->dump()) : QStringLiteral("unreadable"));
        });
        QObject::connect(ws, &QWebSocket::disconnected, [raw] { raw->closeCode = int(raw->ws->closeCode()); });
        // Added only once the record is filled in and its handlers are connected, so
        // waitConnections never lets a test see half a record.
        connections_.push_back(std::move(c));
      }
    });
  }

  // connections_ is declared after server_ and so is destroyed first. A socket closing with
  // server_ would otherwise run its disconnected handler on a freed record.
  ~LivePeer() {
    // The server's sockets outlive their records here.
    for (const auto& c : connections_) QObject::disconnect(c->ws, nullptr, nullptr, nullptr);
  }

  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  bool waitConnections(std::size_t count) {
    return TestLoop::until([&] { return connections_.size() >= count; });
  }
  Connection& last() { return *connections_.back(); }
  std::size_t count() const { return connections_.size(); }

  // A frame sealed as the server seals the next one.
  QString frame(Connection& c, const json& message) {
    // Every call uses up a number, so frames must be sent in the order they were built and none
    // left out, or the client refuses the next one.
    return QString::fromStdString(Wire::sealFrame(keyBytes, channel_, Wire::fromServer, c.outSeq++, message));
  }
  void send(Connection& c, const json& message) { c.ws->sendTextMessage(frame(c, message)); }

private:
  std::string channel_;
  QWebSocketServer server_{QStringLiteral("peer"), QWebSocketServer::NonSecureMode};
  std::vector<std::unique_ptr<Connection>> connections_;
};

// A live socket of the peer's channel that has reported open.
std::unique_ptr<LiveSocket> openSocket(LivePeer& peer, Reports& reports) {
  auto socket = LiveSocket::live(client(peer.base()), QStringLiteral("p1"), QStringLiteral("m1"));
  reports.attach(*socket);
  // Taken before connecting, because the peer may already have connections from earlier rounds,
  // and those must not satisfy the wait below.
  const std::size_t before = peer.count();
  socket->connect();
  // Needs a fresh Reports, since it counts from the first report. EXPECT is used because the
  // ASSERT macros return without a value, which this function cannot do.
  EXPECT_TRUE(reports.waitFor(1));
  EXPECT_TRUE(peer.waitConnections(before + 1));
  return socket;
}

} // namespace

TEST(LiveSocket, FactoriesBuildTheConnectionRequest) {
  TestLoop::app();
  // A slash inside a project id becomes %2F, so it cannot add a path segment, while "-_.~" stay as
  // they are. The notice address ends at "lang=" because the language is only known when the test
  // runs.
  const struct {
    const char* server;
    const char* projectId; // null for the notice socket
    const char* url;       // null when the address cannot be used
  } cases[] = {
      {"https://kv.example.com", "p1", "wss://kv.example.com/api/live/p1?client=m1"},
      {"http://127.0.0.1:8080", "p 1", "ws://127.0.0.1:8080/api/live/p%201?client=m1"},
      {"http://localhost:9/base", "설계/1-_.~", "ws://localhost:9/base/api/live/%EC%84%A4%EA%B3%84%2F1-_.~?client=m1"},
      {"http://[::1]:9", "p1", "ws://[::1]:9/api/live/p1?client=m1"},
      {"https://kv.example.com", nullptr, "wss://kv.example.com/api/notices?lang="},
      // Cleartext reaches only this computer.
      {"http://kv.example.com", "p1", nullptr},
      {"http://10.0.0.2:80", nullptr, nullptr},
      // Only a lower-case "http" at the start becomes "ws".
      {"HTTP://127.0.0.1:1", "p1", nullptr},
  };
  for (const auto& c : cases) {
    const KestrovaClient kc = client(QString::fromUtf8(c.server));
    const auto socket = c.projectId ? LiveSocket::live(kc, QString::fromUtf8(c.projectId), QStringLiteral("m1"))
                                    : LiveSocket::notices(kc);
    EXPECT_EQ(socket->channel(), c.projectId ? "live" : "notice");
    if (!c.url) {
      // A refused address still gives a socket with its channel set; only its request is empty.
      EXPECT_FALSE(socket->request()) << c.server;
      continue;
    }
    // ASSERT, because the lines below dereference the request.
    ASSERT_TRUE(socket->request()) << c.server;
    const QString expected = QString::fromUtf8(c.url) + (c.projectId ? QString() : Words::spoken());
    EXPECT_EQ(socket->request()->url().toString(QUrl::FullyEncoded), expected);
    // The session's token travels in the cookie alone.
    EXPECT_EQ(socket->request()->rawHeader("Cookie"), "kv_session=tok");
    EXPECT_FALSE(socket->request()->hasRawHeader("Authorization"));
  }
}

TEST(LiveSocket, CountsFramesFromZeroBothWaysOnEveryConnection) {
  LivePeer peer;
  Reports reports;
  auto socket = LiveSocket::live(client(peer.base()), QStringLiteral("p1"), QStringLiteral("m1"));
  reports.attach(*socket);
  // It must not use up a number either: the peer expects "early" to be frame 0.
  socket->send({{"kind", "dropped"}}); // no connection yet
  socket->connect();
  socket->send({{"kind", "early"}}); // sealed now, sent once open
  ASSERT_TRUE(reports.waitFor(1));
  ASSERT_TRUE(peer.waitConnections(1));
  LivePeer::Connection& first = peer.last();
  EXPECT_EQ(first.target, "/api/live/p1?client=m1");
  EXPECT_EQ(first.cookie, "kv_session=tok");
  EXPECT_TRUE(first.authorization.isEmpty());

  socket->send({{"kind", "presence"}, {"path", "a/b"}});
  peer.send(first, {{"kind", "welcome"}});
  peer.send(first, {{"kind", "ping"}});
  ASSERT_TRUE(reports.waitFor(3));
  // The reports say nothing about what the peer has read, so the other direction needs its own
  // wait.
  ASSERT_TRUE(TestLoop::until([&] { return first.received.size() >= 2; }));
  // Both being readable shows that "early" was sealed as 0 and "presence" as 1.
  EXPECT_EQ(first.received, QStringList({R"({"kind":"early"})", R"({"kind":"presence","path":"a/b"})"}));

  // The server ends the connection: reported once, although Qt tells of it more than one way.
  first.ws->close(QWebSocketProtocol::CloseCode(4001));
  ASSERT_TRUE(reports.waitFor(4));
  // The wait above ends at the first close report; this leaves time for a second one to arrive and
  // spoil the comparison.
  TestLoop::settle();
  EXPECT_EQ(reports.all(), QStringList({"open", R"(message {"kind":"welcome"})", R"(message {"kind":"ping"})", "close 4001"}));

  // A new connection counts from 0 again, both ways.
  socket->connect();
  ASSERT_TRUE(reports.waitFor(5));
  ASSERT_TRUE(peer.waitConnections(2));
  LivePeer::Connection& second = peer.last();
  socket->send({{"kind", "again"}});
  peer.send(second, {{"kind", "welcome"}});
  ASSERT_TRUE(reports.waitFor(6));
  ASSERT_TRUE(TestLoop::until([&] { return !second.received.isEmpty(); }));
  EXPECT_EQ(second.received, QStringList({R"({"kind":"again"})"}));
  // Skips the four reports of the first connection.
  EXPECT_EQ(reports.all().mid(4), QStringList({"open", R"(message {"kind":"welcome"})"}));
}

TEST(LiveSocket, AFrameThatDoesNotOpenEndsTheConnectionWith4002Once) {
  const json message{{"kind", "ping"}};
  // Builds a frame by hand around any plaintext. With the right key and aad it opens properly, so
  // the two cases using it fail only because the plaintext is not an object.
  auto boxed = [](const std::string& key, const std::string& plaintext, const std::string& aad) {
    return QString::fromStdString(json{{"s", Wire::base64(Wire::seal(key, plaintext, aad))}}.dump());
  };
  // The welcome takes number 0, so a proper frame here would be number 1 from the server on "live"
  // under the shared key. The sealed cases each get one of these wrong, the next ones damage the
  // box or its wrapping.
  const struct {
    const char* name;
    std::function<QString(LivePeer&, LivePeer::Connection&)> frame;
  } cases[] = {
      {"sealed for another position",
       [&](LivePeer&, auto&) { return QString::fromStdString(Wire::sealFrame(keyBytes, "live", Wire::fromServer, 5, message)); }},
      {"sealed as the client seals",
       [&](LivePeer&, auto&) { return QString::fromStdString(Wire::sealFrame(keyBytes, "live", Wire::toServer, 1, message)); }},
      {"sealed for the notice channel",
       [&](LivePeer&, auto&) { return QString::fromStdString(Wire::sealFrame(keyBytes, "notice", Wire::fromServer, 1, message)); }},
      {"sealed under another key",
       [&](LivePeer&, auto&) {
         // As long as the real key, so the frame is refused because it does not open and not
         // because of the key's length.
         return QString::fromStdString(Wire::sealFrame(std::string(32, 'k'), "live", Wire::fromServer, 1, message));
       }},
      {"a changed byte",
       [&](LivePeer&, auto&) {
         std::string box = Wire::seal(keyBytes, message.dump(), Wire::frameAad("live", Wire::fromServer, 1));
         // Flips one bit; key, channel, direction and number are all right.
         box[20] ^= 1;
         return QString::fromStdString(json{{"s", Wire::base64(box)}}.dump());
       }},
      {"s not base64", [](LivePeer&, auto&) { return QStringLiteral(R"({"s":"not base64!"})"); }},
      {"s not a string", [](LivePeer&, auto&) { return QStringLiteral(R"({"s":5})"); }},
      {"not JSON", [](LivePeer&, auto&) { return QStringLiteral("hello"); }},
      {"plaintext an array",
       [&](LivePeer&, auto&) { return boxed(keyBytes, "[1]", Wire::frameAad("live", Wire::fromServer, 1)); }},
      {"plaintext a string",
       [&](LivePeer&, auto&) { return boxed(keyBytes, R"("x")", Wire::frameAad("live", Wire::fromServer, 1)); }},
  };
  LivePeer peer;
  for (const auto& c : cases) {
    // Reports and socket are new in each round while the peer stays, so every case starts from
    // number 0.
    Reports reports;
    auto socket = openSocket(peer, reports);
    LivePeer::Connection& conn = peer.last();
    // Shows that the connection works, so the close that follows is due to the bad frame.
    peer.send(conn, {{"kind", "welcome"}});
    conn.ws->sendTextMessage(c.frame(peer, conn));
    conn.outSeq = 1;
    peer.send(conn, message); // a good frame for position 1, never read
    // Numbered 2. A client that read on after counting the bad frame would open this one, and a
    // client that had not counted it would open the one before. Neither may appear in the reports.
    peer.send(conn, message);
    ASSERT_TRUE(TestLoop::until([&] { return conn.closeCode >= 0; })) << c.name;
    // Seen from the peer; the reports below check that the client's own side is told the same
    // code.
    EXPECT_EQ(conn.closeCode, 4002) << c.name;
    TestLoop::settle(100);
    EXPECT_EQ(reports.all(), QStringList({"open", R"(message {"kind":"welcome"})", "close 4002"})) << c.name;
  }
}

TEST(LiveSocket, ReadsABinaryFrameAsText) {
  LivePeer peer;
  Reports reports;
  auto socket = openSocket(peer, reports);
  LivePeer::Connection& conn = peer.last();
  // Takes number 0. The text frame after it is number 1 and opens only if the client counted the
  // binary one.
  conn.ws->sendBinaryMessage(peer.frame(conn, {{"kind", "welcome"}, {"path", "a/b"}}).toUtf8());
  peer.send(conn, {{"kind", "ping"}});
  ASSERT_TRUE(reports.waitFor(3));
  EXPECT_EQ(reports.all(), QStringList({"open", R"(message {"kind":"welcome","path":"a/b"})", R"(message {"kind":"ping"})"}));
  // A slash the server's writer escaped is the same JSON.
  conn.ws->sendTextMessage(QString::fromStdString(
      json{{"s", Wire::base64(Wire::seal(keyBytes, R"({"path":"a\/b"})", Wire::frameAad("live", Wire::fromServer, conn.outSeq++)))}}
          .dump()));
  ASSERT_TRUE(reports.waitFor(4));
  // The message is parsed and written again by dump, which leaves the slash bare.
  EXPECT_EQ(reports.all().back(), R"(message {"path":"a/b"})");
}

TEST(LiveSocket, CloseSilencesEverythingAfterIt) {
  LivePeer peer;
  Reports reports;
  auto socket = openSocket(peer, reports);
  LivePeer::Connection& conn = peer.last();
  socket->close();
  socket->send({{"kind", "after"}});
  socket->connect(); // closed for good
  ASSERT_TRUE(TestLoop::until([&] { return conn.closeCode >= 0; }));
  // 1000 is the WebSocket code for a normal closure.
  EXPECT_EQ(conn.closeCode, 1000);
  TestLoop::settle();
  // The owner asked for this close, so it is not reported back through onClose.
  EXPECT_EQ(reports.all(), QStringList({"open"}));
  EXPECT_TRUE(conn.received.isEmpty());
  // The connect after close made no second connection.
  EXPECT_EQ(peer.count(), 1u);

  // Closed before the connection opened: not even onOpen.
  Reports early;
  auto quiet = LiveSocket::live(client(peer.base()), QStringLiteral("p1"), QStringLiteral("m1"));
  early.attach(*quiet);
  quiet->connect();
  // No wait before this, so the close arrives while the connection is still being made.
  quiet->close();
  TestLoop::settle();
  EXPECT_TRUE(early.all().isEmpty());
}

TEST(LiveSocket, AConnectionThatFailsOrDropsReports1006) {
  LivePeer peer;
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  // Read while still listening, as serverPort gives 0 afterwards. Once the listener is closed
  // nothing accepts on that port, so connecting there is refused.
  const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
  closed.close();

  // A refused address has no request at all, yet connect still reports 1006, so an owner can
  // handle it like any failed connection.
  const struct {
    const char* name;
    QString server;
    bool opens;
  } cases[] = {
      {"refused", refused, false},
      {"address that may not be used", QStringLiteral("http://kv.example.com"), false},
      {"dropped without a close frame", peer.base(), true},
  };
  for (const auto& c : cases) {
    Reports reports;
    auto socket = LiveSocket::live(client(c.server), QStringLiteral("p1"), QStringLiteral("m1"));
    reports.attach(*socket);
    socket->connect();
    if (c.opens) {
      ASSERT_TRUE(reports.waitFor(1)) << c.name;
      ASSERT_TRUE(peer.waitConnections(1)) << c.name;
      // Drops the connection without a close frame, so no code reaches the client. 1006 is the
      // code WebSocket reserves for that.
      peer.last().ws->abort();
    }
    ASSERT_TRUE(reports.waitFor(c.opens ? 2 : 1)) << c.name;
    TestLoop::settle(100);
    // "close" comes without "open" before it when the connection was never made.
    EXPECT_EQ(reports.all(), c.opens ? QStringList({"open", "close 1006"}) : QStringList({"close 1006"})) << c.name;
  }
}

TEST(LiveSocket, MayBeDroppedFromItsOwnCallback) {
  LivePeer peer;
  std::atomic<bool> dropped = false;
  auto socket = LiveSocket::live(client(peer.base()), QStringLiteral("p1"), QStringLiteral("m1"));
  // The callback deletes the socket, so the unique_ptr must give it up or it would be deleted
  // twice.
  LiveSocket* raw = socket.release();
  raw->setOnMessage([raw, &dropped](const json&) {
    // The closure is still used after this line, so the socket has to keep a running callback
    // alive through its own destruction.
    delete raw;
    dropped = true;
  });
  raw->connect();
  // No Reports is attached here, so the peer's side tells when the connection is there.
  ASSERT_TRUE(peer.waitConnections(1));
  peer.send(peer.last(), {{"kind", "welcome"}});
  // A second message waiting behind the first: if it were still delivered, the callback would
  // delete the socket again.
  peer.send(peer.last(), {{"kind", "ping"}});
  ASSERT_TRUE(TestLoop::until([&] { return dropped.load(); }));
  ASSERT_TRUE(TestLoop::until([&] { return peer.last().closeCode >= 0; }));
  // Destroying the socket ends the connection as normally as close does.
  EXPECT_EQ(peer.last().closeCode, 1000);
}

TEST(LiveSocket, NoCallbackRunsOnceItIsDestroyed) {
  LivePeer peer;
  // Written on the socket's thread and read by the test, hence atomic.
  std::atomic<bool> inside = false;
  std::atomic<bool> finished = false;
  auto socket = LiveSocket::live(client(peer.base()), QStringLiteral("p1"), QStringLiteral("m1"));
  // Slow enough that the socket goes while the callback still runs.
  socket->setOnMessage([&](const json&) {
    inside = true;
    QThread::msleep(300);
    finished = true;
  });
  socket->connect();
  ASSERT_TRUE(peer.waitConnections(1));
  peer.send(peer.last(), {{"kind", "welcome"}});
  // Without this wait the reset could come before the callback had started, and the test would
  // show nothing.
  ASSERT_TRUE(TestLoop::until([&] { return inside.load(); }));
  // Must block until the running callback returns. The callback refers to locals of this test,
  // which would be gone if it could outlast its owner.
  socket.reset();
  // The callback that was running when its owner let go has ended by the time it got control back.
  EXPECT_TRUE(finished.load());
}

TEST(LiveSocket, ManyDroppedAtOnceFromOtherThreadsEndTheirThreadsCleanly) {
  // Each drop from outside wakes the socket's thread twice (its callbacks let go, then its
  // teardown); a thread that ended on the second could delete its event dispatcher while the
  // dropping thread was still waking it. More droppers than cores make that interleaving come.
  const KestrovaClient kc = client(QStringLiteral("http://127.0.0.1:9"));
  // hardware_concurrency may return 0, so at least four threads run. With 8 cores it is 16 threads
  // and 640 sockets.
  const int droppers = 2 * int(std::max(2u, std::thread::hardware_concurrency()));
  std::atomic<int> dropped = 0;
  std::vector<std::thread> threads;
  for (int d = 0; d < droppers; ++d)
    threads.emplace_back([&] {
      for (int i = 0; i < 40; ++i) {
        // Never connected, so nothing has to listen at the address; only starting and ending the
        // socket's thread matters.
        auto socket = LiveSocket::live(kc, QStringLiteral("p1"), QStringLiteral("m1"));
        socket.reset();
        ++dropped;
      }
    });
  // The threads use kc and dropped by reference, so all must end before the test returns.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(dropped.load(), droppers * 40);
}
