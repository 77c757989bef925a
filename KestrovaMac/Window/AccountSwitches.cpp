/*
 * Reduces the launch switches to three settings. The server must have a non-empty value, while the
 * switches tested with has_value() count even with an empty one.
 */
#include "Window/AccountSwitches.h"

#include "Bridge/LaunchSwitches.h"

#include <QProcessEnvironment>

AccountSwitches accountSwitches(const LaunchSwitches& switches) {
  AccountSwitches out;
  if (const auto server = switches.value(QStringLiteral("server")); server && !server->isEmpty()) out.server = *server;
  // A run that only shows or checks something never touches the member's stored session.
  out.memoryOnly = switches.isSet(QStringLiteral("memorySession"));
  for (const char* key : {"coreCheck", "vpp", "shot", "scene"})
    out.memoryOnly = out.memoryOnly || switches.value(QLatin1String(key)).has_value();
  // The variable counts by being present, even if it is set to nothing.
  out.memoryOnly = out.memoryOnly || QProcessEnvironment::systemEnvironment().contains(QStringLiteral("KESTROVA_SCENE"));
  out.uiTest = switches.value(QStringLiteral("uiTest")).has_value();
  return out;
}
