#include "SqlDefaults.h"

#include "AsciiText.h"
#include "Words.h"

#include <set>
#include <vector>

namespace kestrova {
namespace {

bool nameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of the string literal that opens at `at` ('…' with doubled quotes; a backslash escapes
// where the text came from MySQL, which a doubled quote never confuses).
size_t literalEnd(const std::string& v, size_t at) {
  for (size_t i = at + 1; i < v.size(); ++i) {
    if (v[i] == '\\') ++i;
    else if (v[i] == '\'' && i + 1 < v.size() && v[i + 1] == '\'') ++i;
    else if (v[i] == '\'') return i + 1;
  }
  return v.size();
}

// A string literal at `i` copied to `out` whole, `i` moved past it; false when none starts there.
bool copyLiteral(const std::string& v, size_t& i, std::string& out) {
  if (v[i] != '\'') return false;
  const size_t end = literalEnd(v, i);
  out += v.substr(i, end - i);
  i = end;
  return true;
}

// Words that continue a type's name after "::": character varying, double precision, timestamp
// with time zone.
bool typeWord(const std::string& upper) {
  static const std::set<std::string> words = {"VARYING", "PRECISION", "WITH", "WITHOUT", "TIME", "ZONE"};
  return words.count(upper) != 0;
}

// The value with PostgreSQL's "::type" casts taken off, outside string literals.
std::string withoutCasts(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size();) {
    if (copyLiteral(v, i, out)) continue;
    if (v.compare(i, 2, "::") == 0) {
      i += 2;
      bool first = true;
      for (;;) {
        size_t j = i;
        while (j < v.size() && space(v[j])) ++j;
        if (j < v.size() && v[j] == '"') {
          j = v.find('"', j + 1);
          j = j == std::string::npos ? v.size() : j + 1;
        } else {
          size_t k = j;
          while (k < v.size() && nameChar(v[k])) ++k;
          if (k == j || (!first && !typeWord(upperAscii(v.substr(j, k - j))))) break;
          j = k;
        }
        i = j;
        first = false;
        if (i < v.size() && v[i] == '.') ++i, first = true; // a schema before the type
      }
      if (i < v.size() && v[i] == '(') {
        const size_t close = v.find(')', i);
        i = close == std::string::npos ? v.size() : close + 1;
      }
      while (v.compare(i, 2, "[]") == 0) i += 2;
    } else {
      out += v[i++];
    }
  }
  return out;
}

// The names called as functions outside string literals, upper case: "NOW" in "now()".
std::vector<std::string> calls(const std::string& v) {
  std::vector<std::string> out;
  for (size_t i = 0; i < v.size();) {
    if (v[i] == '\'') {
      i = literalEnd(v, i);
    } else if (nameStart(v[i]) && (i == 0 || !nameChar(v[i - 1]))) {
      size_t k = i;
      while (k < v.size() && nameChar(v[k])) ++k;
      size_t j = k;
      while (j < v.size() && space(v[j])) ++j;
      if (j < v.size() && v[j] == '(') out.push_back(upperAscii(v.substr(i, k - i)));
      i = k;
    } else {
      ++i;
    }
  }
  return out;
}

// `name()` calls (any case, empty brackets) replaced by `with`, outside string literals.
std::string replaceCall(const std::string& v, const std::string& name, const std::string& with) {
  std::string out;
  for (size_t i = 0; i < v.size();) {
    if (copyLiteral(v, i, out)) continue;
    if (nameStart(v[i]) && (i == 0 || !nameChar(v[i - 1]))) {
      size_t k = i;
      while (k < v.size() && nameChar(v[k])) ++k;
      size_t j = k;
      while (j < v.size() && space(v[j])) ++j;
      size_t close = j + 1;
      while (close < v.size() && space(v[close])) ++close;
      if (upperAscii(v.substr(i, k - i)) == name && j < v.size() && v[j] == '(' && close < v.size() && v[close] == ')') {
        out += with;
        i = close + 1;
      } else {
        out += v.substr(i, k - i);
        i = k;
      }
      continue;
    }
    out += v[i++];
  }
  return out;
}

bool dateType(int code) { return code == 9 || code == 11 || code == 12 || code == 29; }

// Function calls a default may make in each database; a PostgreSQL default may call any function
// but those only MySQL has.
bool callAllowed(const SqlDialect& d, const std::string& name) {
  static const std::set<std::string> mysqlOnly = {"UUID", "CURDATE", "CURTIME", "UTC_TIMESTAMP", "UNIX_TIMESTAMP"};
  static const std::set<std::string> mysql = {"CURRENT_TIMESTAMP", "NOW", "LOCALTIMESTAMP", "UUID", "CURDATE",
                                              "CURRENT_DATE", "CURRENT_TIME", "CURTIME", "UTC_TIMESTAMP",
                                              "UNIX_TIMESTAMP"};
  static const std::set<std::string> oracle = {"CURRENT_TIMESTAMP", "LOCALTIMESTAMP", "SYSTIMESTAMP", "SYS_GUID"};
  if (d.id == "postgresql") return !mysqlOnly.count(name);
  return (d.id == "mysql" ? mysql : oracle).count(name) != 0;
}

} // namespace

std::optional<std::string> nextvalSequence(const std::string& value) {
  const std::string lower = lowerAscii(value);
  const size_t at = lower.find("nextval(");
  if (at == std::string::npos) return std::nullopt;
  const size_t open = value.find('\'', at);
  if (open == std::string::npos) return std::nullopt;
  const size_t close = value.find('\'', open + 1);
  if (close == std::string::npos) return std::nullopt;
  const std::string name = value.substr(open + 1, close - open - 1);
  // The last part of a qualified name, quotes taken off.
  std::string last;
  bool inQuotes = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '"') {
      if (inQuotes && i + 1 < name.size() && name[i + 1] == '"') last += '"', ++i;
      else inQuotes = !inQuotes;
    } else if (c == '.' && !inQuotes) {
      last.clear();
    } else {
      last += c;
    }
  }
  return last;
}

WrittenDefault defaultFor(const SqlDialect& d, int code, const std::string& value,
                          const std::function<bool(const std::string&)>& hasSequence) {
  const bool postgres = d.id == "postgresql";
  std::string v = trimmed(value);
  if (const auto sequence = nextvalSequence(v)) {
    if (!d.sequences || !hasSequence(*sequence))
      return {std::nullopt, L("{0}에는 시퀀스 {1}이(가) 없습니다", {d.label, *sequence})};
    if (postgres) return {v, {}};
    return {sqlName(d, *sequence, false) + ".NEXTVAL", {}};
  }
  if (!postgres) {
    v = trimmed(withoutCasts(v));
    v = replaceCall(v, "NOW", "CURRENT_TIMESTAMP");
  }
  if (code == 8) {
    // Each database spells truth its own way: PostgreSQL 't' and true, MySQL 1 and b'1'.
    static const std::set<std::string> yes = {"TRUE", "'T'", "'TRUE'", "'Y'", "'YES'", "'ON'", "1", "'1'", "B'1'"};
    static const std::set<std::string> no = {"FALSE", "'F'", "'FALSE'", "'N'", "'NO'", "'OFF'", "0", "'0'", "B'0'"};
    const std::string upper = upperAscii(trimmed(withoutCasts(v)));
    if (yes.count(upper)) v = d.booleanType ? "TRUE" : "1";
    else if (no.count(upper)) v = d.booleanType ? "FALSE" : "0";
  }
  // MariaDB writes current_timestamp(), which the others read only without the brackets.
  if (d.id != "mysql") v = replaceCall(v, "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP");
  // MySQL's zero dates stand for "no date"; the others have no such value.
  if (d.id != "mysql" && dateType(code) && v.rfind("'0000-00-00", 0) == 0)
    return {std::nullopt, L("{0}에는 0000-00-00 날짜가 없습니다", {d.label})};
  for (const std::string& name : calls(v))
    if (!callAllowed(d, name)) return {std::nullopt, L("{0}에는 {1}() 함수가 없습니다", {d.label, lowerAscii(name)})};
  return {v, {}};
}

} // namespace kestrova
