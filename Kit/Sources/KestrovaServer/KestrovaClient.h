#pragma once
// The REST client of one signed-in session. Every request goes to <server>/api/v1 with the bearer
// token and, unless the endpoint is one of the open ones, sealed: the seal header binds method,
// path and query, time, a fresh nonce and the body's content type under the session's key, and
// the body travels AES-256-GCM encrypted. The reply must come back sealed for that nonce.
//
// A client never changes after it is made. Its calls run on the thread of its network manager
// (the main thread in the application); the client must outlive the calls it starts.
#include "KestrovaServer/Answer.h"
#include "KestrovaServer/Envelope.h"
#include "KestrovaServer/Member.h"
#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Session.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

class KestrovaClient final {
public:
  struct Health {
    QString build;
    QString db;
  };

  // The key is the bytes of session.key read as standard base64; text that is not valid base64
  // gives an empty key, with which every sealed request fails in the cipher.
  KestrovaClient(Session session, QNetworkAccessManager* network);

  const Session& session() const { return session_; }
  const QByteArray& key() const { return key_; }
  QNetworkAccessManager* network() const { return network_; }

  // "METHOD /api/v1/path" of the endpoints sent without a seal.
  static const QSet<QString>& openEndpoints();

  // path begins with "/" and is relative to /api/v1; a query's values must be percent-encoded
  // already. Throws ServerError (network, badAnswer, tampered) or Wire::CryptoError.
  QCoro::Task<Answer> request(QString method, QString path, std::optional<QByteArray> body = std::nullopt,
                              QString contentType = QStringLiteral("application/json")) const;
  // Sends the JSON object (if any) and returns the envelope's data.
  QCoro::Task<nlohmann::json> call(QString method, QString path, std::optional<nlohmann::json> json = std::nullopt) const;
  // The same, with the data decoded as T (T::fromJson); decoding failures pass as DecodeError.
  template <typename T>
  QCoro::Task<T> call(QString method, QString path, std::optional<nlohmann::json> json = std::nullopt) const {
    const nlohmann::json data = co_await call(std::move(method), std::move(path), std::move(json));
    co_return T::fromJson(data);
  }

  // One path segment percent-encoded: letters, marks and digits of any script and "-_.~" stay.
  static QString segment(const QString& text);
  // AES-256-GCM in the combined form (nonce, ciphertext, tag). Throws Wire::CryptoError.
  static QByteArray seal(const QByteArray& key, const QByteArray& plaintext, const QByteArray& aad);
  static std::optional<QByteArray> open(const QByteArray& key, const QByteArray& combined, const QByteArray& aad);

  // Sign-in and the calls around a session.
  static QCoro::Task<std::shared_ptr<KestrovaClient>> signIn(QString server, QString email, QString password,
                                                             QNetworkAccessManager* network);
  static QCoro::Task<nlohmann::json> signupCode(QString server, QString inviteCode, QString email,
                                                QNetworkAccessManager* network);
  static QCoro::Task<std::shared_ptr<KestrovaClient>> signUp(QString server, QString verifyId, QString number,
                                                             QString name, QString password,
                                                             QNetworkAccessManager* network);
  // None for any failure.
  static QCoro::Task<std::optional<Health>> health(QString server, QNetworkAccessManager* network);
  QCoro::Task<Member> me() const;
  // Tells the server the session ends; every failure is dropped.
  QCoro::Task<void> signOut() const;

private:
  Session session_;
  QByteArray key_;
  QNetworkAccessManager* network_;
};
