// SELECT, INSERT, UPDATE and DELETE of one table by its primary key, with bind parameters.
#include "SqlWriter.h"

#include "Words.h"

#include <set>

namespace kestrova {
namespace {

bool identChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

} // namespace

// Bind names are plain identifiers in every style, whatever the column is called: other
// characters become "_", and a name left without letters or digits is its position ("p3").
std::vector<std::string> bindNames(const std::vector<std::string>& columns) {
  std::vector<std::string> out;
  std::set<std::string> used;
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string n;
    bool meaningful = false;
    for (char c : columns[i]) {
      const bool ok = identChar(c);
      meaningful = meaningful || (ok && c != '_');
      if (ok) n += c;
      else if (n.empty() || n.back() != '_') n += '_';
    }
    if (!meaningful) n = "p" + std::to_string(i + 1);
    else if (n[0] >= '0' && n[0] <= '9') n = "p_" + n;
    std::string unique = n;
    std::string key = unique;
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (int k = 2; used.count(key); ++k) {
      unique = n + "_" + std::to_string(k);
      key = unique;
      for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    used.insert(key);
    out.push_back(unique);
  }
  return out;
}

namespace {

std::string bind(const SqlWriter& w, const std::string& name) {
  const std::string& style = w.options().binds;
  if (style == "colon") return ":" + name;
  if (style == "mybatis") return "#{" + name + "}";
  return "?";
}

} // namespace

CrudStatements crudStatements(const PlannedTable& t, const SqlWriter& w) {
  CrudStatements out;
  if (t.columns.empty()) return out;
  const bool formatted = w.options().formatted;
  const std::string nl = formatted ? "\n" : " ";
  std::vector<std::string> columnNames;
  for (const PlannedColumn& c : t.columns) columnNames.push_back(c.model->name);
  const std::vector<std::string> binds = bindNames(columnNames);
  const std::string table = w.name(t.name);

  std::vector<size_t> keys, others;
  for (size_t i = 0; i < t.columns.size(); ++i) (t.columns[i].model->pk ? keys : others).push_back(i);
  auto condition = [&](const std::vector<size_t>& cols) {
    std::string s;
    for (size_t i : cols) {
      if (!s.empty()) s += (formatted ? "\n  " : " ") + w.kw("AND") + " ";
      s += w.name(t.columns[i].name) + " = " + bind(w, binds[i]);
    }
    return s;
  };
  const std::string where = keys.empty() ? "" : nl + w.kw("WHERE") + " " + condition(keys);

  std::string columns;
  for (const PlannedColumn& c : t.columns) columns += (columns.empty() ? "" : ", ") + w.name(c.name);
  out.select = w.kw("SELECT") + " " + columns + nl + w.kw("FROM") + " " + table + where + w.end();

  std::string insertColumns, values;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    if (t.columns[i].counting) continue; // the database counts it
    insertColumns += (insertColumns.empty() ? "" : ", ") + w.name(t.columns[i].name);
    values += (values.empty() ? "" : ", ") + bind(w, binds[i]);
  }
  // A table of counting columns alone still takes rows: the first one asks for its next value.
  for (size_t i = 0; insertColumns.empty() && i < t.columns.size(); ++i) {
    insertColumns = w.name(t.columns[i].name);
    values = w.kw("DEFAULT");
  }
  if (!insertColumns.empty())
    out.insert = w.kw("INSERT INTO") + " " + table + " (" + insertColumns + ")" + nl + w.kw("VALUES") + " (" + values +
                 ")" + w.end();

  // Without a primary key a row cannot be named, so no UPDATE or DELETE is made for it.
  if (keys.empty()) {
    const std::string note =
        SqlWriter::commentLine(L("{0}: 기본 키가 없어 UPDATE · DELETE 문을 만들지 않았습니다", {t.model->name}));
    out.update = note;
    out.remove = note;
    return out;
  }
  if (!others.empty()) {
    std::string set;
    for (size_t i : others)
      set += (set.empty() ? "" : (formatted ? ",\n    " : ", ")) + w.name(t.columns[i].name) + " = " + bind(w, binds[i]);
    out.update = w.kw("UPDATE") + " " + table + nl + w.kw("SET") + " " + set + where + w.end();
  }
  out.remove = w.kw("DELETE FROM") + " " + table + where + w.end();
  return out;
}

} // namespace kestrova
