#pragma once
// Shows a file in the desktop's file manager, selected, through org.freedesktop.FileManager1 on
// the session bus; without that service the folder holding the file is opened instead.
#include <QString>

namespace FileManager {

// True when the file manager service took the request.
bool showItem(const QString& path);

} // namespace FileManager
