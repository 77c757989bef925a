/*
 * Builds the HTTP request for a call and turns the raw reply into an Answer. prepareRequest checks
 * the address first, then returns either an open request or one whose method, target, time, nonce
 * and content type are bound into a seal. The nonce links the two halves: the caller keeps it from
 * PreparedRequest and hands it to readReply, which needs it to open the reply. An empty nonce
 * stands for an open request and is what lets a plain reply through.
 */
#include "KestrovaServer/SealedRequest.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/SealHeader.h"
#include "KestrovaWire/Wire.h"

#include <QHostAddress>

#include <chrono>

namespace {

// The view owns nothing, so the byte array must outlive it.
std::string_view view(const QByteArray& b) { return {b.constData(), std::size_t(b.size())}; }
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// A sealed request is answered sealed, except where the answer carries no data: the server knows
// no key for a token it does not know, and a proxy in front of it has none. Those two say only
// what their status says, and their text is not taken; any other plain reply is not the server's.
[[noreturn]] void throwUnsealed(int status, const QByteArray& body) {
  // Decided by the status alone; the body is not even parsed.
  if (status >= 500) throw ServerError::badAnswer(status);
  if (status == 401) {
    const auto reading = Wire::readEnvelope(view(body));
    if (reading.kind == Wire::EnvelopeReading::Kind::error && reading.code == "AUTH_REQUIRED") {
      throw ServerError::server(QStringLiteral("AUTH_REQUIRED"), L("로그인이 필요합니다."), status);
    }
  }
  throw ServerError::tampered();
}

} // namespace

std::optional<QUrl> parseServerUrl(const QString& text) {
  // StrictMode refuses malformed text that Qt's default mode would try to repair. A relative
  // address such as "host/path" parses, but as a path without a host, and is refused by the next
  // line.
  QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
  return url;
}

bool transportAllowed(const QUrl& url) {
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) return true;
  const QString host = url.host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

void throwBadAddress(const QString& shown) { throw ServerError::network(L("주소가 올바르지 않습니다: {0}", shown)); }

void requireSafeTransport(const QUrl& url) {
  if (!transportAllowed(url)) {
    throw ServerError::network(L("암호화되지 않은 연결(http)은 이 컴퓨터의 서버에만 쓸 수 있습니다: {0}",
                                 url.toDisplayString()));
  }
}

// Every mismatch gives none instead of an error, so the caller can go on treating the answer as an
// ordinary one.
std::optional<double> skewRefusalTime(const Answer& answer) {
  if (answer.status != 401) return std::nullopt;
  const auto reading = Wire::readEnvelope(view(answer.body));
  if (reading.kind != Wire::EnvelopeReading::Kind::error || reading.code != "CLOCK_SKEW") return std::nullopt;
  const auto time = reading.error.find("serverTime");
  if (time == reading.error.end() || !time->is_number()) return std::nullopt;
  return time->get<double>();
}

double clockMs() {
  using namespace std::chrono;
  // Counts whole microseconds and divides afterwards to keep the fraction: 1500 microseconds give
  // 1.5, where a cast to milliseconds would give 1.
  return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

PreparedRequest prepareRequest(const Session& session, const QByteArray& key, const QString& method,
                               const QString& path, const std::optional<QByteArray>& body,
                               const QString& contentType, double nowMs) {
  const auto url = parseServerUrl(session.server + QStringLiteral("/api/v1") + path);
  if (!url) throwBadAddress(path);
  // Comes before the headers are filled, so no request bearing the token is built for an address
  // that may not be used in clear.
  requireSafeTransport(*url);

  PreparedRequest out;
  out.url = *url;
  out.method = method.toUtf8();
  out.headers.emplaceBack("Authorization", "Bearer " + session.token.toUtf8());
  out.headers.emplaceBack("Accept", "application/json");
  out.headers.emplaceBack("Accept-Language", Words::spoken().toUtf8());

  const QString encodedPath = url->path(QUrl::FullyEncoded);
  // The entry looked for is the method, one space and the encoded path without its query, with
  // "/api/v1" and any base path of the server included. An open request returns with its nonce
  // still empty, which readReply relies on.
  if (KestrovaClient::openEndpoints().contains(method + QLatin1Char(' ') + encodedPath)) {
    if (body) {
      out.headers.emplaceBack("Content-Type", contentType.toUtf8());
      out.body = body;
    }
    return out;
  }

  Wire::SealFields seal;
  seal.t = Wire::timeValue(nowMs, session.offset);
  seal.n = Wire::makeNonce();
  // The real content type goes into the seal fields, because the Content-Type header of a sealed
  // body names the sealed type instead.
  seal.c = body ? contentType.toStdString() : std::string();
  QString target = encodedPath;
  // The query belongs to the bound target, in the same encoded form as the path; leaving it out
  // would leave the parameters of a call unbound.
  if (url->hasQuery()) target += QLatin1Char('?') + url->query(QUrl::FullyEncoded);
  // Needs t, n and c filled in beforehand. The field m cannot be part of it, being itself computed
  // from this value.
  const std::string aad = Wire::requestAad(view(out.method), target.toStdString(), seal.t, seal.n, seal.c);
  if (body) {
    out.body = bytes(Wire::seal(view(key), view(*body), aad));
    out.headers.emplaceBack("Content-Type", QByteArray(Wire::sealedType.data(), qsizetype(Wire::sealedType.size())));
  } else {
    // Without a body, an empty text is sealed and the result travels in the seal header, so the
    // method, target and time are still bound to the key. It must be set before formatSeal writes
    // the header.
    seal.m = Wire::base64(Wire::seal(view(key), {}, aad));
  }
  out.headers.emplaceBack("X-Kestrova-Seal", bytes(Wire::formatSeal(seal)));
  out.nonce = bytes(seal.n);
  return out;
}

Answer readReply(const QByteArray& key, const QByteArray& nonce, int status,
                 const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body) {
  Answer answer;
  answer.status = status;
  for (const auto& [name, value] : headers) {
    // Header names are case-insensitive in HTTP; storing them in lower case lets the lookups here
    // and in ProjectCalls use one spelling.
    answer.headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
  }
  const QString seal = answer.headers.value(QStringLiteral("x-kestrova-seal"));
  if (answer.headers.contains(QStringLiteral("x-kestrova-seal")) && seal == QLatin1String("v1")) {
    answer.type = answer.headers.value(QStringLiteral("x-kestrova-type"));
    // The type, revision and access headers are bound together with the nonce and status, so the
    // reply opens only with the values it was sealed with. A missing header counts as empty text.
    const std::string aad = Wire::replyAad(
        view(nonce), status, answer.type.toStdString(), answer.headers.value(QStringLiteral("x-kestrova-revision")).toStdString(),
        answer.headers.value(QStringLiteral("x-kestrova-access")).toStdString());
    const auto opened = Wire::open(view(key), view(body), aad);
    if (!opened) throw ServerError::tampered();
    // An error status is not judged here: a sealed refusal that opens comes back as an Answer like
    // any other.
    answer.body = bytes(*opened);
    return answer;
  }
  if (!nonce.isEmpty()) throwUnsealed(status, body);
  answer.type = answer.headers.value(QStringLiteral("content-type"));
  answer.body = body;
  return answer;
}
