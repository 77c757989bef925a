#pragma once
// The three SQL dialects every SQL sheet offers: their ids, names, database flags and tints, and
// the dialect the user prefers (kept in the settings under "kestrova.sql.dialect").
#include <QColor>
#include <QList>
#include <QString>

class QWidget;

namespace Dialects {

struct Dialect {
  QString id;    // "postgresql", "oracle", "mysql"
  QString label; // the product name, never translated
  int flag;      // the dialect's bit in a project's database mask
};

// In the order the strips and tiles show them.
const QList<Dialect>& all();
// The stored id when it is one of the three (compared exactly), else "postgresql".
QString preferred();
void setPreferred(const QString& id);
// The name of a known id; any other text unchanged.
QString label(const QString& id);
// The tint of a known id; the widget's secondary colour for any other.
QColor color(const QString& id, const QWidget* widget);
// The default port of a known id ("5432", "1521", "3306"); empty for any other.
QString port(const QString& id);

} // namespace Dialects
