#pragma once
// The column editor's plain rules: the short type text of a row, the list's height and the
// reading of a size text ("255", or "10,2" for a precision and a scale).
#include "Bridge/CoreEngine.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <optional>

namespace ColumnRules {

// "?" without a type, the option's label up to " · ", or "#code"; "(length)" or "(length,scale)" appended.
QString typeLabel(const CoreEngine::Columns::Column& column, const QList<CoreEngine::Columns::TypeOption>& types);
// min(n × 24 + 8, 260), n at least 1.
int listHeight(int columns);
// A decimal whole number of 64 bits with an optional sign; none for anything else.
std::optional<std::int64_t> length(const QString& text);

// A column's size as typed: a length, or a precision and a scale split by a comma ("10,2", blanks
// around the comma allowed). Each number reads as length() does; none when the text is neither.
struct Size {
  std::int64_t length = 0;
  std::optional<std::int64_t> scale;
  bool operator==(const Size&) const = default;
};
std::optional<Size> size(const QString& text);
// The size as the field shows it: "255", "10,2", or empty without a length.
QString sizeText(std::optional<std::int64_t> length, std::optional<std::int64_t> scale);
// The "updateColumn" fields a typed size changes against the stored one: "length" when it
// differs, "scale" when it differs (null when the text drops a stored scale). Empty when equal.
nlohmann::json sizeChanges(std::optional<std::int64_t> length, std::optional<std::int64_t> scale, const Size& typed);
// How many numbers the column's type takes for its size (TypeOption::size); 1 for a column
// without a type or with a code not among `types`.
std::int64_t sizeParts(const CoreEngine::Columns::Column& column, const QList<CoreEngine::Columns::TypeOption>& types);
// The picker's entries (label, code): "?" (-1) or "#code" first when the column needs one.
QList<std::pair<QString, std::int64_t>> typeEntries(const CoreEngine::Columns::Column& column,
                                                     const QList<CoreEngine::Columns::TypeOption>& types);

} // namespace ColumnRules
