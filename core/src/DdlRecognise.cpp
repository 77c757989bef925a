// The statements the DDL reader takes: CREATE TABLE, ALTER TABLE (constraints, identity,
// defaults, added columns), COMMENT ON, sequences owned by a column and CREATE [UNIQUE] INDEX.
// Everything else is counted as skipped, or passed over as a dump's own housekeeping.
#include "DdlRecognise.h"

#include "DataTypes.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace kestrova::ddl {
namespace {

std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool isPunct(std::string_view text, const Token& t, char c) {
  return t.kind == Tok::Punct && t.end == t.begin + 1 && text[t.begin] == c;
}

const std::set<std::string>& typeStops() {
  static const std::set<std::string> words = {
      "NOT", "NULL", "DEFAULT", "PRIMARY", "UNIQUE", "REFERENCES", "CONSTRAINT", "CHECK", "COLLATE",
      "AUTO_INCREMENT", "GENERATED", "COMMENT", "IDENTITY", "ON", "AS", "ENCODE", "VISIBLE", "INVISIBLE",
      "CHARSET", "KEY", "ENABLE", "DISABLE", "STORAGE", "COMPRESSION", "SORT", "ENCRYPT", "SERIAL_DEFAULT_VALUE",
  };
  return words;
}

std::optional<long long> numberOf(std::string_view text, const Token& t) {
  if (t.kind != Tok::Number) return std::nullopt;
  long long v = 0;
  const char* b = text.data() + t.begin;
  const char* e = text.data() + t.end;
  const auto r = std::from_chars(b, e, v);
  if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
  return v;
}

std::string action(std::string a, std::string b) {
  if (a == "SET" || a == "NO") return a + " " + b;
  return a;
}

} // namespace

Recogniser::Recogniser(std::string_view text, Dialect dialect, Schema& schema)
    : s_(text), dialect_(dialect), schema_(schema) {}

// ---- the cursor over one statement ----

std::string Recogniser::up(std::size_t i) const { return i < end_ ? upperWord(s_, (*t_)[i]) : std::string(); }
bool Recogniser::punct(std::size_t i, char c) const { return i < end_ && isPunct(s_, (*t_)[i], c); }
bool Recogniser::isName(std::size_t i) const {
  return i < end_ && ((*t_)[i].kind == Tok::Word || (*t_)[i].kind == Tok::Name);
}

bool Recogniser::word(const char* w) {
  if (up(i_) != w) return false;
  ++i_;
  return true;
}

std::string Recogniser::nameAt(std::size_t i) const {
  const Token& t = (*t_)[i];
  std::string_view v = s_.substr(t.begin, t.end - t.begin);
  if (t.kind == Tok::Name) {
    const char q = v.front();
    v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
    std::string out;
    out.reserve(v.size());
    for (std::size_t k = 0; k < v.size(); ++k) {
      out += v[k];
      if (v[k] == q && k + 1 < v.size() && v[k + 1] == q) ++k;
    }
    return out;
  }
  std::string out(v);
  // Unquoted names read as the database stores them.
  if (dialect_ == Dialect::PostgreSQL) {
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  } else if (dialect_ == Dialect::Oracle) {
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::optional<std::string> Recogniser::name() {
  if (!isName(i_)) return std::nullopt;
  return nameAt(i_++);
}

// a.b.c: the parts, last the object's own name.
std::vector<std::string> Recogniser::qualified() {
  std::vector<std::string> parts;
  while (isName(i_)) {
    parts.push_back(nameAt(i_++));
    if (!punct(i_, '.')) break;
    ++i_;
  }
  return parts;
}

// From "(" past its ")"; at any other token, past that token.
void Recogniser::skipOne() {
  if (!punct(i_, '(')) {
    ++i_;
    return;
  }
  int depth = 0;
  for (; i_ < end_; ++i_) {
    if (punct(i_, '(')) ++depth;
    else if (punct(i_, ')') && --depth == 0) {
      ++i_;
      return;
    }
  }
}

// ( name [(n)] [ASC|DESC] [NULLS FIRST|LAST] [opclass], … ): none when an entry is an expression.
std::optional<std::vector<std::string>> Recogniser::nameList() {
  listExtras_ = false;
  if (!punct(i_, '(')) return std::nullopt;
  ++i_;
  std::vector<std::string> names;
  bool plain = true;
  while (i_ < end_ && !punct(i_, ')')) {
    // name(20) is a prefix of the column; lower(name) an expression.
    const bool prefix = punct(i_ + 1, '(') && i_ + 2 < end_ && (*t_)[i_ + 2].kind == Tok::Number && punct(i_ + 3, ')');
    if (isName(i_) && (prefix || !punct(i_ + 1, '('))) names.push_back(nameAt(i_));
    else plain = false;
    // The rest of the entry: a prefix length, an order, an operator class.
    const std::size_t rest = i_ + (prefix ? 4 : 1);
    while (i_ < end_ && !punct(i_, ',') && !punct(i_, ')')) skipOne();
    if (i_ > rest && up(rest) != "ASC") listExtras_ = true;
    if (punct(i_, ',')) ++i_;
  }
  if (i_ < end_) ++i_;
  if (!plain) return std::nullopt;
  return names;
}

std::string Recogniser::source(std::size_t from, std::size_t to) const {
  if (from >= to) return {};
  return std::string(s_.substr((*t_)[from].begin, (*t_)[to - 1].end - (*t_)[from].begin));
}

// A character set's or collation's name: as written, without quotes.
std::string Recogniser::settingAt(std::size_t i) const {
  if (i >= end_) return {};
  const Token& t = (*t_)[i];
  if (t.kind == Tok::String) return stringValue(s_, t, dialect_);
  if (t.kind == Tok::Name) return nameAt(i);
  return t.kind == Tok::Word ? std::string(s_.substr(t.begin, t.end - t.begin)) : std::string();
}

// Whether what follows an index's columns changes which rows it takes (a partial index's WHERE,
// INCLUDE, NULLS NOT DISTINCT, a deferred check), as against storage clauses of no meaning here.
bool Recogniser::meaningfulTail() const {
  for (std::size_t i = i_; i < end_; ++i)
    if (up(i) == "WHERE" || up(i) == "INCLUDE" || up(i) == "NULLS" || up(i) == "DEFERRABLE") return true;
  return false;
}

void Recogniser::drop(const std::string& where, std::size_t from, std::size_t to) {
  if (from < to) dropped_.push_back(clip(where) + ": " + clip(source(from, to), 120));
}

// The name the database gives an index or unique constraint written without one: MySQL names it
// after its first column (numbered on from _2 within the table), PostgreSQL after the table and its
// columns, with "_key" for a unique constraint.
std::string Recogniser::indexName(const Table& table, const std::vector<std::string>& columns, bool unique) const {
  if (columns.empty()) return {};
  const auto taken = [&](const std::string& n) {
    for (const Index& i : table.indexes)
      if (i.name == n) return true;
    return false;
  };
  std::string base;
  if (dialect_ == Dialect::MySQL) {
    base = columns.front();
  } else {
    base = table.name;
    for (const std::string& c : columns) base += "_" + c;
    base += unique ? "_key" : "_idx";
  }
  std::string name = base;
  for (int n = dialect_ == Dialect::MySQL ? 2 : 1; taken(name); ++n) name = base + (dialect_ == Dialect::MySQL ? "_" : "") + std::to_string(n);
  return name;
}

// ---- statements ----

Outcome Recogniser::statement(const Statement& st) {
  t_ = &st.tokens;
  i_ = 0;
  end_ = st.tokens.size();
  if (st.truncated) return Outcome::Skipped;
  const std::string first = up(0);
  if (st.data) return Outcome::Skipped;
  if (first == "CREATE") return create();
  if (first == "ALTER") return alter();
  if (first == "COMMENT") return comment();
  static const std::set<std::string> noise = {"SET", "RESET", "LOCK", "UNLOCK", "USE", "DROP", "COMMIT",
                                              "START", "ROLLBACK", "SAVEPOINT", "RELEASE", "PROMPT", "SPOOL",
                                              "WHENEVER", "DELIMITER", "BEGIN", "END"};
  if (noise.count(first) && !(first == "BEGIN" && dialect_ == Dialect::Oracle)) return Outcome::Noise;
  if (first == "SELECT") {
    // pg_dump's search path and sequence positions.
    for (std::size_t i = 1; i < end_ && i < 6; ++i)
      if (up(i) == "SET_CONFIG" || up(i) == "SETVAL") return Outcome::Noise;
  }
  return Outcome::Skipped;
}

Outcome Recogniser::create() {
  i_ = 1;
  if (word("OR")) word("REPLACE");
  while (word("GLOBAL") || word("LOCAL") || word("TEMPORARY") || word("TEMP") || word("UNLOGGED") ||
         word("EDITIONABLE") || word("NONEDITIONABLE") || word("PRIVATE"))
    ;
  if (word("TABLE")) return createTable();
  if (word("TRIGGER")) return trigger();
  if (word("UNIQUE")) return word("INDEX") ? createIndex(true) : Outcome::Skipped;
  if (word("INDEX")) return createIndex(false);
  if (word("SEQUENCE")) {
    if (word("IF")) word("NOT"), word("EXISTS");
    const auto parts = qualified();
    if (parts.empty()) return Outcome::Skipped;
    schema_.sequences.emplace(parts.back(), Sequence{});
    return Outcome::Read;
  }
  return Outcome::Skipped;
}

Outcome Recogniser::createTable() {
  if (word("IF")) word("NOT"), word("EXISTS");
  const auto parts = qualified();
  if (parts.empty() || !punct(i_, '(')) return Outcome::Skipped; // AS SELECT, PARTITION OF, LIKE, OF type
  Table table;
  table.name = parts.back();
  if (parts.size() > 1) table.schema = parts[parts.size() - 2];
  current_ = &table;
  ++i_;
  while (i_ < end_ && !punct(i_, ')')) {
    const std::size_t from = i_;
    std::size_t to = i_;
    for (int depth = 0; to < end_; ++to) {
      if (punct(to, '(')) ++depth;
      else if (punct(to, ')') && depth-- == 0) break;
      else if (depth == 0 && punct(to, ',')) break;
    }
    tableElement(from, to);
    i_ = to;
    if (punct(i_, ',')) ++i_;
  }
  if (i_ < end_) ++i_;
  // MySQL's table options: COMMENT='…', [DEFAULT] CHARSET / CHARACTER SET / COLLATE [=] name.
  for (; i_ < end_; ++i_) {
    if (up(i_) == "CHARSET" || up(i_) == "COLLATE" || (up(i_) == "CHARACTER" && up(i_ + 1) == "SET")) {
      const bool collate = up(i_) == "COLLATE";
      i_ += up(i_) == "CHARACTER" ? 2 : 1;
      if (punct(i_, '=')) ++i_;
      (collate ? table.collation : table.charset) = settingAt(i_);
      continue;
    }
    if (up(i_) != "COMMENT") continue;
    std::size_t v = i_ + 1;
    if (punct(v, '=')) ++v;
    if (v < end_ && (*t_)[v].kind == Tok::String) table.doc = stringValue(s_, (*t_)[v], dialect_);
  }
  current_ = nullptr;
  const std::string key = table.name;
  if (const auto it = schema_.byName.find(key); it != schema_.byName.end()) {
    repeated_.push_back(key);
    schema_.tables[it->second] = std::move(table);
  } else {
    schema_.byName.emplace(key, schema_.tables.size());
    schema_.tables.push_back(std::move(table));
  }
  return Outcome::Read;
}

void Recogniser::tableElement(std::size_t from, std::size_t to) {
  const std::size_t saved = end_;
  end_ = to;
  i_ = from;
  const std::string w = up(i_);
  // EXCLUDE and PERIOD begin a constraint only as such; "period" and "exclude" are also column names.
  const bool exclude = w == "EXCLUDE" && (up(i_ + 1) == "USING" || punct(i_ + 1, '('));
  const bool period = w == "PERIOD" && up(i_ + 1) == "FOR";
  if (w == "CONSTRAINT" || w == "PRIMARY" || w == "UNIQUE" || w == "FOREIGN" || w == "CHECK" || exclude ||
      inlineIndex() || w == "LIKE" || period) {
    constraint(*current_);
  } else if (isName(i_)) {
    columnDefinition(*current_, false);
  }
  end_ = saved;
}

// MySQL's KEY|INDEX [name] (…), FULLTEXT|SPATIAL [KEY|INDEX] [name] (…), whatever the dialect
// guess said: an index, never a column named "key" or "index". A column of that name has a type
// after it, and a type's bracket holds numbers where an index's holds names.
bool Recogniser::inlineIndex() const {
  const std::string w = up(i_);
  if (w == "FULLTEXT" || w == "SPATIAL") return up(i_ + 1) == "KEY" || up(i_ + 1) == "INDEX" || isName(i_ + 1) || punct(i_ + 1, '(');
  if (w != "KEY" && w != "INDEX") return false;
  if (punct(i_ + 1, '(')) return true;
  if (!isName(i_ + 1)) return false;
  if (up(i_ + 2) == "USING") return true;
  return punct(i_ + 2, '(') && isName(i_ + 3);
}

// [CONSTRAINT name] PRIMARY KEY (…) | UNIQUE [KEY|INDEX] [name] (…) | FOREIGN KEY [name] (…)
// REFERENCES … | KEY|INDEX name (…) | CHECK (…).
void Recogniser::constraint(Table& table) {
  const std::size_t start = i_;
  std::string given;
  if (word("CONSTRAINT")) {
    if (auto n = name()) given = *n;
  }
  if (word("PRIMARY")) {
    word("KEY");
    if (auto cols = nameList()) table.primaryKey = *cols;
  } else if (word("UNIQUE")) {
    if (!word("KEY")) word("INDEX");
    if (!punct(i_, '(')) {
      if (auto n = name()) given = *n;
    }
    while (i_ < end_ && !punct(i_, '(')) ++i_; // USING BTREE
    if (auto cols = nameList()) table.indexes.push_back({given.empty() ? indexName(table, *cols, true) : given, "constraint", *cols});
    if (listExtras_ || meaningfulTail()) drop(table.name, start, end_);
  } else if (word("FOREIGN")) {
    word("KEY");
    if (!punct(i_, '(')) {
      if (auto n = name(); n && given.empty()) given = *n;
    }
    auto cols = nameList();
    if (cols && word("REFERENCES")) references(table.name, given, *cols);
  } else if (up(i_) == "KEY" || up(i_) == "INDEX" || up(i_) == "FULLTEXT" || up(i_) == "SPATIAL") {
    const bool special = up(i_) == "FULLTEXT" || up(i_) == "SPATIAL";
    ++i_;
    if (!word("KEY")) word("INDEX");
    if (!punct(i_, '(')) {
      if (auto n = name()) given = *n;
    }
    while (i_ < end_ && !punct(i_, '(')) ++i_;
    if (auto cols = nameList()) table.indexes.push_back({given.empty() ? indexName(table, *cols, false) : given, "index", *cols});
    if (special || listExtras_) drop(table.name, start, end_); // kept as a plain index
  } else if (up(i_) == "CHECK") {
    check(table, given);
  } else {
    drop(table.name, start, end_); // EXCLUDE, LIKE, PERIOD FOR
  }
}

// At CHECK (…): the expression inside the brackets; what follows it (Oracle's ENABLE, PostgreSQL's
// NOT VALID) changes nothing for new rows.
void Recogniser::check(Table& table, const std::string& name) {
  const std::size_t start = i_;
  ++i_;
  if (!punct(i_, '(')) return drop(table.name, start, i_);
  const std::size_t open = i_;
  skipOne();
  const std::string expression = source(open + 1, i_ - 1);
  if (expression.empty() || i_ <= open + 1 || !punct(i_ - 1, ')')) return drop(table.name, start, i_);
  if (up(i_) == "NO" && up(i_ + 1) == "INHERIT") i_ += 2;
  table.checks.push_back({name, expression});
}

// After REFERENCES: table [(columns)] [MATCH …] [ON DELETE a] [ON UPDATE a] ….
void Recogniser::references(const std::string& child, const std::string& name, const std::vector<std::string>& columns) {
  const auto parts = qualified();
  if (parts.empty()) return;
  ForeignKey fk;
  fk.name = name;
  fk.table = child;
  fk.refTable = parts.back();
  fk.columns = columns;
  if (punct(i_, '(')) {
    if (auto refs = nameList()) fk.refColumns = *refs;
    else return;
  }
  while (i_ < end_) {
    if (word("ON")) {
      const bool del = word("DELETE");
      if (!del && !word("UPDATE")) continue;
      std::string a = up(i_++), b = (a == "SET" || a == "NO") ? up(i_++) : std::string();
      const std::string act = action(a, b);
      static const std::set<std::string> known = {"CASCADE", "SET NULL", "SET DEFAULT", "RESTRICT", "NO ACTION"};
      if (known.count(act)) (del ? fk.onDelete : fk.onUpdate) = act;
    } else if (up(i_) == "NOT" || up(i_) == "NULL" || up(i_) == "DEFAULT" || up(i_) == "PRIMARY" ||
               up(i_) == "UNIQUE" || up(i_) == "CONSTRAINT" || up(i_) == "CHECK" || up(i_) == "REFERENCES") {
      break; // the next modifier of a column
    } else {
      skipOne();
    }
  }
  schema_.foreignKeys.push_back(std::move(fk));
}

// name type [modifiers]; with `merge`, changes the column of that name when the table has one.
void Recogniser::columnDefinition(Table& table, bool merge) {
  Column c;
  c.name = nameAt(i_++);
  // The type: words, a bracket of numbers, more words (WITH TIME ZONE, UNSIGNED), [].
  const std::size_t typeFrom = i_;
  std::vector<std::string> words;
  std::vector<std::optional<long long>> args;
  std::vector<std::string> values; // ENUM('a', 'b')
  while (i_ < end_) {
    const Token& t = (*t_)[i_];
    if (t.kind == Tok::Word) {
      const std::string w = up(i_);
      if (!words.empty() && (typeStops().count(w) || (w == "CHARACTER" && up(i_ + 1) == "SET"))) break;
      if (words.empty() && w == "CHARACTER" && up(i_ + 1) == "SET") break;
      words.push_back(w);
      ++i_;
    } else if (t.kind == Tok::Name && words.empty()) {
      words.push_back(nameAt(i_++));
    } else if (punct(i_, '.') && !words.empty()) {
      words.clear(); // a schema before the type's name
      ++i_;
    } else if (punct(i_, '(') && args.empty() && !words.empty()) {
      ++i_;
      while (i_ < end_ && !punct(i_, ')')) {
        if ((*t_)[i_].kind == Tok::Number) args.push_back(numberOf(s_, (*t_)[i_]));
        else if ((*t_)[i_].kind == Tok::String) values.push_back(stringValue(s_, (*t_)[i_], dialect_));
        else if (punct(i_, '*')) args.push_back(std::nullopt);
        ++i_;
      }
      if (i_ < end_) ++i_;
      if (args.empty()) args.push_back(std::nullopt);
    } else if (punct(i_, '[') && !words.empty()) {
      while (i_ < end_ && !punct(i_, ']')) ++i_;
      if (i_ < end_) ++i_;
      words.push_back("[]");
    } else {
      break;
    }
  }
  c.typeText = source(typeFrom, i_);
  c.code = typeCode(words);
  if (words.size() == 1 && (words[0] == "ENUM" || words[0] == "SET") && !values.empty()) {
    // A text column of those values: as long as the longest one (a SET, as all of them joined).
    c.code = kVarchar;
    c.multiple = words[0] == "SET";
    long long longest = 1, joined = 0;
    for (const std::string& v : values) {
      longest = std::max(longest, static_cast<long long>(chars(v)));
      joined += static_cast<long long>(chars(v)) + (joined ? 1 : 0);
    }
    c.length = c.multiple ? std::max(joined, 1LL) : longest;
    c.values = std::move(values);
    args.clear();
  }
  for (std::size_t w = 1; w < words.size(); ++w) {
    if (c.code && (words[w] == "UNSIGNED" || words[w] == "ZEROFILL")) c.unsignedNumber = true;
    if (c.code && words[w] == "BINARY") c.binary = true;
    if (c.code && words[w] == "ZEROFILL") dropped_.push_back(clip(table.name + "." + c.name) + ": " + words[w]);
  }
  // MySQL's TIMESTAMP is an instant (kept in UTC, shown in the session's zone), as PostgreSQL's
  // TIMESTAMP WITH TIME ZONE; its DATETIME is a wall-clock time.
  if (c.code == 11 && dialect_ == Dialect::MySQL) c.code = 12;
  if (c.code && !args.empty()) c.length = args[0];
  if (c.code && args.size() > 1) c.scale = args[1];
  if (!c.code && !words.empty()) unknownTypes_.insert(clip(c.typeText));
  columnModifiers(table, c);

  if (merge) {
    if (Column* old = table.column(c.name)) {
      const bool pk = old->pk;
      *old = std::move(c);
      old->pk = old->pk || pk;
      return;
    }
  }
  if (table.byName.count(c.name)) return;
  table.byName.emplace(c.name, table.columns.size());
  table.columns.push_back(std::move(c));
}

void Recogniser::columnModifiers(Table& table, Column& c) {
  std::string constraintName;
  const std::string where = table.name + "." + c.name;
  while (i_ < end_) {
    const std::size_t from = i_;
    if (word("NOT")) {
      if (word("NULL")) c.nullable = false;
    } else if (word("NULL")) {
      c.nullable = true;
    } else if (word("DEFAULT")) {
      const std::size_t from = i_;
      if (i_ < end_) skipOne();
      while (i_ < end_ && !(up(i_) == "NOT" || up(i_) == "NULL" || up(i_) == "PRIMARY" || up(i_) == "UNIQUE" ||
                            up(i_) == "REFERENCES" || up(i_) == "CONSTRAINT" || up(i_) == "CHECK" ||
                            up(i_) == "COLLATE" || up(i_) == "AUTO_INCREMENT" || up(i_) == "GENERATED" ||
                            up(i_) == "COMMENT" || up(i_) == "ON" || up(i_) == "ENABLE"))
        skipOne();
      c.defaultValue = source(from, i_);
    } else if (word("PRIMARY")) {
      word("KEY");
      c.pk = true;
      c.nullable = false;
    } else if (word("UNIQUE")) {
      word("KEY");
      table.indexes.push_back({constraintName.empty() ? indexName(table, {c.name}, true) : constraintName, "constraint", {c.name}});
    } else if (word("REFERENCES")) {
      references(table.name, constraintName, {c.name});
    } else if (word("CONSTRAINT")) {
      if (auto n = name()) constraintName = *n;
      continue;
    } else if (word("AUTO_INCREMENT") || word("IDENTITY")) {
      c.identity = true;
      if (punct(i_, '(')) skipOne();
    } else if (word("GENERATED")) {
      // GENERATED {ALWAYS | BY DEFAULT [ON NULL]} AS IDENTITY [(…)], or AS (expression): computed.
      while (i_ < end_ && up(i_) != "AS") ++i_;
      word("AS");
      if (word("IDENTITY")) {
        c.identity = true;
        // Oracle writes the identity's sequence options without brackets; the column counts from
        // the database's own start either way.
        static const std::set<std::string> options = {
            "START", "WITH", "INCREMENT", "BY", "MINVALUE", "MAXVALUE", "NOMINVALUE", "NOMAXVALUE", "CACHE",
            "NOCACHE", "ORDER", "NOORDER", "CYCLE", "NOCYCLE", "KEEP", "NOKEEP", "SCALE", "NOSCALE", "EXTEND",
            "NOEXTEND", "LIMIT", "VALUE"};
        while (i_ < end_ && (options.count(up(i_)) || (*t_)[i_].kind == Tok::Number || punct(i_, '-'))) ++i_;
      } else {
        if (punct(i_, '(')) skipOne();
        while (up(i_) == "STORED" || up(i_) == "VIRTUAL" || up(i_) == "PERSISTENT") ++i_;
        drop(where, from, i_);
        continue;
      }
      if (punct(i_, '(')) skipOne();
    } else if (word("COMMENT")) {
      if (i_ < end_ && (*t_)[i_].kind == Tok::String) c.doc = stringValue(s_, (*t_)[i_++], dialect_);
    } else if (word("COLLATE")) {
      c.collation = settingAt(i_);
      if (i_ < end_) ++i_;
    } else if (word("CHARSET") || (up(i_) == "CHARACTER" && up(i_ + 1) == "SET")) {
      if (up(from) == "CHARACTER") i_ += 2;
      c.charset = settingAt(i_);
      if (i_ < end_) ++i_;
    } else if (up(i_) == "CHECK") {
      check(table, constraintName);
    } else if (word("ON")) {
      // MySQL's ON UPDATE CURRENT_TIMESTAMP[(…)], NOW([…]).
      const bool update = word("UPDATE");
      const std::size_t value = i_;
      if (update && i_ < end_) ++i_;
      if (punct(i_, '(')) skipOne();
      const std::string now = upperWord(s_, (*t_)[std::min(value, end_ - 1)]);
      if (update && (now == "CURRENT_TIMESTAMP" || now == "NOW" || now == "LOCALTIMESTAMP")) c.onUpdate = source(value, i_);
      else drop(where, from, i_);
    } else if (up(i_) == "ENABLE" || up(i_) == "VISIBLE" || up(i_) == "SIGNED") {
      ++i_; // what the database does anyway
    } else {
      skipOne();
      drop(where, from, i_);
    }
    constraintName.clear();
  }
}

// ---- ALTER, COMMENT, CREATE INDEX ----

Outcome Recogniser::alter() {
  i_ = 1;
  if (word("SEQUENCE")) {
    const auto parts = qualified();
    if (parts.empty()) return Outcome::Skipped;
    if (word("OWNED") && word("BY")) {
      const auto owner = qualified();
      const auto it = schema_.sequences.find(parts.back());
      if (owner.size() >= 2 && it != schema_.sequences.end()) {
        it->second = {owner[owner.size() - 2], owner.back()};
        return Outcome::Read;
      }
      return owner.size() >= 2 ? Outcome::Skipped : Outcome::Noise;
    }
    return Outcome::Noise;
  }
  if (!word("TABLE")) {
    for (std::size_t i = 0; i + 1 < end_; ++i)
      if (up(i) == "OWNER" && up(i + 1) == "TO") return Outcome::Noise;
    return Outcome::Skipped;
  }
  while (word("ONLY") || word("IF") || word("EXISTS"))
    ;
  const auto parts = qualified();
  if (parts.empty()) return Outcome::Skipped;
  Table* table = schema_.table(parts.back());
  bool read = false, noise = false;
  while (i_ < end_) {
    std::size_t to = i_;
    for (int depth = 0; to < end_; ++to) {
      if (punct(to, '(')) ++depth;
      else if (punct(to, ')')) --depth;
      else if (depth == 0 && punct(to, ',')) break;
    }
    const std::size_t saved = end_;
    end_ = to;
    const Outcome o = table ? alterAction(*table) : Outcome::Skipped;
    if (!table && (up(i_) == "OWNER" || up(i_ + 1) == "KEYS")) noise = true;
    read = read || o == Outcome::Read;
    noise = noise || o == Outcome::Noise;
    end_ = saved;
    i_ = to + 1;
  }
  if (read) return Outcome::Read;
  return noise ? Outcome::Noise : Outcome::Skipped;
}

Outcome Recogniser::alterAction(Table& table) {
  if (word("ADD")) {
    const std::string w = up(i_);
    if (w == "CONSTRAINT" || w == "PRIMARY" || w == "UNIQUE" || w == "FOREIGN" || w == "CHECK" || w == "KEY" ||
        w == "INDEX" || w == "FULLTEXT" || w == "SPATIAL") {
      constraint(table);
      return Outcome::Read;
    }
    word("COLUMN");
    if (word("IF")) word("NOT"), word("EXISTS");
    if (punct(i_, '(')) return Outcome::Skipped;
    if (!isName(i_)) return Outcome::Skipped;
    columnDefinition(table, false);
    return Outcome::Read;
  }
  if (word("MODIFY") || word("CHANGE")) {
    word("COLUMN");
    if (punct(i_, '(')) {
      // Oracle: MODIFY ("X" NOT NULL ENABLE)
      ++i_;
      if (!isName(i_)) return Outcome::Skipped;
      Column* c = table.column(nameAt(i_++));
      if (!c) return Outcome::Skipped;
      if (up(i_) == "CONSTRAINT") i_ += 2;
      if (up(i_) == "NOT" && up(i_ + 1) == "NULL") c->nullable = false;
      return Outcome::Read;
    }
    if (!isName(i_)) return Outcome::Skipped;
    columnDefinition(table, true);
    return Outcome::Read;
  }
  if (word("ALTER")) {
    word("COLUMN");
    if (!isName(i_)) return Outcome::Skipped;
    Column* c = table.column(nameAt(i_++));
    if (!c) return Outcome::Skipped;
    if (word("ADD") && word("GENERATED")) {
      c->identity = true; // … AS IDENTITY (SEQUENCE NAME …)
      return Outcome::Read;
    }
    if (word("SET")) {
      if (word("DEFAULT")) {
        c->defaultValue = source(i_, end_);
        return Outcome::Read;
      }
      if (word("NOT") && word("NULL")) {
        c->nullable = false;
        return Outcome::Read;
      }
    }
    return Outcome::Skipped;
  }
  if (up(i_) == "OWNER" || up(i_ + 1) == "KEYS" || up(i_) == "REPLICA" || up(i_) == "CLUSTER") return Outcome::Noise;
  return Outcome::Skipped;
}

Outcome Recogniser::comment() {
  i_ = 1;
  if (!word("ON")) return Outcome::Skipped;
  const bool onTable = word("TABLE");
  const bool onColumn = !onTable && word("COLUMN");
  if (!onTable && !onColumn) return Outcome::Skipped;
  const auto parts = qualified();
  if (!word("IS") || i_ >= end_) return Outcome::Skipped;
  const std::string doc = (*t_)[i_].kind == Tok::String ? stringValue(s_, (*t_)[i_], dialect_) : std::string();
  if (onTable) {
    Table* t = parts.empty() ? nullptr : schema_.table(parts.back());
    if (!t) return Outcome::Skipped;
    t->doc = doc;
    return Outcome::Read;
  }
  Table* t = parts.size() < 2 ? nullptr : schema_.table(parts[parts.size() - 2]);
  Column* c = t ? t->column(parts.back()) : nullptr;
  if (!c) return Outcome::Skipped;
  c->doc = doc;
  return Outcome::Read;
}

// Oracle before identity columns: a sequence and a trigger BEFORE INSERT ON t that sets
// :NEW.col := seq.NEXTVAL (or SELECT seq.NEXTVAL INTO :NEW.col). The column counts by itself, as
// the database made it do; any other trigger is skipped.
Outcome Recogniser::trigger() {
  Table* table = nullptr;
  for (std::size_t i = i_; i + 1 < end_ && !table; ++i)
    if (up(i) == "INSERT" && up(i + 1) == "ON") {
      i_ = i + 2;
      const auto parts = qualified();
      table = parts.empty() ? nullptr : schema_.table(parts.back());
    }
  if (!table) return Outcome::Skipped;
  std::string column, sequence;
  for (std::size_t i = i_; i + 3 < end_; ++i) {
    if (punct(i, ':') && up(i + 1) == "NEW" && punct(i + 2, '.') && isName(i + 3)) column = nameAt(i + 3);
    if (punct(i, '.') && up(i + 1) == "NEXTVAL" && isName(i - 1)) sequence = nameAt(i - 1);
  }
  Column* c = column.empty() || sequence.empty() ? nullptr : table->column(column);
  const auto seq = schema_.sequences.find(sequence);
  if (!c || seq == schema_.sequences.end()) return Outcome::Skipped;
  c->identity = true;
  seq->second.counted = true;
  return Outcome::Read;
}

Outcome Recogniser::createIndex(bool unique) {
  while (word("CONCURRENTLY") || word("IF") || word("NOT") || word("EXISTS"))
    ;
  std::string name;
  if (up(i_) != "ON") {
    const auto parts = qualified();
    if (parts.empty()) return Outcome::Skipped;
    name = parts.back();
  }
  while (i_ < end_ && up(i_) != "ON") ++i_; // MySQL: USING BTREE before ON
  if (!word("ON")) return Outcome::Skipped;
  word("ONLY");
  const auto parts = qualified();
  Table* table = parts.empty() ? nullptr : schema_.table(parts.back());
  if (!table) return Outcome::Skipped;
  bool other = false; // a method other than the B-tree every database has
  for (; i_ < end_ && !punct(i_, '('); ++i_)
    if (up(i_) != "USING" && up(i_) != "BTREE") other = true;
  const std::string where = table->name + (name.empty() ? "" : " " + name);
  const auto cols = nameList();
  if (!cols || cols->empty()) { // an index on expressions
    drop(where, 0, end_);
    return Outcome::Skipped;
  }
  table->indexes.push_back({name, unique ? "unique" : "index", *cols});
  // Kept as an index over its columns: the order, operator class, method, INCLUDE and a partial
  // index's WHERE have no place in the model.
  if (other || listExtras_ || meaningfulTail()) drop(where, 0, end_);
  return Outcome::Read;
}

} // namespace kestrova::ddl
