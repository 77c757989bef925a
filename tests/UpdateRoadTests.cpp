// The self-update end to end: a layout made here at build 000000000001 running the built
// application, our server publishing a signed 000000000002 from its downloads folder. The
// install test mode fetches, checks, swaps `current` and opens the new copy; a new copy that does
// not come up gives way to the kept one; a tampered archive or record ends with code 3 and
// leaves `current` as it was.
#include "ServerProcess.h"

#include "../Kit/Tests/KestrovaServerTests/UpdateFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

#include <gtest/gtest.h>

#if defined(KESTROVA_APP_BINARY)

namespace {

using namespace UpdateFixtures;

class UpdateRoad : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    key = std::make_unique<SigningKey>(QStringLiteral(KESTROVA_UPDATE_KEY_DIR "/private.pem"));
    ASSERT_TRUE(key->valid());
    QFile binary(QStringLiteral(KESTROVA_APP_BINARY));
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    program = binary.readAll();
    root = path(QStringLiteral("kestrova"));
    downloads = path(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    // The running copy: the built application at build 000000000001.
    const QString copy = QDir(root).filePath(QStringLiteral("versions/000000000001"));
    QDir().mkpath(copy + QStringLiteral("/bin"));
    write(copy + QStringLiteral("/manifest.json"), manifestJson(QStringLiteral("2.0"), QStringLiteral("000000000001")));
    write(copy + QStringLiteral("/bin/kestrova"), program);
    QFile::setPermissions(copy + QStringLiteral("/bin/kestrova"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::link(QStringLiteral("versions/000000000001"), QDir(root).filePath(QStringLiteral("current"))));
    server = std::make_unique<ServerProcess>(path(QStringLiteral("data")), QStringList{QStringLiteral("--downloads"), downloads});
    ASSERT_TRUE(server->start()) << server->output().toStdString();
  }

  QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

  // Publishes build 000000000002 (the same program, or the one given) with its signed record;
  // returns the record.
  Updates::Release publish(std::optional<QByteArray> other = std::nullopt) {
    const QByteArray archive =
        gzip(tar({{"bin/", {}, '5', 0755},
                  {"manifest.json", manifestJson(QStringLiteral("2.1"), QStringLiteral("000000000002"))},
                  {"bin/kestrova", other.value_or(program), '0', 0755}}),
             1);
    Updates::Release r = recordFor(archive, QStringLiteral("2.1"), QStringLiteral("000000000002"));
    r.notes = QStringLiteral("Faster diagrams.");
    r = key->signedRelease(r);
    write(QDir(downloads).filePath(r.file), archive);
    writeFeed(r);
    return r;
  }
  void writeFeed(const Updates::Release& r) { write(QDir(downloads).filePath(QStringLiteral("latest.json")), QByteArray::fromStdString(r.toJson().dump())); }

  // Runs the current copy in the install test mode; its exit code.
  int runInstall() {
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("share")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QDir(root).filePath(QStringLiteral("current/bin/kestrova")),
              {QStringLiteral("-debugUpdate"), QStringLiteral("install"), QStringLiteral("-updateLog"), log(),
               QStringLiteral("-server"), server->base(), QStringLiteral("-memorySession"), QStringLiteral("YES")});
    if (!run.waitForFinished(180000)) {
      run.kill();
      run.waitForFinished();
      return -1;
    }
    output = QString::fromUtf8(run.readAll());
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -2;
  }
  QString log() const { return path(QStringLiteral("update.log")); }
  QString logText() const {
    QFile f(log());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QString current() const { return QFileInfo(QDir(root).filePath(QStringLiteral("current"))).symLinkTarget(); }

  QTemporaryDir dir;
  std::unique_ptr<SigningKey> key;
  QByteArray program;
  QString root, downloads, output;
  std::unique_ptr<ServerProcess> server;
};

TEST_F(UpdateRoad, AnInstallRunSwapsCurrentAndOpensTheNewCopy) {
  publish();
  EXPECT_EQ(runInstall(), 0) << output.toStdString() << logText().toStdString();
  EXPECT_TRUE(current().endsWith(QStringLiteral("versions/000000000002"))) << current().toStdString();
  EXPECT_TRUE(QFileInfo(QDir(root).filePath(QStringLiteral("versions/000000000001/bin/kestrova"))).isExecutable()) << "the old copy stays";
  EXPECT_TRUE(logText().contains(QStringLiteral(" installed 000000000002"))) << logText().toStdString();
  // The new copy, opened once this run ended, says which build runs.
  const auto running = [&] { return logText().contains(QStringLiteral(" running 000000000002")); };
  for (int i = 0; i < 600 && !running(); ++i) QThread::msleep(100);
  EXPECT_TRUE(running()) << logText().toStdString();
  // Having come up, it stays: nothing is left to go back to on its behalf.
  const auto over = [&] { return !QFileInfo::exists(Updates::trialFile(root)); };
  for (int i = 0; i < 100 && !over(); ++i) QThread::msleep(100);
  EXPECT_TRUE(over());
  EXPECT_TRUE(current().endsWith(QStringLiteral("versions/000000000002"))) << current().toStdString();
}

TEST_F(UpdateRoad, ANewCopyThatDoesNotComeUpGivesWayToTheKeptOne) {
  // A build that ends at once, before it could come up.
  publish(QByteArray("#!/bin/sh\nexit 1\n"));
  EXPECT_EQ(runInstall(), 0) << output.toStdString() << logText().toStdString();
  EXPECT_TRUE(logText().contains(QStringLiteral(" installed 000000000002"))) << logText().toStdString();
  // The kept copy is back in `current` and opened in its place.
  const auto back = [&] { return logText().contains(QStringLiteral(" running 000000000001")); };
  for (int i = 0; i < 600 && !back(); ++i) QThread::msleep(100);
  EXPECT_TRUE(back()) << logText().toStdString();
  EXPECT_TRUE(current().endsWith(QStringLiteral("versions/000000000001"))) << current().toStdString();
  EXPECT_FALSE(QFileInfo::exists(Updates::trialFile(root))) << "the trial is over";
}

TEST_F(UpdateRoad, ATamperedArchiveOrRecordEndsWithCodeThreeAndLeavesCurrent) {
  const Updates::Release r = publish();
  const QString before = current();

  // The archive changed on the server after it was signed.
  QFile archive(QDir(downloads).filePath(r.file));
  ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
  archive.seek(archive.size() / 2);
  const char flipped = char(archive.peek(1)[0] ^ 0x5a);
  archive.write(&flipped, 1);
  archive.close();
  EXPECT_EQ(runInstall(), 3) << logText().toStdString();
  EXPECT_EQ(current(), before);
  EXPECT_TRUE(logText().contains(QStringLiteral("SHA-256"))) << logText().toStdString();

  // A record changed after it was signed: its signature no longer holds, nothing is fetched.
  publish();
  Updates::Release forged = r;
  forged.size += 1;
  writeFeed(forged);
  EXPECT_EQ(runInstall(), 3) << logText().toStdString();
  EXPECT_EQ(current(), before);
  EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("versions/000000000002"))));
}

} // namespace

#endif
