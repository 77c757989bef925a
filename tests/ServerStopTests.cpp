// The server stops on SIGTERM whatever signal mask the process that started it handed on.
#include "ServerProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ServerStop, AServerStartedWithSigtermBlockedStillStopsOnIt) {
  QTemporaryDir dir;
  ServerProcess server(dir.path());
  server.startWithTermBlocked();
  ASSERT_TRUE(server.start()) << server.output().toStdString();
  // 0: it stopped cleanly on the signal; -1: it ran on and had to be killed.
  EXPECT_EQ(server.stop(), 0) << server.output().toStdString();
  EXPECT_TRUE(server.output().contains(QStringLiteral("kestrova-server stopped"))) << server.output().toStdString();
}
