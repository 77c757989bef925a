/*
 * Signs in by trading public keys with the server and deriving the session key from the agreed
 * secret and the server's salt. authenticate() drives it: it adds the fresh public key to the
 * body, sends it through openPost(), checks the reply with Envelope and read(), then builds the
 * Session that the client takes over. Any failed check throws before a device token is kept or a
 * client made.
 */
#include "KestrovaServer/Handshake.h"

#include "KestrovaServer/Envelope.h"
#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/SealedRequest.h"
#include "KestrovaServer/SessionStore.h"
#include "KestrovaServer/Words.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/KeyAgreement.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <qcoro/qcoronetworkreply.h>

namespace Handshake {
namespace {

QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// The type test is passed in as a member function of json, so a missing key and a wrong type end
// in the same badAnswer. The reference returned points into object and lives no longer than it.
const nlohmann::json& entry(const nlohmann::json& object, const char* key, bool (nlohmann::json::*is)() const noexcept,
                            int status) {
  const auto it = object.find(key);
  if (it == object.end() || !((*it).*is)()) throw ServerError::badAnswer(status);
  return *it;
}

QByteArray base64Entry(const nlohmann::json& object, const char* key, int status) {
  const auto decoded = Wire::unbase64(entry(object, key, &nlohmann::json::is_string, status).get<std::string>());
  if (!decoded) throw ServerError::badAnswer(status);
  return bytes(*decoded);
}

} // namespace

QString base(const QString& server) {
  static const QRegularExpression trailing(QStringLiteral("/+$"));
  return QString(server).remove(trailing);
}

Reply read(const nlohmann::json& data, int status) {
  if (!data.is_object()) throw ServerError::badAnswer(status);
  Reply r;
  r.token = QString::fromStdString(entry(data, "token", &nlohmann::json::is_string, status).get<std::string>());
  const nlohmann::json& seal = entry(data, "seal", &nlohmann::json::is_object, status);
  r.serverKey = base64Entry(seal, "serverKey", status);
  r.salt = base64Entry(seal, "salt", status);
  r.serverTime = entry(seal, "serverTime", &nlohmann::json::is_number, status).get<double>();
  r.member = entry(data, "member", &nlohmann::json::is_object, status);
  // Optional: a server may give none.
  if (const auto it = data.find("device"); it != data.end() && it->is_string()) r.device = QString::fromStdString(it->get<std::string>());
  return r;
}

// The parameters are taken by value because the coroutine is suspended during the request, when a
// caller's temporaries may be gone.
QCoro::Task<std::pair<QByteArray, int>> openPost(QString server, QString path, nlohmann::json body,
                                                 QNetworkAccessManager* network) {
  const auto url = parseServerUrl(base(server) + QStringLiteral("/api/v1") + path);
  if (!url) throwBadAddress(server);
  requireSafeTransport(*url);
  const std::string text = body.dump();
  QNetworkRequest req(*url);
  req.setTransferTimeout(60000);
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  req.setRawHeader("Content-Type", "application/json");
  req.setRawHeader("Accept", "application/json");
  req.setRawHeader("Accept-Language", Words::spoken().toUtf8());
  // Deletion is left to the event loop, since the coroutine may resume from within a signal of
  // this very reply.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network->post(req, bytes(text)),
                                                                  [](QNetworkReply* r) { r->deleteLater(); });
  co_await reply.get();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Qt also reports an error for statuses such as 404; those have a status and go on to the caller
  // with their body.
  if (!status.isValid() && reply->error() != QNetworkReply::NoError) throw ServerError::network(reply->errorString());
  co_return std::pair{reply->readAll(), status.isValid() ? status.toInt() : 0};
}

QCoro::Task<std::shared_ptr<KestrovaClient>> authenticate(QString server, QString path, nlohmann::json body,
                                                          QNetworkAccessManager* network) {
  // The private half lives only as long as this handshake.
  const Wire::KeyPair pair = Wire::KeyPair::generate();
  body["client"] = clientWord;
  body["clientKey"] = Wire::base64(pair.publicKey());
  const auto [replyBody, status] = co_await openPost(server, std::move(path), std::move(body), network);
  // The temporary Envelope lives to the end of this statement, and read() copies what it needs.
  const Reply reply = read(Envelope(replyBody, status).data(), status);

  const std::string secret = pair.agree(std::string_view(reply.serverKey.constData(), std::size_t(reply.serverKey.size())));
  const std::string key =
      Wire::sessionKey(secret, std::string_view(reply.salt.constData(), std::size_t(reply.salt.size())));
  const Member member = Member::fromJson(reply.member);
  if (!reply.device.isEmpty()) SessionStore::keepDevice(base(server), member.loginId, reply.device);
  // The offset is server time less local time: 5000 against 4200 gives 800, positive when the
  // server is ahead.
  Session session{base(server), reply.token, QString::fromLatin1(bytes(Wire::base64(key))),
                  reply.serverTime - clockMs(), member};
  co_return std::make_shared<KestrovaClient>(std::move(session), network);
}

} // namespace Handshake
