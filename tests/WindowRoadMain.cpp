// The window roads need a GUI application: the core measures text with the application's fonts.
#include "KestrovaServer/SessionStore.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  SessionStore::setMode(SessionStore::Mode::memory);
  return RUN_ALL_TESTS();
}
