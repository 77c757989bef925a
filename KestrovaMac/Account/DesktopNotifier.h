#pragma once
// Desktop notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications). Posting is fire-and-forget: without a bus or a service the
// notice still shows in the application, so failures are not reported.
#include <QString>
#include <QStringList>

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

  // Asks the service what it can show, then posts the note.
  void post(const Note& note);
  // The body as the service shows it as written: a service that reads markup in bodies gets the
  // text escaped, so that a notice's angle brackets and ampersands stay text.
  static QString body(const QString& text, const QStringList& capabilities);
};
