#pragma once
// Column data types by code, and which of them each database dialect offers. A column stores the
// code ("dataType") with its "length" and "scale"; SQL names come from here.
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct DataType {
  int code;
  const char* name;        // as written in SQL
  const char* description; // Korean source text shown after " · "
  bool length;             // takes a length (or precision)
  bool scale;              // takes a scale after the length
};

inline constexpr int kVarchar = 27; // what a new column gets

const std::vector<DataType>& dataTypes();
const DataType* dataType(int code);
// The codes a dialect offers, in the order to show them. Unknown dialects get PostgreSQL's.
std::vector<int> dialectTypes(const std::string& dialect);
// The type of a column that refers to a key of type `code`: a counting type's own number type
// (SERIAL → INTEGER, BIGSERIAL → BIGINT), since only the key itself counts; others are kept.
int referenceType(int code);
// "VARCHAR(255)", "DECIMAL(12,2)", "TEXT"; empty for an unknown code.
std::string typeText(int code, std::optional<long long> length, std::optional<long long> scale);

} // namespace kestrova
