/*
 * Sends a notification in two asynchronous steps: the answer about the service's capabilities
 * decides how the body is written, and the answer to the posting brings the id. That id is the key
 * in posted_, through which the two bus signals find the notice again. post returns before either
 * answer has come.
 */
#include "Account/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace {
// Only builds the message. The service's name serves as the interface name too.
QDBusMessage method(const char* name) {
  return QDBusMessage::createMethodCall(QString::fromLatin1(DesktopNotifier::service), QString::fromLatin1(DesktopNotifier::path),
                                        QString::fromLatin1(DesktopNotifier::service), QString::fromLatin1(name));
}
} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Signals of whichever process owns the name: a service restarted later is heard as well.
  const QString name = QString::fromLatin1(service), at = QString::fromLatin1(path);
  // The slots are matched by signature text at run time: after a change to a slot's parameters
  // this would still compile but no longer connect.
  bus.connect(QString(), at, name, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
  bus.connect(QString(), at, name, QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
}

// With body-markup among the capabilities "a < b" is sent as "a &lt; b"; otherwise it goes out
// unchanged.
QString DesktopNotifier::body(const QString& text, const QStringList& capabilities) {
  return capabilities.contains(QStringLiteral("body-markup")) ? text.toHtmlEscaped() : text;
}

void DesktopNotifier::post(const Note& note) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QPointer<DesktopNotifier> self(this);
  // The watchers have no parent and the handlers no context object, so a posting under way
  // finishes even if the notifier is destroyed; each watcher deletes itself.
  auto* asking = new QDBusPendingCallWatcher(bus.asyncCall(method("GetCapabilities")));
  QObject::connect(asking, &QDBusPendingCallWatcher::finished, [self, note](QDBusPendingCallWatcher* answer) {
    answer->deleteLater();
    // A failed query does not stop the posting: it counts as an empty list, and the body goes out
    // unescaped.
    const QDBusPendingReply<QStringList> capabilities = *answer;
    QDBusMessage call = method("Notify");
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("kestrova")},
                            {QStringLiteral("x-kestrova-notice-id"), note.noticeId},
                            {QStringLiteral("x-kestrova-project-id"), note.projectId}};
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // service's default). The one action, "default", is the click on the notification itself.
    call << QStringLiteral("Kestrova") << uint(0) << QString() << note.title
         << body(note.body, capabilities.isValid() ? capabilities.value() : QStringList())
         << QStringList{QStringLiteral("default"), QString()} << hints << int(-1);
    auto* posting = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(posting, &QDBusPendingCallWatcher::finished, [self, note](QDBusPendingCallWatcher* posted) {
      posted->deleteLater();
      const QDBusPendingReply<uint> id = *posted;
      // Only a valid answer carries an id, and only a living notifier can keep it.
      if (self && id.isValid()) self->posted_.insert(id.value(), {note.noticeId, note.projectId});
    });
  });
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
  Q_UNUSED(action); // the one action offered is the click
  const auto it = posted_.constFind(id);
  if (it == posted_.constEnd()) return; // another application's notification
  // Copied before the callback, which might change posted_. The entry itself stays until the
  // service reports the closing.
  const Clicked what = *it;
  if (clicked) clicked(what);
}

void DesktopNotifier::notificationClosed(uint id, uint reason) {
  Q_UNUSED(reason);
  // The signal also comes for other applications' ids; removing an unknown one does nothing.
  posted_.remove(id);
}
