/*
 * Sends the requests of a session and turns the replies into answers, data or records. A call runs
 * through request, which has the request prepared with the session and key, sends it, and passes
 * the reply with the same nonce to readReply; call then unwraps the envelope. Session and key are
 * set once in the constructor, and a clock correction lives only in the request that needed it.
 * Signing in and signing up go through Handshake, as no client exists yet, and health sends its
 * own plain request.
 */
#include "KestrovaServer/KestrovaClient.h"

#include "KestrovaServer/Handshake.h"
#include "KestrovaServer/SessionStore.h"
#include "KestrovaServer/SealedRequest.h"

#include "KestrovaWire/Cipher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace {

// Borrows the bytes, so b must outlive the view; the explicit size keeps zero bytes inside keys
// and ciphertext.
std::string_view view(const QByteArray& b) { return {b.constData(), std::size_t(b.size())}; }

// Gives an empty array for text that is not strict base64. The length test catches what the
// decoder lets pass: 43 characters without the final = would decode to 32 bytes but are refused,
// since 43 % 4 is 3.
QByteArray decodeKey(const QString& text) {
  const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // Qt accepts missing padding; the key text is always written padded.
  if (!decoded || text.size() % 4 != 0) return {};
  return *decoded;
}

} // namespace

// session_ is declared before key_, so it is initialised first; the key must be read from the
// member because the parameter has been moved from.
KestrovaClient::KestrovaClient(Session session, QNetworkAccessManager* network)
    : session_(std::move(session)), key_(decodeKey(session_.key)), network_(network) {}

const QSet<QString>& KestrovaClient::openEndpoints() {
  static const QSet<QString> open{
      QStringLiteral("GET /api/v1/health"),        QStringLiteral("GET /api/v1/auth/status"),
      QStringLiteral("POST /api/v1/auth/login"),   QStringLiteral("POST /api/v1/auth/signup/code"),
      QStringLiteral("POST /api/v1/auth/signup"),  QStringLiteral("GET /api/v1/kest/public-key"),
  };
  return open;
}

QCoro::Task<Answer> KestrovaClient::request(QString method, QString path, std::optional<QByteArray> body,
                                            QString contentType) const {
  // A copy, since the method is const and a corrected offset must hold for this request only.
  Session sealing = session_;
  // Runs at most twice: on the second pass resealed is true, serverTime stays empty and the answer
  // is returned even if it is another refusal.
  for (bool resealed = false;; resealed = true) {
    const PreparedRequest prepared = prepareRequest(sealing, key_, method, path, body, contentType, clockMs());
    QNetworkRequest req(prepared.url);
    req.setTransferTimeout(60000);
    // A seal is bound to its path: a redirect could only fail, so none is followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : prepared.headers) req.setRawHeader(name, value);
    // deleteLater rather than delete, because the coroutine may be resumed from within one of the
    // reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network_->sendCustomRequest(req, prepared.method, prepared.body.value_or(QByteArray())),
        [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();
    // The status is tested before error(), because Qt also reports statuses such as 404 as errors,
    // and those replies still go to readReply.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
      if (reply->error() != QNetworkReply::NoError) throw ServerError::network(reply->errorString());
      throw ServerError::badAnswer(0);
    }
    Answer answer = readReply(key_, prepared.nonce, status.toInt(), reply->rawHeaderPairs(), reply->readAll());
    // The server refused the time of the seal and did nothing: a request that reached a server
    // restarted since it was sealed, or a clock that moved since sign-in. It goes once more, sealed
    // again (new time, new nonce) by the server's clock; the session itself is not touched.
    const auto serverTime = resealed || prepared.nonce.isEmpty() ? std::nullopt : skewRefusalTime(answer);
    if (!serverTime) co_return answer;
    // Server time minus local time: at 10000 on the server and 9400 here, the offset is 600.
    sealing.offset = *serverTime - clockMs();
  }
}

QCoro::Task<nlohmann::json> KestrovaClient::call(QString method, QString path, std::optional<nlohmann::json> json) const {
  std::optional<QByteArray> body;
  if (json) {
    const std::string text = json->dump();
    body = QByteArray(text.data(), qsizetype(text.size()));
  }
  const Answer answer = co_await request(std::move(method), std::move(path), std::move(body));
  co_return Envelope(answer.body, answer.status).take();
}

QString KestrovaClient::segment(const QString& text) { return escaped(text, "-_.~"); }

// ASCII stays only if it is a letter, a digit or listed in kept. The percent sign is encoded too
// unless listed, so encoding twice turns %20 into %2520. With nothing kept, "a/é" gives "a%2Fé".
QString KestrovaClient::escaped(const QString& text, std::string_view kept) {
  QByteArray out;
  const QByteArray utf8 = text.toUtf8();
  out.reserve(utf8.size());
  static constexpr char digits[] = "0123456789ABCDEF";
  // Walk by code point: letters, marks and digits of any script stay as they are.
  const QList<uint> points = text.toUcs4();
  for (uint cp : points) {
    const char32_t c = char32_t(cp);
    const QString one = QString::fromUcs4(&c, 1);
    bool keep = false;
    if (cp < 0x80) {
      keep = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
             kept.find(char(cp)) != std::string_view::npos;
    } else {
      keep = QChar::isLetterOrNumber(cp) || QChar::isMark(cp);
    }
    const QByteArray encoded = one.toUtf8();
    if (keep) {
      out += encoded;
    } else {
      // Each UTF-8 byte gives one %XX, high half first: a space, 0x20, becomes %20, and an emoji
      // of four bytes takes four such groups.
      for (unsigned char b : encoded) {
        out += '%';
        out += digits[b >> 4];
        out += digits[b & 15];
      }
    }
  }
  return QString::fromUtf8(out);
}

QByteArray KestrovaClient::seal(const QByteArray& key, const QByteArray& plaintext, const QByteArray& aad) {
  const std::string sealed = Wire::seal(view(key), view(plaintext), view(aad));
  return QByteArray(sealed.data(), qsizetype(sealed.size()));
}

// Gives nothing when the cipher cannot authenticate the data, which needs the same key and aad as
// seal used.
std::optional<QByteArray> KestrovaClient::open(const QByteArray& key, const QByteArray& combined, const QByteArray& aad) {
  const auto opened = Wire::open(view(key), view(combined), view(aad));
  if (!opened) return std::nullopt;
  return QByteArray(opened->data(), qsizetype(opened->size()));
}

QCoro::Task<Member> KestrovaClient::me() const { co_return co_await call<Member>(QStringLiteral("GET"), QStringLiteral("/auth/me")); }

// Goes through request, not call, as the answer is dropped; the catch takes in cipher errors as
// well as ServerError.
QCoro::Task<void> KestrovaClient::signOut() const {
  try {
    co_await request(QStringLiteral("POST"), QStringLiteral("/auth/logout"));
  } catch (...) {
    // Signing out completes locally whatever the server says.
  }
}

QCoro::Task<std::shared_ptr<KestrovaClient>> KestrovaClient::signIn(QString server, QString email, QString password,
                                                                    QNetworkAccessManager* network) {
  nlohmann::json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
  // The device of a past good sign-in goes with it, so that guessers cannot keep this member out.
  if (const auto device = SessionStore::device(Handshake::base(server), email)) body["device"] = device->toStdString();
  // server is moved from here, so the device lookup above has to come first.
  co_return co_await Handshake::authenticate(std::move(server), QStringLiteral("/auth/login"), std::move(body), network);
}

QCoro::Task<std::shared_ptr<KestrovaClient>> KestrovaClient::signUp(QString server, QString verifyId, QString number,
                                                                    QString name, QString password,
                                                                    QNetworkAccessManager* network) {
  nlohmann::json body{{"verifyId", verifyId.toStdString()},
                      {"number", number.toStdString()},
                      {"name", name.toStdString()},
                      {"password", password.toStdString()}};
  co_return co_await Handshake::authenticate(std::move(server), QStringLiteral("/auth/signup"), std::move(body), network);
}

QCoro::Task<nlohmann::json> KestrovaClient::signupCode(QString server, QString inviteCode, QString email,
                                                       QNetworkAccessManager* network) {
  nlohmann::json body{{"inviteCode", inviteCode.toStdString()}, {"email", email.toStdString()}};
  const auto [reply, status] =
      co_await Handshake::openPost(std::move(server), QStringLiteral("/auth/signup/code"), std::move(body), network);
  nlohmann::json data = Envelope(reply, status).take();
  if (!data.is_object()) throw ServerError::badAnswer(status);
  co_return data;
}

QCoro::Task<std::optional<KestrovaClient::Health>> KestrovaClient::health(QString server, QNetworkAccessManager* network) {
  const auto url = parseServerUrl(server + QStringLiteral("/api/v1/health"));
  if (!url || !transportAllowed(*url)) co_return std::nullopt;
  QNetworkRequest req(*url);
  req.setTransferTimeout(8000);
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network->get(req),
                                                                  [](QNetworkReply* r) { r->deleteLater(); });
  co_await reply.get();
  if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) co_return std::nullopt;
  try {
    // The envelope is given 200 whatever the HTTP status was, so the body alone decides the
    // outcome.
    const Envelope envelope(reply->readAll(), 200);
    const nlohmann::json& data = envelope.data();
    if (!data.is_object()) co_return std::nullopt;
    // A missing or non-string field gives a null QString, so Health can come back with empty
    // fields.
    auto text = [&](const char* key) {
      const auto it = data.find(key);
      return it != data.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    co_return Health{text("build"), text("db")};
  } catch (const ServerError&) {
    co_return std::nullopt;
  }
}
