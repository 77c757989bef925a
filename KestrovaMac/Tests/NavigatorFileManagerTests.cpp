// Showing a project file in the file manager never holds up the window: the request returns at
// once, a file manager that takes it is told, and without one the folder is opened instead. The
// bus is a private one started here, so no desktop service of the machine is touched.
#include "Navigator/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A file manager that holds its answer until the test gives it.
class HeldFileManager : public QDBusVirtualObject {
public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.member() != QLatin1String("ShowItems")) return false;
    message.setDelayedReply(true);
    held = message;
    return true;
  }
  std::optional<QDBusMessage> held;
};

class FileManagerCall : public ::testing::Test {
protected:
  void SetUp() override {
    PrivateBus::start(dir, bus, address);
  }
  void TearDown() override {
    for (const QString& name : {QStringLiteral("fm-client"), QStringLiteral("fm-service")})
      QDBusConnection::disconnectFromBus(name);
    if (bus.state() != QProcess::NotRunning) {
      bus.terminate();
      bus.waitForFinished();
    }
  }
  QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address, name); }

  QTemporaryDir dir;
  QProcess bus;
  QString address;
  const QString file = QStringLiteral("/tmp/some folder/shop.vpp");
  const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp/some folder"));
};

} // namespace

TEST_F(FileManagerCall, WithNoFileManagerOnTheBusTheFolderOpensInstead) {
  const QDBusConnection client = connect(QStringLiteral("fm-client"));
  ASSERT_TRUE(client.isConnected());
  QList<QUrl> opened;
  std::optional<bool> taken;
  FileManager::showItem(file, client, [&](const QUrl& url) { opened << url; }, [&](bool t) { taken = t; });
  EXPECT_FALSE(taken) << "the answer comes later, from the event loop";
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return taken.has_value(); }, 10000));
  EXPECT_FALSE(*taken);
  EXPECT_EQ(opened, QList<QUrl>{folder});
}

TEST_F(FileManagerCall, WithoutABusTheFolderOpensInstead) {
  const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("fm-client"));
  ASSERT_FALSE(none.isConnected());
  QList<QUrl> opened;
  std::optional<bool> taken;
  FileManager::showItem(file, none, [&](const QUrl& url) { opened << url; }, [&](bool t) { taken = t; });
  EXPECT_FALSE(taken);
  ASSERT_TRUE(QTest::qWaitFor([&] { return taken.has_value(); }, 10000));
  EXPECT_FALSE(*taken);
  EXPECT_EQ(opened, QList<QUrl>{folder});
}

TEST_F(FileManagerCall, TheWindowGoesOnWhileTheFileManagerTakesItsTime) {
  // The file manager lives on this thread: while the request waits for its answer, only a window
  // that goes on running its events lets it see the request at all.
  QDBusConnection service = connect(QStringLiteral("fm-service"));
  ASSERT_TRUE(service.isConnected());
  HeldFileManager manager;
  ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
  const QDBusConnection client = connect(QStringLiteral("fm-client"));
  QList<QUrl> opened;
  std::optional<bool> taken;
  FileManager::showItem(file, client, [&](const QUrl& url) { opened << url; }, [&](bool t) { taken = t; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager.held.has_value(); }, 10000)) << "the request reached the file manager";
  EXPECT_FALSE(taken) << "and is still waiting for its answer";
  EXPECT_EQ(manager.held->arguments().value(0).toStringList(),
            QStringList{QUrl::fromLocalFile(file).toString()});

  service.send(manager.held->createReply());
  ASSERT_TRUE(QTest::qWaitFor([&] { return taken.has_value(); }, 10000));
  EXPECT_TRUE(*taken);
  EXPECT_TRUE(opened.isEmpty()) << "the file manager showed it: no folder opened";
  service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}
