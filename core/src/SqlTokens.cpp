/*
 * Colours SQL in a single pass without parsing it. sqlTokens runs a Scanner whose step looks at
 * the next characters, picks a rule, consumes the run and then emits a triple measured from where
 * the run began. Unquoted words go through word, which asks a shared table, built on first use,
 * whether they are a type or a key word. The byte position and the UTF-16 count move together, in
 * advance alone, because the text is read by bytes but reported in units. Unclosed strings and
 * block comments run to the end of the text, so half-typed SQL still yields tokens.
 */
#include "SqlTokens.h"

#include <string_view>
#include <utility>

namespace kestrova {
namespace {

// Entries must be upper case and start with A-Z or _: kind compares them with an upper-cased word,
// and add indexes buckets_ by that first character, for which any other gives -1. An entry over 24
// characters would not be found, since word gives up on longer ones.
constexpr const char* kKeywords[] = {
    "ACTION", "ADD", "ALL", "ALTER", "ALWAYS", "AND", "ANY", "AS", "ASC", "AUTO_INCREMENT", "BEGIN", "BETWEEN",
    "BY", "CASCADE", "CASE", "CHECK", "COLLATE", "COLUMN", "COMMENT", "COMMIT", "CONSTRAINT", "CONSTRAINTS",
    "CREATE", "CROSS", "CURRENT_DATE", "CURRENT_TIMESTAMP", "DATABASE", "DECLARE", "DEFAULT", "DELETE", "DESC",
    "DISTINCT", "DROP", "ELSE", "END", "ENGINE", "ESCAPE", "EXCEPT", "EXISTS", "EXPLAIN", "FALSE", "FETCH",
    "FIRST", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GENERATED", "GRANT", "GROUP", "HAVING", "IDENTITY",
    "IF", "ILIKE", "IN", "INCREMENT", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "LAST",
    "LEFT", "LIKE", "LIMIT", "MINUS", "NATURAL", "NO", "NOT", "NULL", "NULLS", "OF", "OFFSET", "ON", "OR", "ORDER",
    "OUTER", "OVER", "PARTITION", "PRIMARY", "PROCEDURE", "PURGE", "REFERENCES", "RENAME", "REPLACE", "RESTRICT",
    "RETURNING", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "SCHEMA", "SELECT", "SEQUENCE", "SET", "SHOW", "START",
    "TABLE", "THEN", "TO", "TRANSACTION", "TRIGGER", "TRUE", "TRUNCATE", "UNION", "UNIQUE", "UPDATE", "USE",
    "USING", "VALUES", "VIEW", "WHEN", "WHERE", "WINDOW", "WITH", "WITHOUT"
};

constexpr const char* kTypes[] = {
    "BIGINT", "BIGSERIAL", "BINARY", "BINARY_DOUBLE", "BINARY_FLOAT", "BIT", "BLOB", "BOOL", "BOOLEAN", "BYTEA",
    "CHAR", "CHARACTER", "CLOB", "DATE", "DATETIME", "DAY", "DEC", "DECIMAL", "DOUBLE", "FLOAT", "INT", "INTEGER",
    "INTERVAL", "JSON", "JSONB", "LONGBLOB", "LONGTEXT", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT", "NCHAR", "NCLOB",
    "NUMBER", "NUMERIC", "NVARCHAR", "NVARCHAR2", "PRECISION", "RAW", "REAL", "SECOND", "SERIAL", "SMALLINT",
    "SMALLSERIAL", "TEXT", "TIME", "TIMESTAMP", "TINYBLOB", "TINYINT", "TINYTEXT", "UUID", "VARBINARY", "VARCHAR",
    "VARCHAR2", "VARYING", "ZONE"
};

// The words by their first letter (A-Z, then _), each with its kind: a word is compared only with
// the few that start as it does, without a hash of a copy.
class WordKinds {
public:
  WordKinds() {
    // Types first: a word that were both would be coloured as a type.
    for (const char* w : kTypes) add(w, kSqlType);
    for (const char* w : kKeywords) add(w, kSqlKeyword);
  }
  // `upper`: the word in upper case.
  int32_t kind(std::string_view upper) const {
    const int b = bucket(upper.front());
    if (b < 0) return 0;
    // The first match wins, which is why the order of the two loops in the constructor decides the
    // kind of a word in both lists.
    for (const auto& [word, kind] : buckets_[b])
      if (word == upper) return kind;
    return 0;
  }

private:
  static int bucket(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' : c == '_' ? 26 : -1; }
  void add(std::string_view w, int32_t kind) { buckets_[bucket(w.front())].emplace_back(w, kind); }
  // The views point at string literals, which live as long as the program, so no word is copied.
  std::vector<std::pair<std::string_view, int32_t>> buckets_[27];
};

const WordKinds& wordKinds() {
  static const WordKinds kinds;
  return kinds;
}

// Bytes from 0x80 up count as letters, so a Hangul or accented name stays one word.
bool wordStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
// With $ allowed inside a word, the $ in a$b cannot open a bind or a dollar string.
bool wordChar(unsigned char c) { return wordStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Walks the text by bytes while counting UTF-16 units, so offsets come out as the views count them.
class Scanner {
public:
  explicit Scanner(const std::string& text) : s_(text) { out_.reserve(text.size() / 4); }

  // Good for one call: the result is moved out and at_ stays at the end. The loop ends because
  // each branch of step consumes at least one byte.
  std::vector<int32_t> run() {
    while (at_ < s_.size()) step();
    return std::move(out_);
  }

private:
  // Gives 0 past the end, so looking ahead needs no bounds check. A NUL in the text reads the
  // same, hence the separate at_ tests in the loops.
  unsigned char peek(size_t ahead = 0) const { return at_ + ahead < s_.size() ? static_cast<unsigned char>(s_[at_ + ahead]) : 0; }

  // Moves past one character, counting its UTF-16 units.
  void advance() {
    const unsigned char c = peek();
    size_t len = 1;
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    // The 0 that peek gives past the end is no continuation byte, so a sequence cut off by the end
    // of the text is shortened here and at_ cannot pass s_.size().
    for (size_t i = 1; i < len; ++i)
      if ((peek(i) & 0xC0) != 0x80) {
        len = i; // a broken sequence: its bytes count one unit each
        break;
      }
    at_ += len;
    // A four-byte character is a surrogate pair in UTF-16. Hangul 한 takes 3 bytes and 1 unit, an
    // emoji such as 😀 4 bytes and 2 units.
    units_ += len == 4 ? 2 : 1;
  }
  void advanceWhile(bool (*pred)(unsigned char)) {
    while (at_ < s_.size() && pred(peek())) advance();
  }
  // Call it after the run is consumed: the length is the distance from start to the current
  // units_.
  void emit(int64_t start, int32_t kind) {
    out_.push_back(static_cast<int32_t>(start));
    out_.push_back(static_cast<int32_t>(units_ - start));
    out_.push_back(kind);
  }

  // Looks back over blanks only, so an indented # opens a comment while the # in "a #b" does not.
  bool atLineStart() const {
    for (size_t i = at_; i > 0; --i) {
      const char c = s_[i - 1];
      if (c == '\n') return true;
      if (c != ' ' && c != '\t' && c != '\r') return false;
    }
    return true;
  }

  void toLineEnd() {
    while (at_ < s_.size() && peek() != '\n') advance();
  }

  // Closing `quote` ends the run unless doubled; with `backslash` a backslash escapes the next character.
  void quoted(char quote, bool backslash) {
    // Starts on the opening quote. 'it''s' is one run of 7 units: the quote after "it" is followed
    // by another, so both are taken and the run goes on.
    advance();
    while (at_ < s_.size()) {
      const unsigned char c = peek();
      if (backslash && c == '\\') {
        advance();
        if (at_ < s_.size()) advance();
        continue;
      }
      advance();
      if (c == static_cast<unsigned char>(quote)) {
        if (peek() == static_cast<unsigned char>(quote)) {
          advance();
          continue;
        }
        return;
      }
    }
  }

  void blockComment() {
    int depth = 0;
    while (at_ < s_.size()) {
      if (peek() == '/' && peek(1) == '*') {
        ++depth;
        advance();
        advance();
      } else if (peek() == '*' && peek(1) == '/') {
        advance();
        advance();
        if (--depth == 0) return;
      } else {
        advance();
      }
    }
  }

  // $tag$ … $tag$; answers false when `$` does not open one here.
  bool dollarString() {
    // Nothing is consumed until the opening tag is known to be complete, so on false the caller
    // can still treat the $ as a plain character.
    size_t end = at_ + 1;
    while (end < s_.size() && s_[end] != '$' && wordChar(static_cast<unsigned char>(s_[end])) && s_[end] != '$') ++end;
    if (end >= s_.size() || s_[end] != '$') return false;
    if (end > at_ + 1 && digit(static_cast<unsigned char>(s_[at_ + 1]))) return false;
    const std::string tag = s_.substr(at_, end - at_ + 1);
    const size_t close = s_.find(tag, end + 1);
    // Without a closing tag the string reaches the end of the text. The loop below steps there
    // rather than setting at_, because units_ has to be counted along the way.
    const size_t stop = close == std::string::npos ? s_.size() : close + tag.size();
    while (at_ < stop) advance();
    return true;
  }

  void step() {
    // The order of the tests matters: #{ comes before the line-start # comment, the prefixed
    // strings (E'', N'', X'', B'') before plain words, and ${ and $1 before dollar strings.
    const unsigned char c = peek();
    const int64_t start = units_;
    if (c == '-' && peek(1) == '-') {
      toLineEnd();
      emit(start, kSqlComment);
    } else if (c == '/' && peek(1) == '*') {
      blockComment();
      emit(start, kSqlComment);
    } else if (c == '#' && peek(1) == '{') {
      while (at_ < s_.size() && peek() != '}' && peek() != '\n') advance();
      if (peek() == '}') advance();
      emit(start, kSqlBind);
    } else if (c == '#' && atLineStart()) {
      toLineEnd();
      emit(start, kSqlComment);
    } else if (c == '\'') {
      quoted('\'', false);
      emit(start, kSqlString);
    } else if ((c == 'E' || c == 'e') && peek(1) == '\'') {
      advance();
      quoted('\'', true);
      emit(start, kSqlString);
    } else if ((c == 'N' || c == 'n' || c == 'X' || c == 'x' || c == 'B' || c == 'b') && peek(1) == '\'') {
      advance();
      quoted('\'', false);
      emit(start, kSqlString);
    } else if (c == '"' || c == '`') {
      quoted(static_cast<char>(c), false);
      emit(start, kSqlQuotedName);
    } else if (c == '?') {
      advance();
      emit(start, kSqlBind);
    } else if (c == ':' && wordStart(peek(1)) && peek(1) < 0x80 && (at_ == 0 || s_[at_ - 1] != ':')) {
      // In x::int neither colon gets here: the first is not followed by a letter, the second has a
      // colon before it. So the cast is skipped and int is coloured as a type.
      advance();
      advanceWhile(wordChar);
      emit(start, kSqlBind);
    } else if (c == '$' && peek(1) == '{') {
      while (at_ < s_.size() && peek() != '}' && peek() != '\n') advance();
      if (peek() == '}') advance();
      emit(start, kSqlBind);
    } else if (c == '$' && digit(peek(1))) {
      advance();
      advanceWhile(digit);
      emit(start, kSqlBind);
    } else if (c == '$' && dollarString()) {
      emit(start, kSqlString);
    } else if (digit(c) || (c == '.' && digit(peek(1)))) {
      number();
      emit(start, kSqlNumber);
    } else if (wordStart(c)) {
      const size_t from = at_;
      advanceWhile(wordChar);
      word(from, start);
    } else {
      advance();
    }
  }

  void number() {
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
      advance();
      advance();
      advanceWhile([](unsigned char ch) { return digit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); });
      return;
    }
    advanceWhile(digit);
    // A second dot stops the number, so 1..10 ends after the 1.
    if (peek() == '.' && peek(1) != '.') {
      advance();
      advanceWhile(digit);
    }
    // The e belongs to the number only when an exponent follows: 1.5e-3 is one token, while 2else
    // gives the number 2 and the key word else.
    if ((peek() == 'e' || peek() == 'E') && (digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && digit(peek(2))))) {
      advance();
      if (peek() == '+' || peek() == '-') advance();
      advanceWhile(digit);
    }
  }

  // Takes the word's start twice: from in bytes to read it, start in UTF-16 units to report it.
  void word(size_t from, int64_t start) {
    const size_t len = at_ - from;
    if (len > 24) return;
    char upper[24];
    for (size_t i = 0; i < len; ++i) {
      const char ch = s_[from + i];
      if (static_cast<unsigned char>(ch) >= 0x80) return; // not a key word
      upper[i] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    // Kind 0 means an ordinary name, which gets no triple.
    if (const int32_t kind = wordKinds().kind(std::string_view(upper, len))) emit(start, kind);
  }

  const std::string& s_;
  size_t at_ = 0;
  int64_t units_ = 0;
  std::vector<int32_t> out_;
};

} // namespace

std::vector<int32_t> sqlTokens(const std::string& text) { return Scanner(text).run(); }

} // namespace kestrova
