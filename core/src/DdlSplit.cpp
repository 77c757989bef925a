/*
 * Cuts a DDL text into statements of tokens and guesses which database's dialect the text is
 * written in. Splitter::next moves forward through the text; its position, the current delimiter
 * and the count of open versioned comments carry over from one call to the next, so statements
 * come out in text order until it returns false. Tokens hold offsets, not characters, so upperWord
 * and stringValue must be given the very text that was split. The dialect passed to the Splitter
 * decides how comments, escapes and statement ends are read, so a caller that does not know it has
 * to call guessDialect first.
 */
#include "DdlSplit.h"

#include "Words.h"

#include <algorithm>
#include <cstring>

namespace kestrova::ddl {
namespace {

// A statement holding more tokens than this is read past from there on: no DDL statement is that
// long, and the tokens of one would cost memory out of all proportion.
constexpr std::size_t kMaxTokens = 2000000;
// How much of the text the dialect guess looks at: dumps show their marks in the first lines.
constexpr std::size_t kGuessBytes = 4u << 20;

// Bytes from 0x80 up count as word characters, so a name written in UTF-8 stays one token instead
// of falling apart into single bytes of punctuation.
bool wordStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool wordChar(unsigned char c) { return wordStart(c) || digit(c) || c == '$' || c == '#'; }
bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// ASCII only, whatever the locale: the bytes of a UTF-8 character pass through unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `word` has to be given in capitals, since only the text's side is raised. The character after it
// must not continue a word: "delimiter //" matches "DELIMITER", "delimiters" does not.
bool startsWithWord(std::string_view s, std::size_t at, const char* word) {
  const std::size_t n = std::strlen(word);
  if (at + n > s.size()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (upper(s[at + i]) != word[i]) return false;
  return at + n == s.size() || !wordChar(static_cast<unsigned char>(s[at + n]));
}

// Whether a line of the text is "/" alone (Oracle's end of a block).
bool hasSlashLine(std::string_view s) {
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t end = s.find('\n', at);
    if (end == std::string_view::npos) end = s.size();
    std::string_view line = s.substr(at, end - at);
    while (!line.empty() && blank(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    while (!line.empty() && blank(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    if (line == "/") return true;
    at = end + 1;
  }
  return false;
}

// The text in capitals as the dialect guess reads it: comments (but for MySQL's "/*!" sections),
// the insides of string literals and of quoted names turned to blanks, so that a mark counts only
// where it is written as SQL and not inside a name, a comment or a value.
std::string guessText(std::string_view head) {
  // The result starts as all blanks and only what counts is copied in, so a skipped comment still
  // keeps the words on either side of it apart.
  std::string out(head.size(), ' ');
  std::size_t i = 0;
  while (i < head.size()) {
    const char c = head[i];
    if (c == '-' && i + 1 < head.size() && head[i + 1] == '-') {
      while (i < head.size() && head[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < head.size() && head[i + 1] == '*' && !(i + 2 < head.size() && head[i + 2] == '!')) {
      const std::size_t end = head.find("*/", i + 2);
      i = end == std::string_view::npos ? head.size() : end + 2;
    } else if (c == '\'' || c == '"' || c == '`') {
      // The quote marks themselves are kept, since a backtick is one of the marks guessDialect
      // counts.
      out[i] = c;
      std::size_t j = i + 1;
      for (; j < head.size(); ++j) {
        // The extra step passes the second byte of a pair, as in \' or '', so that it is not taken
        // for the closing quote.
        if (c == '\'' && head[j] == '\\') ++j;
        else if (head[j] == c && j + 1 < head.size() && head[j + 1] == c) ++j;
        else if (head[j] == c) break;
      }
      if (j < head.size()) out[j] = c;
      i = j + 1;
    } else {
      out[i] = upper(c);
      ++i;
    }
  }
  return out;
}

// How often `mark` stands in the text as words of its own: not as part of a longer name.
int marks(const std::string& text, const char* mark) {
  const std::size_t n = std::strlen(mark);
  // A side is checked only where the mark itself has a word character there. "ENGINE=" may thus be
  // followed directly by a name, while "LOCK TABLES" is not found inside "UNLOCK TABLES", nor
  // "SERIAL" inside "BIGSERIAL".
  const bool wordFront = wordChar(static_cast<unsigned char>(mark[0]));
  const bool wordBack = wordChar(static_cast<unsigned char>(mark[n - 1]));
  int count = 0;
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    if (wordFront && at > 0 && wordChar(static_cast<unsigned char>(text[at - 1]))) continue;
    if (wordBack && at + n < text.size() && wordChar(static_cast<unsigned char>(text[at + n]))) continue;
    ++count;
  }
  return count;
}

} // namespace

Dialect guessDialect(std::string_view text) {
  const std::string_view head = text.substr(0, kGuessBytes);
  const std::string caps = guessText(head);
  // Gives 1 or 0 however often the mark occurs, so a type used in a thousand columns weighs no
  // more than one used once. The factors of 2 below let a single telling mark outweigh a single
  // ordinary one.
  const auto has = [&](const char* mark) { return marks(caps, mark) > 0 ? 1 : 0; };
  int mysql = 0, postgres = 0, oracle = 0;
  mysql += has("`") + has("ENGINE=") + 2 * has("/*!") + has("AUTO_INCREMENT") + has("LOCK TABLES") + has("UNSIGNED") +
           has("TINYINT") + has("MEDIUMINT") + has("MEDIUMTEXT") + has("LONGTEXT") + has("MEDIUMBLOB") + has("LONGBLOB") +
           has("TINYBLOB") + has("DATETIME") + has("CHARSET");
  postgres += 2 * has("\\RESTRICT") + has("::") + has("$$") + 2 * has("ALTER TABLE ONLY") + has("NEXTVAL(") +
              has("OWNER TO") + has("PG_CATALOG.") + has("SERIAL") + has("BIGSERIAL") + has("BYTEA") + has("JSONB") +
              has("TIMESTAMPTZ");
  oracle += 2 * has("VARCHAR2") + has("NUMBER(") + hasSlashLine(head) + 2 * has("DBMS_METADATA") + has("NOCOMPRESS");
  const int best = std::max({mysql, postgres, oracle});
  if (best == 0) return Dialect::Unknown;
  // MySQL wins only when it leads alone. A tie with PostgreSQL goes to PostgreSQL, and a tie with
  // Oracle goes to Oracle: a text whose only marks are DATETIME and BYTEA scores 1 to 1 and is
  // read as PostgreSQL.
  if (mysql == best && postgres < best && oracle < best) return Dialect::MySQL;
  if (postgres == best && oracle < best) return Dialect::PostgreSQL;
  if (oracle == best) return Dialect::Oracle;
  return Dialect::PostgreSQL;
}

const char* dialectId(Dialect d) {
  switch (d) {
  case Dialect::PostgreSQL: return "postgresql";
  case Dialect::MySQL: return "mysql";
  case Dialect::Oracle: return "oracle";
  default: return "";
  }
}

// A dialect without a case of its own, Unknown among them, gets the neutral "SQL".
const char* dialectLabel(Dialect d) {
  switch (d) {
  case Dialect::PostgreSQL: return "PostgreSQL";
  case Dialect::MySQL: return "MySQL";
  case Dialect::Oracle: return "Oracle";
  default: return "SQL";
  }
}

std::string upperWord(std::string_view text, const Token& t) {
  // A quoted name is not a Tok::Word, so "TABLE" in quotes gives an empty result and is not
  // mistaken for the keyword. Words over 40 bytes give an empty result too: use this to compare
  // with keywords, not to read names.
  if (t.kind != Tok::Word || t.end - t.begin > 40) return {};
  std::string out(text.substr(t.begin, t.end - t.begin));
  for (char& c : out) c = upper(c);
  return out;
}

std::string stringValue(std::string_view text, const Token& t, Dialect dialect) {
  std::string_view v = text.substr(t.begin, t.end - t.begin);
  if (v.empty()) return {};
  if (v[0] == '$') {
    const std::size_t tagEnd = v.find('$', 1);
    if (tagEnd == std::string_view::npos) return {};
    const std::size_t tag = tagEnd + 1;
    // `tag` is the length of the opening tag with both its dollars, and the closing one is as
    // long. For $a$hi$a$ the size is 8 and the tag 3, so the value is the 2 bytes from offset 3,
    // "hi".
    return v.size() >= 2 * tag ? std::string(v.substr(tag, v.size() - 2 * tag)) : std::string();
  }
  bool backslash = dialect == Dialect::MySQL;
  if (v[0] != '\'') {
    // The token includes its prefix letter; an E turns backslash escapes on in any dialect, while
    // the other prefixes are just dropped.
    backslash = backslash || v[0] == 'E' || v[0] == 'e';
    v.remove_prefix(1);
  }
  if (v.size() < 2) return {};
  v = v.substr(1, v.size() - (v.back() == '\'' ? 2 : 1));
  std::string out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (c == '\'' && i + 1 < v.size() && v[i + 1] == '\'') {
      out += '\'';
      ++i;
    } else if (backslash && c == '\\' && i + 1 < v.size()) {
      const char e = v[++i];
      switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '0': out += ' '; break; // a NUL never enters a model text
      default: out += e;
      }
    } else {
      out += c;
    }
  }
  return out;
}

Splitter::Splitter(std::string_view text, Dialect dialect) : s_(text), dialect_(dialect) {}

bool Splitter::lineStart() const { return at_ == 0 || s_[at_ - 1] == '\n'; }

void Splitter::skipLine() {
  const std::size_t end = s_.find('\n', at_);
  at_ = end == std::string_view::npos ? s_.size() : end + 1;
}

// COPY … FROM stdin: the rows follow up to a line "\." and are not SQL.
void Splitter::skipCopyData() {
  // The position is still on the line that ends the COPY statement; the rows begin on the line
  // after it.
  skipLine();
  while (at_ < s_.size()) {
    std::size_t end = s_.find('\n', at_);
    if (end == std::string_view::npos) end = s_.size();
    std::string_view line = s_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Without a newline after the last line, end + 1 would lie past the text.
    at_ = std::min(s_.size(), end + 1);
    if (line == "\\.") return;
  }
}

bool Splitter::delimiterHere() const { return s_.compare(at_, delimiter_.size(), delimiter_) == 0; }

// Oracle PL/SQL units hold ";" in their bodies and end at a "/" line.
bool Splitter::blockStatement(const Statement& st) const {
  if (dialect_ != Dialect::Oracle || st.tokens.empty()) return false;
  static const char* const units[] = {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE", "LIBRARY"};
  const std::string first = upperWord(s_, st.tokens[0]);
  if (first == "BEGIN" || first == "DECLARE") return true;
  if (first != "CREATE") return false;
  // The unit's word may follow others, as in CREATE OR REPLACE EDITIONABLE PACKAGE, where it is
  // token 4, so the first few tokens are searched.
  for (std::size_t i = 1; i < st.tokens.size() && i < 6; ++i) {
    const std::string w = upperWord(s_, st.tokens[i]);
    // These words settle the matter before a later one can mislead: in CREATE TABLE t (type …) the
    // column name would otherwise make the table a block, and its ";" would no longer end it.
    if (w == "TABLE" || w == "INDEX" || w == "VIEW" || w == "SEQUENCE" || w == "SYNONYM" || w == "UNIQUE") return false;
    for (const char* unit : units)
      if (w == unit) return true;
  }
  return false;
}

// Moves past a quoted run; false (and the text's end) when it is never closed.
bool Splitter::quoted(char quote, bool backslash) {
  ++at_;
  const char* const data = s_.data();
  const char* close = nullptr; // the next quote at or after at_, once looked for
  while (at_ < s_.size()) {
    // A quote already found is reused until the position passes it, so a run of escapes does not
    // search for the same quote again.
    if (!close || close < data + at_) close = static_cast<const char*>(std::memchr(data + at_, quote, s_.size() - at_));
    const std::size_t stop = close ? static_cast<std::size_t>(close - data) : s_.size();
    if (backslash) {
      if (const void* b = std::memchr(data + at_, '\\', stop - at_)) {
        // Steps over the backslash and the byte it escapes, which may be the quote in `close`. In
        // 'a\'b' the quote at 3 is found first, the backslash at 2 moves the position to 4, and
        // the next search finds the real end at 5.
        at_ = static_cast<std::size_t>(static_cast<const char*>(b) - data) + 2;
        continue;
      }
    }
    if (!close) break;
    at_ = stop + 1;
    // A doubled quote is a quote inside the run, so reading goes on after the pair.
    if (at_ < s_.size() && s_[at_] == quote) {
      ++at_;
      continue;
    }
    return true;
  }
  at_ = s_.size();
  return false;
}

// $tag$ … $tag$: 0 when "$" opens none here (the position is left as it was), 1 when closed,
// 2 when never closed.
int Splitter::dollarString() {
  std::size_t end = at_ + 1;
  while (end < s_.size() && s_[end] != '$' && (wordStart(static_cast<unsigned char>(s_[end])) || digit(static_cast<unsigned char>(s_[end]))))
    ++end;
  if (end >= s_.size() || s_[end] != '$') return 0;
  // A tag cannot begin with a digit, so $1$ opens no string and its "$" is left to become
  // punctuation.
  if (end > at_ + 1 && digit(static_cast<unsigned char>(s_[at_ + 1]))) return 0;
  const std::string_view tag = s_.substr(at_, end - at_ + 1);
  const std::size_t close = s_.find(tag, end + 1);
  if (close == std::string_view::npos) {
    at_ = s_.size();
    warnings_.push_back(L("닫히지 않은 {0} 문자열이 있어 그 뒤를 읽지 않았습니다", {std::string(tag.substr(0, 40))}));
    return 2;
  }
  at_ = close + tag.size();
  return 1;
}

// /* … */ (nested in PostgreSQL); false when it is never closed.
bool Splitter::blockComment() {
  int depth = 0;
  const bool nests = dialect_ != Dialect::MySQL;
  while (at_ + 1 < s_.size()) {
    if (nests && s_[at_] == '/' && s_[at_ + 1] == '*') {
      ++depth;
      at_ += 2;
    } else if (s_[at_] == '*' && s_[at_ + 1] == '/') {
      at_ += 2;
      if (--depth == 0 || !nests) return true;
    } else {
      ++at_;
    }
  }
  at_ = s_.size();
  return false;
}

void Splitter::push(Statement& st, Tok kind, std::size_t begin) {
  // Once `data` is set further tokens are dropped, yet next() keeps scanning so that quotes and
  // comments still hide delimiters. An INSERT therefore arrives with its first word as its only
  // token.
  if (st.data) return;
  if (st.tokens.size() >= kMaxTokens) {
    st.truncated = true;
    st.data = true;
    return;
  }
  // The token ends at the current position, so callers must move past it before pushing. Offsets
  // are kept in 32 bits, which calls for a text under 4 GiB.
  st.tokens.push_back({kind, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(at_)});
  if (st.tokens.size() == 1) {
    const std::string first = upperWord(s_, st.tokens[0]);
    st.data = first == "INSERT" || first == "REPLACE";
  }
}

// Returns false only when the text is used up; empty statements are passed over, and a last
// statement without a delimiter is still returned.
bool Splitter::next(Statement& out) {
  out = Statement();
  bool copy = false;
  bool block = false; // an Oracle PL/SQL unit, known from its first words
  const auto finish = [&] {
    if (copy) skipCopyData();
    return !out.tokens.empty();
  };
  while (at_ < s_.size()) {
    const unsigned char c = static_cast<unsigned char>(s_[at_]);
    if (lineStart()) {
      // Client commands own whole lines: psql's "\restrict …", the client's DELIMITER, Oracle's "/".
      std::size_t first = at_;
      while (first < s_.size() && (s_[first] == ' ' || s_[first] == '\t')) ++first;
      if (out.tokens.empty() && !out.data && first < s_.size() && s_[first] == '\\') {
        skipLine();
        continue;
      }
      if (out.tokens.empty() && !out.data && startsWithWord(s_, first, "DELIMITER")) {
        at_ = first + 9;
        skipLine();
        std::string_view rest = s_.substr(first + 9, at_ - first - 9);
        while (!rest.empty() && blank(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
        while (!rest.empty() && blank(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
        // The new delimiter holds for later calls too, until another DELIMITER line. An empty one,
        // or one over 16 bytes, leaves the old one in force.
        if (!rest.empty() && rest.size() <= 16) delimiter_ = std::string(rest);
        continue;
      }
      if (dialect_ == Dialect::Oracle && first < s_.size() && s_[first] == '/') {
        std::size_t after = first + 1;
        while (after < s_.size() && (s_[after] == ' ' || s_[after] == '\t' || s_[after] == '\r')) ++after;
        if (after >= s_.size() || s_[after] == '\n') {
          at_ = after;
          // The "/" line ends whatever statement is open, block or not. After a statement that ";"
          // has already ended there is nothing to return, and the line is just passed.
          if (!out.tokens.empty() || out.data) return finish();
          continue;
        }
      }
    }
    if (blank(c)) {
      ++at_;
      continue;
    }
    // This comes before the token tests because a delimiter may look like a token: after DELIMITER
    // $$, a "$$" would otherwise open a dollar string. Inside a PL/SQL unit the test is off, so
    // each ";" becomes an ordinary token.
    if (!block && delimiterHere()) {
      at_ += delimiter_.size();
      if (!out.tokens.empty() || out.data) return finish();
      continue;
    }
    const std::size_t begin = at_;
    const char n1 = at_ + 1 < s_.size() ? s_[at_ + 1] : '\0';
    if (c == '-' && n1 == '-') {
      skipLine();
    } else if (c == '#' && dialect_ == Dialect::MySQL) {
      skipLine();
    } else if (c == '/' && n1 == '*') {
      const char n2 = at_ + 2 < s_.size() ? s_[at_ + 2] : '\0';
      if (n2 == '!') {
        // MySQL runs what a versioned comment holds; its "*/" closes nothing.
        at_ += 3;
        while (at_ < s_.size() && digit(static_cast<unsigned char>(s_[at_]))) ++at_;
        ++openVersioned_;
      } else if (!blockComment()) {
        warnings_.push_back(L("닫히지 않은 /* 주석이 있어 그 뒤를 읽지 않았습니다"));
      }
    } else if (c == '*' && n1 == '/' && openVersioned_ > 0) {
      at_ += 2;
      --openVersioned_;
    } else if (c == '\'') {
      if (!quoted('\'', dialect_ == Dialect::MySQL)) warnings_.push_back(L("닫히지 않은 따옴표(')가 있어 그 뒤를 읽지 않았습니다"));
      else push(out, Tok::String, begin);
    } else if ((c == 'E' || c == 'e') && n1 == '\'') {
      // Moves onto the quote, where quoted() expects to start, while `begin` stays on the letter
      // so that stringValue can see the prefix.
      ++at_;
      if (!quoted('\'', true)) warnings_.push_back(L("닫히지 않은 따옴표(')가 있어 그 뒤를 읽지 않았습니다"));
      else push(out, Tok::String, begin);
    } else if ((c == 'N' || c == 'n' || c == 'X' || c == 'x' || c == 'B' || c == 'b') && n1 == '\'') {
      ++at_;
      if (!quoted('\'', dialect_ == Dialect::MySQL)) warnings_.push_back(L("닫히지 않은 따옴표(')가 있어 그 뒤를 읽지 않았습니다"));
      else push(out, Tok::String, begin);
    } else if (c == '"' || c == '`') {
      if (!quoted(static_cast<char>(c), false))
        warnings_.push_back(L("닫히지 않은 따옴표({0})가 있어 그 뒤를 읽지 않았습니다", {std::string(1, static_cast<char>(c))}));
      else push(out, Tok::Name, begin);
    } else if (const int dollar = c == '$' ? dollarString() : 0) {
      // An unclosed string (2) gives no token; dollarString has already warned and moved to the
      // text's end.
      if (dollar == 1) push(out, Tok::String, begin);
    } else if (digit(c) || (c == '.' && digit(static_cast<unsigned char>(n1)))) {
      while (at_ < s_.size() && (digit(static_cast<unsigned char>(s_[at_])) || s_[at_] == '.')) ++at_;
      push(out, Tok::Number, begin);
    } else if (wordStart(c)) {
      while (at_ < s_.size() && wordChar(static_cast<unsigned char>(s_[at_]))) ++at_;
      push(out, Tok::Word, begin);
      // Tested again after each early word, since the unit's name may not have been read yet; once
      // true it holds to the statement's end.
      if (out.tokens.size() <= 6 && !block) block = blockStatement(out);
      // COPY … FROM stdin; is followed by its rows.
      if (out.tokens.size() >= 2 && upperWord(s_, out.tokens.back()) == "STDIN" && upperWord(s_, out.tokens[0]) == "COPY")
        copy = true;
    } else if (c == ':' && n1 == ':') {
      // A cast's "::" stays together as one two-byte token.
      at_ += 2;
      push(out, Tok::Punct, begin);
    } else {
      ++at_;
      push(out, Tok::Punct, begin);
    }
  }
  return finish();
}

} // namespace kestrova::ddl
