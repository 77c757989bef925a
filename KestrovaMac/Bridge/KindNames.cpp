#include "KindNames.h"

#include <QHash>
#include <QMutex>

namespace {

// Records are read on the engines' threads and the names shown on the main thread.
QMutex& lock() {
  static QMutex m;
  return m;
}

QHash<QString, QString>& names() {
  static QHash<QString, QString> table;
  return table;
}

} // namespace

namespace KindNames {

void remember(const QString& type, const QString& name) {
  if (type.isEmpty() || name.isEmpty()) return;
  const QMutexLocker hold(&lock());
  names().insert(type, name);
}

QString of(const QString& type) {
  const QMutexLocker hold(&lock());
  return names().value(type);
}

} // namespace KindNames
