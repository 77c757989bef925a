#include "SqlScripts.h"

#include "SqlDialect.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrova;

namespace sqltests {

std::string typeFacts(const std::string& dataType, const std::optional<std::string>& charLength,
                      const std::optional<std::string>& precision, const std::optional<std::string>& scale) {
  std::string type = dataType;
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  if ((type == "character varying" || type == "character" || type == "varchar" || type == "char") && charLength)
    return "len=" + *charLength;
  if ((type == "numeric" || type == "decimal") && precision) return "dec=" + *precision + "," + scale.value_or("0");
  return "";
}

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
    const std::string onUpdate = !fk.onUpdate.empty() && d.onUpdate.count(fk.onUpdate) ? fk.onUpdate : defaultAction;
    const std::string onDelete = !fk.onDelete.empty() && d.onDelete.count(fk.onDelete) ? fk.onDelete : defaultAction;
    for (size_t i = 0; i < fk.childColumns.size(); ++i)
      c.foreignKeys.insert(name(fk.childName) + "|" + name(fk.childColumns[i]) + "|" + std::to_string(i + 1) + "|" +
                           name(fk.parentName) + "|" + name(fk.parentColumns[i]) + "|" + onUpdate + "|" + onDelete);
  }
  for (const SqlView& v : schema.views) c.views.insert(name(v.name));
  return c;
}

std::vector<Statement> splitStatements(const std::string& script) {
  std::vector<Statement> out;
  std::string table, current;
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '"' || c == '`' || c == '\'') {
      const size_t start = i;
      for (++i; i < script.size(); ++i) {
        if (script[i] != c) continue;
        if (i + 1 < script.size() && script[i + 1] == c) ++i;
        else break;
      }
      current += script.substr(start, i - start + 1);
    } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      const size_t end = script.find('\n', i);
      table = script.substr(i + 3, (end == std::string::npos ? script.size() : end) - i - 3);
      i = end == std::string::npos ? script.size() : end;
    } else if (c == ';') {
      const size_t start = current.find_first_not_of(" \n");
      if (start != std::string::npos) out.push_back({table, current.substr(start)});
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

std::string numberedBinds(const std::string& statement, std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < statement.size(); ++i) {
    const char c = statement[i];
    if (c == '"' || c == '\'') {
      const size_t start = i;
      for (++i; i < statement.size(); ++i) {
        if (statement[i] != c) continue;
        if (i + 1 < statement.size() && statement[i + 1] == c) ++i;
        else break;
      }
      out += statement.substr(start, i - start + 1);
      continue;
    }
    if (c == ':' && i + 1 < statement.size() && (std::isalpha(static_cast<unsigned char>(statement[i + 1])) || statement[i + 1] == '_')) {
      size_t end = i + 1;
      while (end < statement.size() && (std::isalnum(static_cast<unsigned char>(statement[end])) || statement[end] == '_')) ++end;
      const std::string name = statement.substr(i + 1, end - i - 1);
      auto at = std::find(names.begin(), names.end(), name);
      if (at == names.end()) at = names.insert(names.end(), name);
      out += "$" + std::to_string(at - names.begin() + 1);
      i = end - 1;
      continue;
    }
    out += c;
  }
  return out;
}

std::vector<const SqlTable*> parentsFirst(const SqlSchema& schema) {
  std::vector<const SqlTable*> out;
  std::set<std::string> placed;
  while (out.size() < schema.tables.size()) {
    bool progressed = false;
    for (const SqlTable& t : schema.tables) {
      if (placed.count(t.id)) continue;
      bool ready = true;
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

void expectSame(const std::set<std::string>& expected, const std::set<std::string>& actual, const char* what) {
  std::set<std::string> missing, extra;
  for (const std::string& e : expected)
    if (!actual.count(e)) missing.insert(e);
  for (const std::string& a : actual)
    if (!expected.count(a)) extra.insert(a);
  EXPECT_TRUE(missing.empty() && extra.empty()) << what << describe(missing, extra);
}

} // namespace

void expectCatalogue(const Catalogue& expected, const Catalogue& actual) {
  expectSame(expected.tables, actual.tables, "tables");
  expectSame(expected.columns, actual.columns, "columns");
  expectSame(expected.primaryKeys, actual.primaryKeys, "primary keys");
  expectSame(expected.foreignKeys, actual.foreignKeys, "foreign keys");
  expectSame(expected.views, actual.views, "views");
}

} // namespace sqltests
