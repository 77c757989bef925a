// A session bus of a test's own (dbus-daemon with no service folders: nothing on it starts on
// demand), for the tests of what the application asks of the desktop over D-Bus.
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace PrivateBus {

// Starts the bus in `dir` and sets `address`; skips the test where no dbus-daemon is installed.
// The caller returns when the test has a fatal failure or was skipped.
inline void start(const QTemporaryDir& dir, QProcess& bus, QString& address) {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon to start a private bus with";
  ASSERT_TRUE(dir.isValid());
  QFile config(dir.filePath(QStringLiteral("bus.conf")));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen>\n"
                              "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n"
                              "</busconfig>\n")
                   .arg(dir.path())
                   .toUtf8());
  config.close();
  bus.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
  ASSERT_TRUE(bus.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus.canReadLine(); }, 10000)) << "the bus gives its address";
  address = QString::fromUtf8(bus.readLine()).trimmed();
}

} // namespace PrivateBus
