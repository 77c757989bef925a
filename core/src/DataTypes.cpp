/*
 * Keeps the fixed table of column types and answers questions about it: which codes a dialect
 * offers, what size a column of a type may hold, and how the type reads in SQL. The other
 * functions work with the codes and find a type's flags by looking it up in the table. typeText
 * takes its size from sizeFor, so the SQL text shows just the size the type allows.
 */
#include "DataTypes.h"

namespace kestrova {

const std::vector<DataType>& dataTypes() {
  static const std::vector<DataType> all = {
      {1, "BIGINT", "64비트 정수", false, false},
      {2, "INTEGER", "32비트 정수", false, false},
      {3, "SMALLINT", "16비트 정수", false, false},
      {4, "DECIMAL", "고정 소수점 수", true, true},
      {5, "NUMERIC", "고정 소수점 수", true, true},
      {6, "REAL", "단정도 부동 소수점 수", false, false},
      {7, "DOUBLE PRECISION", "배정도 부동 소수점 수", false, false},
      {8, "BOOLEAN", "참 / 거짓", false, false},
      {9, "DATE", "날짜", false, false},
      {10, "TIME", "시각", false, false},
      {11, "TIMESTAMP", "날짜와 시각", false, false},
      {12, "TIMESTAMP WITH TIME ZONE", "시간대가 있는 날짜와 시각", false, false},
      {13, "INTERVAL", "시간 간격", false, false},
      {14, "CHAR", "고정 길이 문자열", true, false},
      {15, "TEXT", "긴 문자열", false, false},
      {16, "CLOB", "문자 대용량 객체", false, false},
      {17, "BLOB", "이진 대용량 객체", false, false},
      {18, "BYTEA", "이진 문자열", false, false},
      {19, "UUID", "범용 고유 식별자", false, false},
      {20, "JSON", "JSON 문서", false, false},
      {21, "JSONB", "이진 JSON 문서", false, false},
      {22, "SERIAL", "자동 증가 정수", false, false},
      {23, "BIGSERIAL", "자동 증가 64비트 정수", false, false},
      {24, "NUMBER", "수", true, true},
      {25, "VARCHAR2", "가변 길이 문자열", true, false, 255},
      {26, "NVARCHAR2", "가변 길이 유니코드 문자열", true, false, 255},
      {27, "VARCHAR", "가변 길이 문자열", true, false, 255},
      {28, "TINYINT", "8비트 정수", false, false},
      {29, "DATETIME", "날짜와 시각", false, false},
      {30, "FLOAT", "부동 소수점 수", false, false},
      {31, "MEDIUMTEXT", "중간 길이 문자열", false, false},
      {32, "LONGTEXT", "긴 문자열", false, false},
      {33, "RAW", "이진 문자열", true, false, 2000},
      {34, "BINARY_DOUBLE", "배정도 부동 소수점 수", false, false},
      {35, "LONGBLOB", "이진 대용량 객체", false, false},
  };
  return all;
}

// A linear scan over the table. The pointer leads into a static vector and stays valid while the
// program runs; an unknown code gives nullptr, which the callers here test for.
const DataType* dataType(int code) {
  for (const DataType& t : dataTypes())
    if (t.code == code) return &t;
  return nullptr;
}

// Each code listed here needs a row in the table above, or dataType finds nothing for it.
std::vector<int> dialectTypes(const std::string& dialect) {
  if (dialect == "Oracle") return {24, 25, 26, 14, 16, 17, 9, 11, 12, 13, 30, 34, 33, 1, 2, 3};
  if (dialect == "MySQL" || dialect == "MariaDB")
    return {1, 2, 3, 28, 4, 30, 7, 8, 9, 10, 29, 11, 14, 27, 15, 31, 32, 17, 35, 20};
  return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 27, 15, 18, 19, 20, 21, 22, 23};
}

int referenceType(int code) {
  if (code == 22) return 2;
  if (code == 23) return 1;
  return code;
}

TypeSize sizeFor(std::optional<int> code, TypeSize stored) {
  const DataType* t = code ? dataType(*code) : nullptr;
  // With no type to judge by, the stored size passes through untouched.
  if (!t) return stored;
  if (!t->length || !stored.length) return {};
  // (12,2) stays (12,2) for DECIMAL, becomes (12) for VARCHAR and is emptied by the line above for
  // TEXT.
  return {stored.length, t->scale ? stored.scale : std::nullopt};
}

TypeSize sizeAfterSwitch(std::optional<int> from, int to, TypeSize now) {
  const DataType* was = from ? dataType(*from) : nullptr;
  const DataType* next = dataType(to);
  if (!next || !was) return sizeFor(to, now);
  if (!next->length) return {};
  // Equal scale flags mean the same kind of size: CHAR(10) to VARCHAR2 keeps 10. VARCHAR(50) to
  // DECIMAL does not, since 50 characters say nothing about a precision.
  if (was->length && was->scale == next->scale) return sizeFor(to, now);
  // TEXT to VARCHAR gets 255; a default of 0 leaves the size empty.
  return {next->defaultLength ? std::optional<long long>(next->defaultLength) : std::nullopt, std::nullopt};
}

std::string typeText(int code, std::optional<long long> length, std::optional<long long> scale) {
  const DataType* t = dataType(code);
  if (!t) return {};
  std::string out = t->name;
  if (const TypeSize size = sizeFor(code, {length, scale}); size.length) {
    out += "(" + std::to_string(*size.length);
    if (size.scale) out += "," + std::to_string(*size.scale);
    out += ")";
  }
  return out;
}

} // namespace kestrova
