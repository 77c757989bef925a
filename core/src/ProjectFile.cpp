#include "ProjectFile.h"

#include "CoreError.h"
#include "JsonDepth.h"
#include "Kinds.h"
#include "TextRules.h"
#include "Words.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

namespace kestrova {
namespace {

// What a stored column may hold: a text (or NULL), or a value: a finite number, a text or NULL.
enum class Stored { Text, Value };

// The stored columns of each record table; every other field of a record goes into "props".
struct Column {
  const char* name;
  bool required; // NOT NULL in the file and always present in the record
  Stored stored;
};
struct TableSpec {
  TableId table;
  std::vector<Column> columns; // the first is the id
};

const std::vector<TableSpec>& specs() {
  constexpr Stored T = Stored::Text, V = Stored::Value;
  static const std::vector<TableSpec> all = {
      {TableId::Elements, {{"id", true, T}, {"type", true, T}, {"parent", false, T}, {"name", true, T}, {"ord", false, V}}},
      {TableId::Diagrams, {{"id", true, T}, {"type", true, T}, {"parent", false, T}, {"name", true, T}, {"ord", false, V}}},
      {TableId::Shapes,
       {{"id", true, T}, {"diagram", true, T}, {"element", false, T}, {"x", false, V}, {"y", false, V},
        {"w", false, V}, {"h", false, V}, {"ord", false, V}}},
      {TableId::Documents, {{"id", true, T}}},
      {TableId::Pictures, {{"id", true, T}}},
  };
  return all;
}

// Every object of the schema, exactly as the writer makes it. Numeric columns are declared without
// a type so that integers and reals come back as they went in. A file must hold these and nothing
// else: no views, no triggers, no tables of other shapes.
struct SchemaObject {
  const char* type;
  const char* name;
  const char* table;
  const char* sql;
};
constexpr SchemaObject kSchema[] = {
    {"table", "meta", "meta", "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)"},
    {"table", "elements", "elements",
     "CREATE TABLE elements(id TEXT PRIMARY KEY, type TEXT NOT NULL, parent TEXT, name TEXT NOT NULL, ord, props TEXT NOT NULL)"},
    {"table", "diagrams", "diagrams",
     "CREATE TABLE diagrams(id TEXT PRIMARY KEY, type TEXT NOT NULL, parent TEXT, name TEXT NOT NULL, ord, props TEXT NOT NULL)"},
    {"table", "shapes", "shapes",
     "CREATE TABLE shapes(id TEXT PRIMARY KEY, diagram TEXT NOT NULL, element TEXT, x, y, w, h, ord, props TEXT NOT NULL)"},
    {"table", "documents", "documents", "CREATE TABLE documents(id TEXT PRIMARY KEY, props TEXT NOT NULL)"},
    {"table", "pictures", "pictures", "CREATE TABLE pictures(id TEXT PRIMARY KEY, props TEXT NOT NULL)"},
    {"index", "elements_parent", "elements", "CREATE INDEX elements_parent ON elements(parent)"},
    {"index", "shapes_diagram", "shapes", "CREATE INDEX shapes_diagram ON shapes(diagram)"},
};

// The rows sqlite_master holds for kSchema: each object, and the index of each table's primary key.
const std::vector<Json>& schemaRows() {
  static const std::vector<Json> rows = [] {
    std::vector<Json> all;
    for (const SchemaObject& o : kSchema) {
      all.push_back(Json::array({o.type, o.name, o.table, o.sql}));
      if (std::string(o.type) == "table")
        all.push_back(Json::array({"index", std::string("sqlite_autoindex_") + o.name + "_1", o.table, nullptr}));
    }
    return all;
  }();
  return rows;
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

long long intPragma(SqlDb& db, const char* pragma) {
  const auto rows = db.query(std::string("PRAGMA ") + pragma);
  if (rows.empty() || !rows[0].is_array() || rows[0].empty() || !rows[0][0].is_number_integer()) return 0;
  return rows[0][0].get<long long>();
}

// A text from the file as it may stand in a message: only a short, allowed text.
std::string shown(std::string_view text) { return text.size() <= 64 && textAllowed(text) ? std::string(text) : "?"; }

// Names a row in messages: by its id when that can be shown, else by its row number.
std::string rowName(const std::string& table, std::optional<long long> rowid, std::string_view id) {
  const std::string name = id.empty() ? std::string() : shown(id);
  if (name != "?" && !name.empty()) return table + " '" + name + "'";
  return table + " #" + (rowid ? std::to_string(*rowid) : std::string("?"));
}

// Thrown inside the reader with what is wrong; readProject adds the file's name.
struct Damage {
  std::string why;
};

std::string badText(const std::string& where) { return L("{0} 에 UTF-8 이 아닌 글이 있습니다", {where}); }

std::string wrongKind(const std::string& where, const std::string& column) {
  return L("{0} 의 '{1}' 값이 맞지 않는 종류입니다", {where, column});
}

void requireSchema(SqlDb& db) {
  const auto& expected = schemaRows();
  const auto rows = db.query("SELECT type, name, tbl_name, sql FROM sqlite_master");
  for (const Json& row : rows) {
    if (std::find(expected.begin(), expected.end(), row) != expected.end()) continue;
    const bool known = row.size() == 4 && std::any_of(expected.begin(), expected.end(), [&row](const Json& e) {
                         return e[1] == row[1];
                       });
    const auto name = [&row](size_t i) { return row.size() > i && row[i].is_string() ? shown(row[i].get_ref<const std::string&>()) : "?"; };
    throw Damage{known ? L("{0} '{1}' 이(가) Kestrova 가 쓰는 정의와 다릅니다", {name(0), name(1)})
                       : L("Kestrova 프로젝트에 없는 {0} '{1}' 이(가) 있습니다", {name(0), name(1)})};
  }
  if (rows.size() != expected.size()) throw Damage{L("Kestrova 프로젝트의 표나 색인이 빠져 있습니다")};
}

using StoredColumns = std::vector<std::pair<std::string, Stored>>;

// One value of a row as it crossed (SqlDb::queryRows); a text's bytes are in `text`. A blob, and a
// REAL that is not finite, are Other: no stored column holds them.
struct Cell {
  enum Kind { Text, Integer, Real, Null, Other } kind = Null;
  std::string_view text;
  long long integer = 0;
  double real = 0;
};

// Reads the tagged values of a table's rows one after the other; what is not in that form is a
// damaged table (`unread`).
class Crossed {
public:
  Crossed(std::string_view all, std::string unread) : rest_(all), unread_(std::move(unread)) {}
  bool done() const { return rest_.empty(); }

  Cell next() {
    Cell cell;
    switch (take(1)[0]) {
    case 't': {
      const std::string_view length = take(4);
      size_t n = 0;
      for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(length[i]);
      cell.kind = Cell::Text;
      cell.text = take(n);
      return cell;
    }
    case 'i': {
      const std::string_view digits = take(static_cast<unsigned char>(take(1)[0]));
      const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cell.integer);
      cell.kind = error == std::errc() && at == digits.data() + digits.size() ? Cell::Integer : Cell::Other;
      return cell;
    }
    case 'r': {
      const std::string_view bytes = take(8);
      uint64_t bits = 0;
      for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
      std::memcpy(&cell.real, &bits, sizeof bits);
      cell.kind = std::isfinite(cell.real) ? Cell::Real : Cell::Other;
      return cell;
    }
    case 'n': return cell;
    case 'b': cell.kind = Cell::Other; return cell;
    default: fail();
    }
  }

private:
  std::string_view take(size_t n) {
    if (rest_.size() < n) fail();
    const std::string_view part = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return part;
  }
  [[noreturn]] void fail() const { throw Damage{unread_}; }
  std::string_view rest_;
  std::string unread_;
};

// One row as the reader is given it: its rowid, its values in the order of the columns, whether
// it may hold a NUL (raw, or escaped inside a JSON text) and whether NULs were taken out of its
// texts (written before they were refused). A mended text points into `mendedTexts`.
struct StoredRow {
  long long rowid = 0;
  std::vector<Cell> cells;
  std::vector<std::string> mendedTexts;
  bool mayHoldNul = false;
  bool mended = false;
};

// One table's rows, read one after the other.
class StoredRows {
public:
  StoredRows(SqlDb& db, std::string table, StoredColumns columns)
      : table_(std::move(table)), columns_(std::move(columns)), all_(db.queryRows(select())),
        crossed_(all_, L("{0} 을(를) 읽지 못했습니다", {table_})) {
    row_.cells.resize(columns_.size());
    row_.mendedTexts.reserve(columns_.size());
  }

  // The next row, checked; none after the last.
  //
  // What runs for every row is kept in functions of its own (noinline): the engine's optimizing
  // tier takes only functions of modest size, and inlined into the reader they ran in its
  // baseline tier.
  [[gnu::noinline]] const StoredRow* next() {
    if (crossed_.done()) return nullptr;
    StoredRow& row = row_;
    const Cell rowid = crossed_.next();
    if (rowid.kind != Cell::Integer) throw Damage{L("{0} 을(를) 읽지 못했습니다", {table_})};
    row.rowid = rowid.integer;
    row.mendedTexts.clear();
    row.mayHoldNul = row.mended = false;
    for (Cell& cell : row.cells) cell = crossed_.next();
    for (size_t i = 0; i < columns_.size(); ++i) {
      Cell& cell = row.cells[i];
      if (cell.kind == Cell::Other || (columns_[i].second == Stored::Text && cell.kind != Cell::Text && cell.kind != Cell::Null))
        throw Damage{wrongKind(name(), columns_[i].first)};
      if (cell.kind != Cell::Text) continue;
      if (!wellFormedUtf8(cell.text)) throw Damage{badText(table_)};
      row.mayHoldNul = row.mayHoldNul || cell.text.find("\\u0000") != std::string_view::npos;
      if (cell.text.find('\0') != std::string_view::npos) {
        std::string& text = row.mendedTexts.emplace_back(cell.text);
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
        cell.text = text;
        row.mayHoldNul = row.mended = true;
      }
    }
    return &row;
  }

  // The current row as messages name it: by its id (the first column) where that can be shown.
  std::string name() const {
    return rowName(table_, row_.rowid, row_.cells[0].kind == Cell::Text ? row_.cells[0].text : std::string_view());
  }
  // The current row by its number alone.
  std::string number() const { return rowName(table_, row_.rowid, {}); }

private:
  std::string select() const {
    std::string fields = "rowid";
    for (const auto& column : columns_) fields += ", " + column.first;
    return "SELECT " + fields + " FROM " + table_;
  }

  std::string table_;
  StoredColumns columns_;
  std::string all_;
  Crossed crossed_;
  StoredRow row_;
};

// A value from the file held to the text rule when its row may hold a NUL: NULs are taken out
// of its texts and keys (written before they were refused; true when one was), and a text still
// refused then is not UTF-8: the file is damaged.
template <class Where>
bool withoutNul(Json& value, const Where& where, bool mayHoldNul) {
  if (!mayHoldNul) return false;
  const bool mended = removeNul(value);
  if (!textsAllowed(value)) throw Damage{badText(where())};
  return mended;
}

// A JSON text from the file: refused when it nests too deep; its texts held to the text rule
// (`mended` set when a NUL was taken out); nothing when it is not JSON at all (a damaged record,
// counted as a warning).
template <class Where>
std::optional<Json> storedJson(std::string_view text, const Where& where, bool mayHoldNul, bool& mended) {
  auto value = parseBoundedJson(text);
  if (!value) {
    if (!jsonDepthWithin(text))
      throw Damage{L("{0} 의 JSON 이 {1}단계보다 깊이 중첩되어 있습니다", {where(), std::to_string(kMaxJsonDepth)})};
    return std::nullopt;
  }
  mended = withoutNul(*value, where, mayHoldNul) || mended;
  return value;
}

// A stored value as a field of a record.
Json fieldValue(const Cell& cell) {
  switch (cell.kind) {
  case Cell::Text: return std::string(cell.text);
  case Cell::Integer: return cell.integer;
  case Cell::Real: return cell.real;
  default: return nullptr;
  }
}

void readMeta(SqlDb& db, Model& model, int& warnings) {
  StoredRows rows(db, "meta", {{"key", Stored::Text}, {"value", Stored::Text}});
  const auto where = [&rows] { return rows.name(); };
  while (const StoredRow* row = rows.next()) {
    const Cell& key = row->cells[0];
    const Cell& value = row->cells[1];
    bool mended = row->mended;
    std::optional<Json> read =
        key.kind == Cell::Text && value.kind == Cell::Text ? storedJson(value.text, where, row->mayHoldNul, mended) : std::nullopt;
    if (read) model.meta[std::string(key.text)] = std::move(*read);
    else ++warnings;
    if (mended) ++warnings;
  }
}

// The stored columns of a table in the order of their names: the order of a record's fields.
std::vector<size_t> byName(const TableSpec& spec) {
  std::vector<size_t> order(spec.columns.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&spec](size_t a, size_t b) {
    return std::string_view(spec.columns[a].name) < std::string_view(spec.columns[b].name);
  });
  return order;
}

// A table's row as its record, none when it lacks what every record has; `warnings` counts what
// was wrong or mended in it. Not inlined (StoredRows::next says why), nor are readTable and
// dropOrphans.
[[gnu::noinline]] std::optional<Json> recordOf(const StoredRows& rows, const StoredRow& row, const TableSpec& spec,
                                               const std::vector<size_t>& columnsByName, int& warnings) {
  const size_t n = spec.columns.size(); // the props follow the stored columns
  // A message about the props names the row by its number, as it did when the stored columns
  // had gone into the record before.
  const auto where = [&rows] { return rows.number(); };
  const Cell& stored = row.cells[n];
  bool mended = row.mended;
  std::optional<Json> props = stored.kind == Cell::Text ? storedJson(stored.text, where, row.mayHoldNul, mended) : std::nullopt;
  if (mended) ++warnings;
  // A record whose props are missing or not a JSON object keeps its stored columns.
  const bool fields = props && props->is_object();
  if (!fields) ++warnings;
  Json record = fields ? std::move(*props) : Json::object();
  // A stored column wins over a props field of the same name. The columns go in in the order of
  // their names, each from where the one before went in, so that none is searched for.
  auto& out = record.get_ref<Json::object_t&>();
  bool complete = true;
  auto at = out.begin();
  for (const size_t i : columnsByName) {
    const Cell& v = row.cells[i];
    if (v.kind == Cell::Null) {
      complete = complete && !spec.columns[i].required;
      continue;
    }
    const std::string_view name = spec.columns[i].name;
    while (at != out.end() && std::string_view(at->first) < name) ++at;
    if (at != out.end() && at->first == name) at->second = fieldValue(v);
    else at = out.emplace_hint(at, name, fieldValue(v));
    ++at;
  }
  // The id is the first stored column, a text when it is not NULL.
  if (complete && !row.cells[0].text.empty()) return record;
  ++warnings;
  return std::nullopt;
}

[[gnu::noinline]] void readTable(SqlDb& db, const TableSpec& spec, Model& model, int& warnings) {
  StoredColumns columns;
  for (const Column& c : spec.columns) columns.emplace_back(c.name, c.stored);
  columns.emplace_back("props", Stored::Text);
  StoredRows rows(db, tableName(spec.table), std::move(columns));
  std::vector<std::pair<std::string, Json>> records;
  const std::vector<size_t> columnsByName = byName(spec);
  while (const StoredRow* row = rows.next())
    if (std::optional<Json> record = recordOf(rows, *row, spec, columnsByName, warnings))
      records.emplace_back(std::string(row->cells[0].text), std::move(*record));
  model.table(spec.table).putAll(std::move(records));
}

// The meta key under which a file names the diagram kinds unknown to the core that wrote it: they
// were kept knowingly, and reading them again is no news. Not part of the model.
constexpr const char* keptKindsKey = "keptDiagramKinds";

std::set<std::string> unknownKinds(const Model& model) {
  std::set<std::string> kinds;
  for (const auto& [id, diagram] : model.diagrams.rows())
    if (!isDiagramType(text(diagram, "type"))) kinds.insert(text(diagram, "type"));
  return kinds;
}

// Shapes on a diagram that no longer exists cannot be shown or reached: they are left out. A
// diagram of a kind this core does not know is kept as it is, with a warning the first time: once
// a save has named its kind as kept, reading the file again does not warn of it.
[[gnu::noinline]] void dropOrphans(Model& model, int& warnings) {
  std::vector<std::string> orphans;
  for (const auto& [id, shape] : model.shapes.rows())
    if (!model.diagrams.has(text(shape, "diagram"))) orphans.push_back(id);
  for (const auto& id : orphans) model.shapes.erase(id);
  warnings += static_cast<int>(orphans.size());
  std::set<std::string> kept;
  if (const auto it = model.meta.find(keptKindsKey); it != model.meta.end()) {
    if (it->is_array())
      for (const Json& kind : *it)
        if (kind.is_string()) kept.insert(kind.get<std::string>());
    model.meta.erase(it);
  }
  for (const auto& [id, diagram] : model.diagrams.rows()) {
    const std::string kind = text(diagram, "type");
    if (!isDiagramType(kind) && !kept.count(kind)) ++warnings;
  }
}

// Schema 1 kept solid lines at style 0 and the (6, 4) dashes at 1; they swapped places since.
void swapFirstLineStyles(Model& model) {
  std::vector<Json> moved;
  for (const auto& [id, shape] : model.shapes.rows()) {
    const auto it = shape.find("lineStyle");
    if (it == shape.end() || !it->is_number()) continue;
    const double style = it->get<double>();
    if (style != 0 && style != 1) continue;
    Json next = shape;
    next["lineStyle"] = style == 0 ? 1 : 0;
    moved.push_back(std::move(next));
  }
  for (Json& shape : moved) model.shapes.put(std::move(shape));
}

std::string notAProject(const std::string& fileName) {
  return L("'{0}' 은(는) Kestrova 프로젝트 파일이 아닙니다", {fileName});
}

} // namespace

ReadResult readProject(SqlDb& db, const std::string& fileName, const ReadLimits& limits) {
  ReadResult result;
  ReadBounds bounds{limits.steps, limits.length};
  try {
    // Guarded before anything is read; the bounds then grow with the file.
    db.guard(bounds);
    const long long bytes = intPragma(db, "page_count") * intPragma(db, "page_size");
    bounds = {limits.steps + limits.stepsPerByte * bytes, limits.length + limits.lengthPerByte * bytes};
    db.guard(bounds);
    const long long appId = intPragma(db, "application_id");
    const long long version = intPragma(db, "user_version");
    if (appId != kApplicationId || version < 1) throw CoreError(notAProject(fileName));
    if (version > kSchemaVersion)
      throw CoreError(L("'{0}' 은(는) 더 새로운 Kestrova 로 저장된 프로젝트입니다 (파일 형식 {1}, 이 버전은 {2}까지 읽습니다)",
                        {fileName, std::to_string(version), std::to_string(kSchemaVersion)}));
    requireSchema(db);
    std::string count = "SELECT (SELECT count(*) FROM meta)";
    for (const TableSpec& spec : specs()) count += std::string(" + (SELECT count(*) FROM ") + tableName(spec.table) + ")";
    const auto counted = db.query(count);
    const long long records = counted.empty() ? 0 : counted[0][0].get<long long>();
    if (records > limits.records)
      throw CoreError(L("'{0}' 에는 레코드가 {1}개 있어, 한 번에 열 수 있는 {2}개를 넘습니다",
                        {fileName, std::to_string(records), std::to_string(limits.records)}));
    readMeta(db, result.model, result.warnings);
    for (const TableSpec& spec : specs()) readTable(db, spec, result.model, result.warnings);
    if (version < 2) swapFirstLineStyles(result.model);
  } catch (const Damage& d) {
    throw CoreError(L("'{0}' 프로젝트 파일이 손상되어 읽을 수 없습니다: {1}", {fileName, d.why}));
  } catch (const SqlError& e) {
    if (e.kind() == SqlError::Kind::Interrupted)
      throw CoreError(L("'{0}' 을(를) 읽는 데 드는 일이 한도를 넘어 읽기를 멈췄습니다", {fileName}));
    if (e.kind() == SqlError::Kind::TooBig)
      throw CoreError(L("'{0}' 을(를) 읽는 중 한도({1}바이트)보다 긴 값이 생겨 읽기를 멈췄습니다",
                        {fileName, std::to_string(bounds.length)}));
    const std::string why = e.what();
    if (why.find("not a database") != std::string::npos) throw CoreError(notAProject(fileName));
    throw CoreError(L("'{0}' 프로젝트 파일이 손상되어 읽을 수 없습니다: {1}", {fileName, why}));
  }
  dropOrphans(result.model, result.warnings);
  return result;
}

void writeProject(const Model& model, SqlDb& db) {
  // A text that the reader would refuse is refused here, before anything is written: the engine's
  // JSON would cut it at a NUL, and what is saved must read back as it was.
  if (!textsAllowed(model.meta)) throw CoreError(L("프로젝트 정보에 UTF-8 이 아니거나 NUL 이 든 글이 있어 저장할 수 없습니다"));
  for (const TableSpec& spec : specs())
    for (const auto& [id, record] : model.table(spec.table).rows())
      if (!textsAllowed(record))
        throw CoreError(L("{0} 에 UTF-8 이 아니거나 NUL 이 든 글이 있어 저장할 수 없습니다",
                          {rowName(tableName(spec.table), std::nullopt, id)}));

  db.exec(std::string("PRAGMA application_id = ") + std::to_string(kApplicationId) +
          "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
  db.exec("BEGIN");
  for (const SchemaObject& o : kSchema) db.exec(o.sql);
  Json metaRows = Json::array();
  for (const auto& [key, value] : model.meta.items())
    if (key != keptKindsKey) metaRows.push_back(Json::array({key, value.dump()}));
  if (const std::set<std::string> kinds = unknownKinds(model); !kinds.empty())
    metaRows.push_back(Json::array({keptKindsKey, Json(kinds).dump()}));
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
