#pragma once
// Shows a file in the desktop's file manager, selected, through org.freedesktop.FileManager1 on
// the session bus; when no file manager takes the request, the folder holding the file is opened
// instead. The request never waits for the answer: a file manager that is slow to start (or never
// answers) must not hold up the window.
#include <QString>

#include <functional>

class QDBusConnection;
class QUrl;

namespace FileManager {

// Sends the request and returns at once. `done`, when given, hears later on the main thread
// whether the file manager took the request (false: the folder was opened instead).
void showItem(const QString& path, std::function<void(bool)> done = {});
// The same over the given bus, opening the folder with `openFolder`.
void showItem(const QString& path, const QDBusConnection& bus, std::function<void(const QUrl&)> openFolder,
              std::function<void(bool)> done = {});

} // namespace FileManager
