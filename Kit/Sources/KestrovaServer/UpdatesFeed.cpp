// The release feed: the record, its rules and signature, and the feed request.
#include "KestrovaServer/Updates.h"

#include "KestrovaServer/SealedRequest.h"
#include "KestrovaServer/Words.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <gnu/libc-version.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "UpdateKey.inc" // updateKeyPem, updateKeyThrowaway: made by the build

namespace Updates {

namespace {

// Reads a required string. A missing key throws from at() and a value of another type throws here;
// both derive from std::exception, which latest() turns into one refusal.
QString text(const nlohmann::json& value, const char* key) {
  const auto& v = value.at(key);
  if (!v.is_string()) throw std::invalid_argument(key);
  return QString::fromStdString(v.get<std::string>());
}

// A missing key and an explicit null both read as absent, while a wrong type still throws. An
// empty string stays a present value.
std::optional<QString> optionalText(const nlohmann::json& value, const char* key) {
  const auto it = value.find(key);
  if (it == value.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(key);
  return QString::fromStdString(it->get<std::string>());
}

// Unlike QChar::isDigit, this rejects the digits of other scripts. isNewer() relies on that, since
// it compares builds as plain text.
bool asciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Being noreturn lets callers go on as if the test had passed, as latest() does when it
// dereferences the url.
[[noreturn]] void refuse(const QString& why) { throw Failure(Failure::Kind::feed, why); }

} // namespace

// Checks presence and JSON types only; the rules on the values are in checked(). Keys it does not
// know are dropped, so they are not part of what signedText() covers.
Release Release::fromJson(const nlohmann::json& value) {
  if (!value.is_object()) throw std::invalid_argument("record");
  Release r;
  r.version = text(value, "version");
  r.build = text(value, "build");
  r.file = text(value, "file");
  const auto& size = value.at("size");
  // A number written with a fraction, such as 12.0, is refused too, rather than rounded to a byte
  // count.
  if (!size.is_number_integer()) throw std::invalid_argument("size");
  r.size = size.get<qint64>();
  r.sha256 = text(value, "sha256");
  r.platform = text(value, "platform");
  r.signature = text(value, "signature");
  r.minimumSystem = optionalText(value, "minimumSystem");
  r.published = optionalText(value, "published");
  r.notes = optionalText(value, "notes");
  return r;
}

// signedText() is built from this output, so renaming a key or writing an absent field as null
// would change the signed bytes and make existing signatures fail.
nlohmann::json Release::toJson() const {
  nlohmann::json out{{"version", version.toStdString()}, {"build", build.toStdString()}, {"file", file.toStdString()},
                     {"size", size},  {"sha256", sha256.toStdString()}, {"platform", platform.toStdString()},
                     {"signature", signature.toStdString()}};
  if (minimumSystem) out["minimumSystem"] = minimumSystem->toStdString();
  if (published) out["published"] = published->toStdString();
  if (notes) out["notes"] = notes->toStdString();
  return out;
}

QString Failure::describe() const {
  switch (kind) {
  case Kind::feed: return L(QStringLiteral("업데이트 정보를 읽지 못했습니다 — {0}"), text);
  case Kind::download: return L(QStringLiteral("내려받지 못했습니다 — {0}"), text);
  case Kind::image: return L(QStringLiteral("내려받은 파일이 맞지 않습니다 — {0}"), text);
  case Kind::signature: return L(QStringLiteral("서명 확인에 실패해 설치하지 않았습니다 — {0}"), text);
  case Kind::install: return L(QStringLiteral("설치하지 못했습니다 — {0}"), text);
  }
  return text;
}

std::optional<QUrl> feed(const QString& server) {
  QString trimmed = server.trimmed();
  while (trimmed.startsWith(u'/')) trimmed.remove(0, 1);
  while (trimmed.endsWith(u'/')) trimmed.chop(1);
  const QUrl url(trimmed + QStringLiteral("/download/latest.json"), QUrl::StrictMode);
  // A server typed without a scheme, such as "example.com", parses as a relative path with no host
  // and ends here.
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return std::nullopt;
  // Updates are code: plain http only to this computer.
  if (!transportAllowed(url)) return std::nullopt;
  return url;
}

std::optional<QUrl> file(const Release& release, const QString& server) {
  const std::optional<QUrl> url = feed(server);
  if (!url) return std::nullopt;
  // Resolving replaces the last segment, latest.json, so the archive is looked for beside the
  // feed. Encoding turns a "/" into %2F and ":" into %3A, so the name cannot add folders or be
  // read as a scheme.
  return url->resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(release.file))));
}

// checked() demands exactly this name, so changing the pattern makes records with the old one
// fail. The three values go in with one arg() call, so a "%1" inside one of them is not filled in
// again.
QString fileName(const QString& version, const QString& build) {
  return QStringLiteral("Kestrova-%1-%2-%3.tar.gz").arg(version, build, QLatin1String(platform));
}

QByteArray signedText(const Release& r) {
  // Every field but the signature, as JSON with its keys in order: texts of any content (notes
  // run over lines) cannot run into each other, and an absent field differs from an empty one.
  nlohmann::json whole = r.toJson();
  whole.erase("signature");
  // The signer must produce the same bytes: this first line, then compact JSON with sorted keys,
  // as dump() writes it without arguments.
  return QByteArray("kestrova-release-v2\n") + QByteArray::fromStdString(whole.dump());
}

QByteArray publicKey() { return QByteArray(updateKeyPem); }
bool throwawayKey() { return updateKeyThrowaway; }

// True only for an ECDSA signature with SHA-256 over signedText(), made by the P-256 key given.
// Bad base64, an unreadable key or another key type all give false, not an exception.
bool signatureHolds(const Release& release, const QByteArray& publicKeyPem) {
  if (publicKeyPem.isEmpty()) return false;
  // Strict decoding gives an empty array on a stray character instead of skipping it, and the next
  // line refuses that.
  const QByteArray signature = QByteArray::fromBase64(release.signature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (signature.isEmpty()) return false;
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())), &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  if (!key || !EVP_PKEY_is_a(key.get(), "EC")) return false;
  char group[64] = {};
  size_t length = 0;
  // "prime256v1" is OpenSSL's name for P-256; EC keys on other curves are turned down.
  if (EVP_PKEY_get_utf8_string_param(key.get(), "group", group, sizeof group, &length) != 1 || std::string(group) != "prime256v1")
    return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  const QByteArray data = signedText(release);
  // OpenSSL reports a mismatch as 0 and some errors as negative numbers, so the results are
  // compared with 1 and not taken as booleans.
  return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
                          reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) == 1;
}

// Exactly twelve ASCII digits. The fixed length makes text order equal number order for isNewer(),
// and the digits alone make the build usable as a folder name.
bool validBuild(const QString& build) {
  if (build.size() != 12) return false;
  for (QChar c : build)
    if (!asciiDigit(c)) return false;
  return true;
}

// Returns the record unchanged or throws a feed Failure. The signature comes last, so a malformed
// field is reported by its own message.
Release checked(const Release& r, const QByteArray& publicKeyPem) {
  if (!validBuild(r.build)) refuse(L(QStringLiteral("빌드 번호가 이상합니다({0})"), r.build));
  bool versionOk = !r.version.isEmpty();
  for (QChar c : r.version) versionOk = versionOk && (asciiDigit(c) || c == u'.');
  // With the version limited to digits and dots and the build to digits, an exact match on the
  // name also keeps path separators from the record out of it.
  if (!versionOk || r.file != fileName(r.version, r.build)) refuse(L(QStringLiteral("파일 이름이 이상합니다({0})"), r.file));
  bool digestOk = r.sha256.size() == 64;
  // Lower-case hex only: 32 bytes written as 64 characters.
  for (QChar c : r.sha256) digestOk = digestOk && (asciiDigit(c) || (c.unicode() >= u'a' && c.unicode() <= u'f'));
  if (!digestOk) refuse(L(QStringLiteral("SHA-256 이 이상합니다")));
  if (r.size < 1 || r.size > largestArchive) refuse(L(QStringLiteral("크기가 이상합니다({0})"), QString::number(r.size)));
  if (r.platform != QLatin1String(platform)) refuse(L(QStringLiteral("다른 시스템용 판입니다({0})"), r.platform));
  if (!signatureHolds(r, publicKeyPem)) refuse(L(QStringLiteral("서명이 맞지 않습니다")));
  return r;
}

// Gives nothing when the server has no feed (404), a checked record on 200, and throws otherwise.
// Server and key are taken by value because the coroutine still needs them after the caller's
// expression has ended.
QCoro::Task<std::optional<Release>> latest(QString server, QNetworkAccessManager* network, QByteArray publicKeyPem) {
  const std::optional<QUrl> url = feed(server);
  if (!url) refuse(L(QStringLiteral("서버 주소가 이상합니다")));
  QNetworkRequest req(*url);
  req.setTransferTimeout(15000);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // A redirect is not followed, since its target would not have passed the transport rule in
  // feed(). The 3xx answer is refused below as a status other than 200.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  req.setRawHeader("Accept", "application/json");
  // Deleted through the event loop, because the coroutine may resume and finish while the reply is
  // still emitting its signal.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network->get(req), [](QNetworkReply* r) { r->deleteLater(); });
  bool tooLarge = false;
  QNetworkReply* r = reply.get();
  // Stops an oversized body during the transfer. The flag lets the code after the wait tell this
  // abort from a network error.
  QObject::connect(r, &QNetworkReply::downloadProgress, r, [r, &tooLarge](qint64 received, qint64) {
    if (received > largestFeed && !tooLarge) {
      tooLarge = true;
      r->abort();
    }
  });
  co_await r;
  if (tooLarge) refuse(L(QStringLiteral("너무 큽니다")));
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Qt also sets an error for HTTP failures such as 404, so the error text is used only when no
  // status arrived, as on a timeout.
  if (!status.isValid() && reply->error() != QNetworkReply::NoError) refuse(reply->errorString());
  const int code = status.isValid() ? status.toInt() : 0;
  if (code == 404) co_return std::nullopt;
  if (code != 200) refuse(L(QStringLiteral("서버 응답 {0}"), QString::number(code)));
  const QByteArray body = reply->readAll();
  // Measures what was really read, so the limit does not depend on a progress signal having passed
  // it.
  if (body.size() > largestFeed) refuse(L(QStringLiteral("너무 큽니다")));
  Release release;
  try {
    release = Release::fromJson(nlohmann::json::parse(body.constData(), body.constData() + body.size()));
  } catch (const std::exception&) {
    refuse(L(QStringLiteral("모르는 형식입니다")));
  }
  co_return checked(release, publicKeyPem);
}

bool isNewer(const QString& candidate, const QString& current) {
  if (!validBuild(candidate)) return false;
  // When the running build has no valid number, a valid candidate counts as newer.
  if (!validBuild(current)) return true;
  return candidate > current;
}

// Compares the least version with the given one, part by part. Needing "2.35" on 2.31.0, the first
// parts are equal and 35 < 31 is false, so it does not run.
bool runs(const Release& release, int major, int minor, int patch) {
  if (!release.minimumSystem) return true;
  QList<int> parts;
  for (const QString& piece : release.minimumSystem->split(u'.', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int n = piece.toInt(&ok);
    parts << (ok ? n : 0);
  }
  // Padding keeps the three reads below in range, even for an empty text, and makes "2.35" mean
  // 2.35.0.
  parts << 0 << 0 << 0;
  if (parts[0] != major) return parts[0] < major;
  if (parts[1] != minor) return parts[1] < minor;
  return parts[2] <= patch;
}

// The system version here is that of glibc at run time; "2.35" gives 2, 35 and 0.
void systemVersion(int& major, int& minor, int& patch) {
  major = minor = patch = 0;
  const QStringList parts = QString::fromLatin1(gnu_get_libc_version()).split(u'.');
  if (parts.size() > 0) major = parts[0].toInt();
  if (parts.size() > 1) minor = parts[1].toInt();
  if (parts.size() > 2) patch = parts[2].toInt();
}

} // namespace Updates
