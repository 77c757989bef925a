#pragma once
// What the SQL of one dialect makes of the model, decided once for the DDL and the CRUD
// statements alike: names fitted to the database's limit and kept distinct, the type each column
// is given, which columns the database counts (left out of INSERT), and the actions a foreign key
// can carry. Wherever the SQL cannot say what the model says, a note tells what was written
// instead; the generator writes the notes as comments.
#include "SqlCheck.h"
#include "SqlDialect.h"
#include "SqlSchema.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace kestrova {

enum class SqlChange {
  Name,     // cut to the database's longest name
  Type,     // another type than the model's
  Nullable, // NOT NULL although the model allows NULL
  Default,  // the default left out or written otherwise
  Index,    // an index the database needs was added
  OnDelete, // a foreign-key action left out
  OnUpdate,
  Omitted,  // a table the database cannot hold, left out
  Check,    // a CHECK left out (the dialect has no words for it)
};

struct SqlNote {
  SqlChange change;
  std::string table;      // the model's table id
  std::string column;     // the model's column (or index) id; empty for the table itself
  std::string foreignKey; // the relationship's id, for its name and actions
  std::string text;       // the comment's text
};

struct PlannedColumn {
  const SqlColumn* model = nullptr;
  std::string name; // as given to the database, before quoting
  ColumnType type;  // as written; a code of DataTypes.h
  bool counting = false; // the database fills it in
  bool unsignedNumber = false; // written UNSIGNED
  std::string typeValues;      // after the type: ENUM's and SET's values
  bool updateTime = false;     // ON UPDATE CURRENT_TIMESTAMP
  std::string charset, collation; // written after the type; empty: the table's (or database's)
  bool binary = false;            // BINARY after the type: the character set's binary collation
  size_t charBytes = 0;        // bytes a character takes against the dialect's key and row limits
  std::vector<CheckPiece> typeCheck; // a CHECK for what the model's type holds and the dialect's does not
  bool nullable = true;
  std::optional<std::string> defaultValue;
  std::string typeText; // the dialect's spelling, upper case
};

struct PlannedIndex {
  std::string name, kind; // kind as SqlIndex's, or "counting" for the index a counting column needs
  std::vector<std::string> columns;
  std::vector<size_t> prefixes; // per column: the leading characters indexed, 0 for all
};

struct PlannedCheck {
  std::string name; // empty: the database names it
  std::vector<CheckPiece> pieces;
};

struct PlannedTable {
  const SqlTable* model = nullptr;
  std::string name;
  std::string keyName; // the primary key's constraint; empty without a key
  std::vector<PlannedColumn> columns;
  std::vector<std::string> keyColumns;
  std::vector<PlannedIndex> indexes;
  std::vector<PlannedCheck> checks;
  std::string charset, collation; // the table's defaults; empty: the database's
  bool omitted = false; // neither created nor dropped: the dialect has no table without columns
  const PlannedColumn* column(const std::string& modelName) const;
};

struct PlannedForeignKey {
  const SqlForeignKey* model = nullptr;
  std::string name, child, parent;
  std::vector<std::string> childColumns, parentColumns;
  std::string onDelete, onUpdate; // empty: left to the database's default
};

struct SqlPlan {
  std::vector<PlannedTable> tables;          // as schema.tables
  std::vector<PlannedForeignKey> foreignKeys; // as schema.foreignKeys
  std::vector<std::string> views, sequences;  // names, as schema.views and schema.sequences
  std::vector<SqlNote> notes;
  // Names of tables read from the target's own dialect, and of their columns, indexes and
  // constraints: written so that the database keeps their case as it had it.
  std::unordered_set<std::string> keepCase;
  // The comment lines of the notes about a table (or, with `foreignKey`, about a relationship).
  std::string comments(const std::string& table, const std::string& foreignKey = {}) const;
};

// `quoteAll` changes how the database compares names, and so which names are distinct.
SqlPlan planSql(const SqlSchema& schema, const SqlDialect& d, bool quoteAll);

} // namespace kestrova
