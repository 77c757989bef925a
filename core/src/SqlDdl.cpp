// CREATE and DROP statements: sequences, tables with their primary keys, comments, indexes,
// foreign keys and views.
#include "SqlWriter.h"

#include "DataTypes.h"
#include "Words.h"

#include <algorithm>
#include <map>

namespace kestrova {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): a Korean name of two
// syllables is 6 bytes but counts 2, so padding follows characters and not bytes.
size_t chars(const std::string& s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string padded(const std::string& s, size_t width) {
  const size_t n = chars(s);
  return n >= width ? s : s + std::string(width - n, ' ');
}

bool characterType(int code) {
  switch (code) {
  case 14: case 15: case 16: case 25: case 26: case 27: case 31: case 32:
    return true;
  default:
    return false;
  }
}

// With quoteDefaults on, a character column's bare abc becomes a literal, while a value that
// already starts with a quote, or the word NULL in any case, stays as it is. The value must not be
// empty there, as its first character is read.
std::string defaultText(int type, const std::string& value, const SqlWriter& w) {
  if (w.options().quoteDefaults && characterType(type) && value.front() != '\'') {
    std::string upper = value;
    for (char& ch : upper)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (upper != "NULL") return w.literal(value);
  }
  return value;
}

// `name`: the column's name as written.
std::string columnDefinition(const PlannedColumn& c, const std::string& name, const SqlWriter& w, size_t nameWidth,
                             size_t typeWidth) {
  const SqlDialect& d = w.dialect();
  const bool formatted = w.options().formatted;
  std::string type = w.kw(c.typeText) + c.typeValues;
  // Names of the database's own, always quoted so that they reach it as written ("C" stays C).
  if (c.binary) type += " " + w.kw("BINARY");
  if (!c.charset.empty()) type += " " + w.kw("CHARACTER SET") + " " + sqlName(d, c.charset, true);
  if (!c.collation.empty()) type += " " + w.kw("COLLATE") + " " + sqlName(d, c.collation, true);
  std::string out = formatted ? padded(name, nameWidth) : name;
  out += ' ';
  // What follows the type is collected first, because the type is padded only when something
  // stands after it.
  std::string tail;
  if (c.defaultValue) {
    tail += ' ';
    tail += w.kw("DEFAULT");
    tail += ' ';
    tail += defaultText(c.type.code, *c.defaultValue, w);
  }
  if (c.updateTime) {
    tail += ' ';
    tail += w.kw("ON UPDATE CURRENT_TIMESTAMP");
  }
  if (!c.nullable) {
    tail += ' ';
    tail += w.kw("NOT NULL");
  } else if (d.explicitNull.count(c.type.code)) {
    // Only types the dialect lists in explicitNull get a written NULL; for others a nullable
    // column says nothing.
    tail += ' ';
    tail += w.kw("NULL");
  }
  if (d.inlineComments && w.options().comments && !c.model->doc.empty()) {
    tail += ' ';
    tail += w.kw("COMMENT");
    tail += ' ';
    tail += w.literal(c.model->doc);
  }
  // typeWidth covers typeText alone, so a type with values, a character set or a collation may be
  // wider; padded() then leaves it whole and the tail follows after its own blank.
  out += tail.empty() || !formatted ? type : padded(type, typeWidth);
  out += tail;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// prefixes runs parallel to columns: 20 adds "(20)" after the name, and 0 takes the whole column.
std::string indexColumns(const PlannedIndex& index, const SqlWriter& w) {
  std::string out;
  for (size_t i = 0; i < index.columns.size(); ++i) {
    if (!out.empty()) out += ", ";
    out += w.name(index.columns[i]);
    if (index.prefixes[i]) out += "(" + std::to_string(index.prefixes[i]) + ")";
  }
  return out;
}

std::string checkText(const std::vector<CheckPiece>& pieces, const SqlWriter& w) {
  std::string out;
  for (const CheckPiece& p : pieces) out += p.column ? w.name(p.text) : p.text;
  return out;
}

std::string createTable(const PlannedTable& t, const SqlWriter& w) {
  const bool formatted = w.options().formatted;
  const SqlDialect& d = w.dialect();
  size_t nameWidth = 0, typeWidth = 0;
  std::vector<std::string> names;
  names.reserve(t.columns.size());
  for (const PlannedColumn& c : t.columns) {
    names.push_back(w.name(c.name));
    nameWidth = std::max(nameWidth, chars(names.back()));
    typeWidth = std::max(typeWidth, chars(c.typeText));
  }
  std::vector<std::string> parts;
  parts.reserve(t.columns.size() + 1);
  for (size_t i = 0; i < t.columns.size(); ++i) parts.push_back(columnDefinition(t.columns[i], names[i], w, nameWidth, typeWidth));
  if (!t.keyColumns.empty())
    parts.push_back(w.kw("CONSTRAINT") + " " + w.name(t.keyName) + " " + w.kw("PRIMARY KEY") + " (" +
                    w.names(t.keyColumns) + ")");
  for (const PlannedCheck& check : t.checks)
    parts.push_back((check.name.empty() ? "" : w.kw("CONSTRAINT") + " " + w.name(check.name) + " ") + w.kw("CHECK") + " (" +
                    checkText(check.pieces, w) + ")");
  // An index the table cannot be created without stands inside its definition.
  for (const PlannedIndex& index : t.indexes)
    if (index.kind == "counting") parts.push_back(w.kw("INDEX") + " " + w.name(index.name) + " (" + indexColumns(index, w) + ")");
  std::string out = w.kw("CREATE TABLE");
  out += ' ';
  out += w.name(t.name);
  out += " (";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (formatted) {
      out += "\n    ";
      out += parts[i];
      if (i + 1 < parts.size()) out += ',';
    } else {
      if (i) out += ", ";
      out += parts[i];
    }
  }
  out += formatted ? "\n)" : ")";
  // Appended with no blank in between, so tableOptions has to bring its own leading one.
  out += d.tableOptions;
  if (!t.charset.empty()) out += " " + w.kw("DEFAULT CHARSET") + "=" + sqlName(d, t.charset, true);
  if (!t.collation.empty()) out += " " + w.kw("COLLATE") + "=" + sqlName(d, t.collation, true);
  if (d.inlineComments && w.options().comments && !t.model->doc.empty())
    out += " " + w.kw("COMMENT") + "=" + w.literal(t.model->doc);
  // The CREATE TABLE ends here; the ALTER TABLE lines below are statements of their own and need
  // the table to exist.
  out += w.end();
  // A counting column the model lets be null: the type made it NOT NULL.
  for (const PlannedColumn& c : t.columns)
    if (c.counting && c.nullable)
      out += w.kw("ALTER TABLE") + " " + w.name(t.name) + " " + w.kw("ALTER COLUMN") + " " + w.name(c.name) + " " +
             w.kw("DROP NOT NULL") + w.end();
  return out;
}

// Dialects with inline comments have them already from createTable and columnDefinition, so
// nothing is added for those.
std::string commentsOn(const PlannedTable& t, const SqlWriter& w) {
  if (w.dialect().inlineComments || !w.options().comments) return {};
  std::string out;
  if (!t.model->doc.empty())
    out += w.kw("COMMENT ON TABLE") + " " + w.name(t.name) + " " + w.kw("IS") + " " + w.literal(t.model->doc) + w.end();
  for (const PlannedColumn& c : t.columns)
    if (!c.model->doc.empty())
      out += w.kw("COMMENT ON COLUMN") + " " + w.name(t.name) + "." + w.name(c.name) + " " + w.kw("IS") + " " +
             w.literal(c.model->doc) + w.end();
  return out;
}

std::string indexes(const PlannedTable& t, const SqlWriter& w) {
  std::string out;
  for (const PlannedIndex& index : t.indexes) {
    const std::string name = w.name(index.name);
    // createTable has already put these inside the table; writing them again would ask for a
    // second index of the same name.
    if (index.kind == "counting") continue;
    // A "constraint" becomes a named UNIQUE constraint on the table, while the kind "unique" makes
    // only a unique index.
    if (index.kind == "constraint") {
      out += w.kw("ALTER TABLE") + " " + w.name(t.name) + " " + w.kw("ADD CONSTRAINT") + " " + name + " " +
             w.kw("UNIQUE") + " (" + indexColumns(index, w) + ")" + w.end();
    } else {
      out += w.kw(index.kind == "unique" ? "CREATE UNIQUE INDEX" : "CREATE INDEX") + " " + name + " " + w.kw("ON") +
             " " + w.name(t.name) + " (" + indexColumns(index, w) + ")" + w.end();
    }
  }
  return out;
}

// Each key is its own ALTER TABLE, written after the tables are created, so tables may reference
// each other in any order, even in a circle.
std::string foreignKeys(const SqlPlan& plan, const SqlWriter& w) {
  std::string out;
  const bool formatted = w.options().formatted;
  for (const PlannedForeignKey& fk : plan.foreignKeys) {
    std::string s = plan.comments(fk.model->child, fk.model->id) + w.kw("ALTER TABLE") + " " + w.name(fk.child) +
                    (formatted ? "\n    " : " ") + w.kw("ADD CONSTRAINT") + " " + w.name(fk.name) + " " +
                    w.kw("FOREIGN KEY") + " (" + w.names(fk.childColumns) + ")" + (formatted ? "\n    " : " ") +
                    w.kw("REFERENCES") + " " + w.name(fk.parent) + " (" + w.names(fk.parentColumns) + ")";
    if (!fk.onDelete.empty()) s += " " + w.kw("ON DELETE " + fk.onDelete);
    if (!fk.onUpdate.empty()) s += " " + w.kw("ON UPDATE " + fk.onUpdate);
    out += s + w.end();
  }
  return out;
}

// The view's own text without the statement end it may carry.
std::string viewQuery(const std::string& query) {
  // w.end() adds the statement end again, so one left here would double it. "SELECT 1 ;" gives
  // "SELECT 1", and text of blanks and semicolons alone gives an empty string, which both callers
  // take as no view.
  std::string q = query;
  while (!q.empty() && (q.back() == ';' || q.back() == ' ' || q.back() == '\n' || q.back() == '\r' || q.back() == '\t'))
    q.pop_back();
  const size_t start = q.find_first_not_of(" \t\r\n");
  return start == std::string::npos ? std::string() : q.substr(start);
}

std::string sequence(const std::string& name, const SqlSequence& s, const SqlWriter& w) {
  std::string out = w.kw("CREATE SEQUENCE") + " " + w.name(name);
  // These test whether a value is given, not what it is, so a start of 0 is still written.
  if (s.start) out += " " + w.kw("START WITH") + " " + std::to_string(*s.start);
  if (s.increment) out += " " + w.kw("INCREMENT BY") + " " + std::to_string(*s.increment);
  if (s.minValue) out += " " + w.kw("MINVALUE") + " " + std::to_string(*s.minValue);
  if (s.maxValue) out += " " + w.kw("MAXVALUE") + " " + std::to_string(*s.maxValue);
  if (s.cache) out += " " + w.kw("CACHE") + " " + std::to_string(*s.cache);
  // For cycle and order, 0 means not stated and writes nothing, 1 turns the option on, and any
  // other value writes the negative form, which for cycle is spelled by the dialect.
  if (s.cycle) out += " " + w.kw(s.cycle == 1 ? "CYCLE" : w.dialect().noCycle);
  if (s.order && w.dialect().sequenceOrder) out += " " + w.kw(s.order == 1 ? "ORDER" : "NOORDER");
  return out + w.end();
}

// Tables that others reference come after them, so that each drop finds nothing pointing at it.
std::vector<const SqlTable*> childrenFirst(const SqlSchema& schema) {
  // Counts, for each table, the foreign keys from tables not yet released that point at it. A key
  // to the table itself would hold it back for ever, and a parent outside the schema is not
  // dropped here, so neither is counted.
  std::map<std::string, int> referencedBy;
  for (const SqlForeignKey& fk : schema.foreignKeys)
    if (fk.parent != fk.child && schema.table(fk.parent)) ++referencedBy[fk.parent];
  std::vector<const SqlTable*> out, pending;
  for (const SqlTable& t : schema.tables) pending.push_back(&t);
  while (!pending.empty()) {
    // Say item references order, order references customer, and the list runs customer, order,
    // item. The first pass releases item, which takes order to 0; the second releases order, the
    // third customer. A pair joined by two keys is counted twice and released twice.
    std::vector<const SqlTable*> next;
    bool progressed = false;
    for (const SqlTable* t : pending) {
      if (referencedBy[t->id] > 0) {
        next.push_back(t);
        continue;
      }
      out.push_back(t);
      progressed = true;
      for (const SqlForeignKey& fk : schema.foreignKeys)
        if (fk.child == t->id && fk.parent != fk.child && schema.table(fk.parent)) --referencedBy[fk.parent];
    }
    // Every pending table is in next here, so front() exists. Releasing it takes its keys off its
    // parents' counts, so each pass shortens the list and the loop ends.
    if (!progressed) { // a cycle: the cascade clause (or the database) has to cope
      out.push_back(next.front());
      for (const SqlForeignKey& fk : schema.foreignKeys)
        if (fk.child == next.front()->id && fk.parent != fk.child && schema.table(fk.parent)) --referencedBy[fk.parent];
      next.erase(next.begin());
    }
    pending.swap(next);
  }
  return out;
}

} // namespace

// The order lets the script run from top to bottom: sequences before the tables whose columns may
// use them, foreign keys once the tables stand, views last. plan.sequences and plan.views match
// the schema's lists by index.
std::string createStatements(const SqlSchema& schema, const SqlPlan& plan, const SqlWriter& w) {
  const bool formatted = w.options().formatted;
  const std::string gap = formatted ? "\n" : "";
  std::string out = plan.comments(""); // views' and sequences' names
  if (w.dialect().sequences)
    for (size_t i = 0; i < schema.sequences.size(); ++i) out += sequence(plan.sequences[i], schema.sequences[i], w);
  if (!out.empty()) out += gap;
  for (const PlannedTable& t : plan.tables) {
    out += plan.comments(t.model->id);
    if (!t.omitted) {
      out += createTable(t, w);
      out += commentsOn(t, w);
      out += indexes(t, w);
    }
    out += gap;
  }
  if (w.options().withConstraint) {
    const std::string fks = foreignKeys(plan, w);
    if (!fks.empty()) out += fks + gap;
  } else if (!plan.foreignKeys.empty()) {
    // Said in the text itself, so that nobody runs it taking the relationships to be there.
    out += SqlWriter::commentLine(L("외래 키 {0}개는 넣지 않았습니다 — 「제약 포함」을 켜면 ALTER TABLE … ADD CONSTRAINT 로 씁니다",
                                    {std::to_string(plan.foreignKeys.size())})) + gap;
  }
  for (size_t i = 0; i < schema.views.size(); ++i) {
    const std::string query = viewQuery(schema.views[i].query);
    // dropStatements skips by the same test, so it names no view that was left out here.
    if (query.empty()) continue;
    out += w.kw("CREATE VIEW") + " " + w.name(plan.views[i]) + " " + w.kw("AS") + (formatted ? "\n" : " ") + query +
           w.end() + gap;
  }
  while (formatted && out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
  return out;
}

std::string dropStatements(const SqlSchema& schema, const SqlPlan& plan, const SqlWriter& w) {
  const SqlDialect& d = w.dialect();
  const std::string ifExists = d.dropIfExists ? " " + w.kw("IF EXISTS") : "";
  std::string out;
  // Last to first, so that a view built on an earlier one goes before it; the views go before the
  // tables they read.
  for (size_t i = schema.views.size(); i-- > 0;)
    if (!viewQuery(schema.views[i].query).empty()) out += w.kw("DROP VIEW") + ifExists + " " + w.name(plan.views[i]) + w.end();
  for (const SqlTable* t : childrenFirst(schema)) {
    // childrenFirst answers pointers into schema.tables, so the difference is the table's index,
    // and plan.tables must keep the same order and length.
    const PlannedTable& planned = plan.tables[static_cast<size_t>(t - schema.tables.data())];
    if (!planned.omitted) out += w.kw("DROP TABLE") + ifExists + " " + w.name(planned.name) + w.kw(d.dropCascade) + w.end();
  }
  // Sequences go last, when no dropped table's default can still draw on them.
  if (d.sequences)
    for (size_t i = 0; i < schema.sequences.size(); ++i)
      out += w.kw("DROP SEQUENCE") + ifExists + " " + w.name(plan.sequences[i]) + w.end();
  return out;
}

} // namespace kestrova
