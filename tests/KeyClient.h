/*
 * Signs a freshly generated public key, a timestamp and a nonce with the private scalar held in
 * the token, posts them, and turns the reply into a session. The session key is not read from the
 * reply: it is derived here from the key agreement and the salt the server sends. A refusal gives
 * a null pointer, while a 200 reply that lacks an expected field throws from the JSON accessors.
 */
#pragma once
// A command-line client's sign-in with a personal API key token, for tests: the open key sign-in
// (signed challenge and key agreement), then a KestrovaClient over the session it answers.
#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/Session.h"
#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/KeySignIn.h"
#include "KestrovaWire/P256SigningKey.h"
#include "KestrovaWire/SealHeader.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>

// None when the server refuses the key (or the token is no token).
inline std::shared_ptr<KestrovaClient> keySignIn(const QString& server, const QString& token, QNetworkAccessManager& network) {
  const auto parsed = Wire::parseKeyToken(token.toStdString());
  if (!parsed) return nullptr;
  const auto key = Wire::P256SigningKey::fromScalar(parsed->scalar);
  const Wire::KeyPair pair = Wire::KeyPair::generate();
  const std::string clientKey = Wire::base64(pair.publicKey());
  // The signature covers these exact strings, so the same values must go into the body. Formatting
  // the time again for either use could make the two differ.
  const std::string time = std::to_string(QDateTime::currentMSecsSinceEpoch());
  const std::string nonce = Wire::makeNonce();
  const nlohmann::json body{{"keyId", parsed->keyId},
                            {"clientKey", clientKey},
                            {"time", time},
                            {"nonce", nonce},
                            {"signature", Wire::base64(key.sign(Wire::keySignInMessage(parsed->keyId, clientKey, time, nonce)))}};
  QNetworkRequest request(QUrl(server + QStringLiteral("/api/v1/auth/key")));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));
  // Runs the event loop while waiting, which the network manager needs to make progress. A reply
  // with no status after 15 seconds reads as 0 and gives nullptr below.
  QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000);
  // Deletion waits for the event loop, so the reply can still be read below.
  reply->deleteLater();
  if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return nullptr;
  const QByteArray bytes = reply->readAll();
  const auto envelope = Wire::readEnvelope(std::string_view(bytes.constData(), bytes.size()));
  if (envelope.kind != Wire::EnvelopeReading::Kind::data) return nullptr;
  const nlohmann::json& data = envelope.data;
  Session session;
  session.server = server;
  session.token = QString::fromStdString(data.at("token").get<std::string>());
  const std::string shared = pair.agree(*Wire::unbase64(data.at("seal").at("serverKey").get<std::string>()));
  session.key = QString::fromStdString(
      Wire::base64(Wire::sessionKey(shared, *Wire::unbase64(data.at("seal").at("salt").get<std::string>()))));
  if (data.contains("member")) session.member = Member::fromJson(data["member"]);
  return std::make_shared<KestrovaClient>(session, &network);
}
