/*
 * Builds what an update test needs without a real release or server. An archive goes from entries
 * through tar() and gzip(), recordFor() describes the result, and SigningKey signs that record
 * last, once its fields are set. makeLayout() lays out an installed copy on disk, and Peer serves
 * scripted replies over HTTP.
 */
#pragma once
// What the update tests make: a signing key and signed records, gzip'd ustar archives written
// entry by entry (also the broken ones a packer would never write), and a test layout.
#include "KestrovaServer/Updates.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace UpdateFixtures {

// A fresh EC P-256 key: the private half signs, publicPem() verifies.
class SigningKey {
public:
  SigningKey() : key_(EVP_EC_gen("P-256"), &EVP_PKEY_free) {}
  // The key of a PEM file (the build's throwaway pair).
  explicit SigningKey(const QString& privatePem) : key_(nullptr, &EVP_PKEY_free) {
    // A file that cannot be opened, or that holds no private key, leaves the key null; ask valid()
    // before signing.
    QFile f(privatePem);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray pem = f.readAll();
    // The memory BIO reads pem in place, so pem must live until the key is parsed.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    key_.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  }
  bool valid() const { return key_ != nullptr; }
  QByteArray publicPem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), key_.get());
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, so they are copied before it is freed on return.
    return QByteArray(data, int(n));
  }
  QString sign(const QByteArray& text) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t length = 0;
    EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get());
    // With no output buffer this call only asks for the greatest length the signature can have.
    EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()));
    QByteArray out(qsizetype(length), 0);
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                   reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()));
    // An ECDSA signature varies in length and may be shorter than the greatest length, so the
    // unused end is cut off before encoding.
    out.truncate(qsizetype(length));
    return QString::fromLatin1(out.toBase64());
  }
  Updates::Release signedRelease(Updates::Release r) const {
    // Works on a copy: the caller's record stays unsigned.
    r.signature = sign(Updates::signedText(r));
    return r;
  }

private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// The defaults describe a sound regular file; a test changes a field to get a directory, other
// rights or a broken header.
struct Entry {
  std::string name;
  QByteArray data;
  char type = '0';
  unsigned mode = 0644;
  bool badChecksum = false;
  long long declaredSize = -1; // a header that claims another size
};

// Fills a header field with zero-padded octal digits and a closing NUL: 0644 in a field of 8
// becomes 0000644.
inline void octal(char* field, size_t width, unsigned long long value) {
  std::snprintf(field, width, "%0*llo", int(width - 1), value);
}

// The archive's bytes before compression.
inline QByteArray tar(const std::vector<Entry>& entries) {
  QByteArray out;
  for (const Entry& e : entries) {
    char h[512] = {};
    // A name of exactly 100 characters fills the field without a NUL, which ustar allows; a longer
    // one is cut.
    std::strncpy(h, e.name.c_str(), 100);
    octal(h + 100, 8, e.mode);
    octal(h + 108, 8, 0);
    octal(h + 116, 8, 0);
    // Only the header takes the declared size. Data and padding below follow the real one, so the
    // two can be made to disagree.
    octal(h + 124, 12, e.declaredSize >= 0 ? (unsigned long long)e.declaredSize : (unsigned long long)e.data.size());
    octal(h + 136, 12, 0);
    h[156] = e.type;
    // The literal is split so that the NUL and the version digits 00 are not read together as one
    // octal escape.
    std::memcpy(h + 257, "ustar\0" "00", 8);
    // The checksum is defined over a header whose own checksum field is blank, so the blanks must
    // be in place before the bytes are summed.
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    if (e.badChecksum) sum += 1;
    // Writes six digits and a NUL, which leaves the eighth byte as the blank set above.
    std::snprintf(h + 148, 8, "%06o", sum);
    out.append(h, 512);
    out += e.data;
    // Fills up to the next 512-byte block: 10 bytes get 502 more, while 512 or none get nothing.
    out += QByteArray((512 - e.data.size() % 512) % 512, 0);
  }
  // Two blocks of zeros mark the end of a tar archive.
  out += QByteArray(1024, 0);
  return out;
}

inline QByteArray gzip(const QByteArray& raw, int level = 6) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound() gives room for the worst case, so a single deflate() with Z_FINISH is enough;
  // the rest is cut off afterwards.
  QByteArray out(qsizetype(deflateBound(&z, uLong(raw.size()))), 0);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
  z.avail_in = uInt(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.truncate(qsizetype(z.total_out));
  deflateEnd(&z);
  return out;
}

// Replaces what the file held; true only if it opened and took the full number of bytes.
inline bool write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray manifestJson(const QString& version, const QString& build) {
  return QStringLiteral(R"({"identifier":"com.kestrova.app","version":"%1","build":"%2"})").arg(version, build).toUtf8();
}

// A release archive: manifest and bin/kestrova (a script that prints its build).
inline QByteArray releaseArchive(const QString& version, const QString& build, const QByteArray& extra = {}) {
  // Type 5 is a directory, placed before the file inside it. The script is marked executable.
  std::vector<Entry> entries{{"bin/", {}, '5', 0755},
                             {"manifest.json", manifestJson(version, build)},
                             {"bin/kestrova", "#!/bin/sh\necho " + build.toUtf8() + "\n", '0', 0755}};
  if (!extra.isEmpty()) entries.push_back({"share/extra.bin", extra});
  return gzip(tar(entries));
}

inline Updates::Release recordFor(const QByteArray& archive, const QString& version, const QString& build) {
  Updates::Release r;
  r.version = version;
  r.build = build;
  r.file = Updates::fileName(version, build);
  r.size = archive.size();
  // A file of its own: tests run side by side in several processes, each digesting its archive.
  QTemporaryFile tmp(QDir::temp().filePath(QStringLiteral("kestrova-fixture-XXXXXX")));
  // The digest reads the file by its name, so the bytes must be flushed out of this object's
  // buffer first.
  if (!tmp.open() || tmp.write(archive) != archive.size() || !tmp.flush())
    throw std::runtime_error("the fixture archive could not be written");
  // Must happen before the return, when the temporary file is removed.
  r.sha256 = Updates::sha256(tmp.fileName());
  r.platform = QString::fromLatin1(Updates::platform);
  return r;
}

// <root>/versions/<build>/ with the manifest and bin/kestrova, <root>/current naming it; the
// executable's path.
inline QString makeLayout(const QString& root, const QString& version, const QString& build) {
  QDir(root).mkpath(QStringLiteral("versions/%1/bin").arg(build));
  const QString copy = QDir(root).filePath(QStringLiteral("versions/") + build);
  write(QDir(copy).filePath(QStringLiteral("manifest.json")), manifestJson(version, build));
  const QString exe = QDir(copy).filePath(QStringLiteral("bin/kestrova"));
  write(exe, "#!/bin/sh\n");
  QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The target is relative, so it is resolved from root, where the link lies.
  QFile::link(QStringLiteral("versions/") + build, QDir(root).filePath(QStringLiteral("current")));
  return QDir(root).filePath(QStringLiteral("current/bin/kestrova"));
}

// A scripted HTTP peer on loopback: each request gets the next reply (status, body, the body
// length it announces), or 404 when none is left.
class Peer : public QTcpServer {
public:
  // A negative announced length means the real one; a larger value promises more bytes than will
  // come.
  struct Reply {
    int status = 200;
    QByteArray body;
    qint64 announced = -1;
    bool hold = false; // sends the head and half the body, then waits
  };
  QList<Reply> replies;
  // The request targets in order of arrival, including those answered with 404.
  QStringList paths;

  // No port is given, so the system picks a free one, which base() reports.
  Peer() { listen(QHostAddress::LocalHost); }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

protected:
  void incomingConnection(qintptr handle) override {
    // Owned by the server, so it is freed with it at the latest.
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(handle);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      const QByteArray head = socket->readAll();
      if (!head.contains("\r\n\r\n")) return;
      // The second word of the request line: GET /a HTTP/1.1 gives /a.
      paths << QString::fromLatin1(head.split(' ').value(1));
      const Reply r = replies.isEmpty() ? Reply{404, "none"} : replies.takeFirst();
      const qint64 length = r.announced >= 0 ? r.announced : r.body.size();
      socket->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Length: " + QByteArray::number(length) +
                    "\r\nConnection: close\r\n\r\n");
      if (r.hold) {
        // Of 10 bytes 5 are sent, and the connection stays open, so the client is left waiting in
        // mid-download.
        socket->write(r.body.left(r.body.size() / 2));
        return;
      }
      socket->write(r.body);
      socket->flush();
      // Closes only after the pending bytes are written.
      socket->disconnectFromHost();
    });
  }
};

} // namespace UpdateFixtures
