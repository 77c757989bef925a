// The application's tests need a QApplication: fonts for text measuring, widgets, and an event
// loop on which core calls resume.
#include <gtest/gtest.h>

#include <QApplication>
#include "Bridge/CoreQueue.h"
#include "Window/ThumbPool.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int code = RUN_ALL_TESTS();
  ThumbPool::finish();
  CoreQueue::finishAll(); // before the application object goes
  return code;
}
