#pragma once
// The pieces every generated statement is made of, for one dialect and one option set: key words
// in the chosen case, names quoted by the dialect's rules, string literals, the statement end and
// names the generator makes up (constraints, indexes), kept distinct.
#include "SqlDialect.h"
#include "SqlGenerator.h"

#include <set>
#include <string>
#include <vector>

namespace kestrova {

class SqlWriter {
public:
  explicit SqlWriter(const SqlOptions& options);

  const SqlDialect& dialect() const { return d_; }
  const SqlOptions& options() const { return o_; }

  // Key words and types, given in upper case.
  std::string kw(const std::string& upperText) const;
  std::string name(const std::string& raw) const { return sqlName(d_, raw, o_.quoteAll); }
  std::string names(const std::vector<std::string>& raw) const;
  std::string literal(const std::string& text) const { return sqlString(d_, text, d_.maxCommentBytes); }
  // Ends a statement: the delimiter and a line break.
  std::string end() const { return delimiter_ + "\n"; }
  // A name the generator makes up, cut to the dialect's length and distinct from every name made
  // before and from the names passed to `reserve` (compared as the database compares them).
  std::string madeName(const std::string& base);
  void reserve(const std::string& raw);
  // A line of an SQL comment that nothing in `text` can end early.
  static std::string commentLine(const std::string& text);

private:
  std::string key(const std::string& raw) const;
  const SqlOptions& o_;
  const SqlDialect& d_;
  std::string delimiter_;
  std::set<std::string> used_;
};

// Statement builders, one file each.
std::string createStatements(const SqlSchema& schema, SqlWriter& w);
std::string dropStatements(const SqlSchema& schema, SqlWriter& w);

struct CrudStatements {
  std::string select, insert, update, remove; // empty when the table has none of that kind
};
CrudStatements crudStatements(const SqlTable& table, const SqlWriter& w);

} // namespace kestrova
