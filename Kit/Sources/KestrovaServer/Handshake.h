#pragma once
// The sign-in handshake: an unsealed POST that carries our half of a fresh P-256 key agreement,
// and the reply from which the session's key and clock offset are made.
#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

class KestrovaClient;
class QNetworkAccessManager;

namespace Handshake {

// The word the client sends as "client".
inline constexpr const char* clientWord = "MACOS";

struct Reply {
  QString token;
  QByteArray serverKey;
  QByteArray salt;
  double serverTime = 0;
  nlohmann::json member;
  QString device; // the device token for the next sign-in; empty when the server gives none
};

// The server text without its trailing "/"s.
QString base(const QString& server);
// The entries of a handshake reply's data in order; the first one missing, of another type or
// holding bad base64 throws ServerError::badAnswer(status).
Reply read(const nlohmann::json& data, int status);

// POST base + "/api/v1" + path with the JSON body, no token and no seal: reply body and status
// (0 when the reply is not HTTP). Throws ServerError::network.
QCoro::Task<std::pair<QByteArray, int>> openPost(QString server, QString path, nlohmann::json body,
                                                 QNetworkAccessManager* network);
// The whole handshake; a client for the new session. The device token of the reply is kept for
// the member's address (SessionStore::keepDevice).
QCoro::Task<std::shared_ptr<KestrovaClient>> authenticate(QString server, QString path, nlohmann::json body,
                                                          QNetworkAccessManager* network);

} // namespace Handshake
