// The real server with a lowered file-descriptor limit: connections past its cap get a plain 503
// while the health probe still answers, and with no descriptor left it pauses accepting instead
// of spinning, and takes connections again once descriptors are free.
#include "ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<QTcpSocket> connectTo(int port) {
  auto socket = std::make_unique<QTcpSocket>();
  socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!socket->waitForConnected(5000)) return nullptr;
  return socket;
}

// A TLS connection; the certificate is the test's own, so it is not checked.
std::unique_ptr<QTcpSocket> connectTls(int port) {
  auto socket = std::make_unique<QSslSocket>();
  socket->setPeerVerifyMode(QSslSocket::VerifyNone);
  socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(port));
  if (!socket->waitForEncrypted(10000)) return nullptr;
  return socket;
}

// The next whole reply on the connection, or what came before the connection ended.
QByteArray replyOf(QTcpSocket& socket) {
  QByteArray got;
  for (;;) {
    const qsizetype headEnd = got.indexOf("\r\n\r\n");
    if (headEnd >= 0) {
      const qsizetype at = got.toLower().indexOf("content-length:");
      const qsizetype lineEnd = at < 0 ? -1 : got.indexOf("\r\n", at);
      const int length = at < 0 ? 0 : got.mid(at + 15, lineEnd - at - 15).trimmed().toInt();
      if (got.size() >= headEnd + 4 + length) return got;
    }
    if (!socket.waitForReadyRead(10000)) return got + socket.readAll();
    got += socket.readAll();
  }
}

// One GET on the connection and its reply.
QByteArray ask(QTcpSocket& socket, const QByteArray& path) {
  socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  socket.waitForBytesWritten(5000);
  return replyOf(socket);
}

int statusOf(const QByteArray& reply) { return reply.startsWith("HTTP/1.1 ") ? reply.mid(9, 3).toInt() : 0; }

// Asks on fresh connections until one is answered with 200 (the server may take a moment to see
// connections close); the last reply.
QByteArray askSoon(int port, const QByteArray& path) {
  QByteArray reply;
  for (int attempt = 0; attempt < 100 && statusOf(reply) != 200; ++attempt) {
    if (attempt > 0) QThread::msleep(50);
    if (auto socket = connectTo(port)) reply = ask(*socket, path);
  }
  return reply;
}

// CPU seconds the process has used, user and system.
double cpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// Open descriptors numbered below `limit` (one inherited from the test may sit above it).
int openDescriptors(qint64 pid, int limit) {
  int count = 0;
  for (const QString& fd : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System)) {
    if (fd.toInt() < limit) ++count;
  }
  return count;
}

} // namespace

TEST(ConnectionCap, ConnectionsPastTheCapAreRefusedWhileHealthAnswers) {
  QTemporaryDir dir;
  ServerProcess server(dir.path());
  server.limitFiles(128);
  ASSERT_TRUE(server.start()) << server.output().toStdString();

  std::vector<std::unique_ptr<QTcpSocket>> held;
  int refused = 0;
  for (int i = 0; i < 120; ++i) {
    auto socket = connectTo(server.port());
    ASSERT_TRUE(socket);
    const QByteArray reply = ask(*socket, "/api/v1/auth/status");
    if (statusOf(reply) == 200) {
      // The cap is a clean line: once one is refused, so is every later one.
      EXPECT_EQ(refused, 0) << i;
      held.push_back(std::move(socket));
      continue;
    }
    ++refused;
    ASSERT_EQ(statusOf(reply), 503) << reply.toStdString();
    EXPECT_TRUE(reply.contains("\"code\":\"SERVER_BUSY\"")) << reply.toStdString();
    EXPECT_TRUE(reply.toLower().contains("retry-after: 1")) << reply.toStdString();
  }
  EXPECT_GE(held.size(), 32u);
  EXPECT_GT(refused, 0);

  // At the cap, health still answers on a new connection, and the held ones still serve.
  auto probe = connectTo(server.port());
  ASSERT_TRUE(probe);
  const QByteArray health = ask(*probe, "/api/v1/health");
  EXPECT_EQ(statusOf(health), 200) << health.toStdString();
  EXPECT_TRUE(health.contains("\"db\":\"up\"")) << health.toStdString();
  EXPECT_EQ(statusOf(ask(*held.front(), "/api/v1/auth/status")), 200);

  // Connections past the cap that send nothing are refused too: the first few once their time to
  // send is up, the rest at once.
  std::vector<std::unique_ptr<QTcpSocket>> silent;
  for (int i = 0; i < 12; ++i) {
    silent.push_back(connectTo(server.port()));
    ASSERT_TRUE(silent.back());
  }
  for (const auto& socket : silent) {
    const QByteArray reply = replyOf(*socket);
    EXPECT_EQ(statusOf(reply), 503) << reply.toStdString();
    EXPECT_TRUE(reply.contains("\"code\":\"SERVER_BUSY\"")) << reply.toStdString();
  }

  // Once connections close, new ones are served again.
  held.clear();
  const QByteArray status = askSoon(server.port(), "/api/v1/auth/status");
  EXPECT_EQ(statusOf(status), 200) << status.toStdString();
  EXPECT_EQ(server.stop(), 0);
}

TEST(ConnectionCap, NoDescriptorLeftPausesAcceptingAndRecovers) {
  QTemporaryDir dir;
  // A cap above what the descriptors allow, so that accepting itself fails.
  ServerProcess server(dir.path(), {QStringLiteral("--max-connections"), QStringLiteral("100000")});
  server.limitFiles(64);
  ASSERT_TRUE(server.start()) << server.output().toStdString();
  auto monitor = connectTo(server.port());
  ASSERT_TRUE(monitor);
  ASSERT_EQ(statusOf(ask(*monitor, "/api/v1/health")), 200);

  std::vector<std::unique_ptr<QTcpSocket>> flood;
  for (int i = 0; i < 100; ++i) {
    auto socket = connectTo(server.port());
    ASSERT_TRUE(socket); // the listener's backlog takes them even when the server cannot
    flood.push_back(std::move(socket));
  }
  for (int attempt = 0; attempt < 200 && openDescriptors(server.pid(), 64) < 64; ++attempt) QThread::msleep(20);
  ASSERT_EQ(openDescriptors(server.pid(), 64), 64);

  // Connections wait in the backlog that cannot be accepted: a spinning accept loop would burn
  // a whole core over this second; pausing uses next to nothing. (A wide margin: this catches
  // spinning, it does not time anything.)
  const double before = cpuSeconds(server.pid());
  QThread::msleep(1000);
  EXPECT_LT(cpuSeconds(server.pid()) - before, 0.3);

  // A connection the server holds still gets its answers.
  EXPECT_EQ(statusOf(ask(*monitor, "/api/v1/health")), 200);

  // With descriptors free again, the server accepts new connections.
  flood.clear();
  const QByteArray health = askSoon(server.port(), "/api/v1/health");
  EXPECT_EQ(statusOf(health), 200) << health.toStdString();
  EXPECT_EQ(server.stop(), 0);
}

TEST(ConnectionCap, OverTlsTooHealthAnswersPastTheCap) {
  QTemporaryDir dir;
  const QString cert = dir.filePath(QStringLiteral("cert.pem"));
  const QString key = dir.filePath(QStringLiteral("key.pem"));
  if (!makeCertificate(cert, key)) GTEST_SKIP() << "no openssl command to make a certificate";
  ServerProcess server(dir.filePath(QStringLiteral("data")), {QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"),
                                                              key, QStringLiteral("--max-connections"), QStringLiteral("1")});
  ASSERT_TRUE(server.start()) << server.output().toStdString();

  auto held = connectTls(server.port());
  ASSERT_TRUE(held);
  EXPECT_EQ(statusOf(ask(*held, "/api/v1/auth/status")), 200);
  auto probe = connectTls(server.port());
  ASSERT_TRUE(probe);
  EXPECT_EQ(statusOf(ask(*probe, "/api/v1/health")), 200);
  auto other = connectTls(server.port());
  ASSERT_TRUE(other);
  const QByteArray refused = ask(*other, "/api/v1/auth/status");
  EXPECT_EQ(statusOf(refused), 503) << refused.toStdString();
  EXPECT_TRUE(refused.contains("\"code\":\"SERVER_BUSY\"")) << refused.toStdString();
  EXPECT_EQ(server.stop(), 0);
}
