// The push self-check: the built application, started with -pushCheck on a private session bus,
// writes one "failed …" line (there is no push service on this desktop) and ends with status 0.
#include "App/PushCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the outcome line at two levels: as the string PushCheck::line makes, and as the file the
// built program leaves behind when run under dbus-run-session. Both must begin with "failed " and
// never mention a token. The string has no line break in it, while the file has exactly one, at
// its end.
TEST(PushCheck, TheOutcomeIsOneFailedLineNeverAToken) {
  const struct {
    const char* name;
    const char* version;
    const char* error;
  } cases[] = {{"notification-daemon", "1.2", ""}, {"", "", "The name is not activatable"}};
  for (const auto& c : cases) {
    const QString line = PushCheck::line(QString::fromLatin1(c.name), QString::fromLatin1(c.version), QString::fromLatin1(c.error));
    EXPECT_TRUE(line.startsWith(QStringLiteral("failed "))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("token"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
  }
}

TEST(PushCheck, TheApplicationWritesItsLineAndEndsWithStatusZero) {
  const QString bus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
  if (bus.isEmpty()) GTEST_SKIP() << "no dbus-run-session";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = QDir(dir.path()).filePath(QStringLiteral("push.txt"));
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Lets the program run with no display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // Configuration and cache go into the temporary directory, so the run neither reads nor changes
  // the user's own.
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
  env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.path());
  run.setProcessEnvironment(env);
  // The "--" ends the options of dbus-run-session; what follows is the program and its arguments.
  // The exit status checked below is the program's, which dbus-run-session passes on.
  run.start(bus, {QStringLiteral("--"), QStringLiteral(KESTROVA_BUILD_DIR "/kestrova"), QStringLiteral("-pushCheck"), out,
                  QStringLiteral("-memorySession"), QStringLiteral("YES")});
  ASSERT_TRUE(run.waitForFinished(60000)) << "ends by itself within its 30 s";
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.startsWith(QStringLiteral("failed "))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
  // With endsWith above, a count of 1 means that nothing follows the first line.
  EXPECT_EQ(text.count(QLatin1Char('\n')), 1) << "one line";
  EXPECT_FALSE(text.contains(QStringLiteral("token")));
}
