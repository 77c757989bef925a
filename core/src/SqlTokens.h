#pragma once
// Colouring of SQL text for the code views: a flat list of (start, length, kind) triples, start
// and length counted in UTF-16 code units of the same text, in text order, not overlapping.
// Plain names, operators and punctuation get no triple.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

enum SqlTokenKind : int32_t {
  kSqlKeyword = 1,    // drawn semibold
  kSqlType = 2,       // column types
  kSqlString = 3,     // '...', E'...', N'...', $$...$$
  kSqlComment = 4,    // -- ..., /* ... */, # ... at the start of a line; drawn italic
  kSqlNumber = 5,
  kSqlQuotedName = 6, // "..." and `...`
  kSqlBind = 7,       // :name, ?, #{name}, ${name}, $1
};

std::vector<int32_t> sqlTokens(const std::string& text);

} // namespace kestrova
