/*
 * Converts column types and sizes between stored values and the text an editor shows, without
 * keeping any state. size() parses through length(), typeLabel() formats through sizeText(), and
 * sizeChanges() compares a parsed size with the stored one.
 */
#include "Bridge/ColumnRules.h"

#include <QRegularExpression>

namespace ColumnRules {

QString typeLabel(const CoreEngine::Columns::Column& column, const QList<CoreEngine::Columns::TypeOption>& types) {
  QString out = QStringLiteral("?");
  if (column.type) {
    out = QStringLiteral("#") + QString::number(*column.type);
    for (const auto& option : types)
      if (option.code == *column.type) {
        // A label "A · B" is cut to "A"; one without the separator is kept whole.
        const qsizetype cut = option.label.indexOf(QStringLiteral(" · "));
        out = cut < 0 ? option.label : option.label.left(cut);
        break;
      }
  }
  if (column.length) out += QStringLiteral("(%1)").arg(sizeText(column.length, column.scale));
  return out;
}

// No columns still give one row, 32; ten give 248, and eleven would give 272 and are capped at
// 260.
int listHeight(int columns) { return qMin(qMax(columns, 1) * 24 + 8, 260); }

std::optional<std::int64_t> length(const QString& text) {
  // toLongLong alone would accept surrounding blanks, so the pattern decides the form. It does not
  // limit the digits; a number beyond 64 bits matches and is then rejected through ok.
  static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
  if (!whole.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

std::optional<Size> size(const QString& text) {
  const qsizetype comma = text.indexOf(u',');
  const auto length = ColumnRules::length((comma < 0 ? text : text.left(comma)).trimmed());
  if (!length) return std::nullopt;
  if (comma < 0) return Size{*length, std::nullopt};
  // Only the first comma splits, so "10,2,3" leaves "2,3" and fails, as does "10," with its empty
  // second part.
  const auto scale = ColumnRules::length(text.mid(comma + 1).trimmed());
  if (!scale) return std::nullopt;
  return Size{*length, *scale};
}

QString sizeText(std::optional<std::int64_t> length, std::optional<std::int64_t> scale) {
  if (!length) return QString();
  return scale ? QStringLiteral("%1,%2").arg(*length).arg(*scale) : QString::number(*length);
}

nlohmann::json sizeChanges(std::optional<std::int64_t> length, std::optional<std::int64_t> scale, const Size& typed) {
  nlohmann::json out = nlohmann::json::object();
  if (length != typed.length) out["length"] = typed.length;
  // A default json is null: stored 10,2 against a typed "10" gives {"scale": null}, while an
  // unchanged scale adds no key.
  if (scale != typed.scale) out["scale"] = typed.scale ? nlohmann::json(*typed.scale) : nlohmann::json();
  return out;
}

std::int64_t sizeParts(const CoreEngine::Columns::Column& column, const QList<CoreEngine::Columns::TypeOption>& types) {
  if (column.type)
    for (const auto& option : types)
      if (option.code == *column.type) return option.size;
  return 1;
}

QList<std::pair<QString, std::int64_t>> typeEntries(const CoreEngine::Columns::Column& column,
                                                     const QList<CoreEngine::Columns::TypeOption>& types) {
  QList<std::pair<QString, std::int64_t>> out;
  // The column's current type gets an entry of its own when `types` does not list it, so the
  // picker can still show it: an unlisted code 7 appears as "#7".
  if (!column.type) {
    out.append({QStringLiteral("?"), -1});
  } else if (std::none_of(types.begin(), types.end(), [&](const auto& t) { return t.code == *column.type; })) {
    out.append({QStringLiteral("#") + QString::number(*column.type), *column.type});
  }
  for (const auto& option : types) out.append({option.label, option.code});
  return out;
}

} // namespace ColumnRules
