// CREATE and DROP statements: sequences, tables with their primary keys, comments, indexes,
// foreign keys and views.
#include "SqlWriter.h"

#include "DataTypes.h"

#include <algorithm>
#include <map>

namespace kestrova {
namespace {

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

std::string defaultText(const SqlColumn& c, const SqlWriter& w) {
  const std::string& value = *c.defaultValue;
  if (w.options().quoteDefaults && characterType(c.type) && value.front() != '\'') {
    std::string upper = value;
    for (char& ch : upper)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (upper != "NULL") return w.literal(value);
  }
  return value;
}

std::string columnDefinition(const SqlTable& t, const SqlColumn& c, const SqlWriter& w, size_t nameWidth,
                             size_t typeWidth) {
  const SqlDialect& d = w.dialect();
  const bool formatted = w.options().formatted;
  const std::string name = w.name(c.name);
  const std::string type = w.kw(columnTypeText(d, c.type, c.length, c.scale, c.pk && t.keyColumns().size() == 1));
  std::string out = formatted ? padded(name, nameWidth) + " " : name + " ";
  std::string tail;
  if (c.defaultValue) tail += " " + w.kw("DEFAULT") + " " + defaultText(c, w);
  if (!c.nullable) tail += " " + w.kw("NOT NULL");
  if (d.inlineComments && w.options().comments && !c.doc.empty()) tail += " " + w.kw("COMMENT") + " " + w.literal(c.doc);
  out += tail.empty() || !formatted ? type : padded(type, typeWidth);
  out += tail;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string createTable(const SqlTable& t, SqlWriter& w) {
  const bool formatted = w.options().formatted;
  const SqlDialect& d = w.dialect();
  size_t nameWidth = 0, typeWidth = 0;
  const bool singleKey = t.keyColumns().size() == 1;
  for (const SqlColumn& c : t.columns) {
    nameWidth = std::max(nameWidth, chars(w.name(c.name)));
    typeWidth = std::max(typeWidth, chars(columnTypeText(d, c.type, c.length, c.scale, c.pk && singleKey)));
  }
  std::vector<std::string> parts;
  for (const SqlColumn& c : t.columns) parts.push_back(columnDefinition(t, c, w, nameWidth, typeWidth));
  const auto keys = t.keyColumns();
  if (!keys.empty()) {
    std::vector<std::string> keyNames;
    for (const SqlColumn* k : keys) keyNames.push_back(k->name);
    parts.push_back(w.kw("CONSTRAINT") + " " + w.name(w.madeName("pk_" + t.name)) + " " + w.kw("PRIMARY KEY") + " (" +
                    w.names(keyNames) + ")");
  }
  std::string out = w.kw("CREATE TABLE") + " " + w.name(t.name) + " (";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (formatted) out += "\n    " + parts[i] + (i + 1 < parts.size() ? "," : "");
    else out += (i ? ", " : "") + parts[i];
  }
  out += formatted ? "\n)" : ")";
  out += d.tableOptions;
  if (d.inlineComments && w.options().comments && !t.doc.empty())
    out += " " + w.kw("COMMENT") + "=" + w.literal(t.doc);
  return out + w.end();
}

std::string commentsOn(const SqlTable& t, const SqlWriter& w) {
  if (w.dialect().inlineComments || !w.options().comments) return {};
  std::string out;
  if (!t.doc.empty())
    out += w.kw("COMMENT ON TABLE") + " " + w.name(t.name) + " " + w.kw("IS") + " " + w.literal(t.doc) + w.end();
  for (const SqlColumn& c : t.columns)
    if (!c.doc.empty())
      out += w.kw("COMMENT ON COLUMN") + " " + w.name(t.name) + "." + w.name(c.name) + " " + w.kw("IS") + " " +
             w.literal(c.doc) + w.end();
  return out;
}

std::string indexColumns(const SqlTable& t, const SqlIndex& index, const SqlWriter& w) {
  std::string out;
  for (const std::string& col : index.columns) {
    if (!out.empty()) out += ", ";
    out += w.name(col);
    for (const SqlColumn& c : t.columns)
      if (c.name == col && needsIndexPrefix(w.dialect(), c.type)) {
        out += "(" + std::to_string(w.dialect().textIndexPrefix) + ")";
        break;
      }
  }
  return out;
}

std::string indexes(const SqlTable& t, SqlWriter& w) {
  std::string out;
  for (const SqlIndex& index : t.indexes) {
    const bool blank = index.name.find_first_not_of(" \t\r\n") == std::string::npos;
    const std::string prefix = index.kind == "index" ? "ix_" : "uq_";
    const std::string name = w.name(w.madeName(blank ? prefix + t.name + "_" + index.columns.front() : index.name));
    if (index.kind == "constraint") {
      out += w.kw("ALTER TABLE") + " " + w.name(t.name) + " " + w.kw("ADD CONSTRAINT") + " " + name + " " +
             w.kw("UNIQUE") + " (" + indexColumns(t, index, w) + ")" + w.end();
    } else {
      out += w.kw(index.kind == "unique" ? "CREATE UNIQUE INDEX" : "CREATE INDEX") + " " + name + " " + w.kw("ON") +
             " " + w.name(t.name) + " (" + indexColumns(t, index, w) + ")" + w.end();
    }
  }
  return out;
}

std::string lowerKey(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string foreignKeys(const SqlSchema& schema, SqlWriter& w) {
  const SqlDialect& d = w.dialect();
  // Relationships are often named after the referenced table alone; a name several of them share
  // gets the child table's name in front.
  std::map<std::string, int> uses;
  for (const SqlForeignKey& fk : schema.foreignKeys) ++uses[lowerKey(fk.name)];
  std::string out;
  const bool formatted = w.options().formatted;
  for (const SqlForeignKey& fk : schema.foreignKeys) {
    const bool blank = fk.name.find_first_not_of(" \t\r\n") == std::string::npos;
    std::string base = blank ? "fk_" + fk.childName + "_" + fk.parentName : fk.name;
    if (!blank && uses[lowerKey(fk.name)] > 1) base = fk.childName + "_" + fk.name;
    std::string s = w.kw("ALTER TABLE") + " " + w.name(fk.childName) + (formatted ? "\n    " : " ") +
                    w.kw("ADD CONSTRAINT") + " " + w.name(w.madeName(base)) + " " + w.kw("FOREIGN KEY") + " (" +
                    w.names(fk.childColumns) + ")" + (formatted ? "\n    " : " ") + w.kw("REFERENCES") + " " +
                    w.name(fk.parentName) + " (" + w.names(fk.parentColumns) + ")";
    if (!fk.onDelete.empty() && d.onDelete.count(fk.onDelete)) s += " " + w.kw("ON DELETE " + fk.onDelete);
    if (!fk.onUpdate.empty() && d.onUpdate.count(fk.onUpdate)) s += " " + w.kw("ON UPDATE " + fk.onUpdate);
    out += s + w.end();
  }
  return out;
}

// The view's own text without the statement end it may carry.
std::string viewQuery(const std::string& query) {
  std::string q = query;
  while (!q.empty() && (q.back() == ';' || q.back() == ' ' || q.back() == '\n' || q.back() == '\r' || q.back() == '\t'))
    q.pop_back();
  const size_t start = q.find_first_not_of(" \t\r\n");
  return start == std::string::npos ? std::string() : q.substr(start);
}

std::string sequence(const SqlSequence& s, const SqlWriter& w) {
  std::string out = w.kw("CREATE SEQUENCE") + " " + w.name(s.name);
  if (s.start) out += " " + w.kw("START WITH") + " " + std::to_string(*s.start);
  if (s.increment) out += " " + w.kw("INCREMENT BY") + " " + std::to_string(*s.increment);
  return out + w.end();
}

void reserveSchemaNames(const SqlSchema& schema, SqlWriter& w) {
  for (const SqlTable& t : schema.tables) w.reserve(t.name);
  for (const SqlView& v : schema.views) w.reserve(v.name);
  for (const SqlSequence& s : schema.sequences) w.reserve(s.name);
}

// Tables that others reference come after them, so that each drop finds nothing pointing at it.
std::vector<const SqlTable*> childrenFirst(const SqlSchema& schema) {
  std::map<std::string, int> referencedBy;
  for (const SqlForeignKey& fk : schema.foreignKeys)
    if (fk.parent != fk.child && schema.table(fk.parent)) ++referencedBy[fk.parent];
  std::vector<const SqlTable*> out, pending;
  for (const SqlTable& t : schema.tables) pending.push_back(&t);
  while (!pending.empty()) {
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

std::string createStatements(const SqlSchema& schema, SqlWriter& w) {
  reserveSchemaNames(schema, w);
  const bool formatted = w.options().formatted;
  const std::string gap = formatted ? "\n" : "";
  std::string out;
  if (w.dialect().sequences)
    for (const SqlSequence& s : schema.sequences) out += sequence(s, w);
  if (!out.empty()) out += gap;
  for (const SqlTable& t : schema.tables) {
    std::string block = createTable(t, w) + commentsOn(t, w) + indexes(t, w);
    out += block + gap;
  }
  if (w.options().withConstraint) {
    const std::string fks = foreignKeys(schema, w);
    if (!fks.empty()) out += fks + gap;
  }
  for (const SqlView& v : schema.views) {
    const std::string query = viewQuery(v.query);
    if (query.empty()) continue;
    out += w.kw("CREATE VIEW") + " " + w.name(v.name) + " " + w.kw("AS") + (formatted ? "\n" : " ") + query + w.end() + gap;
  }
  while (formatted && out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
  return out;
}

std::string dropStatements(const SqlSchema& schema, SqlWriter& w) {
  const SqlDialect& d = w.dialect();
  const std::string ifExists = d.dropIfExists ? " " + w.kw("IF EXISTS") : "";
  std::string out;
  for (auto v = schema.views.rbegin(); v != schema.views.rend(); ++v)
    if (!viewQuery(v->query).empty()) out += w.kw("DROP VIEW") + ifExists + " " + w.name(v->name) + w.end();
  for (const SqlTable* t : childrenFirst(schema))
    out += w.kw("DROP TABLE") + ifExists + " " + w.name(t->name) + w.kw(d.dropCascade) + w.end();
  if (d.sequences)
    for (const SqlSequence& s : schema.sequences) out += w.kw("DROP SEQUENCE") + ifExists + " " + w.name(s.name) + w.end();
  return out;
}

} // namespace kestrova
