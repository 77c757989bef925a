/*
 * Runs Qt's event loop inside a test until a condition holds or time runs out, creating the
 * application object first if there is none.
 */
#include "TestLoop.h"

#include <QElapsedTimer>
#include <QThread>

namespace TestLoop {

QCoreApplication& app() {
  // Static, because QCoreApplication keeps referring to argc and argv after its constructor.
  static int argc = 1;
  static char name[] = "KestrovaServerTests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: sockets and threads of the tests may outlive any static order.
  static QCoreApplication* instance = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)instance;
  return *QCoreApplication::instance();
}

bool until(const std::function<bool()>& done, int deadlineMs) {
  app();
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > deadlineMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

void settle(int ms) {
  // The condition never holds, so the full time is spent handling events.
  until([] { return false; }, ms);
}

} // namespace TestLoop
