#pragma once
// The push self-check (-pushCheck FILE): the run starts as usual, then writes one outcome line to
// FILE and ends with status 0 within 30 s. There is no push service on this desktop, so the line
// always begins "failed ": it names the notification service that answers instead, or why none
// did; a reader tells success from failure by the line alone.
#include <QString>

class LaunchSwitches;

namespace PushCheck {

// Runs the check when the switch names a file; otherwise does nothing.
void startIfAsked(const LaunchSwitches& switches);
// The outcome line for the notification service's own name and version, or the call's error.
QString line(const QString& serviceName, const QString& version, const QString& error);
// Writes the line and a line feed to the file, replacing it at once (a failure is ignored), then
// ends the run with status 0.
void finish(const QString& file, const QString& line);

} // namespace PushCheck
