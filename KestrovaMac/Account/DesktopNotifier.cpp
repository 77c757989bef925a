#include "Account/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

void DesktopNotifier::post(const Note& note) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                     QString::fromLatin1(service), QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("kestrova")},
                          {QStringLiteral("x-kestrova-notice-id"), note.noticeId},
                          {QStringLiteral("x-kestrova-project-id"), note.projectId}};
  // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
  // service's default).
  call << QStringLiteral("Kestrova") << uint(0) << QString() << note.title << note.body
       << QStringList{QStringLiteral("default"), QString()} << hints << int(-1);
  bus.asyncCall(call);
}
