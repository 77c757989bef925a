#pragma once
// A picture taken from the screen through the desktop portal's Screenshot call over D-Bus: the
// user picks the area in the desktop's own dialog, and the portal answers with the file it wrote.
#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ScreenCapture {

struct Result {
  // The picture file's bytes; none when the user cancelled or no picture came.
  std::optional<QByteArray> bytes;
  // Set when no portal answered (no session bus, no portal, or the call failed).
  std::optional<QString> error;
};

// Asks the portal on the given bus for an interactive screenshot and waits for the answer.
QCoro::Task<Result> take(QDBusConnection bus = QDBusConnection::sessionBus());

// The portal's answer on the request object, turned into one signal.
class Request : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
public slots:
  void response(uint code, const QVariantMap& results);
signals:
  void answered(uint code, QVariantMap results);
};

} // namespace ScreenCapture
