/*
 * Carries a CHECK expression from the dialect it was written in to the one being generated, and
 * builds ready-made checks for non-negative numbers and value lists. checkFor turns blank text
 * away and hands the rest to a Writer, which splits it into tokens by the source dialect's rules
 * and writes them one at a time. The result is a list of pieces in which columns stay apart from
 * SQL text, so that their names can be quoted later. The first token that cannot be written ends
 * the walk, and the answer then holds a reason and no pieces.
 */
#include "SqlCheck.h"

#include "AsciiText.h"
#include "DdlSchema.h"
#include "Words.h"

#include <set>

namespace kestrova {
namespace {

using ddl::Tok;
using ddl::Token;

ddl::Dialect readerDialect(const std::string& id) {
  if (id == "postgresql") return ddl::Dialect::PostgreSQL;
  if (id == "mysql") return ddl::Dialect::MySQL;
  if (id == "oracle") return ddl::Dialect::Oracle;
  return ddl::Dialect::Unknown;
}

// Words that mean the same in every dialect's CHECK.
const std::set<std::string>& plainWords() {
  static const std::set<std::string> words = {"AND", "OR", "NOT", "IN", "BETWEEN", "IS", "NULL", "LIKE",
                                              "CASE", "WHEN", "THEN", "ELSE", "END"};
  return words;
}

// Functions every dialect has, with the same meaning.
const std::set<std::string>& plainFunctions() {
  static const std::set<std::string> words = {"ABS", "COALESCE", "LOWER", "UPPER", "NULLIF", "ROUND", "MOD", "TRIM"};
  return words;
}

// Characters of operators that read the same everywhere (not "||", which MySQL reads as OR, nor
// PostgreSQL's "~" and "::", which the others lack).
bool plainPunct(char c) {
  return c == '(' || c == ')' || c == ',' || c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '=' ||
         c == '<' || c == '>' || c == '!' || c == '.';
}

// Holds references and a view of the caller's text, so it must not outlive the call that made it;
// checkFor uses it as a temporary for a single run().
class Writer {
public:
  Writer(const SqlDialect& to, const std::string& from, const std::string& text,
         const std::function<std::optional<std::string>(const std::string&)>& column)
      : to_(to), same_(!from.empty() && from == to.id), dialect_(readerDialect(from)), s_(text), column_(column) {}

  WrittenCheck run() {
    ddl::Splitter splitter(s_, dialect_);
    ddl::Statement st;
    if (!splitter.next(st) || st.data || st.truncated || !splitter.warnings().empty())
      return fail(L("식을 읽지 못했습니다"));
    ddl::Statement more;
    // A second statement means the text is more than one expression: "a > 0; b > 0" is refused
    // whole.
    if (splitter.next(more)) return fail(L("식을 읽지 못했습니다"));
    t_ = &st.tokens;
    std::size_t last = st.tokens.front().begin;
    for (i_ = 0; i_ < t_->size();) {
      const Token& t = (*t_)[i_];
      // What stood between two tokens (blanks) is kept as written.
      if (t.begin > last) text(std::string(s_.substr(last, t.begin - last)));
      const std::string why = token();
      if (!why.empty()) return fail(why);
      last = (*t_)[i_ - 1].end;
    }
    return {std::move(pieces_), {}};
  }

private:
  WrittenCheck fail(const std::string& why) { return {{}, why}; }
  std::string raw(const Token& t) const { return std::string(s_.substr(t.begin, t.end - t.begin)); }
  bool punct(std::size_t i, char c) const {
    return i < t_->size() && (*t_)[i].kind == Tok::Punct && (*t_)[i].end == (*t_)[i].begin + 1 && s_[(*t_)[i].begin] == c;
  }
  // Joins text to the piece before it unless that is a column, which must hold nothing but its
  // name because it is quoted as a whole.
  void text(const std::string& t) {
    if (!pieces_.empty() && !pieces_.back().column) pieces_.back().text += t;
    else pieces_.push_back({t, false});
  }

  // One token (or a cast with its type) written; the reason when it cannot be.
  std::string token() {
    const Token& t = (*t_)[i_];
    const std::string word = ddl::upperWord(s_, t);
    const bool call = punct(i_ + 1, '(');
    // Columns are looked up before the same-dialect shortcut, so they come out under the model's
    // names there too. A bare word before "(" is taken for a function or keyword and is not looked
    // up; a quoted name is.
    if ((t.kind == Tok::Word && !call) || t.kind == Tok::Name) {
      const std::string name = t.kind == Tok::Name ? raw(t).substr(1, raw(t).size() - 2) : raw(t);
      if (const auto c = column_(name)) {
        pieces_.push_back({*c, true});
        ++i_;
        return {};
      }
    }
    if (same_) { // the dialect it was written for takes it as it stands
      text(raw(t));
      ++i_;
      return {};
    }
    switch (t.kind) {
    case Tok::Number:
      text(raw(t));
      ++i_;
      return {};
    case Tok::String:
      if (raw(t)[0] == 'X' || raw(t)[0] == 'x' || raw(t)[0] == 'B' || raw(t)[0] == 'b') break;
      // Decoded by the source's rules and quoted again for the target, as the two may escape
      // differently.
      text(sqlString(to_, ddl::stringValue(s_, t, dialect_)));
      ++i_;
      return {};
    case Tok::Punct:
      if (raw(t) == "::") return cast();
      if (raw(t).size() == 1 && plainPunct(raw(t)[0])) {
        text(raw(t));
        ++i_;
        return {};
      }
      break;
    case Tok::Word:
      if ((word == "TRUE" || word == "FALSE") && !to_.booleanType) break;
      // LOWER(code) = code tests for lower case, but holds for every text where comparison ignores
      // case.
      if ((word == "LOWER" || word == "UPPER") && to_.caseBlindText)
        return L("{0}은(는) 글자를 대소문자 구별 없이 비교해 {1} 의 뜻이 달라집니다", {to_.label, word});
      // ABS passes only with "(" after it; a word that is neither listed nor a column is refused.
      if ((call && plainFunctions().count(word)) || plainWords().count(word) || (!call && (word == "TRUE" || word == "FALSE"))) {
        text(word);
        ++i_;
        return {};
      }
      break;
    case Tok::Name:
      break;
    }
    return L("{0}에는 같은 뜻의 {1} 이(가) 없습니다", {to_.label, raw(t)});
  }

  // PostgreSQL's "::type": left out where the value means the same without it (a type every
  // dialect compares alike); any other cast cannot be written.
  std::string cast() {
    // Looks past the type's words and one bracketed size, so "a::numeric(10,2) > 0" goes on at ">"
    // and the cast leaves no text behind. i_ moves only on success; a type that typeCode does not
    // know, or an array, refuses the check.
    std::size_t j = i_ + 1;
    std::vector<std::string> words;
    while (j < t_->size() && (*t_)[j].kind == Tok::Word) words.push_back(ddl::upperWord(s_, (*t_)[j++]));
    if (punct(j, '(')) {
      while (j < t_->size() && !punct(j, ')')) ++j;
      ++j;
    }
    if (words.empty() || !ddl::typeCode(words) || punct(j, '[')) return L("{0}에는 같은 뜻의 형 변환이 없습니다", {to_.label});
    i_ = j;
    return {};
  }

  const SqlDialect& to_;
  bool same_;
  ddl::Dialect dialect_;
  std::string_view s_;
  const std::function<std::optional<std::string>(const std::string&)>& column_;
  const std::vector<Token>* t_ = nullptr;
  std::size_t i_ = 0;
  std::vector<CheckPiece> pieces_;
};

} // namespace

WrittenCheck checkFor(const SqlDialect& to, const std::string& from, const std::string& expression,
                      const std::function<std::optional<std::string>(const std::string&)>& column) {
  if (trimmed(expression).empty()) return {{}, L("식이 비어 있습니다")};
  return Writer(to, from, expression, column).run();
}

std::vector<CheckPiece> notNegative(const std::string& column) { return {{column, true}, {" >= 0", false}}; }

namespace {

std::string literals(const SqlDialect& d, const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + sqlString(d, values[i]);
  return out;
}

} // namespace

std::vector<CheckPiece> oneOf(const SqlDialect& d, const std::string& column, const std::vector<std::string>& values) {
  return {{column, true}, {" IN (" + literals(d, values) + ")", false}};
}

std::vector<CheckPiece> partsOf(const SqlDialect& d, const std::string& column, const std::vector<std::string>& values) {
  const std::string& pattern = d.setCheck;
  // With the pattern "f({c}, {v})", c is 2 and v is 7: the pieces are "f(", the column, and ", "
  // followed by the values and ")". The 3 is the length of a placeholder. A pattern without both,
  // in this order, gives no pieces.
  const std::size_t c = pattern.find("{c}"), v = pattern.find("{v}");
  if (c == std::string::npos || v == std::string::npos || v < c) return {};
  return {{pattern.substr(0, c), false},
          {column, true},
          {pattern.substr(c + 3, v - c - 3) + literals(d, values) + pattern.substr(v + 3), false}};
}

std::string valueList(const SqlDialect& d, const std::vector<std::string>& values) { return "(" + literals(d, values) + ")"; }

} // namespace kestrova
