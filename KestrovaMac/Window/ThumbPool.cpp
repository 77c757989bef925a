/*
 * Queues drawing jobs on one pool made at first use and hands each result back through a QFuture.
 */
#include "Window/ThumbPool.h"

#include <QPromise>
#include <QThreadPool>

namespace ThumbPool {

QThreadPool& pool() {
  static QThreadPool* shared = [] {
    auto* p = new QThreadPool; // lives to the end of the process, like the global pool
    p->setMaxThreadCount(threads);
    p->setObjectName(QStringLiteral("thumbnails"));
    return p;
  }();
  return *shared;
}

QFuture<std::optional<QImage>> run(std::function<std::optional<QImage>()> draw,
                                   std::shared_ptr<const std::atomic_bool> gone) {
  auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
  QFuture<std::optional<QImage>> future = promise->future();
  promise->start();
  pool().start([promise, draw = std::move(draw), gone = std::move(gone)] {
    // The flag is read when a thread takes the job up, not when it is queued; a drawing already
    // begun runs to its end.
    promise->addResult(gone && gone->load() ? std::nullopt : draw());
    promise->finish();
  });
  return future;
}

void finish() {
  // Queued jobs are discarded first, so the wait covers only running ones; a discarded job's
  // promise is destroyed unfinished, which cancels its future.
  pool().clear();
  pool().waitForDone();
}

} // namespace ThumbPool
