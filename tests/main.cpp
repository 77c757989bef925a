// The end-to-end tests need an application object for the network and the event loops.
#include "KestrovaServer/SessionStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // Never the real secret service of whoever runs the tests.
  SessionStore::setMode(SessionStore::Mode::memory);
  return RUN_ALL_TESTS();
}
