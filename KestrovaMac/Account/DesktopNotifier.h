#pragma once
// Desktop notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications). Posting is fire-and-forget: without a bus or a service the
// notice still shows in the application, so failures are not reported.
#include <QString>

class DesktopNotifier {
public:
  struct Note {
    QString noticeId;  // also the hint "x-kestrova-notice-id", so that a click can find the notice
    QString projectId; // the hint "x-kestrova-project-id"
    QString title;     // "Kestrova"
    QString body;
  };

  static constexpr const char* service = "org.freedesktop.Notifications";
  static constexpr const char* path = "/org/freedesktop/Notifications";

  void post(const Note& note);
};
