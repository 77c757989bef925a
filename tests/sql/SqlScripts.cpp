/*
 * Builds what a test expects of a generated schema and compares it with what a database's
 * catalogue reports. Both sides are reduced to sets of text facts joined by "|", so the two can
 * only agree if names, types, defaults and actions are spelled the same way; the functions for
 * type and default facts settle that spelling. The rest prepares scripts and rows: it cuts a
 * script into statements, replaces binds, picks column values and orders tables for inserting. The
 * functions share no state beyond their arguments.
 */
#include "SqlScripts.h"

#include "Executor.h"
#include "ModelBuilder.h"
#include "Rows.h"
#include "SqlDialect.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrova;

namespace sqltests {

// The import edit needs a diagram to place tables on, so an otherwise empty model with one ER
// diagram is built first. The edit's answer is a set of row changes, and the model holds the
// imported tables only once applyRows has put them in.
Model placedImport(const Json& answer) {
  ModelBuilder b("import");
  const std::string diagram = b.diagram("ERDiagram", "ER", b.model("Data"));
  Model m = b.built();
  const Json change = execute(m, {{"op", "importParsed"}, {"args", {diagram, answer["parsed"]}}, {"ids", "t-1"}});
  applyRows(m, change["rows"]);
  return m;
}

// The result must be spelled as expectedCatalogue spells its length facts: varchar with length 255
// gives "len=255", numeric with precision 8 and no scale gives "dec=8,0". Any other type gives an
// empty text, so a width that a catalogue reports for an integer, say, is not compared.
std::string typeFacts(const std::string& dataType, const std::optional<std::string>& charLength,
                      const std::optional<std::string>& precision, const std::optional<std::string>& scale) {
  std::string type = dataType;
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  if ((type == "character varying" || type == "character" || type == "varchar" || type == "char" ||
       type == "varbinary") && charLength)
    return "len=" + *charLength;
  if ((type == "numeric" || type == "decimal") && precision) return "dec=" + *precision + "," + scale.value_or("0");
  return "";
}

// Brings a default to one spelling for both databases. A quoted text keeps its quotes and loses
// what follows the last one, any other value is cut at its first "::", and the rest is put in
// lower case. So 'New'::text becomes "default='new'" and TRUE becomes "default=1".
std::string defaultFact(const std::optional<std::string>& value) {
  if (!value) return "";
  std::string v = *value;
  if (!v.empty() && v.front() == '\'') v = v.substr(0, v.rfind('\'') + 1); // 'oob'::character varying
  else if (const size_t cast = v.find("::"); cast != std::string::npos) v = v.substr(0, cast);
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
  // An explicit NULL counts as no default. The quoted text 'null' still has its quotes here and
  // stays a default.
  if (v == "null") return "";
  if (v == "true") v = "1";
  if (v == "false") v = "0";
  return "default=" + v;
}

namespace {

// What each catalogue calls the column types of DataTypes.h.
std::string catalogueType(int code, bool mariadb) {
  // Each pair holds PostgreSQL's name first and MariaDB's second. Several codes may share a name,
  // as 2 and 22 do, so the catalogue's type alone does not tell them apart.
  static const std::map<int, std::pair<const char*, const char*>> types = {
      {1, {"bigint", "bigint"}},          {2, {"integer", "int"}},
      {3, {"smallint", "smallint"}},      {4, {"numeric", "decimal"}},
      {5, {"numeric", "decimal"}},        {8, {"boolean", "tinyint"}},
      {9, {"date", "date"}},              {11, {"timestamp without time zone", "datetime"}},
      {12, {"timestamp with time zone", "timestamp"}}, {14, {"character", "char"}},
      {15, {"text", "text"}},             {17, {"bytea", "blob"}},
      {22, {"integer", "int"}},           {23, {"bigint", "bigint"}},
      {24, {"numeric", "decimal"}},       {25, {"character varying", "varchar"}},
      {27, {"character varying", "varchar"}}, {33, {"bytea", "varbinary"}},
  };
  const auto it = types.find(code);
  // An unlisted code gives a text that is no type name, so the comparison of details fails and its
  // message shows the code.
  if (it == types.end()) return "code " + std::to_string(code);
  return mariadb ? it->second.second : it->second.first;
}

} // namespace

// Starts from the model and takes a value from the plan only where the plan has a note of that
// change. A value the plan changed without a note therefore shows up as a difference. Tables,
// columns and views of the plan are matched to the schema's by index, so both must keep the same
// order.
Catalogue expectedCatalogue(const SqlSchema& schema, const SqlPlan& plan, const std::string& engine, bool quoteAll) {
  const bool mariadb = engine == "mariadb";
  const SqlDialect& d = sqlDialect(mariadb ? "mysql" : "postgresql");
  // The action the catalogue reports for a foreign key that names none: RESTRICT on MariaDB, NO
  // ACTION on PostgreSQL.
  const std::string defaultAction = mariadb ? "RESTRICT" : "NO ACTION";
  // All four fields must match. An empty column or foreign key asks for a note about the table
  // itself, so a renamed column does not count as a renamed table.
  auto noted = [&](SqlChange change, const std::string& table, const std::string& column, const std::string& fk) {
    for (const SqlNote& n : plan.notes)
      if (n.change == change && n.table == table && n.column == column && n.foreignKey == fk) return true;
    return false;
  };
  auto stored = [&](const std::string& n) { return storedName(d, n, quoteAll); };
  Catalogue c;
  c.detailed = true;
  // Foreign keys refer to tables by id and to columns by model name, while their facts need the
  // stored names. Both maps are filled for all tables before the foreign keys are read, since a
  // child may come before its parent.
  std::map<std::string, std::string> tableNames;                      // table id → name
  std::map<std::pair<std::string, std::string>, std::string> columnNames; // (table id, model name) → name
  for (size_t i = 0; i < schema.tables.size(); ++i) {
    const SqlTable& t = schema.tables[i];
    const PlannedTable& p = plan.tables[i];
    const std::string table = stored(noted(SqlChange::Name, t.id, "", "") ? p.name : t.name);
    tableNames[t.id] = table;
    c.tables.insert(table);
    int keyPosition = 0;
    for (size_t j = 0; j < t.columns.size(); ++j) {
      const SqlColumn& col = t.columns[j];
      const PlannedColumn& pc = p.columns[j];
      const std::string name = stored(noted(SqlChange::Name, t.id, col.id, "") ? pc.name : col.name);
      columnNames[{t.id, col.name}] = name;
      // Code, length and scale come together from one side; mixing the plan's code with the
      // model's length would describe a type that neither has.
      const ColumnType type = noted(SqlChange::Type, t.id, col.id, "") ? pc.type : ColumnType{col.type, col.length, col.scale};
      const bool nullable = noted(SqlChange::Nullable, t.id, col.id, "") ? pc.nullable : col.nullable;
      const auto defaultValue = noted(SqlChange::Default, t.id, col.id, "") ? pc.defaultValue : col.defaultValue;
      std::string facts;
      const bool character = type.code == 14 || type.code == 25 || type.code == 26 || type.code == 27 || type.code == 33;
      const bool decimal = type.code == 4 || type.code == 5 || type.code == 24;
      // Code 33 is varbinary on MariaDB and bytea on PostgreSQL, and bytea has no length to
      // report.
      if (character && type.length && (type.code != 33 || mariadb)) facts = "len=" + std::to_string(*type.length);
      if (decimal && type.length) facts = "dec=" + std::to_string(*type.length) + "," + std::to_string(type.scale.value_or(0));
      c.columns.insert(table + "|" + name + "|" + std::to_string(j + 1) + "|" + (nullable ? "YES" : "NO") + "|" + facts);
      // A counting column is marked as such instead of showing its default, because the databases
      // number rows by different means and the default texts would not agree.
      c.details.insert(table + "|" + name + "|" + catalogueType(type.code, mariadb) + "|" +
                       (countingType(type.code) ? "counting" : defaultFact(defaultValue)));
      // Counts key columns only, in table order: a key on the first and third columns gets
      // positions 1 and 2.
      if (col.pk) c.primaryKeys.insert(table + "|" + name + "|" + std::to_string(++keyPosition));
    }
  }
  for (const SqlForeignKey& fk : schema.foreignKeys) {
    // The default action stands in when the plan notes a change, when the model names no action
    // and when the dialect does not have the one named.
    auto action = [&](SqlChange change, const std::string& model, const std::set<std::string>& allowed) {
      if (noted(change, fk.child, "", fk.id) || model.empty() || !allowed.count(model)) return defaultAction;
      return model;
    };
    const std::string onUpdate = action(SqlChange::OnUpdate, fk.onUpdate, d.onUpdate);
    const std::string onDelete = action(SqlChange::OnDelete, fk.onDelete, d.onDelete);
    // One fact for each column pair, numbered from 1. The parent columns are read by the child's
    // index, so both lists must be equally long.
    for (size_t i = 0; i < fk.childColumns.size(); ++i)
      c.foreignKeys.insert(tableNames[fk.child] + "|" + columnNames[{fk.child, fk.childColumns[i]}] + "|" +
                           std::to_string(i + 1) + "|" + tableNames[fk.parent] + "|" +
                           columnNames[{fk.parent, fk.parentColumns[i]}] + "|" + onUpdate + "|" + onDelete);
  }
  // Views' (and sequences') notes name no table.
  for (size_t i = 0; i < schema.views.size(); ++i)
    c.views.insert(stored(noted(SqlChange::Name, "", "", "") ? plan.views[i] : schema.views[i].name));
  return c;
}

// Works without a plan: names, types and nullability are expected just as the model has them,
// apart from how the dialect stores names. It fills in no details of types and defaults, and the
// caller says which action the database reports when none is given.
Catalogue expectedCatalogue(const SqlSchema& schema, const std::string& dialect, bool quoteAll,
                            const std::string& defaultAction) {
  const SqlDialect& d = sqlDialect(dialect);
  auto name = [&](const std::string& n) { return storedName(d, n, quoteAll); };
  Catalogue c;
  for (const SqlTable& t : schema.tables) {
    c.tables.insert(name(t.name));
    int position = 0, keyPosition = 0;
    for (const SqlColumn& col : t.columns) {
      std::string facts;
      const bool character = col.type == 14 || col.type == 25 || col.type == 26 || col.type == 27;
      const bool decimal = col.type == 4 || col.type == 5 || col.type == 24;
      if (character && col.length) facts = "len=" + std::to_string(*col.length);
      if (decimal && col.length) facts = "dec=" + std::to_string(*col.length) + "," + std::to_string(col.scale.value_or(0));
      c.columns.insert(name(t.name) + "|" + name(col.name) + "|" + std::to_string(++position) + "|" +
                       (col.nullable ? "YES" : "NO") + "|" + facts);
      if (col.pk) c.primaryKeys.insert(name(t.name) + "|" + name(col.name) + "|" + std::to_string(++keyPosition));
    }
  }
  for (const SqlForeignKey& fk : schema.foreignKeys) {
    // An action the dialect lacks is expected as the default one, just like an empty one.
    const std::string onUpdate = !fk.onUpdate.empty() && d.onUpdate.count(fk.onUpdate) ? fk.onUpdate : defaultAction;
    const std::string onDelete = !fk.onDelete.empty() && d.onDelete.count(fk.onDelete) ? fk.onDelete : defaultAction;
    for (size_t i = 0; i < fk.childColumns.size(); ++i)
      c.foreignKeys.insert(name(fk.childName) + "|" + name(fk.childColumns[i]) + "|" + std::to_string(i + 1) + "|" +
                           name(fk.parentName) + "|" + name(fk.parentColumns[i]) + "|" + onUpdate + "|" + onDelete);
  }
  for (const SqlView& v : schema.views) c.views.insert(name(v.name));
  return c;
}

// Each statement is returned with the text of the latest "-- " comment before its semicolon, which
// stays in force until the next comment. Only a semicolon ends a statement; text after the last
// one is not returned.
std::vector<Statement> splitStatements(const std::string& script) {
  std::vector<Statement> out;
  std::string table, current;
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    // Quoted text is copied whole, so a semicolon or "--" inside it splits nothing. A doubled
    // quote is skipped as a pair: in 'it''s; x' the scan passes the two in the middle and stops at
    // the last.
    if (c == '"' || c == '`' || c == '\'') {
      const size_t start = i;
      for (++i; i < script.size(); ++i) {
        if (script[i] != c) continue;
        if (i + 1 < script.size() && script[i + 1] == c) ++i;
        else break;
      }
      current += script.substr(start, i - start + 1);
    } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      // The label starts three characters on, past "-- ", so "-- users" gives "users". The comment
      // stays out of the statement, and the index is left on the line break for the loop to step
      // over.
      const size_t end = script.find('\n', i);
      table = script.substr(i + 3, (end == std::string::npos ? script.size() : end) - i - 3);
      i = end == std::string::npos ? script.size() : end;
    } else if (c == ';') {
      // Drops leading blanks and line breaks; a statement with nothing else is left out.
      const size_t start = current.find_first_not_of(" \n");
      if (start != std::string::npos) out.push_back({table, current.substr(start)});
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

// Calls the function with each bind's name, without the colon, and puts its answer in place.
// Quoted text is copied unchanged, so ':x' in quotes is no bind.
std::string replaceBinds(const std::string& statement, const std::function<std::string(const std::string&)>& with) {
  std::string out;
  for (size_t i = 0; i < statement.size(); ++i) {
    const char c = statement[i];
    if (c == '"' || c == '\'' || c == '`') {
      const size_t start = i;
      for (++i; i < statement.size(); ++i) {
        if (statement[i] != c) continue;
        if (i + 1 < statement.size() && statement[i + 1] == c) ++i;
        else break;
      }
      out += statement.substr(start, i - start + 1);
      continue;
    }
    // A name must begin with a letter or underscore, so the colon in 12:30 is copied as it is.
    if (c == ':' && i + 1 < statement.size() && (std::isalpha(static_cast<unsigned char>(statement[i + 1])) || statement[i + 1] == '_')) {
      size_t end = i + 1;
      while (end < statement.size() && (std::isalnum(static_cast<unsigned char>(statement[end])) || statement[end] == '_')) ++end;
      out += with(statement.substr(i + 1, end - i - 1));
      // The loop adds one, which lands on the first character after the name.
      i = end - 1;
      continue;
    }
    out += c;
  }
  return out;
}

// A repeated name keeps its first number: "a = :id AND b = :name OR c = :id" becomes "a = $1 AND b
// = $2 OR c = $1", with names holding id and name. The values must be passed in the order of that
// list, and names already in it keep their numbers.
std::string numberedBinds(const std::string& statement, std::vector<std::string>& names) {
  return replaceBinds(statement, [&](const std::string& name) {
    auto at = std::find(names.begin(), names.end(), name);
    // The iterator that insert returns is used because growing the vector makes the old one
    // invalid.
    if (at == names.end()) at = names.insert(names.end(), name);
    return "$" + std::to_string(at - names.begin() + 1);
  });
}

// A key column gives 1 whatever its type and whether or not the row is updated, so an update
// leaves the key alone. For other columns the two values differ, which lets a test see that an
// update took place.
std::string valueFor(int type, std::optional<long long> length, bool key, bool updated) {
  if (key) return "1";
  switch (type) {
  case 1: case 2: case 3: case 22: case 23: case 28: return updated ? "8" : "7";
  case 4: case 5: case 24: return updated ? "2.25" : "1.50";
  case 8: return updated ? "0" : "1";
  case 9: return updated ? "2024-02-03" : "2024-01-02";
  case 11: case 12: case 29: return updated ? "2024-02-03 04:05:06" : "2024-01-02 03:04:05";
  // Fills the full length, as CHAR pads shorter values with blanks: length 3 gives "xxx", then
  // "yyy" when updated.
  case 14: return std::string(static_cast<size_t>(length.value_or(1)), updated ? 'y' : 'x');
  default: return updated ? "y" : "x";
  }
}

// Goes over the tables until all are placed, taking those whose parents are already there. If a
// child is listed before its parent, the first pass places the parent and the second the child.
// The pointers lead into the given schema, which must outlive them.
std::vector<const SqlTable*> parentsFirst(const SqlSchema& schema) {
  std::vector<const SqlTable*> out;
  std::set<std::string> placed;
  while (out.size() < schema.tables.size()) {
    bool progressed = false;
    for (const SqlTable& t : schema.tables) {
      if (placed.count(t.id)) continue;
      bool ready = true;
      // A table that refers to itself does not wait for itself, or it could never be placed.
      for (const SqlForeignKey& fk : schema.foreignKeys)
        if (fk.child == t.id && fk.parent != t.id && !placed.count(fk.parent)) ready = false;
      if (!ready) continue;
      out.push_back(&t);
      placed.insert(t.id);
      progressed = true;
    }
    if (!progressed) break; // a cycle: the test fails on the count
  }
  return out;
}

std::string describe(const std::set<std::string>& missing, const std::set<std::string>& extra) {
  std::string out;
  for (const std::string& m : missing) out += "\n  missing: " + m;
  for (const std::string& e : extra) out += "\n  unexpected: " + e;
  return out;
}

namespace {

// Looks both ways, so a fact that is absent and one that is too many are both reported. The check
// does not end the test, and the other parts are still compared.
void expectSame(const std::set<std::string>& expected, const std::set<std::string>& actual, const char* what) {
  std::set<std::string> missing, extra;
  for (const std::string& e : expected)
    if (!actual.count(e)) missing.insert(e);
  for (const std::string& a : actual)
    if (!expected.count(a)) extra.insert(a);
  EXPECT_TRUE(missing.empty() && extra.empty()) << what << describe(missing, extra);
}

} // namespace

// Details are compared only if the expected side was built with them. Indexes and checks are not
// compared here.
void expectCatalogue(const Catalogue& expected, const Catalogue& actual) {
  expectSame(expected.tables, actual.tables, "tables");
  expectSame(expected.columns, actual.columns, "columns");
  expectSame(expected.primaryKeys, actual.primaryKeys, "primary keys");
  expectSame(expected.foreignKeys, actual.foreignKeys, "foreign keys");
  expectSame(expected.views, actual.views, "views");
  if (expected.detailed) expectSame(expected.details, actual.details, "types and defaults");
}

} // namespace sqltests
