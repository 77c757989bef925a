#pragma once
// The column editor's plain rules: the short type text of a row, the list's height and the
// reading of a length text.
#include "Bridge/CoreEngine.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ColumnRules {

// "?" without a type, the option's label up to " · ", or "#code"; "(length)" appended.
QString typeLabel(const CoreEngine::Columns::Column& column, const QList<CoreEngine::Columns::TypeOption>& types);
// min(n × 24 + 8, 260), n at least 1.
int listHeight(int columns);
// A decimal whole number of 64 bits with an optional sign; none for anything else.
std::optional<std::int64_t> length(const QString& text);
// The picker's entries (label, code): "?" (-1) or "#code" first when the column needs one.
QList<std::pair<QString, std::int64_t>> typeEntries(const CoreEngine::Columns::Column& column,
                                                     const QList<CoreEngine::Columns::TypeOption>& types);

} // namespace ColumnRules
