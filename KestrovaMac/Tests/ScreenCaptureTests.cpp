// A picture from the desktop portal's Screenshot call, against a portal of the test's own on a
// private bus: the picture file the portal wrote is read and removed, and a portal that takes the
// call but never answers it ends the wait with a word instead of leaving the tool waiting.
#include "Edit/ScreenCaptureWithin.h"

#include <QCoro/QCoroTask>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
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

// The portal's Screenshot: answers the call with the request object's path, then, when it has a
// picture to give, sends the request's Response with the picture file's address.
class Portal : public QDBusVirtualObject {
public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Screenshot")) return false;
    const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    ++calls;
    if (picture) {
      QDBusMessage response =
          QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
      response << uint(0) << QVariantMap{{QStringLiteral("uri"), QUrl::fromLocalFile(*picture).toString()}};
      connection.send(response);
    }
    return true;
  }
  std::optional<QString> picture; // none: the portal never answers the request
  int calls = 0;
};

class ScreenCaptureCall : public ::testing::Test {
protected:
  void SetUp() override {
    QString address;
    PrivateBus::start(dir, bus, address);
    if (HasFatalFailure() || IsSkipped()) return;
    service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("portal-service")));
    client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("portal-client")));
    ASSERT_TRUE(service->isConnected() && client->isConnected());
    ASSERT_TRUE(service->registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
    ASSERT_TRUE(service->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
  }
  void TearDown() override {
    if (service) service->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    service.reset();
    client.reset();
    for (const QString& name : {QStringLiteral("portal-service"), QStringLiteral("portal-client")})
      QDBusConnection::disconnectFromBus(name);
    if (bus.state() != QProcess::NotRunning) {
      bus.terminate();
      bus.waitForFinished();
    }
  }
  ScreenCapture::Result take(std::chrono::milliseconds wait) {
    std::optional<ScreenCapture::Result> out;
    auto running = [](QDBusConnection bus, std::chrono::milliseconds wait,
                      std::optional<ScreenCapture::Result>& out) -> QCoro::Task<void> {
      out = co_await ScreenCapture::takeWithin(bus, wait);
    }(*client, wait, out);
    EXPECT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 30000));
    return out.value_or(ScreenCapture::Result{});
  }

  QTemporaryDir dir;
  QProcess bus;
  Portal portal;
  std::unique_ptr<QDBusConnection> service, client;
};

} // namespace

TEST_F(ScreenCaptureCall, ThePicturesFileIsReadAndRemoved) {
  const QString path = dir.filePath(QStringLiteral("Screenshot.png"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("picture bytes");
  file.close();
  portal.picture = path;
  const ScreenCapture::Result result = take(ScreenCapture::portalWait);
  EXPECT_EQ(portal.calls, 1);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.bytes, QByteArray("picture bytes"));
  EXPECT_FALSE(QFile::exists(path)) << "no picture file is left behind";
}

TEST_F(ScreenCaptureCall, APortalThatNeverAnswersEndsTheWaitWithAWord) {
  // The wait is the caller's to give; here a short one stands for the three minutes.
  const ScreenCapture::Result result = take(std::chrono::milliseconds(300));
  EXPECT_EQ(portal.calls, 1);
  EXPECT_FALSE(result.bytes);
  ASSERT_TRUE(result.error);
  EXPECT_TRUE(result.error->startsWith(QStringLiteral("화면을 찍을 수 없습니다"))) << result.error->toStdString();
}
