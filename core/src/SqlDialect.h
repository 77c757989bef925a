#pragma once
// What differs between the databases the SQL generator writes for, as data: how names are quoted
// and folded, which words are reserved, how column types and foreign-key actions are spelled,
// how string literals are escaped. The generator asks these tables and holds no dialect branches.
#include <optional>
#include <set>
#include <string>

namespace kestrova {

enum class NameFold { Lower, Upper, None }; // what the database does to an unquoted name

struct SqlDialect {
  std::string id;    // "postgresql", "oracle", "mysql"
  std::string label; // "PostgreSQL"
  char quote;        // opening and closing quote of a name
  NameFold fold;
  size_t maxNameBytes;     // longest name in UTF-8 bytes (0: counted in characters, see maxNameChars)
  size_t maxNameChars;     // longest name in characters (0: counted in bytes)
  size_t maxFileNameBytes; // longest table name as spelled in its file's name (0: no such limit)
  bool leadingUnderscore;  // an unquoted name may start with "_"
  const std::set<std::string>* reserved; // upper case
  // Foreign-key actions the dialect can write after ON DELETE and ON UPDATE; others are left out
  // (the database's default then applies).
  std::set<std::string> onDelete;
  std::set<std::string> onUpdate;
  bool dropIfExists;        // DROP TABLE IF EXISTS
  std::string dropCascade;  // written after DROP TABLE name, may be empty
  bool inlineComments;      // COMMENT '...' in the column and table definitions, not COMMENT ON
  size_t maxCommentBytes;   // longer comments are cut at a character boundary
  bool backslashEscapes;    // a backslash in a string literal escapes the next character
  std::string tableOptions; // written after the closing parenthesis of CREATE TABLE
  bool emptyTables;         // CREATE TABLE takes an empty column list
  bool sequences;           // CREATE SEQUENCE exists
  std::string noCycle;      // the clause of a sequence that stops at its bound ("NO CYCLE")
  bool sequenceOrder;       // ORDER and NOORDER are sequence clauses (numbers handed out in request order)
  bool quoteInNames;        // the quote character can stand (doubled) inside a quoted name
  bool bmpOnlyNames;        // names hold no characters beyond the Basic Multilingual Plane
  bool trimsNames;          // trailing spaces of a name are dropped (and an all-space name refused)
  bool stringEscapePrefix;  // a literal with backslashes is written E'...' so it reads the same under any setting
  int typeColumn;           // which column of the type table spells this dialect's types
  bool stringsNeedLength;   // VARCHAR and the like need a length
  std::string autoIncrement; // written after a counting type
  size_t textIndexPrefix;    // long text columns are indexed by this many leading characters (0: whole)
  bool lobKeys;              // long text and binary columns can be part of a primary or foreign key
  bool lobIndexes;           // ... and of an index (MySQL: by the prefix above)
  bool manyCounting;         // a table can hold more than one counting column
  bool countingNeedsIndex;   // a counting column must lead an index of its table
  bool countingNullable;     // a counting column can be made nullable (ALTER ... DROP NOT NULL)
  bool booleanType;          // has a boolean type; otherwise true and false are written 1 and 0
  std::set<int> nearTypes;   // type codes written as a type of other meaning (said in a comment)
  long long longestVarchar;  // the longest length a VARCHAR takes; longer ones are written as long text
  size_t maxKeyBytes;        // the most bytes an index entry may hold (0: no such limit)
  size_t keyCharBytes;       // bytes a character counts against that limit
  bool tableIndexNames;      // index names are the table's own (two tables may have an index of one name)
  bool tableCheckNames;      // CHECK constraint names are the table's own
  bool caseBlindText;        // text compares without regard to case under the default collation
  bool unsignedTypes;        // number types take UNSIGNED
  bool valueTypes;           // ENUM('a', …) and SET('a', …) are types
  std::string setCheck;      // a CHECK that each comma-separated part of {c} is one of {v} (empty: none)
  bool updateTime;           // a column can take the time of every update (ON UPDATE CURRENT_TIMESTAMP)
  std::set<int> explicitNull; // types whose nullable columns say NULL (MySQL's TIMESTAMP is else NOT NULL on some servers)
  bool charsets;             // a column and a table take CHARACTER SET (and a table COLLATE)
  bool collations;           // a column takes COLLATE
  std::string instantRange;   // the years an instant (TIMESTAMP WITH TIME ZONE) holds, where fewer than the others' ("": all)
};

// The dialect of an id ("postgresql", "oracle", "mysql"); a CoreError for any other.
const SqlDialect& sqlDialect(const std::string& id);
// The dialect of the project's "database" setting ("PostgreSQL", "Oracle", "MySQL", "MariaDB").
const SqlDialect& sqlDialectOfDatabase(const std::string& database);

// Whether `name` must be quoted to reach the database as the model spells it: reserved words,
// names that are not plain letters, digits and "_", names of mixed case, non-ASCII names.
bool nameNeedsQuotes(const SqlDialect& d, const std::string& name);
// The name as written in SQL. With `quoteAll` every name is quoted and keeps its case exactly.
// A name that is quoted only because it is reserved is folded the way the database folds an
// unquoted name, so that it reaches the database as the same name either way. Characters that
// no quoting can carry are replaced (see `nameText`); the quote character is doubled.
// With `keepCase` a name is also quoted where the database would fold its case (a name read from
// that database as quoted: Oracle's "users", PostgreSQL's "USERS").
std::string sqlName(const SqlDialect& d, const std::string& name, bool quoteAll, bool keepCase = false);
// The name as the database will store it for that SQL (what its catalogue reports).
std::string storedName(const SqlDialect& d, const std::string& name, bool quoteAll, bool keepCase = false);
// The characters of a name that the dialect can carry at all: no NUL, Oracle has no '"' inside a
// name, MySQL has no characters beyond the Basic Multilingual Plane and no trailing spaces.
std::string nameText(const SqlDialect& d, const std::string& name);

// Cuts `name` to the dialect's longest name, keeping it distinct with a short hash of the whole.
// A `fileName` (a table's or a view's) also fits the file the database keeps it in.
std::string fitName(const SqlDialect& d, const std::string& name, bool fileName = false);

// A string literal: quotes doubled, backslashes escaped where they escape, NUL dropped, cut to
// `maxBytes` (0: no cut) at a character boundary.
std::string sqlString(const SqlDialect& d, const std::string& text, size_t maxBytes = 0);

// The column type as the dialect spells it, upper case: a type code of DataTypes.h with its
// length and scale. Codes the dialect lacks are mapped to its nearest type. `counting` tells
// whether the column counts by itself; a counting type on a column that does not is written as
// its own number type.
std::string columnTypeText(const SqlDialect& d, int code, std::optional<long long> length,
                           std::optional<long long> scale, bool counting);
// Whether a value of the type is written as a quoted string (character and date types).
bool textualType(int code);
// Types that count by themselves (SERIAL, BIGSERIAL): left out of INSERT.
bool countingType(int code);
// Long text and binary types (TEXT, CLOB, JSON, BLOB, ...), which some databases cannot key.
bool lobType(int code);
// What a long text or binary column is written as where the dialect cannot key it: a character
// or binary string of 255.
struct ColumnType {
  int code = 0;
  std::optional<long long> length, scale;
};
ColumnType keyableType(int code);
// MySQL can index a long text or binary column only by a prefix.
bool needsIndexPrefix(const SqlDialect& d, int code);

} // namespace kestrova
