#include "Navigator/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace FileManager {

namespace {
// How long the bus waits for the file manager before the folder is opened instead.
constexpr int answerWithin = 3000;
} // namespace

void showItem(const QString& path, std::function<void(bool)> done) {
  showItem(path, QDBusConnection::sessionBus(), [](const QUrl& folder) { QDesktopServices::openUrl(folder); }, std::move(done));
}

void showItem(const QString& path, const QDBusConnection& bus, std::function<void(const QUrl&)> openFolder,
              std::function<void(bool)> done) {
  const QFileInfo info(path);
  const QUrl file = QUrl::fromLocalFile(info.absoluteFilePath());
  const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
  const auto finish = [folder, openFolder = std::move(openFolder), done = std::move(done)](bool taken) {
    if (!taken && openFolder) openFolder(folder);
    if (done) done(taken);
  };
  // Without a bus there is no call whose end would be reported; the answer still comes from the
  // event loop, so `done` is never called before this returns.
  if (!bus.isConnected()) {
    QTimer::singleShot(0, QCoreApplication::instance(), [finish] { finish(false); });
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{file.toString()} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerWithin));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [finish](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    finish(!w->isError());
  });
}

} // namespace FileManager
