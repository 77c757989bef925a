// The GL tests need a QApplication on a platform with OpenGL (xcb under xvfb-run), and an event
// loop on which frames are drawn and core calls resume.
#include "Bridge/CoreQueue.h"
#include "Window/ThumbPool.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int code = RUN_ALL_TESTS();
  ThumbPool::finish();
  CoreQueue::finishAll(); // before the application object goes
  return code;
}
