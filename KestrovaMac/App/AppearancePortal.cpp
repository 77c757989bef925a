/*
 * Holds the last known colour-scheme preference and emits changed only when it becomes a different
 * one. The constructor subscribes to the portal's change signal and then asks for the current
 * value; the reply and later signals both end in take(), which unwraps, converts and compares.
 */
#include "App/AppearancePortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

// Read answers the value wrapped in one more variant than ReadOne; unwrap both.
QVariant unwrap(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  return value;
}
} // namespace

AppearancePortal::AppearancePortal(QObject* parent) : QObject(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Subscribed before the value is asked for, so a change in between is not missed. The slot is
  // found by its signature text at run time, so the argument types must match its declaration.
  bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
              SLOT(settingChanged(QString, QString, QDBusVariant)));
  // Asked without waiting, so a missing portal never holds up the start.
  QDBusMessage ask = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
  ask << group << key;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<QVariant> reply = *w;
    // An error reply leaves the preference as it was.
    if (!reply.isError()) take(reply.value());
    w->deleteLater();
  });
}

// Values other than 1 and 2, such as 0 or 3, count as no preference.
std::optional<bool> AppearancePortal::fromScheme(uint scheme) {
  if (scheme == 1) return true;
  if (scheme == 2) return false;
  return std::nullopt;
}

// The signal also reports other settings, so both group and key must match.
void AppearancePortal::settingChanged(const QString& changedGroup, const QString& changedKey, const QDBusVariant& value) {
  if (changedGroup == group && changedKey == key) take(value.variant());
}

void AppearancePortal::take(const QVariant& value) {
  const QVariant plain = unwrap(value);
  bool ok = false;
  const uint scheme = plain.toUInt(&ok);
  const std::optional<bool> next = ok ? fromScheme(scheme) : std::nullopt;
  // A first answer of 0 equals the initial empty state and emits nothing.
  if (next == prefersDark_) return;
  prefersDark_ = next;
  emit changed();
}
