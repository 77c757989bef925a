#include "Space/SpaceCardArtPool.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// The pictures' own pool, so that a scene of a thousand cards does not hold up the other users of
// the global pool; half the cores, the GUI thread keeping the rest.
QThreadPool& pictures() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
    return p;
  }();
  return *pool;
}

} // namespace

SpaceCardArtPool::SpaceCardArtPool(Done done, QObject* parent) : QObject(parent), done_(std::move(done)) {}

// The watchers go with this object: work still running finishes unseen.
SpaceCardArtPool::~SpaceCardArtPool() = default;

void SpaceCardArtPool::ask(Ask ask) {
  if (working_.contains(ask.key)) return;
  auto* watcher = new QFutureWatcher<QImage>(this);
  const QString key = ask.key;
  working_.insert(key, watcher);
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
    working_.remove(key);
    const QImage picture = watcher->future().resultCount() > 0 ? watcher->result() : QImage();
    watcher->deleteLater();
    if (done_) done_(key, picture);
  });
  watcher->setFuture(QtConcurrent::run(&pictures(), [a = std::move(ask)]() -> QImage {
    return SpaceCardArt::card(a.card, a.rows, a.look, a.box, a.density).value_or(QImage());
  }));
}
