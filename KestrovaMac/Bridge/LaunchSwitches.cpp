/*
 * Looks a switch up in the arguments, where the first match wins, and falls back to the stored
 * settings.
 */
#include "LaunchSwitches.h"

#include <QSettings>

std::optional<QString> LaunchSwitches::value(const QString& name) const {
  const QString flag = QLatin1Char('-') + name;
  for (qsizetype i = 1; i < arguments_.size(); ++i) {
    if (arguments_[i] != flag) continue;
    // The next argument is taken as it stands, even another switch: "-a -b" gives "-b" for a.
    if (i + 1 < arguments_.size()) return arguments_[i + 1];
    return QString();
  }
  const QSettings settings;
  if (settings.contains(name)) return settings.value(name).toString();
  return std::nullopt;
}

bool LaunchSwitches::isSet(const QString& name) const {
  const auto v = value(name);
  return v && v->compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0 && *v != QLatin1String("0") &&
         v->compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QStringList LaunchSwitches::documents() const {
  QStringList out;
  // Index 0 is the program itself, so the scan starts at 1.
  for (qsizetype i = 1; i < arguments_.size() && !arguments_[i].startsWith(QLatin1Char('-')); ++i) out << arguments_[i];
  return out;
}
