#pragma once
// The window tests' surroundings: settings in an INI file of a folder of the test's own, emptied,
// and the core bundle of this build.
#include "KestrovaServer/Bundle.h"

#include <QSettings>
#include <QString>

inline void useWindowSettings(const QString& folder) {
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
  QSettings().clear();
  Bundle::setRoot(QStringLiteral(KESTROVA_BUILD_DIR));
}
