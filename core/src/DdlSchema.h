#pragma once
// What the DDL reader collects while it reads, before it is checked and written out as the parsed
// form (core/docs/ddl-import.md).
#include "DdlSplit.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova::ddl {

struct Column {
  std::string name;
  std::string typeText;  // as written, "character varying(80)"
  int code = 0;          // DataTypes.h code; 0 when the type is not one of them
  std::optional<long long> length, scale;
  bool nullable = true, pk = false, identity = false;
  bool unsignedNumber = false; // MySQL's UNSIGNED (or ZEROFILL): no value below 0
  std::vector<std::string> values; // MySQL's ENUM('a', …) or SET('a', …): the values it takes
  bool multiple = false;           // SET: any of them, joined by commas
  std::string onUpdate;            // MySQL's ON UPDATE CURRENT_TIMESTAMP: the value written on every update
  std::string charset, collation;  // as the database names them (MySQL's latin1, PostgreSQL's "C")
  bool binary = false;             // MySQL's VARCHAR(n) BINARY: its character set's binary (case-sensitive) collation
  std::optional<std::string> defaultValue;
  std::string doc;
};

struct Index {
  std::string name;
  std::string kind; // "index", "unique" (CREATE UNIQUE INDEX) or "constraint" (UNIQUE constraint)
  std::vector<std::string> columns;
};

// A CHECK constraint, of the table or of one column (the same rule to the database). An unnamed
// one stays unnamed: the database it is written for names it.
struct Check {
  std::string name, expression; // the expression as written, without its outer brackets
};

struct Table {
  std::string name, schema, doc;
  std::string charset, collation; // MySQL's table defaults
  std::vector<Column> columns;
  std::unordered_map<std::string, std::size_t> byName;
  std::vector<Index> indexes;
  std::vector<Check> checks;
  std::vector<std::string> primaryKey; // from a PRIMARY KEY constraint
  Column* column(const std::string& n) {
    const auto it = byName.find(n);
    return it == byName.end() ? nullptr : &columns[it->second];
  }
};

struct ForeignKey {
  std::string name, table, refTable;
  std::vector<std::string> columns, refColumns;
  std::string onDelete, onUpdate;
};

struct Sequence {
  std::string ownerTable, ownerColumn;
  bool counted = false; // a column counts with it: the column's identity stands for it
};

struct Schema {
  std::vector<Table> tables;
  std::unordered_map<std::string, std::size_t> byName;
  std::vector<ForeignKey> foreignKeys;
  std::unordered_map<std::string, Sequence> sequences;
  Table* table(const std::string& n) {
    const auto it = byName.find(n);
    return it == byName.end() ? nullptr : &tables[it->second];
  }
};

// At most `bytes` bytes of the text, cut between characters, for naming it in a warning.
inline std::string clip(const std::string& text, std::size_t bytes = 60) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "…";
}

// The code of DataTypes.h a written type stands for (0 for none), its length and scale where the
// type takes them. `words` are the type's words in capitals, `args` the numbers in its brackets.
int typeCode(const std::vector<std::string>& words);

} // namespace kestrova::ddl
