/*
 * Alternates between one pending timer and one running render: offer stores the text and starts a
 * turn only when neither is active, and run calls schedule again at its end, which picks up a text
 * stored meanwhile.
 */
#include "Assistant/ReplyPacer.h"

#include <QTimer>

std::shared_ptr<ReplyPacer> ReplyPacer::make(Render render) { return std::shared_ptr<ReplyPacer>(new ReplyPacer(std::move(render))); }

void ReplyPacer::offer(const QString& text) {
  waiting_ = text;
  if (!running_ && !scheduled_) schedule();
}

void ReplyPacer::schedule() {
  if (waiting_ == last_) return;
  scheduled_ = true;
  // A start 100 ms ago leaves a wait of 150 ms.
  const qint64 wait = started_.isValid() ? std::max<qint64>(0, gapMs - started_.elapsed()) : 0;
  std::weak_ptr<ReplyPacer> weak = weak_from_this();
  QTimer::singleShot(int(wait), this, [weak] {
    if (auto self = weak.lock()) run(self);
  });
}

QCoro::Task<void> ReplyPacer::run(std::shared_ptr<ReplyPacer> self) {
  self->scheduled_ = false;
  self->running_ = true;
  self->started_.start();
  const QString text = self->waiting_;
  self->last_ = text;
  ++self->rendered_;
  auto rendering = self->render_(text);
  co_await std::move(rendering);
  self->running_ = false;
  self->schedule();
}
