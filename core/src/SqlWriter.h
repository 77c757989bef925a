#pragma once
// The pieces every generated statement is made of, for one dialect and one option set: key words
// in the chosen case, names quoted by the dialect's rules, string literals and the statement end.
// Which names, types and actions to write, the plan (SqlPlan.h) decides.
#include "SqlDialect.h"
#include "SqlGenerator.h"
#include "SqlPlan.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace kestrova {

class SqlWriter {
public:
  explicit SqlWriter(const SqlOptions& options);

  const SqlDialect& dialect() const { return d_; }
  const SqlOptions& options() const { return o_; }

  // Key words and types, given in upper case.
  std::string kw(const std::string& upperText) const;
  std::string name(const std::string& raw) const {
    return sqlName(d_, raw, o_.quoteAll, keepCase_ && keepCase_->count(raw) != 0);
  }
  // Names written with their case kept (the plan's, of tables read from this very dialect); the
  // set outlives the writer's use.
  void keepCase(const std::unordered_set<std::string>& names) { keepCase_ = names.empty() ? nullptr : &names; }
  std::string names(const std::vector<std::string>& raw) const;
  std::string literal(const std::string& text) const { return sqlString(d_, text, d_.maxCommentBytes); }
  // Ends a statement: the delimiter and a line break.
  std::string end() const { return delimiter_ + "\n"; }
  // A line of an SQL comment that nothing in `text` can end early.
  static std::string commentLine(const std::string& text);

private:
  const SqlOptions& o_;
  const SqlDialect& d_;
  std::string delimiter_;
  const std::unordered_set<std::string>* keepCase_ = nullptr;
};

// Statement builders, one file each.
std::string createStatements(const SqlSchema& schema, const SqlPlan& plan, const SqlWriter& w);
std::string dropStatements(const SqlSchema& schema, const SqlPlan& plan, const SqlWriter& w);

struct CrudStatements {
  std::string select, insert, update, remove; // empty when the table has none of that kind
};
CrudStatements crudStatements(const PlannedTable& table, const SqlWriter& w);
// The bind names of a table's columns (the model's names), in column order.
std::vector<std::string> bindNames(const std::vector<std::string>& columns);

} // namespace kestrova
