// The archive's transfer, streamed to a part file and stopped past the announced size, and its
// length and digest, checked off the calling thread.
#include "KestrovaServer/Updates.h"

#include "KestrovaServer/Words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QUuid>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <openssl/evp.h>

#include <memory>

namespace Updates {

// Runs the work on the global pool and hands its outcome back as a value, so the awaiting caller
// decides where to throw it. The promise sits behind a shared pointer because QPromise can only be
// moved, while the lambda stays copyable this way.
QFuture<std::optional<Failure>> offThread(std::function<void()> work) {
  auto promise = std::make_shared<QPromise<std::optional<Failure>>>();
  QFuture<std::optional<Failure>> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
    std::optional<Failure> failure;
    try {
      work();
    } catch (const Failure& f) {
      failure = f;
    } catch (const std::exception& e) {
      failure = Failure(Failure::Kind::image, QString::fromLocal8Bit(e.what()));
    }
    promise->addResult(failure);
    promise->finish();
  });
  return future;
}

namespace {

// Removes the part file however the download ends.
struct PartFile {
  QString path;
  ~PartFile() {
    // An empty path means the file has already been moved to its final place and nothing is left
    // to remove.
    if (!path.isEmpty()) QFile::remove(path);
  }
};

} // namespace

QString sha256(const QString& path) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) throw Failure(Failure::Kind::image, in.errorString());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) throw Failure(Failure::Kind::image, QStringLiteral("SHA-256"));
  // Hashing in pieces of 1 MiB keeps memory use independent of the archive's size.
  QByteArray chunk(0x100000, Qt::Uninitialized);
  for (;;) {
    const qint64 n = in.read(chunk.data(), chunk.size());
    if (n < 0) throw Failure(Failure::Kind::image, in.errorString());
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), chunk.constData(), size_t(n));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

void checkArchive(const QString& path, const Release& release) {
  const QFileInfo info(path);
  // A missing file counts as -1, so it is reported as a size mismatch against the record.
  const qint64 found = info.exists() ? info.size() : -1;
  if (found != release.size)
    throw Failure(Failure::Kind::image, L(QStringLiteral("크기가 다릅니다({0} / {1} 바이트)"), QString::number(found), QString::number(release.size)));
  // The digest is read only once the size fits. The comparison is case-sensitive and toHex gives
  // lowercase, so the record must carry lowercase digits.
  if (sha256(path) != release.sha256) throw Failure(Failure::Kind::image, L(QStringLiteral("SHA-256 이 다릅니다")));
}

QCoro::Task<QString> download(Release release, QString server, QString folder, std::function<void(qint64)> progress,
                              QNetworkAccessManager* network, QObject* stopper) {
  const std::optional<QUrl> url = file(release, server);
  if (!url) throw Failure(Failure::Kind::feed, L(QStringLiteral("서버 주소가 이상합니다")));
  if (!QDir().mkpath(folder)) throw Failure(Failure::Kind::download, L(QStringLiteral("폴더를 만들지 못했습니다({0})"), folder));
  const QString target = QDir(folder).filePath(release.file);

  // A fresh UUID in the name keeps simultaneous downloads from writing to the same part file.
  PartFile part{QDir(QDir::tempPath()).filePath(QStringLiteral("kestrova-update-%1.part").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()))};
  auto out = std::make_shared<QFile>(part.path);
  if (!out->open(QIODevice::WriteOnly)) throw Failure(Failure::Kind::download, out->errorString());

  QNetworkRequest req(*url);
  req.setTransferTimeout(60000);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // A redirect is not followed; its 3xx status then fails the check for 200 below.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // The reply is released through deleteLater because this coroutine may be resumed from within
  // one of the reply's own signals.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network->get(req), [](QNetworkReply* r) { r->deleteLater(); });
  QNetworkReply* r = reply.get();
  // The failure, the byte count and the file are shared with the handlers, which stay connected
  // until the reply is really deleted and so can outlive this function's locals.
  auto state = std::make_shared<std::optional<Failure>>();
  auto written = std::make_shared<qint64>(0);
  const qint64 limit = release.size;
  const auto take = [r, out, state, written, limit, progress] {
    if (*state) return;
    const QByteArray bytes = r->readAll();
    // Checked before writing, so the part file never grows past the announced size. With a limit
    // of 1000 and 900 written, 100 more bytes pass, while 150 would make 1050 and stop the
    // transfer.
    if (*written + bytes.size() > limit) {
      *state = Failure(Failure::Kind::image, L(QStringLiteral("feed 의 크기보다 큽니다")));
      // The failure is recorded before the abort, since aborting may finish the reply at once and
      // the code after the wait reads the state.
      r->abort();
      return;
    }
    if (out->write(bytes) != bytes.size()) {
      *state = Failure(Failure::Kind::download, out->errorString());
      r->abort();
      return;
    }
    *written += bytes.size();
    if (progress && !bytes.isEmpty()) progress(*written);
  };
  QObject::connect(r, &QNetworkReply::readyRead, r, take);
  if (stopper) {
    // With the reply as context, the connection ends when the reply does. A failure recorded
    // earlier is kept.
    QObject::connect(stopper, &QObject::destroyed, r, [r, state] {
      if (!*state) *state = Failure(Failure::Kind::download, L(QStringLiteral("취소했습니다")));
      r->abort();
    });
  }
  co_await r;
  take(); // whatever came with the end
  // Closing flushes buffered bytes, so the checks below see them in the file.
  out->close();
  // Comes before the reply's own error, which after an abort would only say that the operation was
  // cancelled.
  if (*state) throw **state;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without a status, or after a cancel or timeout, the network error tells more than a code.
  // Otherwise the code goes first, so a 404 is reported as the server's answer; a 200 whose body
  // broke off is caught by the last check.
  if (!status.isValid() || reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
    if (reply->error() != QNetworkReply::NoError) throw Failure(Failure::Kind::download, reply->errorString());
  }
  const int code = status.isValid() ? status.toInt() : 0;
  if (code != 200) throw Failure(Failure::Kind::download, L(QStringLiteral("서버 응답 {0}"), QString::number(code)));
  if (reply->error() != QNetworkReply::NoError) throw Failure(Failure::Kind::download, reply->errorString());

  // Length and digest read the whole file: not on the calling (interface) thread.
  const QString partPath = part.path;
  // The work captures copies, so the pool thread touches none of this coroutine's locals.
  auto checking = offThread([partPath, release] { checkArchive(partPath, release); });
  const std::optional<Failure> failure = co_await checking;
  if (failure) throw *failure;
  // QFile::rename does not replace an existing file, so an earlier one goes first, and only now
  // that the new archive has passed its checks.
  QFile::remove(target);
  if (!QFile::rename(part.path, target)) throw Failure(Failure::Kind::download, L(QStringLiteral("파일을 옮기지 못했습니다({0})"), target));
  part.path.clear();
  co_return target;
}

} // namespace Updates
