#include "Edit/SerialQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

void SerialQueue::post(std::function<QCoro::Task<void>()> job) { run<void>(std::move(job)); }

void SerialQueue::next() {
  if (waiting_.empty()) {
    busy_ = false;
    return;
  }
  const std::coroutine_handle<> waiter = waiting_.front();
  waiting_.pop_front();
  // busy_ stays set: the turn passes straight to the waiter.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}
