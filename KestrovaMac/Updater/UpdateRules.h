#pragma once
// What the update window and the settings pane show for the updater's state, as plain values:
// texts, which rows and which buttons.
#include "Updater/Updater.h"

#include <QString>
#include <QStringList>

namespace UpdateRules {

// "5.0 MB": decimal megabytes with one decimal.
QString megabytes(qint64 bytes);

struct Window {
  QString title;
  QString subtitle;
  bool notes = false;     // the release notes box (trimmed notes not empty)
  bool progress = false;  // bar and "downloading {0} / {1}"
  bool verified = false;  // the checked line
  QString warning;        // the orange row: blocked, else unsaved changes
  bool clock = false;     // "installed when Kestrova quits"
  bool spinner = false;
  // Buttons, leading to trailing; "" is the flexible gap. Ids: ok, skip, later, download, cancel,
  // openImage, atQuit, install, close, retry. The last one is the default.
  QStringList buttons;
};
Window window(const Updater& updater, bool unsavedChanges);

// The settings pane's status line.
QString status(const Updater& updater, const QDateTime& now);

} // namespace UpdateRules
