#include "Views/DialectStrip.h"

#include <QSettings>

namespace {
const QStringList& dialects() {
  static const QStringList list{QStringLiteral("postgresql"), QStringLiteral("oracle"), QStringLiteral("mysql")};
  return list;
}
} // namespace

namespace Dialects {

QString preferred() {
  const QString stored = QSettings().value(QLatin1String(key)).toString();
  return dialects().contains(stored) ? stored : QStringLiteral("postgresql");
}

void store(const QString& dialect) {
  if (dialects().contains(dialect)) QSettings().setValue(QLatin1String(key), dialect);
}

} // namespace Dialects

DialectStrip::DialectStrip(const QString& selection, const QString& prefix, std::function<void(const QString&)> pick,
                           QWidget* parent)
    : SegStrip({{QStringLiteral("postgresql"), QStringLiteral("PostgreSQL"), QStringLiteral("postgresql")},
                {QStringLiteral("oracle"), QStringLiteral("Oracle"), QStringLiteral("oracle")},
                {QStringLiteral("mysql"), QStringLiteral("MySQL"), QStringLiteral("mysql")}},
               selection, prefix,
               [pick](const QVariant& id) {
                 if (pick) pick(id.toString());
               },
               parent) {}
