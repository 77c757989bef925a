// The window roads need a widget application: the core measures text with the application's fonts,
// and the main window tests show real windows.
#include "KestrovaServer/SessionStore.h"

#include <QApplication>

#include <gtest/gtest.h>
#include "Bridge/CoreQueue.h"
#include "Window/ThumbPool.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  SessionStore::setMode(SessionStore::Mode::memory);
  const int code = RUN_ALL_TESTS();
  ThumbPool::finish();
  CoreQueue::finishAll(); // before the application object goes
  return code;
}
