#include "ProjectFile.h"

#include "CoreError.h"
#include "Kinds.h"
#include "Words.h"

#include <set>

namespace kestrova {
namespace {

// The stored columns of each record table; every other field of a record goes into "props".
struct Column {
  const char* name;
  bool required; // NOT NULL in the file and always present in the record
};
struct TableSpec {
  TableId table;
  std::vector<Column> columns; // the first is the id
};

const std::vector<TableSpec>& specs() {
  static const std::vector<TableSpec> all = {
      {TableId::Elements, {{"id", true}, {"type", true}, {"parent", false}, {"name", true}, {"ord", false}}},
      {TableId::Diagrams, {{"id", true}, {"type", true}, {"parent", false}, {"name", true}, {"ord", false}}},
      {TableId::Shapes,
       {{"id", true}, {"diagram", true}, {"element", false}, {"x", false}, {"y", false}, {"w", false},
        {"h", false}, {"ord", false}}},
      {TableId::Documents, {{"id", true}}},
      {TableId::Pictures, {{"id", true}}},
  };
  return all;
}

// Numeric columns are declared without a type so that integers and reals come back as they went in.
const char* kSchema = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE elements(id TEXT PRIMARY KEY, type TEXT NOT NULL, parent TEXT, name TEXT NOT NULL, ord, props TEXT NOT NULL);
CREATE TABLE diagrams(id TEXT PRIMARY KEY, type TEXT NOT NULL, parent TEXT, name TEXT NOT NULL, ord, props TEXT NOT NULL);
CREATE TABLE shapes(id TEXT PRIMARY KEY, diagram TEXT NOT NULL, element TEXT, x, y, w, h, ord, props TEXT NOT NULL);
CREATE TABLE documents(id TEXT PRIMARY KEY, props TEXT NOT NULL);
CREATE TABLE pictures(id TEXT PRIMARY KEY, props TEXT NOT NULL);
CREATE INDEX elements_parent ON elements(parent);
CREATE INDEX shapes_diagram ON shapes(diagram);
)sql";

std::string selectSql(const TableSpec& spec) {
  std::string sql = "SELECT ";
  for (const Column& c : spec.columns) sql += std::string(c.name) + ", ";
  return sql + "props FROM " + tableName(spec.table);
}

std::string insertAllSql(const TableSpec& spec) {
  std::string columns, values, removed;
  for (const Column& c : spec.columns) {
    const std::string path = std::string("'$.") + c.name + "'";
    columns += std::string(c.name) + ", ";
    values += "json_extract(value, " + path + "), ";
    removed += ", " + path;
  }
  return std::string("INSERT INTO ") + tableName(spec.table) + " (" + columns + "props) SELECT " + values +
         "json_remove(value" + removed + ") FROM json_each(CAST(? AS TEXT))";
}

int intPragma(SqlDb& db, const char* pragma) {
  const auto rows = db.query(std::string("PRAGMA ") + pragma);
  if (rows.empty() || !rows[0].is_array() || rows[0].empty() || !rows[0][0].is_number_integer()) return 0;
  return rows[0][0].get<int>();
}

// Turns one stored row into a record; false when the row is beyond mending.
bool rowToRecord(const TableSpec& spec, const Json& row, Json& record, int& warnings) {
  record = Json::object();
  const size_t n = spec.columns.size();
  if (!row.is_array() || row.size() != n + 1) return false;
  for (size_t i = 0; i < n; ++i) {
    const Column& c = spec.columns[i];
    const Json& v = row[i];
    if (v.is_null()) {
      if (c.required) return false;
      continue;
    }
    record[c.name] = v;
  }
  if (!record["id"].is_string() || record["id"].get<std::string>().empty()) return false;
  const Json& propsText = row[n];
  if (propsText.is_string()) {
    Json props = Json::parse(propsText.get<std::string>(), nullptr, false);
    if (props.is_object()) {
      for (auto& [key, value] : props.items())
        if (!record.contains(key)) record[key] = std::move(value);
    } else {
      ++warnings;
    }
  } else {
    ++warnings;
  }
  return true;
}

// The whole table as one JSON array, built inside SQLite: per row the stored columns and, under
// "props", the rest of the record.
std::string recordsSql(const TableSpec& spec) {
  std::string fields;
  for (const Column& c : spec.columns) fields += std::string("'") + c.name + "', " + c.name + ", ";
  return "SELECT json_group_array(json_object(" + fields + "'props', json(props))) FROM " + tableName(spec.table);
}

// A row of that document as a record: a NULL column leaves its field out; a stored column wins
// over a props field of the same name.
Json recordOf(const TableSpec& spec, Json row) {
  Json props = std::move(row["props"]);
  row.erase("props");
  for (const Column& c : spec.columns) {
    const auto it = row.find(c.name);
    if (it != row.end() && it->is_null()) row.erase(it);
  }
  if (props.is_object())
    for (auto& [key, value] : props.items()) row.emplace(key, std::move(value));
  return row;
}

// Every record must have its id and required fields, with the right kinds of values.
bool wellFormed(const TableSpec& spec, const Json& record) {
  if (!record.is_object()) return false;
  const auto id = record.find("id");
  if (id == record.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return false;
  for (const Column& c : spec.columns)
    if (c.required && !record.contains(c.name)) return false;
  return true;
}

void readTable(SqlDb& db, const TableSpec& spec, Model& model, int& warnings) {
  Table& table = model.table(spec.table);
  // Fast road: one document for the table. A damaged props text makes SQLite refuse it; the slow
  // road then reads row by row and counts what it has to leave out.
  std::optional<std::string> all;
  try {
    all = db.queryText(recordsSql(spec));
  } catch (const SqlError& e) {
    if (std::string(e.what()).find("JSON") == std::string::npos) throw;
  }
  if (all) {
    Json records = Json::parse(*all, nullptr, false);
    if (records.is_array()) {
      for (Json& row : records) {
        Json record = row.is_object() ? recordOf(spec, std::move(row)) : Json();
        if (wellFormed(spec, record)) table.put(std::move(record));
        else ++warnings;
      }
      return;
    }
  }
  for (const Json& row : db.query(selectSql(spec))) {
    Json record;
    if (rowToRecord(spec, row, record, warnings))
      table.put(std::move(record));
    else
      ++warnings;
  }
}

// Shapes on a diagram that no longer exists cannot be shown or reached: they are left out.
void dropOrphans(Model& model, int& warnings) {
  std::vector<std::string> orphans;
  for (const auto& [id, shape] : model.shapes.rows())
    if (!model.diagrams.has(text(shape, "diagram"))) orphans.push_back(id);
  for (const auto& id : orphans) model.shapes.erase(id);
  warnings += static_cast<int>(orphans.size());
  for (const auto& [id, diagram] : model.diagrams.rows())
    if (!isDiagramType(text(diagram, "type"))) ++warnings;
}

} // namespace

ReadResult readProject(SqlDb& db, const std::string& fileName) {
  ReadResult result;
  try {
    const int appId = intPragma(db, "application_id");
    const int version = intPragma(db, "user_version");
    if (appId != kApplicationId || version < 1)
      throw CoreError(L("'{0}' 은(는) Kestrova 프로젝트 파일이 아닙니다", {fileName}));
    if (version > kSchemaVersion)
      throw CoreError(L("'{0}' 은(는) 더 새로운 Kestrova 로 저장된 프로젝트입니다 (파일 형식 {1}, 이 버전은 {2}까지 읽습니다)",
                        {fileName, std::to_string(version), std::to_string(kSchemaVersion)}));
    for (const Json& row : db.query("SELECT key, value FROM meta")) {
      if (!row.is_array() || row.size() != 2 || !row[0].is_string() || !row[1].is_string()) {
        ++result.warnings;
        continue;
      }
      Json value = Json::parse(row[1].get<std::string>(), nullptr, false);
      if (value.is_discarded()) {
        ++result.warnings;
        continue;
      }
      result.model.meta[row[0].get<std::string>()] = std::move(value);
    }
    for (const TableSpec& spec : specs()) readTable(db, spec, result.model, result.warnings);
  } catch (const SqlError& e) {
    const std::string why = e.what();
    if (why.find("not a database") != std::string::npos)
      throw CoreError(L("'{0}' 은(는) Kestrova 프로젝트 파일이 아닙니다", {fileName}));
    throw CoreError(L("'{0}' 프로젝트 파일이 손상되어 읽을 수 없습니다: {1}", {fileName, why}));
  }
  dropOrphans(result.model, result.warnings);
  return result;
}

void writeProject(const Model& model, SqlDb& db) {
  db.exec(std::string("PRAGMA application_id = ") + std::to_string(kApplicationId) +
          "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
  db.exec("BEGIN");
  db.exec(kSchema);
  Json metaRows = Json::array();
  for (const auto& [key, value] : model.meta.items()) metaRows.push_back(Json::array({key, value.dump()}));
  db.run("INSERT INTO meta VALUES (?, ?)", metaRows);
  for (const TableSpec& spec : specs()) {
    // The records go in as one JSON document; SQLite takes the stored columns out of each and
    // keeps the rest as its props.
    std::string all = "[";
    for (const auto& [id, record] : model.table(spec.table).rows()) {
      if (all.size() > 1) all += ',';
      all += record.dump();
    }
    all += ']';
    db.runText(insertAllSql(spec), all);
  }
  db.exec("COMMIT");
}

} // namespace kestrova
