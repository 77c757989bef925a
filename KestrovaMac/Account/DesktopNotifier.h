#pragma once
// Desktop notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications). Posting is fire-and-forget: without a bus or a service the
// notice still shows in the application, so failures are not reported. A click on a posted
// notification (the service's ActionInvoked for its id) is handed to `clicked` with the notice's
// two ids; the service's NotificationClosed forgets the id.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class DesktopNotifier : public QObject {
  Q_OBJECT
public:
  struct Note {
    QString noticeId;  // also the hint "x-kestrova-notice-id"
    QString projectId; // the hint "x-kestrova-project-id"
    QString title;     // "Kestrova"
    QString body;
  };
  // What a click hands on: the notice's ids as posted.
  struct Clicked {
    QString noticeId;
    QString projectId;
  };

  static constexpr const char* service = "org.freedesktop.Notifications";
  static constexpr const char* path = "/org/freedesktop/Notifications";

  // Listens for clicks and closings on the session bus (when there is one).
  explicit DesktopNotifier(QObject* parent = nullptr);

  // Asks the service what it can show, then posts the note.
  void post(const Note& note);
  // The body as the service shows it as written: a service that reads markup in bodies gets the
  // text escaped, so that a notice's angle brackets and ampersands stay text.
  static QString body(const QString& text, const QStringList& capabilities);

  std::function<void(const Clicked&)> clicked;
  // Posted notifications still shown, by the service's id.
  qsizetype shown() const { return posted_.size(); }

private slots:
  void actionInvoked(uint id, const QString& action);
  void notificationClosed(uint id, uint reason);

private:
  QHash<uint, Clicked> posted_;
};
