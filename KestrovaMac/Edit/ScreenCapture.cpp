/*
 * Runs one portal screenshot as a coroutine, from the D-Bus call to the bytes of the picture. It
 * subscribes to the request object's Response signal, makes the call, waits for the reply and then
 * for the answer, which Request passes on as a Qt signal. The subscription has to come before the
 * call. A portal failure or a timeout ends with an error text, while a cancelled or unreadable
 * picture ends with an empty Result.
 */
#include "Edit/ScreenCapture.h"
#include "Edit/ScreenCaptureWithin.h"

#include "KestrovaServer/Words.h"

#include <QCoro/QCoroDBusPendingReply>
#include <QCoro/QCoroSignal>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QFile>
#include <QUrl>
#include <QUuid>

namespace ScreenCapture {

namespace {
const char* portalService = "org.freedesktop.portal.Desktop";
const char* portalPath = "/org/freedesktop/portal/desktop";
const char* requestInterface = "org.freedesktop.portal.Request";

QString noPortal(const QString& why) {
  return L(QStringLiteral("화면을 찍을 수 없습니다 — 데스크톱 포털이 응답하지 않습니다 ({0})"), why);
}
} // namespace

void Request::response(uint code, const QVariantMap& results) { emit answered(code, results); }

QCoro::Task<Result> take(QDBusConnection bus) { return takeWithin(std::move(bus), portalWait); }

QCoro::Task<Result> takeWithin(QDBusConnection bus, std::chrono::milliseconds wait) {
  // Without a bus connection there is no unique name to build the request path from, so this check
  // comes first.
  if (!bus.isConnected()) co_return Result{std::nullopt, noPortal(bus.lastError().message())};
  // The request object's path is known before the call, so its answer cannot be missed.
  const QString token = QStringLiteral("kestrova") + QUuid::createUuid().toString(QUuid::Id128);
  // The portal derives the path from the caller's unique name without its colon and with dots as
  // underscores: ":1.42" becomes "1_42".
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
  Request request;
  bus.connect(QString::fromLatin1(portalService), requestPath, QString::fromLatin1(requestInterface),
              QStringLiteral("Response"), &request, SLOT(response(uint, QVariantMap)));

  auto call = QDBusMessage::createMethodCall(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                                             QStringLiteral("org.freedesktop.portal.Screenshot"),
                                             QStringLiteral("Screenshot"));
  // handle_token must be the same token as in requestPath, or the portal would answer on a path
  // nobody listens to.
  call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), true},
                                   {QStringLiteral("modal"), true}};
  QDBusPendingReply<QDBusObjectPath> reply = bus.asyncCall(call);
  // This reply only says that the portal accepted the call; the picture comes later with the
  // Response signal.
  co_await reply;
  if (reply.isError()) {
    bus.disconnect(QString::fromLatin1(portalService), requestPath, QString::fromLatin1(requestInterface),
                   QStringLiteral("Response"), &request, SLOT(response(uint, QVariantMap)));
    co_return Result{std::nullopt, noPortal(reply.error().message())};
  }
  // The wait yields an empty optional once the time is up, which is how silence is told from a
  // cancelled dialog.
  const auto answer = co_await qCoro(&request, &Request::answered, wait);
  // Request lives in this coroutine's frame, so the subscription is dropped before any of the
  // returns below.
  bus.disconnect(QString::fromLatin1(portalService), requestPath, QString::fromLatin1(requestInterface),
                 QStringLiteral("Response"), &request, SLOT(response(uint, QVariantMap)));
  if (!answer) {
    // Told to stop waiting: the dialog, if any, is closed by the portal's own request object.
    bus.asyncCall(QDBusMessage::createMethodCall(QString::fromLatin1(portalService), requestPath,
                                                 QString::fromLatin1(requestInterface), QStringLiteral("Close")));
    co_return Result{std::nullopt, noPortal(L(QStringLiteral("답이 오지 않았습니다")))};
  }
  const auto& [code, results] = *answer;
  // 0 is success; 1 the user cancelled; 2 anything else.
  if (code != 0) co_return Result{};
  const QUrl uri(results.value(QStringLiteral("uri")).toString());
  // Neither bytes nor error is set here or when the file can't be opened, so the caller sees the
  // same result as for a cancel.
  if (!uri.isLocalFile()) co_return Result{};
  QFile file(uri.toLocalFile());
  if (!file.open(QIODevice::ReadOnly)) co_return Result{};
  QByteArray bytes = file.readAll();
  file.close();
  // The portal writes a new file for every picture; once read, it is ours to remove.
  file.remove();
  co_return Result{std::move(bytes), std::nullopt};
}

} // namespace ScreenCapture
