/*
 * Turns a column's type and length into text, reads a typed length back and sizes the list, all in
 * functions that keep no state and touch no widget.
 */
#include "Navigator/ColumnRules.h"

#include <QRegularExpression>

namespace ColumnRules {

QString typeLabel(const CoreEngine::Columns::Column& column, const QList<CoreEngine::Columns::TypeOption>& types) {
  QString out = QStringLiteral("?");
  if (column.type) {
    out = QStringLiteral("#") + QString::number(*column.type);
    for (const auto& option : types)
      if (option.code == *column.type) {
        const qsizetype cut = option.label.indexOf(QStringLiteral(" · "));
        out = cut < 0 ? option.label : option.label.left(cut);
        break;
      }
  }
  // The length is added whatever the type gave: a label "A · B" with length 40 reads "A(40)", and
  // no type reads "?(40)".
  if (column.length) out += QStringLiteral("(%1)").arg(*column.length);
  return out;
}

// 11 columns would need 272, so from there on the cap of 260 holds; 0 counts as 1 and gives 32.
int listHeight(int columns) { return qMin(qMax(columns, 1) * 24 + 8, 260); }

std::optional<std::int64_t> length(const QString& text) {
  static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
  if (!whole.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // The pattern sets no limit on digits, so 9223372036854775808, one past the largest value,
  // passes it and is refused here.
  if (!ok) return std::nullopt;
  return value;
}

QList<std::pair<QString, std::int64_t>> typeEntries(const CoreEngine::Columns::Column& column,
                                                     const QList<CoreEngine::Columns::TypeOption>& types) {
  QList<std::pair<QString, std::int64_t>> out;
  if (!column.type) {
    out.append({QStringLiteral("?"), -1});
  } else if (std::none_of(types.begin(), types.end(), [&](const auto& t) { return t.code == *column.type; })) {
    // A code the options lack gets an entry of its own, so the picker can still show the column's
    // current type.
    out.append({QStringLiteral("#") + QString::number(*column.type), *column.type});
  }
  for (const auto& option : types) out.append({option.label, option.code});
  return out;
}

} // namespace ColumnRules
