/*
 * Keeps no copy of the choice: layout() reads the settings afresh and set() writes them, then
 * signals if the result differs.
 */
#include "ApiDoc/ApiDocLayoutSetting.h"

#include <QCoreApplication>
#include <QSettings>

ApiDocLayoutSetting& ApiDocLayoutSetting::shared() {
  // Owned by the application object, so that it goes before Qt does.
  static ApiDocLayoutSetting* one = new ApiDocLayoutSetting(QCoreApplication::instance());
  return *one;
}

ApiDocLayout ApiDocLayoutSetting::fromStored(const QString& raw) {
  if (raw == u"editor") return ApiDocLayout::editor;
  if (raw == u"viewer") return ApiDocLayout::viewer;
  return ApiDocLayout::split;
}

ApiDocLayout ApiDocLayoutSetting::layout() const {
  return fromStored(QSettings().value(QLatin1String(key)).toString());
}

void ApiDocLayoutSetting::set(ApiDocLayout layout) {
  // Read before the write; afterwards layout() would already give the new value and changed()
  // would not fire.
  const ApiDocLayout before = this->layout();
  QSettings().setValue(QLatin1String(key), ApiDocLayouts::raw(layout));
  if (layout != before) emit changed();
}
