#pragma once
// What the database tests compare and how they take generated SQL apart: the catalogue a model
// should leave behind, statements split out of a script, colon binds turned into $n.
#include "Model.h"
#include "SqlGenerator.h"
#include "SqlPlan.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sqltests {

// What a database reports about a schema, each fact as one text so that sets compare whole.
struct Catalogue {
  std::set<std::string> tables;      // name
  std::set<std::string> columns;     // table|column|position|nullable|type facts
  std::set<std::string> primaryKeys; // table|column|position
  std::set<std::string> foreignKeys; // child|column|position|parent|column|ON UPDATE|ON DELETE
  std::set<std::string> views;       // name
  std::set<std::string> details;     // table|column|catalogue type|"counting" or default facts
  std::set<std::string> indexes;     // table|"unique" or "index"|columns with prefix lengths, beside the primary key
  std::set<std::string> indexNames;  // table|name of each of those
  std::set<std::string> checks;      // table|check clause
  bool detailed = false;             // an expectation that covers details
};

// The default as compared: empty for none or NULL, PostgreSQL's casts dropped, booleans as 1 and 0.
std::string defaultFact(const std::optional<std::string>& value);

// The catalogue the generated DDL must leave, down to types and defaults: what the model says,
// except where the plan notes (and the output comments) that the SQL says otherwise. `engine` is
// "postgresql" or "mariadb" (which reads the "mysql" dialect).
Catalogue expectedCatalogue(const kestrova::SqlSchema& schema, const kestrova::SqlPlan& plan, const std::string& engine,
                            bool quoteAll);

// The catalogue the generated DDL must leave: names as the dialect stores them, the actions the
// dialect writes (others fall back to `defaultAction`).
Catalogue expectedCatalogue(const kestrova::SqlSchema& schema, const std::string& dialect, bool quoteAll,
                            const std::string& defaultAction);

// Type facts compared for a column: "len=N" for character columns with a length, "dec=P,S" for
// decimals with a precision; empty otherwise.
std::string typeFacts(const std::string& dataType, const std::optional<std::string>& charLength,
                      const std::optional<std::string>& precision, const std::optional<std::string>& scale);

struct Statement {
  std::string table; // from the "-- name" line before it
  std::string text;  // without the delimiter
};
// Statements of a script, split at ";" outside quoted names and strings.
std::vector<Statement> splitStatements(const std::string& script);

// ":name" binds replaced by what `with` makes of each name.
std::string replaceBinds(const std::string& statement, const std::function<std::string(const std::string&)>& with);
// ":name" binds as $1, $2, … (one number per distinct name, in order of first use).
std::string numberedBinds(const std::string& statement, std::vector<std::string>& names);

// A value for a column of the type, distinct on insert and on update, that PostgreSQL and
// MariaDB both read from text; keys (and the foreign keys that meet them) are 1.
std::string valueFor(int type, std::optional<long long> length, bool key, bool updated);

// Tables with those they reference before them.
std::vector<const kestrova::SqlTable*> parentsFirst(const kestrova::SqlSchema& schema);

std::string describe(const std::set<std::string>& missing, const std::set<std::string>& extra);

// A failure of the running test for every fact of the expected catalogue that the database does not
// report, and every one it reports beyond them.
void expectCatalogue(const Catalogue& expected, const Catalogue& actual);

// A DDL reader's answer placed by the import edit on an empty ER diagram, as the import sheet
// places it: the model that makes.
kestrova::Model placedImport(const kestrova::Json& answer);

// One project whose DDL a database runs.
struct DdlCase {
  const char* name;
  kestrova::Model model;
  bool quoteAll;
};

} // namespace sqltests
