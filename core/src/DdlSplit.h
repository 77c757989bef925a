#pragma once
// DDL text taken apart into statements of tokens, the way a database client would run it, so that
// database dumps read as they were written: psql's backslash lines and COPY data, MySQL's
// versioned comments and DELIMITER, Oracle's "/" lines. Data statements (INSERT, REPLACE) and
// COPY rows are passed over without tokens; every loop moves forward, so any text ends.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::ddl {

enum class Dialect { Unknown, PostgreSQL, MySQL, Oracle };

// The dialect the text looks like, from marks only one of them writes.
Dialect guessDialect(std::string_view text);
const char* dialectId(Dialect d);    // "postgresql", "mysql", "oracle", "" for none
const char* dialectLabel(Dialect d); // "PostgreSQL", "MySQL", "Oracle", "SQL"

enum class Tok : std::uint8_t {
  Word,   // a plain name or key word
  Name,   // "quoted" or `quoted`
  String, // '…', E'…', N'…', $tag$…$tag$
  Number,
  Punct,  // one character, or "::"
};

struct Token {
  Tok kind;
  std::uint32_t begin, end; // byte offsets into the text
};

struct Statement {
  std::vector<Token> tokens;
  bool data = false;      // INSERT / REPLACE rows: read past, not tokenised
  bool truncated = false; // too many tokens: the rest was read past
};

class Splitter {
public:
  Splitter(std::string_view text, Dialect dialect);
  // The next statement with at least one token; false at the end of the text.
  bool next(Statement& out);
  // Problems met on the way (a quote or comment left open), as texts for the user.
  const std::vector<std::string>& warnings() const { return warnings_; }

private:
  bool lineStart() const;
  void skipLine();
  void skipCopyData();
  bool delimiterHere() const;
  bool blockStatement(const Statement& s) const;
  bool quoted(char quote, bool backslash);
  int dollarString();
  bool blockComment();
  void push(Statement& s, Tok kind, std::size_t begin);

  std::string_view s_;
  Dialect dialect_;
  std::size_t at_ = 0;
  std::string delimiter_ = ";";
  int openVersioned_ = 0; // /*!NNNNN sections whose "*/" is still to come
  std::vector<std::string> warnings_;
};

// The word's text in capitals, for comparing key words (empty for other tokens or long words).
std::string upperWord(std::string_view text, const Token& t);
// The text a string token stands for: quotes taken off, doubled quotes and (where the dialect or
// an E prefix says so) backslash escapes read.
std::string stringValue(std::string_view text, const Token& t, Dialect dialect);

} // namespace kestrova::ddl
