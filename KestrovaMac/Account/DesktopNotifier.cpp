#include "Account/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

QString DesktopNotifier::body(const QString& text, const QStringList& capabilities) {
  return capabilities.contains(QStringLiteral("body-markup")) ? text.toHtmlEscaped() : text;
}

void DesktopNotifier::post(const Note& note) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  auto message = [](const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                          QString::fromLatin1(service), QString::fromLatin1(method));
  };
  auto* asking = new QDBusPendingCallWatcher(bus.asyncCall(message("GetCapabilities")));
  QObject::connect(asking, &QDBusPendingCallWatcher::finished, [note, message](QDBusPendingCallWatcher* answer) {
    answer->deleteLater();
    const QDBusPendingReply<QStringList> capabilities = *answer;
    QDBusMessage call = message("Notify");
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("kestrova")},
                            {QStringLiteral("x-kestrova-notice-id"), note.noticeId},
                            {QStringLiteral("x-kestrova-project-id"), note.projectId}};
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // service's default).
    call << QStringLiteral("Kestrova") << uint(0) << QString() << note.title
         << body(note.body, capabilities.isValid() ? capabilities.value() : QStringList())
         << QStringList{QStringLiteral("default"), QString()} << hints << int(-1);
    QDBusConnection::sessionBus().asyncCall(call);
  });
}
