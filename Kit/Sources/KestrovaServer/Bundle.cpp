/*
 * Resolves resource names to files under one root that is worked out afresh on each call, so a new
 * override counts from the next path() or read().
 */
#include "KestrovaServer/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace {
QMutex rootLock;
QString rootOverride;
} // namespace

namespace Bundle {

QString root() {
  {
    // The lock guards the override against a setRoot() on another thread; the returned copy is
    // made before it is released.
    QMutexLocker hold(&rootLock);
    if (!rootOverride.isEmpty()) return rootOverride;
  }
  const QByteArray env = qgetenv("KESTROVA_BUNDLE");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

void setRoot(const QString& path) {
  QMutexLocker hold(&rootLock);
  rootOverride = path;
}

std::optional<QString> path(const QString& name, const QString& ext) {
  const QString file = name + QLatin1Char('.') + ext;
  const QDir base(root());
  for (const QString& candidate : {base.filePath(file), base.filePath(QStringLiteral("Core/") + file)}) {
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return std::nullopt;
}

std::optional<QByteArray> read(const QString& name, const QString& ext) {
  const auto found = path(name, ext);
  if (!found) return std::nullopt;
  QFile f(*found);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // An existing empty file gives empty bytes, not none.
  return f.readAll();
}

} // namespace Bundle
