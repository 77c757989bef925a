#include "Window/FileIO.h"

#include "Window/WindowError.h"

#include "KestrovaServer/Words.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>

#include <exception>
#include <thread>

namespace FileIO {

QByteArray readWholeNow(const QString& path, qint64 cap) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw WindowError(L(QStringLiteral("파일을 읽지 못했습니다: {0} — {1}"), path, file.errorString()));
  // A device without a size (a pipe) is read up to the cap and refused past it.
  if (file.size() > cap)
    throw WindowError(L(QStringLiteral("파일이 너무 큽니다 — {0} ({1} MB 까지 열 수 있습니다)"), QFileInfo(path).fileName(),
                        cap / (1024 * 1024)));
  QByteArray bytes = file.read(cap + 1);
  if (bytes.size() > cap)
    throw WindowError(L(QStringLiteral("파일이 너무 큽니다 — {0} ({1} MB 까지 열 수 있습니다)"), QFileInfo(path).fileName(),
                        cap / (1024 * 1024)));
  if (file.error() != QFileDevice::NoError)
    throw WindowError(L(QStringLiteral("파일을 읽지 못했습니다: {0} — {1}"), path, file.errorString()));
  return bytes;
}

QCoro::Task<QByteArray> readWhole(QString path, qint64 cap) {
  QPromise<QByteArray> promise;
  QFuture<QByteArray> future = promise.future();
  promise.start();
  std::thread([promise = std::move(promise), path, cap]() mutable {
    try {
      promise.addResult(readWholeNow(path, cap));
    } catch (...) {
      promise.setException(std::current_exception());
    }
    promise.finish();
  }).detach();
  // Resume from the event loop even when the read is done at once (a missing file, a busy
  // machine), so that the caller always sees its open under way first, on every run alike.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  co_await future;
  co_return future.result(); // rethrows the reader's failure
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& data) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(data) != data.size()) {
    const QString text = file.errorString();
    file.cancelWriting();
    return text;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

} // namespace FileIO
