#pragma once
// How large the values an edit writes may be: one table for every field that has a bound. The
// change check holds every written field to it, for operations and undo steps alike, so that an
// oversized value is refused with a text for the user and never stored.
#include "Model.h"

#include <functional>

namespace kestrova {

// Longest one-line text (names, types, phrases, guards, URIs, ...), in characters.
inline constexpr std::size_t kMaxLineChars = 16384;
// Longest multi-line text (documentation, statements, rule texts, ...): a description may be
// 1 MiB, and no text of a record is longer than that.
inline constexpr std::size_t kMaxBodyBytes = 1048576;
// Most entries of one list field (parameters, index columns, column pairs, decision-table rows).
inline constexpr std::size_t kMaxListItems = 1000;

// Refuses the edit when a field of `record` that `changed` names breaks its bound.
void checkLimits(TableId table, const Json& record, const std::function<bool(const char*)>& changed);

} // namespace kestrova
