/*
 * Asks the desktop's notification service over the session bus to identify itself and turns the
 * outcome into one line of text that ends the run. The call is asynchronous, so the 30 s timer, a
 * missing bus and the reply all lead to finish(), where the first to arrive wins and later ones
 * return without writing.
 */
#include "App/PushCheck.h"

#include "Account/DesktopNotifier.h"
#include "Bridge/LaunchSwitches.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSaveFile>
#include <QTimer>

namespace PushCheck {

QString line(const QString& serviceName, const QString& version, const QString& error) {
  if (!error.isEmpty()) return QStringLiteral("failed no push service here; notification service: ") + error;
  // With an empty version the text would end in a space, which trimmed() takes off.
  return QStringLiteral("failed no push service here; notices go to %1 %2").arg(serviceName, version).trimmed();
}

void finish(const QString& file, const QString& text) {
  static bool done = false; // the answer and the time limit race: the first one ends the run
  if (done) return;
  done = true;
  QSaveFile out(file);
  if (out.open(QIODevice::WriteOnly)) {
    out.write((text + QLatin1Char('\n')).toUtf8());
    out.commit();
  }
  QCoreApplication::exit(0);
}

void startIfAsked(const LaunchSwitches& switches) {
  const std::optional<QString> file = switches.value(QStringLiteral("pushCheck"));
  if (!file || file->isEmpty()) return;
  const QString path = *file;
  QTimer::singleShot(30000, qApp, [path] { finish(path, QStringLiteral("failed no answer in 30 s")); });
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    finish(path, line({}, {}, QStringLiteral("no session bus")));
    return;
  }
  const QDBusMessage ask = QDBusMessage::createMethodCall(QString::fromLatin1(DesktopNotifier::service), QString::fromLatin1(DesktopNotifier::path),
                                                          QString::fromLatin1(DesktopNotifier::service), QStringLiteral("GetServerInformation"));
  // The call gives up at 29 s, one second before the general limit, so a silent service is
  // normally reported with the bus's own error text.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, 29000), qApp);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [path](QDBusPendingCallWatcher* answer) {
    answer->deleteLater();
    const QDBusPendingReply<QString, QString, QString, QString> info = *answer;
    if (info.isError()) {
      finish(path, line({}, {}, info.error().message()));
      return;
    }
    // The reply holds name, vendor, version and specification version; positions 0 and 2 pick the
    // name and the version.
    finish(path, line(info.argumentAt<0>(), info.argumentAt<2>(), {}));
  });
}

} // namespace PushCheck
