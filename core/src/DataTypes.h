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
  long long defaultLength = 0; // what a column switched to this type gets, for a type some dialect
                               // cannot write without a length; 0 none
};

// A column's length (or precision) and scale.
struct TypeSize {
  std::optional<long long> length;
  std::optional<long long> scale;
  bool operator==(const TypeSize& o) const { return length == o.length && scale == o.scale; }
};

inline constexpr int kVarchar = 27; // what a new column gets

const std::vector<DataType>& dataTypes();
const DataType* dataType(int code);
// The codes a dialect offers, in the order to show them. Unknown dialects get PostgreSQL's.
std::vector<int> dialectTypes(const std::string& dialect);
// The type of a column that refers to a key of type `code`: a counting type's own number type
// (SERIAL → INTEGER, BIGSERIAL → BIGINT), since only the key itself counts; others are kept.
int referenceType(int code);
// The size a column of type `code` has: a length only for a type that takes one, a scale only for a
// type that takes one and only beside a length. A column without a known type keeps what it holds.
// Everything that shows, stores or writes a column's size goes through this one rule.
TypeSize sizeFor(std::optional<int> code, TypeSize stored);
// The size a column gets when its type changes from `from` to `to`: kept when both types take the
// same kind of size (a length, or a precision and scale), else the new type's own default.
TypeSize sizeAfterSwitch(std::optional<int> from, int to, TypeSize now);
// "VARCHAR(255)", "DECIMAL(12,2)", "TEXT"; empty for an unknown code.
std::string typeText(int code, std::optional<long long> length, std::optional<long long> scale);

} // namespace kestrova
