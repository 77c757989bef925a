#pragma once
// A CHECK expression as the SQL of one dialect writes it. The expression was read in the dialect
// of its table's DDL (or typed, in no particular one); for that same dialect it is written as it
// stands, for another one only when every word of it means the same there: column names, numbers,
// strings, comparisons, AND/OR/NOT, IN, BETWEEN, LIKE, IS NULL and a few functions every database
// has. Anything else is left out with the reason, never written as a CHECK that refuses other rows.
#include "SqlDialect.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// A piece of a written expression: SQL text as it stands, or a column of the table (by its name
// in the model), which the writer quotes as it quotes every name.
struct CheckPiece {
  std::string text;
  bool column = false;
};

struct WrittenCheck {
  std::vector<CheckPiece> pieces; // empty: left out
  std::string why;                // for a check left out: what the target lacks
};

// `from` is the dialect id the expression was written in ("" for none); `column` answers the
// model's name of a column the expression names (compared without regard to case), or none.
WrittenCheck checkFor(const SqlDialect& to, const std::string& from, const std::string& expression,
                      const std::function<std::optional<std::string>(const std::string&)>& column);

// "col >= 0", "col IN ('a', 'b')": checks the generator makes itself for what a type of one
// database holds and the target's type does not (unsigned numbers, enumerations).
std::vector<CheckPiece> notNegative(const std::string& column);
std::vector<CheckPiece> oneOf(const SqlDialect& d, const std::string& column, const std::vector<std::string>& values);
// Each comma-separated part of the column's text one of `values` (MySQL's SET); empty where the
// dialect has no such check.
std::vector<CheckPiece> partsOf(const SqlDialect& d, const std::string& column, const std::vector<std::string>& values);
// "('a','b')": the values as the list after ENUM or SET.
std::string valueList(const SqlDialect& d, const std::vector<std::string>& values);

} // namespace kestrova
