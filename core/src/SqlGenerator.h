#pragma once
// One SQL generator for every caller: the export sheet and the self-test (`sql`) and the SQL
// sheet (`forms.generate`) differ only in the options they pass. The dialect's differences come
// from SqlDialect's tables.
#include "SqlSchema.h"

#include <string>

namespace kestrova {

struct SqlOptions {
  std::string dialect = "postgresql"; // "postgresql", "oracle" or "mysql"
  bool quoteAll = false;              // quote every name, keeping its case
  bool upper = true;                  // key words and types in upper case
  std::string binds = "question";     // "question" (?), "colon" (:name) or "mybatis" (#{name})
  std::string delimiter = ";";        // as typed: "\n" stands for a line break, "\\n" for backslash and n
  bool formatted = false;             // one column or clause per line
  bool withConstraint = false;        // foreign keys as ALTER TABLE … ADD CONSTRAINT
  bool comments = false;              // table and column descriptions as database comments
  bool quoteDefaults = false;         // a character column's bare default becomes a string literal

  // Options read from the sheet's JSON object; missing or mistyped keys keep the defaults, and an
  // unknown dialect or bind style is a CoreError.
  static SqlOptions fromJson(const Json& options);
  Json toJson() const;
};

// The statements of each kind, each ending with the delimiter and a line break. Where the SQL
// cannot say what the model says (see SqlPlan.h), comment lines above the statement say what it
// says instead.
struct SqlTexts {
  std::string create, drop;
  std::string select, insert, update, remove;
};

SqlTexts generateSql(const SqlSchema& schema, const SqlOptions& options);

// The text the export sheet and the self-test show: the DDL (tables, keys, indexes, comments,
// foreign keys, views) or the CRUD statements of every table, table by table.
std::string sqlDocument(const SqlSchema& schema, const std::string& dialect, bool quoteAll, bool crud,
                        const std::string& binds);

// The delimiter as written: "\n" (backslash, n) becomes a line break, "\\n" stays backslash and n.
std::string delimiterText(const std::string& typed);

} // namespace kestrova
