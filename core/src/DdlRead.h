#pragma once
// The DDL reader of the import sheet: tables, columns, keys, foreign keys, indexes and comments
// out of a DDL text or a database dump (PostgreSQL, MySQL/MariaDB, Oracle), forgiving what it does
// not know. The answer and the parsed form it carries are described in core/docs/ddl-import.md;
// the edit "importParsed" places the parsed form on a diagram.
#include "Json.h"

#include <string>

namespace kestrova {

// The longest text the reader takes, in bytes; a longer one is answered with "error".
inline constexpr std::size_t kMaxDdlBytes = 128u << 20;

// {tables, foreignKeys, dialect, dialectLabel, skipped, warnings, names, more, dropped, parsed}, or
// {error} for a text it cannot take at all. Never throws for any text.
Json readDdl(const std::string& text);

} // namespace kestrova
