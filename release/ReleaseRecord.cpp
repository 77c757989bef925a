// kestrova-release-record: the signed update record of a release archive, as the update feed
// serves it (download/latest.json).
//   kestrova-release-record name VERSION BUILD
//       prints the archive's file name
//   kestrova-release-record record ARCHIVE VERSION BUILD PRIVATE_KEY [NOTES]
//       prints the record, signed with the EC P-256 key of PRIVATE_KEY (PEM)
// The operator keeps the private key; the application holds the public half it was built with.
#include "KestrovaServer/Updates.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>

namespace {

// Messages go to stderr, which leaves stdout to the name or the record; the 1 it returns lets main
// end with "return fail(...)".
int fail(const QString& text) {
  std::fprintf(stderr, "kestrova-release-record: %s\n", qPrintable(text));
  return 1;
}

// Signs the SHA-256 digest of the text and gives the signature in Base64. An unreadable file, a
// PEM without a usable private key, a key of another type than EC and a failed signing step all
// end in nullopt, so the caller has one message for them.
std::optional<QString> signature(const QString& keyFile, const QByteArray& text) {
  QFile f(keyFile);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray pem = f.readAll();
  // The BIO reads straight from pem's memory without copying it, so pem has to stay alive and
  // unchanged until the key is read.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
                                                          &EVP_PKEY_free);
  if (!key || !EVP_PKEY_is_a(key.get(), "EC")) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  size_t length = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(text.constData());
  // With a null output the first EVP_DigestSign only reports the largest size the signature can
  // have; the buffer is made from that.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &length, data, size_t(text.size())) != 1)
    return std::nullopt;
  QByteArray out(qsizetype(length), 0);
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, data, size_t(text.size())) != 1)
    return std::nullopt;
  // An ECDSA signature in DER varies in length: for P-256 the bound is 72 bytes, while the result
  // is often 70 or 71. The second call sets the real length, and without the cut the spare zero
  // bytes would be encoded too.
  out.truncate(qsizetype(length));
  return QString::fromLatin1(out.toBase64());
}

} // namespace

// Both commands check their input before printing, so stdout stays empty when they fail through
// fail().
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 3 && args[0] == QLatin1String("name")) {
    if (!Updates::validBuild(args[2])) return fail(QStringLiteral("a build number has twelve digits"));
    std::printf("%s\n", qPrintable(Updates::fileName(args[1], args[2])));
    return 0;
  }
  if ((args.size() != 5 && args.size() != 6) || args[0] != QLatin1String("record"))
    return fail(QStringLiteral("usage: name VERSION BUILD | record ARCHIVE VERSION BUILD PRIVATE_KEY [NOTES]"));
  const QFileInfo archive(args[1]);
  if (!archive.isFile()) return fail(QStringLiteral("no archive at ") + args[1]);
  Updates::Release r;
  r.version = args[2];
  r.build = args[3];
  if (!Updates::validBuild(r.build)) return fail(QStringLiteral("a build number has twelve digits"));
  r.file = Updates::fileName(r.version, r.build);
  // The record carries the name derived from version and build, so an archive under another name
  // is refused before it is hashed.
  if (archive.fileName() != r.file) return fail(QStringLiteral("the archive must be named ") + r.file);
  r.size = archive.size();
  r.sha256 = Updates::sha256(archive.absoluteFilePath());
  r.platform = QString::fromLatin1(Updates::platform);
  r.published = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  // Empty notes count as none given, so a script may pass "" for them.
  if (args.size() == 6 && !args[5].isEmpty()) r.notes = args[5];
  // The signed text is built from r as it stands, so this comes after the other fields are filled;
  // the signature itself is added last.
  const auto signedWith = signature(args[4], Updates::signedText(r));
  if (!signedWith) return fail(QStringLiteral("cannot sign with the EC P-256 key in ") + args[4]);
  r.signature = *signedWith;
  std::printf("%s\n", r.toJson().dump(2).c_str());
  return 0;
}
