// The application's tests need a QApplication: fonts for text measuring, widgets, and an event
// loop on which core calls resume. The GL tests build this with the xcb platform (under
// xvfb-run), since the offscreen one has no OpenGL.
#include <gtest/gtest.h>

#include <QApplication>
#include "Bridge/CoreQueue.h"
#include "Window/ThumbPool.h"

#ifndef KESTROVA_TEST_PLATFORM
#define KESTROVA_TEST_PLATFORM "offscreen"
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", KESTROVA_TEST_PLATFORM);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int code = RUN_ALL_TESTS();
  ThumbPool::finish();
  CoreQueue::finishAll(); // before the application object goes
  return code;
}
