/*
 * Runs the server binary as a child of the test and gives the tests what they need to drive it.
 * start() has to succeed before port() names a reachable address when the object was built with
 * port 0; stop() and kill() end the process and gather its remaining output. Codes and
 * verification numbers are read from files under the data folder, so they can be fetched without
 * asking the process. The request helpers are independent of the class: they block in await()
 * until the reply is finished and hand back status, headers and body untouched.
 */
#include "ServerProcess.h"

#include "Await.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpSocket>

#include <qcoro/qcoronetworkreply.h>

#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <unistd.h>

ServerProcess::ServerProcess(QString data, QStringList extra, int port)
    : data_(std::move(data)), extra_(std::move(extra)), port_(port) {
  process_.setProcessChannelMode(QProcess::SeparateChannels);
}

ServerProcess::~ServerProcess() {
  if (process_.state() != QProcess::NotRunning) stop();
}

bool ServerProcess::start() {
  output_.clear();
  // After a first start port_ holds the port actually bound, so a later start of the same object
  // asks for that one again instead of a new free one.
  QStringList args{QStringLiteral("--data"), data_, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port_)};
  const int most = fileLimit_;
  const bool termBlocked = termBlocked_;
  const pid_t test = ::getpid();
  // Runs in the child between fork and exec: async-signal-safe calls only.
  process_.setChildProcessModifier([most, termBlocked, test] {
    // A test process that crashes or is killed takes its server with it; one that is already
    // gone by now gets none.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl; a changed parent id reveals one
    // that died between fork and that call.
    if (::getppid() != test) ::_exit(1);
    // A blocked signal mask survives exec, so the server begins its life with it.
    if (termBlocked) {
      sigset_t term;
      sigemptyset(&term);
      sigaddset(&term, SIGTERM);
      ::sigprocmask(SIG_BLOCK, &term, nullptr);
    }
    if (most <= 0) return;
    // Soft and hard limit are set alike, so an unprivileged server cannot raise its own limit
    // again.
    const rlimit limit{rlim_t(most), rlim_t(most)};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  });
  process_.start(QStringLiteral(KESTROVA_SERVER_BINARY), args + extra_);
  if (!process_.waitForStarted(10000)) return false;
  static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
  // The 20 seconds apply to each wait for output, not to the whole start. The wait also fails when
  // the process exits early, and output_ then holds what was read up to the last successful wait.
  while (process_.waitForReadyRead(20000)) {
    output_ += QString::fromUtf8(process_.readAllStandardOutput());
    const auto match = listening.match(output_);
    if (match.hasMatch()) {
      port_ = match.captured(1).toInt();
      return true;
    }
  }
  return false;
}

// Also gives -1 when the process ended by a crash or a signal instead of exiting.
int ServerProcess::stop() {
  process_.terminate();
  if (!process_.waitForFinished(20000)) {
    process_.kill();
    process_.waitForFinished();
    return -1;
  }
  // start() stops reading at the listening line, so everything printed since, the closing messages
  // included, is collected here.
  output_ += QString::fromUtf8(process_.readAllStandardOutput());
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void ServerProcess::kill() {
  process_.kill();
  process_.waitForFinished();
  output_ += QString::fromUtf8(process_.readAllStandardOutput());
}

QString ServerProcess::startCode() const {
  QFile file(data_ + QStringLiteral("/conf/kestrova/bootstrap-invite.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).trimmed();
}

QString ServerProcess::lastNumber() const {
  QDir outbox(data_ + QStringLiteral("/outbox"));
  // Newest means last by file name, not by modification time.
  const QStringList files = outbox.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
  if (files.isEmpty()) return {};
  QFile file(outbox.filePath(files.last()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression number(QStringLiteral("(\\d{6})"));
  // Takes the first six digits in a row in the message; without a match the captured text is
  // empty.
  return number.match(QString::fromUtf8(file.readAll())).captured(1);
}

int ServerProcess::outboxCount() const {
  return int(QDir(data_ + QStringLiteral("/outbox")).entryList({QStringLiteral("*.txt")}, QDir::Files).size());
}

bool makeCertificate(const QString& certFile, const QString& keyFile) {
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", keyFile,
                 "-out", certFile, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
  return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

QByteArray RawReply::header(const QByteArray& name) const {
  QByteArray found;
  for (const auto& [n, v] : headers) {
    // With a repeated header the last value wins; without the header the result is an empty array.
    if (n.compare(name, Qt::CaseInsensitive) == 0) found = v;
  }
  return found;
}

QString RawReply::plainCode() const {
  // Parsing without exceptions turns a body that is not JSON into a discarded value, which fails
  // is_object() and so yields "".
  const auto value = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  if (!value.is_object() || !value.contains("error") || !value["error"].is_object()) return {};
  return QString::fromStdString(value["error"].value("code", std::string()));
}

namespace {

QCoro::Task<RawReply> finish(QNetworkReply* raw) {
  // The coroutine may resume from within the reply's own finished signal, where deleting it
  // directly is not allowed; deleteLater() waits for the event loop.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
  co_await reply.get();
  RawReply out;
  out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  out.headers = reply->rawHeaderPairs();
  out.body = reply->readAll();
  co_return out;
}

} // namespace

RawReply sendRaw(QNetworkAccessManager& network, const PreparedRequest& request) {
  QNetworkRequest req(request.url);
  // A redirect comes back as the reply itself instead of being followed.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);
  return await(finish(network.sendCustomRequest(req, request.method, request.body.value_or(QByteArray()))));
}

RawReply sendPlain(QNetworkAccessManager& network, const QByteArray& method, const QString& url, const QByteArray& body,
                   const QList<QPair<QByteArray, QByteArray>>& headers) {
  QNetworkRequest req{QUrl(url)};
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Set before the caller's headers, so that a Content-Type among those replaces it.
  if (!body.isEmpty()) req.setRawHeader("Content-Type", "application/json");
  for (const auto& [name, value] : headers) req.setRawHeader(name, value);
  return await(finish(network.sendCustomRequest(req, method, body)));
}

QByteArray sendBytes(int port, const QByteArray& bytes) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!socket.waitForConnected(5000)) return {};
  socket.write(bytes);
  socket.waitForBytesWritten(5000);
  // Reading ends when the server closes the connection or stays silent for five seconds, so a
  // connection kept open costs that wait and still returns what arrived.
  QByteArray got;
  while (socket.waitForReadyRead(5000)) got += socket.readAll();
  return got;
}
