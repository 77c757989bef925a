#pragma once
// The real kestrova-server as a child process on 127.0.0.1 with its own data folder, plus the
// raw HTTP helpers the tests use to reach past the client (tampering, malformed requests).
#include "KestrovaServer/SealedRequest.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

class ServerProcess {
public:
  // extra: further command-line options. Port 0 picks a free port.
  ServerProcess(QString data, QStringList extra = {}, int port = 0);
  ~ServerProcess();

  // Starts and waits for the "listening on" line; false when it never comes.
  bool start();
  // SIGTERM, then waits; the exit code (-1 when it had to be killed).
  int stop();
  // SIGKILL: the process ends at once, whatever it is doing.
  void kill();

  // The file-descriptor limit of the process from its next start on (0: the test's own).
  void limitFiles(int most) { fileLimit_ = most; }
  // From its next start on, the process begins with SIGTERM blocked, as a parent may hand it on.
  void startWithTermBlocked() { termBlocked_ = true; }
  qint64 pid() const { return process_.processId(); }

  int port() const { return port_; }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  const QString& data() const { return data_; }
  QString output() const { return output_; }

  QString startCode() const;
  // The verification number of the newest message in the outbox.
  QString lastNumber() const;
  int outboxCount() const;

private:
  QString data_;
  QStringList extra_;
  int port_;
  QProcess process_;
  QString output_;
  int fileLimit_ = 0;
  bool termBlocked_ = false;
};

// A self-signed P-256 certificate for 127.0.0.1 and its key, written with the openssl command;
// false when there is no such command.
bool makeCertificate(const QString& certFile, const QString& keyFile);

struct RawReply {
  int status = 0;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  QByteArray header(const QByteArray& name) const;
  // The envelope's error code of a plain reply, "" when it is not one.
  QString plainCode() const;
};

// Sends exactly the prepared request (as KestrovaClient would) and returns the raw reply.
RawReply sendRaw(QNetworkAccessManager& network, const PreparedRequest& request);
// A plain request: method, full URL, optional body and headers.
RawReply sendPlain(QNetworkAccessManager& network, const QByteArray& method, const QString& url,
                   const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {});
// Bytes straight onto a TCP connection; what came back before the server closed it.
QByteArray sendBytes(int port, const QByteArray& bytes);
