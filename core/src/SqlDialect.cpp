/*
 * Holds what PostgreSQL, Oracle and MySQL each ask of generated SQL, and turns names, strings and
 * type codes into text they accept. makeDialect() builds one constant record per database at
 * start-up, sqlDialect() and sqlDialectOfDatabase() hand out references to these, and the other
 * functions follow the traits in the record instead of asking which database it is. A name passes
 * through nameText(), which replaces what the dialect cannot carry, and then sqlName(), which
 * decides on quotes; storedName() works back from that text to the name the database keeps.
 * Shortening is a separate step, fitName(), which sqlName() does not call.
 */
#include "SqlDialect.h"

#include "AsciiText.h"
#include "CoreError.h"
#include "DataTypes.h"
#include "Words.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

namespace kestrova {
namespace {

// Words each database refuses as an unquoted table or column name (upper case). PostgreSQL's
// are its reserved and column-name keywords; MySQL's are the reserved words of MySQL 8 and of
// MariaDB together, so that the text runs on either.
const std::set<std::string> kPostgresReserved = {
    "ALL", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC", "AUTHORIZATION", "BETWEEN",
    "BIGINT", "BINARY", "BIT", "BOOLEAN", "BOTH", "CASE", "CAST", "CHAR", "CHARACTER", "CHECK", "COALESCE",
    "COLLATE", "COLLATION", "COLUMN", "CONCURRENTLY", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_CATALOG",
    "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "DEC",
    "DECIMAL", "DEFAULT", "DEFERRABLE", "DESC", "DISTINCT", "DO", "ELSE", "END", "EXCEPT", "EXISTS", "EXTRACT",
    "FALSE", "FETCH", "FLOAT", "FOR", "FOREIGN", "FREEZE", "FROM", "FULL", "GRANT", "GREATEST", "GROUP", "GROUPING",
    "HAVING", "ILIKE", "IN", "INITIALLY", "INNER", "INOUT", "INT", "INTEGER", "INTERSECT", "INTERVAL", "INTO", "IS",
    "ISNULL", "JOIN", "LATERAL", "LEADING", "LEAST", "LEFT", "LIKE", "LIMIT", "LOCALTIME", "LOCALTIMESTAMP",
    "NATIONAL", "NATURAL", "NCHAR", "NONE", "NORMALIZE", "NOT", "NOTNULL", "NULL", "NULLIF", "NUMERIC", "OFFSET",
    "ON", "ONLY", "OR", "ORDER", "OUT", "OUTER", "OVERLAPS", "OVERLAY", "PLACING", "POSITION", "PRECISION",
    "PRIMARY", "REAL", "REFERENCES", "RETURNING", "RIGHT", "ROW", "SELECT", "SESSION_USER", "SETOF", "SIMILAR",
    "SMALLINT", "SOME", "SUBSTRING", "SYMMETRIC", "SYSTEM_USER", "TABLE", "TABLESAMPLE", "THEN", "TIME",
    "TIMESTAMP", "TO", "TRAILING", "TREAT", "TRIM", "TRUE", "UNION", "UNIQUE", "USER", "USING", "VALUES", "VARCHAR",
    "VARIADIC", "VERBOSE", "WHEN", "WHERE", "WINDOW", "WITH", "XMLATTRIBUTES", "XMLCONCAT", "XMLELEMENT",
    "XMLEXISTS", "XMLFOREST", "XMLNAMESPACES", "XMLPARSE", "XMLPI", "XMLROOT", "XMLSERIALIZE", "XMLTABLE",
};

// Entries in all three sets must be upper case: nameNeedsQuotes() and sqlName() look a name up by
// its upperAscii() form, so a lower-case entry would never match and the word would go out
// unquoted.
const std::set<std::string> kOracleReserved = {
    "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR", "CHECK",
    "CLUSTER", "COLUMN", "COLUMN_VALUE", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE", "DECIMAL",
    "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM",
    "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT",
    "INTEGER", "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL",
    "MODE", "MODIFY", "NESTED_TABLE_ID", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER", "OF",
    "OFFLINE", "ON", "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR", "PUBLIC", "RAW", "RENAME",
    "RESOURCE", "REVOKE", "ROW", "ROWID", "ROWNUM", "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE",
    "SMALLINT", "START", "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID", "UNION",
    "UNIQUE", "UPDATE", "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER", "WHERE", "WITH",
};

const std::set<std::string> kMysqlReserved = {
    "ACCESSIBLE", "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", "ASENSITIVE", "BEFORE", "BETWEEN",
    "BIGINT", "BINARY", "BLOB", "BOTH", "BY", "CALL", "CASCADE", "CASE", "CHANGE", "CHAR", "CHARACTER", "CHECK",
    "COLLATE", "COLUMN", "CONDITION", "CONSTRAINT", "CONTINUE", "CONVERT", "CREATE", "CROSS", "CUBE", "CUME_DIST",
    "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE",
    "DATABASES", "DAY_HOUR", "DAY_MICROSECOND", "DAY_MINUTE", "DAY_SECOND", "DEC", "DECIMAL", "DECLARE",
    "DEFAULT", "DELAYED", "DELETE", "DELETE_DOMAIN_ID", "DENSE_RANK", "DESC", "DESCRIBE", "DETERMINISTIC",
    "DISTINCT", "DISTINCTROW", "DIV", "DO_DOMAIN_IDS", "DOUBLE", "DROP", "DUAL", "EACH", "ELSE", "ELSEIF",
    "EMPTY", "ENCLOSED", "ESCAPED", "EXCEPT", "EXISTS", "EXIT", "EXPLAIN", "FALSE", "FETCH", "FIRST_VALUE",
    "FLOAT", "FLOAT4", "FLOAT8", "FOR", "FORCE", "FOREIGN", "FROM", "FULLTEXT", "FUNCTION", "GENERATED", "GET",
    "GRANT", "GROUP", "GROUPING", "GROUPS", "HAVING", "HIGH_PRIORITY", "HOUR_MICROSECOND", "HOUR_MINUTE",
    "HOUR_SECOND", "IF", "IGNORE", "IGNORE_DOMAIN_IDS", "IN", "INDEX", "INFILE", "INNER", "INOUT", "INSENSITIVE",
    "INSERT", "INT", "INT1", "INT2", "INT3", "INT4", "INT8", "INTEGER", "INTERSECT", "INTERVAL", "INTO",
    "IO_AFTER_GTIDS", "IO_BEFORE_GTIDS", "IS", "ITERATE", "JOIN", "JSON_TABLE", "KEY", "KEYS", "KILL", "LAG",
    "LAST_VALUE", "LATERAL", "LEAD", "LEADING", "LEAVE", "LEFT", "LIKE", "LIMIT", "LINEAR", "LINES", "LOAD",
    "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG", "LONGBLOB", "LONGTEXT", "LOOP", "LOW_PRIORITY", "MANUAL",
    "MASTER_BIND", "MASTER_DEMOTE_TO_REPLICA", "MASTER_DEMOTE_TO_SLAVE", "MASTER_SSL_VERIFY_SERVER_CERT", "MATCH",
    "MAXVALUE", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT", "MIDDLEINT", "MINUTE_MICROSECOND", "MINUTE_SECOND", "MOD",
    "MODIFIES", "NATURAL", "NO_WRITE_TO_BINLOG", "NOT", "NTH_VALUE", "NTILE", "NULL", "NUMERIC", "OF", "OFFSET",
    "ON", "OPTIMIZE", "OPTIMIZER_COSTS", "OPTION", "OPTIONALLY", "OR", "ORDER", "OUT", "OUTER", "OUTFILE", "OVER",
    "PAGE_CHECKSUM", "PARALLEL", "PARSE_VCOL_EXPR", "PARTITION", "PERCENT_RANK", "PORTION", "PRECISION", "PRIMARY",
    "PROCEDURE", "PURGE", "QUALIFY", "RANGE", "RANK", "READ", "READ_WRITE", "READS", "REAL", "RECURSIVE",
    "REF_SYSTEM_ID", "REFERENCES", "REGEXP", "RELEASE", "RENAME", "REPEAT", "REPLACE", "REQUIRE", "RESIGNAL",
    "RESTRICT", "RETURN", "RETURNING", "REVOKE", "RIGHT", "RLIKE", "ROW", "ROW_NUMBER", "ROWS", "SCHEMA",
    "SCHEMAS", "SECOND_MICROSECOND", "SELECT", "SENSITIVE", "SEPARATOR", "SET", "SHOW", "SIGNAL", "SMALLINT",
    "SPATIAL", "SPECIFIC", "SQL", "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS", "SQL_SMALL_RESULT", "SQLEXCEPTION",
    "SQLSTATE", "SQLWARNING", "SSL", "STARTING", "STATS_AUTO_RECALC", "STATS_PERSISTENT", "STATS_SAMPLE_PAGES",
    "STORED", "STRAIGHT_JOIN", "SYSTEM", "TABLE", "TERMINATED", "THEN", "TINYBLOB", "TINYINT", "TINYTEXT", "TO",
    "TRAILING", "TRIGGER", "TRUE", "UNDO", "UNION", "UNIQUE", "UNLOCK", "UNSIGNED", "UPDATE", "USAGE", "USE",
    "USING", "UTC_DATE", "UTC_TIME", "UTC_TIMESTAMP", "VALUES", "VARBINARY", "VARCHAR", "VARCHARACTER", "VARYING",
    "VIRTUAL", "WHEN", "WHERE", "WHILE", "WINDOW", "WITH", "WRITE", "XOR", "YEAR_MONTH", "ZEROFILL",
};

// Copied by value into PostgreSQL's onDelete and onUpdate while the dialects are built, so it has
// to stay defined above them.
const std::set<std::string> kAllActions = {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL", "SET DEFAULT"};

// The three dialects side by side: each line one trait, its column the value for PostgreSQL,
// Oracle and MySQL in that order, so a trait is compared across them where it is set.
enum Column { Pg, Ora, My };

// Takes the values in the order of Column. The braced lists below need T named, as in of<Words>,
// because a type cannot be deduced from them.
template <typename T> T of(Column c, T pg, T ora, T my) { return c == Pg ? pg : c == Ora ? ora : my; }

// A zero among the limits means the dialect sets no limit of that kind, and an empty string means
// it has no such clause, so code using these has to test for that before applying them.
SqlDialect makeDialect(Column c) {
  using Words = std::set<std::string>;
  using Codes = std::set<int>;
  using S = std::string;
  SqlDialect d;
  d.id = of<S>(c, "postgresql", "oracle", "mysql");
  d.label = of<S>(c, "PostgreSQL", "Oracle", "MySQL");
  d.quote = of(c, '"', '"', '`');
  d.fold = of(c, NameFold::Lower, NameFold::Upper, NameFold::None);
  // At least one of maxNameBytes and maxNameChars must be set: fitName() counts characters when
  // maxNameChars is not zero and otherwise takes maxNameBytes as it is, so two zeros would make
  // every name that is not empty look too long.
  d.maxNameBytes = of<size_t>(c, 63, 128, 0);
  d.maxNameChars = of<size_t>(c, 0, 0, 64);
  // A MySQL table's file is named "<name>.ibd" with every character but letters, digits and "_"
  // spelled in five bytes, within the file system's 255.
  d.maxFileNameBytes = of<size_t>(c, 0, 0, 250);
  d.leadingUnderscore = of(c, true, false, true);
  // A pointer to the shared set, not a copy; the sets live as long as the program, as the dialects
  // do.
  d.reserved = of(c, &kPostgresReserved, &kOracleReserved, &kMysqlReserved);
  // Oracle has no ON UPDATE actions at all, and after ON DELETE only two; InnoDB refuses SET DEFAULT.
  d.onDelete = of<Words>(c, kAllActions, {"CASCADE", "SET NULL"}, {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL"});
  d.onUpdate = of<Words>(c, kAllActions, {}, {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL"});
  d.dropIfExists = of(c, true, false, true);
  // The clauses here and in tableOptions and autoIncrement carry their own leading space, so they
  // can be appended directly and an empty one leaves no stray blank.
  d.dropCascade = of<S>(c, " CASCADE", " CASCADE CONSTRAINTS", "");
  d.inlineComments = of(c, false, false, true);
  d.maxCommentBytes = of<size_t>(c, 0, 4000, 1024);
  // Must not be true together with stringEscapePrefix: sqlString() would double each backslash
  // once for either trait and end up with four.
  d.backslashEscapes = of(c, false, false, true);
  d.tableOptions = of<S>(c, "", "", " ENGINE=InnoDB");
  d.emptyTables = of(c, true, false, false);
  d.sequences = of(c, true, true, false);
  d.noCycle = of<S>(c, "NO CYCLE", "NOCYCLE", "");
  d.sequenceOrder = of(c, false, true, false);
  d.quoteInNames = of(c, true, false, true);
  d.bmpOnlyNames = of(c, false, false, true);
  d.trimsNames = of(c, false, false, true);
  d.stringEscapePrefix = of(c, true, false, false);
  // Index into the spellings array of columnTypeText(), so it has to agree with the order
  // PostgreSQL, Oracle, MySQL used there.
  d.typeColumn = of(c, 0, 1, 2);
  d.stringsNeedLength = of(c, false, true, true);
  // Only MySQL needs a suffix: the type table already spells counting into the type for the
  // others, as SERIAL or GENERATED BY DEFAULT AS IDENTITY.
  d.autoIncrement = of<S>(c, "", "", " AUTO_INCREMENT");
  d.textIndexPrefix = of<size_t>(c, 0, 0, 255);
  // Oracle has no LOB in a key or an index at all; InnoDB keys long text only by a prefix, and no
  // foreign key takes one.
  d.lobKeys = of(c, true, false, false);
  d.lobIndexes = of(c, true, false, true);
  // Oracle: one identity column per table, never null. MySQL: one AUTO_INCREMENT column per
  // table, leading an index, never null.
  d.manyCounting = of(c, true, false, false);
  d.countingNeedsIndex = of(c, false, false, true);
  d.countingNullable = of(c, true, false, false);
  d.booleanType = of(c, true, false, true); // Oracle before 23 has none
  d.nearTypes = of<Codes>(c, {}, {10}, {13}); // Oracle: TIME → TIMESTAMP; MySQL: no INTERVAL
  // MySQL's utf8mb4: four bytes a character, within a row's 65,535 bytes and InnoDB's 3,072 of a key.
  d.longestVarchar = of<long long>(c, 10485760, 4000, 16383);
  d.maxKeyBytes = of<size_t>(c, 0, 0, 3072);
  // At four bytes a character, a key of 3,072 bytes holds 3,072 / 4 = 768 characters. The longest
  // VARCHAR above follows the same count: 16,383 × 4 = 65,532 bytes still fit a row, one character
  // more would make 65,536.
  d.keyCharBytes = of<size_t>(c, 0, 0, 4);
  d.tableIndexNames = of(c, false, false, true);
  // MySQL 8 holds CHECK names per schema (MariaDB per table): distinct across tables suits both.
  d.tableCheckNames = of(c, true, false, false);
  d.caseBlindText = of(c, false, false, true); // utf8mb4's default collations ignore case
  d.unsignedTypes = of(c, false, false, true);
  d.valueTypes = of(c, false, false, true);
  // A template with {c} for the column and {v} for the list of allowed values. It splits the
  // stored text at commas and "<@" asks that every part be in the list: 'a,b' passes against
  // 'a','b','c', while 'a,x' fails.
  d.setCheck = of<S>(c, "string_to_array({c}, ',') <@ ARRAY[{v}]::text[]", "", "");
  d.updateTime = of(c, false, false, true);
  // Code 12 becomes TIMESTAMP in MySQL, which makes such a column NOT NULL on its own when
  // explicit_defaults_for_timestamp is off, unless NULL is written out.
  d.explicitNull = of<Codes>(c, {}, {}, {12});
  d.charsets = of(c, false, false, true);
  d.collations = of(c, true, false, true);
  d.instantRange = of<S>(c, "", "", "1970–2038");
  return d;
}

// Objects in one source file are initialised from top to bottom, so these three must stay below
// kAllActions, whose contents makeDialect() copies; moved above it, they would read a set not yet
// constructed.
const SqlDialect kPostgres = makeDialect(Pg);
const SqlDialect kOracle = makeDialect(Ora);
const SqlDialect kMysql = makeDialect(My);

// The name as the database would keep it if it were written without quotes: "Users" becomes
// "users" in PostgreSQL and "USERS" in Oracle, and stays as it is in MySQL.
std::string folded(const SqlDialect& d, const std::string& name) {
  switch (d.fold) {
  case NameFold::Lower: return lowerAscii(name);
  case NameFold::Upper: return upperAscii(name);
  case NameFold::None: return name;
  }
  return name;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What a character of `len` bytes counts against a limit: a byte each, one per character, or as
// MySQL spells it in a file name (letters, digits and "_" as they are, any other character as "@" and
// four hex digits).
enum class Measure { Bytes, Chars, FileName };

// `len` is the character's length in bytes, as charLength() gives it. By FileName, "order-item"
// costs 9 + 5 = 14, and a Korean syllable costs 5 although it takes three bytes of UTF-8.
size_t cost(const std::string& text, size_t at, size_t len, Measure m) {
  switch (m) {
  case Measure::Bytes: return len;
  case Measure::Chars: return 1;
  case Measure::FileName: return len == 1 && (isLetter(text[at]) || isDigit(text[at]) || text[at] == '_') ? 1 : 5;
  }
  return len;
}

// Reads the length from the first byte of a UTF-8 character; `at` must be inside the text. A stray
// continuation byte counts as one, so a loop over broken text still moves on.
size_t charLength(const std::string& text, size_t at) {
  size_t len = 1;
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c >= 0xF0) len = 4;
  else if (c >= 0xE0) len = 3;
  else if (c >= 0xC0) len = 2;
  // A character broken off at the end of the text claims more bytes than are left; without this
  // bound, callers would step past the end.
  return std::min(len, text.size() - at);
}

size_t measured(const std::string& text, Measure m) {
  size_t used = 0;
  for (size_t at = 0; at < text.size(); at += charLength(text, at)) used += cost(text, at, charLength(text, at), m);
  return used;
}

// The longest prefix of `text` that fits `limit` without cutting a character.
std::string cutAt(const std::string& text, size_t limit, Measure m) {
  // Stops at the first character that would go over the limit, even if a cheaper one follows, so
  // the result is a true prefix. With a limit of 4 bytes, two Korean syllables of 3 bytes each are
  // cut to one.
  size_t used = 0, at = 0;
  while (at < text.size()) {
    const size_t len = charLength(text, at);
    const size_t c = cost(text, at, len, m);
    if (used + c > limit) break;
    used += c;
    at += len;
  }
  return text.substr(0, at);
}

// Measure is an enum class and does not convert to bool, so the two overloads cannot be mistaken
// for each other.
std::string cutAt(const std::string& text, size_t limit, bool inChars) {
  return cutAt(text, limit, inChars ? Measure::Chars : Measure::Bytes);
}

// Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), which gives one per
// character.
size_t charCount(const std::string& text) {
  size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

} // namespace

// Takes only the exact ids set in makeDialect(), in lower case, and throws CoreError for anything
// else. The reference stays valid for the life of the program.
const SqlDialect& sqlDialect(const std::string& id) {
  if (id == "postgresql") return kPostgres;
  if (id == "oracle") return kOracle;
  if (id == "mysql") return kMysql;
  throw CoreError(L("알 수 없는 데이터베이스입니다: {0}", {id}));
}

// More lenient than sqlDialect(): case does not matter, MariaDB shares MySQL's dialect, and a name
// it does not know, an empty one included, gets PostgreSQL instead of an error.
const SqlDialect& sqlDialectOfDatabase(const std::string& database) {
  const std::string key = lowerAscii(database);
  if (key == "oracle") return kOracle;
  if (key == "mysql" || key == "mariadb") return kMysql;
  return kPostgres;
}

// The name with what the dialect cannot hold taken out: NUL bytes are dropped, a quote character
// becomes "_" where quoteInNames is false, a character beyond the BMP becomes "_" where
// bmpOnlyNames is true, and trailing spaces go where trimsNames is true. Two different names can
// come out the same, and a name can come out empty.
std::string nameText(const SqlDialect& d, const std::string& name) {
  // Most names carry nothing to replace: copied whole, not character by character.
  const bool clean = std::none_of(name.begin(), name.end(), [&d](char ch) {
    // The cast matters: where char is signed, bytes from 0x80 up are negative and the comparison
    // with 0xF0 would never hold.
    const unsigned char c = static_cast<unsigned char>(ch);
    return c == 0 || (c == static_cast<unsigned char>(d.quote) && !d.quoteInNames) || (c >= 0xF0 && d.bmpOnlyNames);
  });
  if (clean && !(d.trimsNames && !name.empty() && name.back() == ' ')) return name;
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == 0) continue;
    if (c == static_cast<unsigned char>(d.quote) && !d.quoteInNames) {
      out += '_';
      continue;
    }
    // UTF-8 characters beyond the BMP are those that start with a byte of 0xF0 or more. The
    // continuation bytes are skipped as well, so the whole character turns into a single "_" and
    // not into four.
    if (c >= 0xF0 && d.bmpOnlyNames) {
      out += '_';
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
      continue;
    }
    out += name[i];
  }
  // Trimmed last, since dropping a NUL at the end can bring a space to the end of the name.
  if (d.trimsNames)
    while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

namespace {

// A name the database takes without quotes: the dialect's first character, then letters, digits
// and "_", all of one case (mixed case is kept only by quoting).
bool plainForm(const SqlDialect& d, const std::string& name) {
  if (name.empty()) return false;
  const char first = name[0];
  if (!isLetter(first) && !(first == '_' && d.leadingUnderscore)) return false;
  bool hasUpper = false, hasLower = false;
  for (char c : name) {
    if (!isLetter(c) && !isDigit(c) && c != '_') return false;
    hasUpper = hasUpper || (c >= 'A' && c <= 'Z');
    hasLower = hasLower || (c >= 'a' && c <= 'z');
  }
  // "USER_ID" and "user_id" both pass, "User_Id" does not: unquoted, PostgreSQL and Oracle would
  // fold it and lose its spelling.
  return !(hasUpper && hasLower);
}

} // namespace

// Whether the name is quoted is decided on the name as the model spells it: a name that needed
// quotes still gets them after characters the dialect cannot carry were replaced.
bool nameNeedsQuotes(const SqlDialect& d, const std::string& raw) {
  return !plainForm(d, raw) || d.reserved->count(upperAscii(raw)) != 0;
}

// Writes the name bare only when quotes change nothing that matters: it has a plain form, is not
// reserved, and neither quoteAll nor keepCase calls for them. The choice looks at `raw`, so a name
// stays quoted even if nameText() has made it plain.
std::string sqlName(const SqlDialect& d, const std::string& raw, bool quoteAll, bool keepCase) {
  const std::string name = nameText(d, raw);
  const bool plain = plainForm(d, raw) && name == raw;
  // With keepCase, a plain name that the database would fold needs quotes to survive: "USERS" is
  // quoted for PostgreSQL and stays bare for Oracle, where folding leaves it alone.
  const bool folds = keepCase && d.fold != NameFold::None && folded(d, name) != name;
  if (!quoteAll && plain && !folds && !d.reserved->count(upperAscii(name))) return name;
  // Quoted only for being a reserved word: keep the name the database would have made of it.
  const std::string inner = !quoteAll && plain && !keepCase ? folded(d, name) : name;
  std::string out(1, d.quote);
  // A quote character inside the name is doubled, so that it does not end the name: in PostgreSQL,
  // a"b is written "a""b".
  for (char c : inner) {
    out += c;
    if (c == d.quote) out += c;
  }
  out += d.quote;
  return out;
}

// The name the database ends up holding for what sqlName() writes with the same arguments: the
// text between the quotes, or the folded form when there are none. In PostgreSQL, "USERS" is
// stored as "users", but with quoteAll it stays "USERS".
std::string storedName(const SqlDialect& d, const std::string& raw, bool quoteAll, bool keepCase) {
  const std::string written = sqlName(d, raw, quoteAll, keepCase);
  if (!written.empty() && written.front() == d.quote) {
    std::string out;
    for (size_t i = 1; i + 1 < written.size(); ++i) {
      out += written[i];
      // Doubled quotes come in pairs, so the second of each is skipped; the loop's bound already
      // leaves out the closing quote.
      if (written[i] == d.quote) ++i;
    }
    return out;
  }
  return folded(d, written);
}

// Returns the name untouched if it fits, otherwise a prefix of it plus "_" and eight hex digits. A
// PostgreSQL name of 70 ASCII letters keeps its first 54, and 54 + 9 = 63. With `fileName` set,
// the name must also fit maxFileNameBytes where the dialect has one.
std::string fitName(const SqlDialect& d, const std::string& name, bool fileName) {
  const bool inChars = d.maxNameChars != 0;
  const size_t limit = inChars ? d.maxNameChars : d.maxNameBytes;
  const size_t size = inChars ? charCount(name) : name.size();
  const bool fileFits = !fileName || !d.maxFileNameBytes || measured(name, Measure::FileName) <= d.maxFileNameBytes;
  if (size <= limit && fileFits) return name;
  // An FNV-1a hash of the whole name, not of the cut one, so long names that differ only at the
  // end normally still get different tails. The same name gives the same result on every run;
  // changing the hash would change every shortened name.
  std::uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // Room for "_", eight digits and the closing NUL. The nine visible characters are what both cuts
  // below set aside.
  char tail[10];
  std::snprintf(tail, sizeof tail, "_%08x", hash);
  std::string cut = cutAt(name, limit - 9, inChars);
  // Cuts what the first cut left, so both limits hold. Sixty Korean syllables are within 64
  // characters but cost 300 as a file name: the first cut leaves 55, this one 48 (240 of 241), and
  // with the tail the name costs 249. Every character of the tail costs one here.
  if (!fileFits) cut = cutAt(cut, d.maxFileNameBytes - 9, Measure::FileName);
  return cut + tail;
}

// Writes `text` as a string literal, quotes included. NUL bytes are dropped; `maxBytes` of 0 means
// no limit, and otherwise counts the UTF-8 bytes of the text itself, not of the escaped literal.
std::string sqlString(const SqlDialect& d, const std::string& text, size_t maxBytes) {
  std::string body;
  body.reserve(text.size());
  for (char c : text)
    if (c != '\0') body += c;
  // Cut before escaping: a cut made afterwards could split a doubled quote and leave the literal
  // open.
  if (maxBytes && body.size() > maxBytes) body = cutAt(body, maxBytes, false);
  bool backslash = false;
  std::string inner;
  inner.reserve(body.size() + 8);
  for (char c : body) {
    if (c == '\'') inner += "''";
    else if (c == '\\') {
      backslash = true;
      inner += d.backslashEscapes ? "\\\\" : "\\";
    } else inner += c;
  }
  // PostgreSQL reads backslashes literally only while standard_conforming_strings is on; the
  // escape form means the same under either setting.
  if (backslash && d.stringEscapePrefix) {
    // Only backslashes are doubled here, since the quotes in `inner` already are, and '' means one
    // quote in the E form too. A text without a backslash keeps the ordinary form.
    std::string escaped;
    for (char c : inner) {
      escaped += c;
      if (c == '\\') escaped += '\\';
    }
    return "E'" + escaped + "'";
  }
  return "'" + inner + "'";
}

namespace {

// One spelling per database; the members are named, but columnTypeText() picks among them by
// position through typeColumn.
struct TypeRow {
  const char* postgres;
  const char* oracle;
  const char* mysql;
};

// By type code of DataTypes.h. A "%" stands for the length (and scale) when the type takes one.
const std::map<int, TypeRow>& typeTable() {
  static const std::map<int, TypeRow> rows = {
      {1, {"BIGINT", "NUMBER(19)", "BIGINT"}},
      {2, {"INTEGER", "NUMBER(10)", "INT"}},
      {3, {"SMALLINT", "NUMBER(5)", "SMALLINT"}},
      {4, {"DECIMAL%", "NUMBER%", "DECIMAL%"}},
      {5, {"NUMERIC%", "NUMBER%", "DECIMAL%"}},
      {6, {"REAL", "BINARY_FLOAT", "FLOAT"}},
      {7, {"DOUBLE PRECISION", "BINARY_DOUBLE", "DOUBLE"}},
      {8, {"BOOLEAN", "NUMBER(1)", "BOOLEAN"}},
      {9, {"DATE", "DATE", "DATE"}},
      {10, {"TIME", "TIMESTAMP", "TIME"}},
      {11, {"TIMESTAMP", "TIMESTAMP", "DATETIME"}},
      {12, {"TIMESTAMP WITH TIME ZONE", "TIMESTAMP WITH TIME ZONE", "TIMESTAMP"}},
      {13, {"INTERVAL", "INTERVAL DAY TO SECOND", "VARCHAR(64)"}},
      {14, {"CHAR%", "CHAR%", "CHAR%"}},
      {15, {"TEXT", "CLOB", "TEXT"}},
      {16, {"TEXT", "CLOB", "LONGTEXT"}},
      {17, {"BYTEA", "BLOB", "BLOB"}},
      {18, {"BYTEA", "BLOB", "LONGBLOB"}},
      {19, {"UUID", "RAW(16)", "CHAR(36)"}},
      {20, {"JSON", "CLOB", "JSON"}},
      {21, {"JSONB", "CLOB", "JSON"}},
      {22, {"SERIAL", "NUMBER(10) GENERATED BY DEFAULT AS IDENTITY", "INT"}},
      {23, {"BIGSERIAL", "NUMBER(19) GENERATED BY DEFAULT AS IDENTITY", "BIGINT"}},
      {24, {"NUMERIC%", "NUMBER%", "DECIMAL%"}},
      {25, {"VARCHAR%", "VARCHAR2%", "VARCHAR%"}},
      {26, {"VARCHAR%", "NVARCHAR2%", "VARCHAR%"}},
      {27, {"VARCHAR%", "VARCHAR2%", "VARCHAR%"}},
      {28, {"SMALLINT", "NUMBER(3)", "TINYINT"}},
      {29, {"TIMESTAMP", "TIMESTAMP", "DATETIME"}},
      {30, {"DOUBLE PRECISION", "FLOAT", "DOUBLE"}},
      {31, {"TEXT", "CLOB", "MEDIUMTEXT"}},
      {32, {"TEXT", "CLOB", "LONGTEXT"}},
      {33, {"BYTEA", "RAW%", "VARBINARY%"}},
      {34, {"DOUBLE PRECISION", "BINARY_DOUBLE", "DOUBLE"}},
      {35, {"BYTEA", "BLOB", "LONGBLOB"}},
  };
  return rows;
}

} // namespace

// The type as written in a column's definition. `counting` says whether the column itself counts
// up: a counting type on a column that does not is replaced by referenceType(), because SERIAL or
// an identity clause would give it a counter of its own.
std::string columnTypeText(const SqlDialect& d, int code, std::optional<long long> length,
                           std::optional<long long> scale, bool counting) {
  if (countingType(code) && !counting) code = referenceType(code);
  const auto row = typeTable().find(code);
  // A column without a known type: a text column that every dialect can also index.
  if (row == typeTable().end()) return columnTypeText(d, kVarchar, 255, std::nullopt, false);
  const char* const spellings[] = {row->second.postgres, row->second.oracle, row->second.mysql};
  std::string pattern = spellings[d.typeColumn];
  const DataType* type = dataType(code);
  // A length of zero or less counts as not given, but a scale of zero is a real value and is kept.
  if (length && *length <= 0) length.reset();
  if (scale && *scale < 0) scale.reset();
  // What is written from here on is what sizeFor() makes of the length and scale for this type,
  // not what the caller passed.
  const TypeSize size = sizeFor(code, {length, scale});
  length = size.length;
  scale = size.scale;
  const size_t mark = pattern.find('%');
  if (mark != std::string::npos) {
    // PostgreSQL takes VARCHAR without a length, so none is made up there; the other two get the
    // type's default length, if it has one.
    if (!length && type && type->defaultLength && d.stringsNeedLength) length = type->defaultLength;
    std::string args;
    if (length) {
      args = "(" + std::to_string(*length);
      // The scale is written only behind a length, as in (10,2); a scale alone is dropped.
      if (scale) args += "," + std::to_string(*scale);
      args += ")";
    }
    // Replaced even if `args` is empty, so that the "%" never reaches the SQL: "VARCHAR%" becomes
    // "VARCHAR".
    pattern.replace(mark, 1, args);
  }
  if (counting && countingType(code)) pattern += d.autoIncrement;
  return pattern;
}

// Besides character types, this takes in dates, times, intervals, UUID and JSON; numbers, booleans
// and binary types, and codes the table does not know, are false.
bool textualType(int code) {
  switch (code) {
  case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 19: case 20: case 21:
  case 25: case 26: case 27: case 29: case 31: case 32:
    return true;
  default:
    return false;
  }
}

bool countingType(int code) { return code == 22 || code == 23; }

namespace {

bool binaryLob(int code) { return code == 17 || code == 18 || code == 35; }

} // namespace

// JSON counts as long text here along with the TEXT types, whatever the dialect. Binary codes are
// reached through the default branch; code 33 is not among them, having a length of its own in
// Oracle and MySQL.
bool lobType(int code) {
  switch (code) {
  case 15: case 16: case 20: case 21: case 31: case 32:
    return true;
  default:
    return binaryLob(code);
  }
}

// A type of bounded length to stand in where a long one cannot be part of a key: long binary
// becomes code 33, everything else kVarchar, both with length 255. It does not check whether
// `code` needed replacing.
ColumnType keyableType(int code) { return {binaryLob(code) ? 33 : kVarchar, 255, std::nullopt}; }

// textIndexPrefix is zero for PostgreSQL and Oracle, so this can be true only for MySQL.
bool needsIndexPrefix(const SqlDialect& d, int code) { return d.textIndexPrefix && lobType(code); }

} // namespace kestrova
