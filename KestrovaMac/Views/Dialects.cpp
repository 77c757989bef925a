/*
 * Keeps the table of SQL dialects and the lookups by id. label() and preferred() search the table,
 * while color() and port() compare the ids themselves, so a new dialect needs an entry in the
 * table and a line in both of those.
 */
#include "Views/Dialects.h"

#include "Views/Look.h"

#include <QSettings>

namespace {
const char* const preferredKey = "kestrova.sql.dialect";
}

namespace Dialects {

const QList<Dialect>& all() {
  static const QList<Dialect> dialects = {
      {QStringLiteral("postgresql"), QStringLiteral("PostgreSQL"), 256},
      {QStringLiteral("oracle"), QStringLiteral("Oracle"), 16},
      {QStringLiteral("mysql"), QStringLiteral("MySQL"), 2},
  };
  return dialects;
}

QString preferred() {
  const QVariant stored = QSettings().value(QLatin1String(preferredKey));
  // The settings may hold another type or an unknown id, since setPreferred() stores its text
  // unchecked; the check happens here, on reading.
  if (stored.typeId() == QMetaType::QString)
    for (const Dialect& d : all())
      if (stored.toString() == d.id) return d.id;
  // The fallback is the first table entry, so reordering the table also changes the default.
  return all().front().id;
}

void setPreferred(const QString& id) { QSettings().setValue(QLatin1String(preferredKey), id); }

QString label(const QString& id) {
  for (const Dialect& d : all())
    if (d.id == id) return d.label;
  return id;
}

QColor color(const QString& id, const QWidget* widget) {
  if (id == u"postgresql") return QColor::fromRgbF(0.24f, 0.44f, 0.71f);
  if (id == u"oracle") return QColor::fromRgbF(0.82f, 0.29f, 0.21f);
  if (id == u"mysql") return QColor::fromRgbF(0.88f, 0.54f, 0.12f);
  return Look::secondary(widget);
}

QString port(const QString& id) {
  if (id == u"postgresql") return QStringLiteral("5432");
  if (id == u"oracle") return QStringLiteral("1521");
  if (id == u"mysql") return QStringLiteral("3306");
  return {};
}

} // namespace Dialects
