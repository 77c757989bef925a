// The DDL reader: dialect, statements, recognisers, then the schema made whole (keys from
// constraints, serial columns from their owned sequences, foreign keys to the referenced key) and
// held to the bounds an import may have before it is answered.
#include "DdlRead.h"

#include "DataTypes.h"
#include "DdlRecognise.h"
#include "EditLimits.h"
#include "SqlDefaults.h"
#include "TextRules.h"
#include "Words.h"

#include <algorithm>
#include <map>

namespace kestrova {
namespace ddl {

// Joins the words with single spaces, leaves out those that don't change the type, and looks the
// result up; 0 means unknown. Keys are upper case, so the caller upper-cases plain words; a quoted
// type name comes as written and matches only if it is upper case.
int typeCode(const std::vector<std::string>& words) {
  static const std::map<std::string, int> codes = {
      {"BIGINT", 1}, {"INT8", 1}, {"INTEGER", 2}, {"INT", 2}, {"INT4", 2}, {"MEDIUMINT", 2}, {"SMALLINT", 3},
      {"INT2", 3}, {"TINYINT", 28}, {"DECIMAL", 4}, {"DEC", 4}, {"FIXED", 4}, {"NUMERIC", 5}, {"NUMBER", 24},
      {"REAL", 6}, {"FLOAT4", 6}, {"BINARY_FLOAT", 6}, {"DOUBLE PRECISION", 7}, {"DOUBLE", 7}, {"FLOAT8", 7},
      {"FLOAT", 30}, {"BINARY_DOUBLE", 34}, {"BOOLEAN", 8}, {"BOOL", 8}, {"DATE", 9}, {"TIME", 10},
      {"TIME WITH TIME ZONE", 10}, {"TIMETZ", 10}, {"TIMESTAMP", 11}, {"TIMESTAMP WITH TIME ZONE", 12},
      {"TIMESTAMPTZ", 12}, {"TIMESTAMP WITH LOCAL TIME ZONE", 12}, {"INTERVAL", 13}, {"CHAR", 14},
      {"CHARACTER", 14}, {"BPCHAR", 14}, {"NCHAR", 14}, {"NATIONAL CHARACTER", 14}, {"TEXT", 15},
      {"TINYTEXT", 15}, {"MEDIUMTEXT", 31}, {"LONGTEXT", 32}, {"CLOB", 16}, {"NCLOB", 16}, {"LONG", 16},
      {"BLOB", 17}, {"TINYBLOB", 17}, {"MEDIUMBLOB", 17}, {"LONG RAW", 17}, {"VARBINARY", 33}, {"BINARY", 17},
      {"LONGBLOB", 35}, {"BYTEA", 18}, {"RAW", 33}, {"UUID", 19}, {"JSON", 20}, {"JSONB", 21}, {"SERIAL", 22},
      {"SERIAL4", 22}, {"SMALLSERIAL", 22}, {"SERIAL2", 22}, {"BIGSERIAL", 23}, {"SERIAL8", 23},
      {"VARCHAR2", 25}, {"NVARCHAR2", 26}, {"VARCHAR", 27}, {"CHARACTER VARYING", 27}, {"CHAR VARYING", 27},
      {"NVARCHAR", 27}, {"NATIONAL CHARACTER VARYING", 27}, {"NCHAR VARYING", 27}, {"DATETIME", 29},
  };
  std::string key;
  for (const std::string& w : words) {
    // BIGINT UNSIGNED is looked up as BIGINT; the caller records the sign on the column itself.
    if (w == "UNSIGNED" || w == "SIGNED" || w == "ZEROFILL" || w == "BYTE") continue;
    if (w == "BINARY" && !key.empty()) continue; // MySQL's VARCHAR(n) BINARY: a binary collation
    if (w == "[]") return 0; // arrays are none of ours
    if (!key.empty()) key += ' ';
    key += w;
  }
  for (const char* plain : {" WITHOUT TIME ZONE"}) {
    // TIMESTAMP WITHOUT TIME ZONE is cut to TIMESTAMP. This has to come before the fallback below,
    // which takes any "ZONE" after TIMESTAMP for a type with a time zone.
    const std::size_t at = key.find(plain);
    if (at != std::string::npos) key.erase(at);
  }
  if (const auto it = codes.find(key); it != codes.end()) return it->second;
  // INTERVAL DAY TO SECOND, TIMESTAMP(6) WITH LOCAL TIME ZONE read by their first word.
  const std::string first = key.substr(0, key.find(' '));
  if (first == "INTERVAL" || first == "TIMESTAMP" || first == "TIME") {
    // The result is used without a test for end(), so INTERVAL, TIMESTAMP, TIME and TIMESTAMPTZ
    // must all stay in the map. INTERVAL DAY TO SECOND gives 13 this way.
    const auto it = codes.find(key.find("ZONE") != std::string::npos && first == "TIMESTAMP" ? "TIMESTAMPTZ" : first);
    return it->second;
  }
  return 0;
}

namespace {

constexpr std::size_t kMaxTables = 5000;
constexpr std::size_t kMaxColumns = 1000;
// Counted in characters, not bytes, so a Korean name may be as long as a Latin one.
constexpr std::size_t kMaxNameChars = 128;
constexpr std::size_t kShownNames = 40;
constexpr std::size_t kShownWarnings = 20;

// Counts UTF-8 characters by passing over continuation bytes (10xxxxxx): "이름" is 6 bytes and
// counts 2. It relies on the text having been checked as UTF-8 beforehand.
std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Whether a column could be numbered by a sequence: the integer types, the serial types, and
// NUMBER with no scale or scale 0.
bool countable(const Column& c) {
  return c.code == 1 || c.code == 2 || c.code == 3 || c.code == 28 || c.code == 22 || c.code == 23 ||
         (c.code == 24 && (!c.scale || *c.scale == 0));
}

// A column that counts by itself: its integer type becomes the counting type of that size.
void makeCounting(Column& c) {
  int code = c.code;
  // NUMBER up to 9 digits fits 32 bits (999,999,999 is below 2,147,483,647) and becomes SERIAL.
  // With 10 digits, or no length given, it may not fit, so it becomes BIGSERIAL.
  if (code == 24 && (!c.scale || *c.scale == 0)) code = c.length && *c.length <= 9 ? 2 : 1;
  // Any other type, such as NUMBER(10,2), leaves the function with the column unchanged.
  if (code == 1 || code == 23) c.code = 23;
  else if (code == 2 || code == 3 || code == 28 || code == 22) c.code = 22;
  else return;
  // A counting type takes no length or scale, and it supplies its own values, so a nextval default
  // would say the same thing twice.
  c.length.reset();
  c.scale.reset();
  c.defaultValue.reset();
  c.identity = true;
}

// Completes the schema in place once every statement has been read, since a dump may state keys,
// sequences and references long after the tables they concern. It holds references only: the
// schema and the warnings belong to the caller and must outlive it.
class Finisher {
public:
  Finisher(Schema& schema, Dialect dialect, std::vector<std::string>& warnings)
      : schema_(schema), dialect_(dialect), warnings_(warnings) {}

  // The order matters. foreignKeys() fills in missing referenced columns from the pk flags that
  // keys() sets, and implicitIndexes() takes the first column of each foreign key, which is there
  // only because foreignKeys() has removed those without columns.
  void run() {
    keys();
    counting();
    foreignKeys();
    implicitIndexes();
  }

private:
  // Carries a table-level PRIMARY KEY over to the flags of its columns, then drops indexes that
  // name a column the table lacks.
  void keys() {
    for (Table& t : schema_.tables) {
      for (const std::string& name : t.primaryKey) {
        if (Column* c = t.column(name)) c->pk = true, c->nullable = false;
        else warnings_.push_back(L("{0} 의 기본 키 열 {1} 이 없습니다", {clip(t.name), clip(name)}));
      }
      // Also covers columns marked as key in their own definition, which a later statement may
      // have made nullable again.
      for (Column& c : t.columns)
        if (c.pk) c.nullable = false;
      std::vector<Index> kept;
      for (Index& index : t.indexes) {
        // An index is kept whole or not at all: one missing column, or an empty list, removes it
        // without a warning.
        bool found = !index.columns.empty();
        for (const std::string& c : index.columns) found = found && t.column(c);
        if (found) kept.push_back(std::move(index));
      }
      t.indexes = std::move(kept);
    }
  }

  // serial: a sequence owned by the column that the column's default draws from, or one no other
  // column draws from (older schemas create the sequence apart and never say who owns it);
  // identity columns. A sequence several columns share is left as their defaults say.
  void counting() {
    // Draws are counted over all tables before any column is changed. makeCounting clears
    // defaults, and with a single pass the first of two columns sharing a sequence would look like
    // its only user.
    std::map<std::string, int> draws;
    for (Table& t : schema_.tables)
      for (Column& c : t.columns)
        if (c.defaultValue)
          if (const auto seq = nextvalSequence(*c.defaultValue)) ++draws[*seq];
    for (Table& t : schema_.tables)
      for (Column& c : t.columns) {
        // DEFAULT NULL says no more than having no default.
        if (c.defaultValue && (*c.defaultValue == "NULL" || *c.defaultValue == "null")) c.defaultValue.reset();
        if (c.defaultValue) {
          const auto seq = nextvalSequence(*c.defaultValue);
          const auto it = seq ? schema_.sequences.find(*seq) : schema_.sequences.end();
          const bool owned = it != schema_.sequences.end() && it->second.ownerTable == t.name && it->second.ownerColumn == c.name;
          // An INTEGER column that alone draws from a sequence becomes SERIAL, even if the text
          // never creates that sequence. If two columns draw from it and neither owns it, draws is
          // 2 and both keep their default, with a warning.
          if (owned || (seq && draws[*seq] == 1 && countable(c))) {
            c.identity = true;
            // Marks the sequence as taken up by a column, so that readDdl does not add it to the
            // skipped ones.
            if (it != schema_.sequences.end()) it->second.counted = true;
          } else if (seq) {
            warnings_.push_back(L("{0}.{1}: 여러 열이 함께 쓰는 시퀀스 {2} 은(는) 가져오지 않아 기본값 {3} 이(가) 그 시퀀스 없이 남습니다",
                                  {clip(t.name), clip(c.name), clip(*seq), clip(*c.defaultValue)}));
          }
        }
        // Columns the recogniser already marked as identity, and those written as SERIAL, take the
        // same path and end in the same form.
        if (c.identity || c.code == 22 || c.code == 23) makeCounting(c);
      }
  }

  // Keeps the foreign keys whose two tables and all columns exist; each one dropped leaves a
  // warning under its name, or under "child → parent" if it has none.
  void foreignKeys() {
    std::vector<ForeignKey> kept;
    for (ForeignKey& fk : schema_.foreignKeys) {
      Table* child = schema_.table(fk.table);
      Table* parent = schema_.table(fk.refTable);
      const std::string label = clip(fk.name.empty() ? fk.table + " → " + fk.refTable : fk.name);
      if (!child || !parent) {
        warnings_.push_back(L("참조하는 테이블이 DDL 에 없어 외래 키 {0} 을(를) 뺐습니다", {label}));
        continue;
      }
      // REFERENCES t without columns means the primary key of t.
      if (fk.refColumns.empty())
        for (const Column& c : parent->columns)
          if (c.pk) fk.refColumns.push_back(c.name);
      // Columns pair up by position, so both lists need the same length: (a, b) against a key of
      // one column is dropped.
      bool found = !fk.columns.empty() && fk.columns.size() == fk.refColumns.size();
      for (const std::string& c : fk.columns) found = found && child->column(c);
      for (const std::string& c : fk.refColumns) found = found && parent->column(c);
      if (!found) {
        warnings_.push_back(L("열이 맞지 않아 외래 키 {0} 을(를) 뺐습니다", {label}));
        continue;
      }
      kept.push_back(std::move(fk));
    }
    schema_.foreignKeys = std::move(kept);
  }

  // MySQL gives a foreign key whose columns lead no index of its table an index of its own (named
  // after the constraint, or else after the first column): the database read holds it.
  void implicitIndexes() {
    if (dialect_ != Dialect::MySQL) return;
    for (const ForeignKey& fk : schema_.foreignKeys) {
      Table* t = schema_.table(fk.table);
      if (!t) continue;
      // True if the foreign key's columns are the first ones of the list, in the same order: an
      // index on (a, b) serves a key on (a), but not one on (b). The size test must come first,
      // because std::equal reads as many entries from the list as the foreign key has.
      const auto leads = [&](const std::vector<std::string>& columns) {
        if (columns.size() < fk.columns.size()) return false;
        return std::equal(fk.columns.begin(), fk.columns.end(), columns.begin());
      };
      std::vector<std::string> key;
      for (const Column& c : t->columns)
        if (c.pk) key.push_back(c.name);
      // The primary key counts as an index too. It comes from the table constraint, or from the
      // column flags if there was no such constraint.
      bool indexed = leads(t->primaryKey.empty() ? key : t->primaryKey);
      for (const Index& i : t->indexes) indexed = indexed || leads(i.columns);
      if (indexed) continue;
      const auto taken = [&](const std::string& n) {
        for (const Index& i : t->indexes)
          if (i.name == n) return true;
        return false;
      };
      std::string name = fk.name.empty() ? fk.columns.front() : fk.name;
      // An unnamed key on user_id gets the index user_id; if that name is taken, user_id_2, then
      // user_id_3.
      for (int n = 2; taken(name); ++n) name = (fk.name.empty() ? fk.columns.front() : fk.name) + "_" + std::to_string(n);
      // Added at once, so a later foreign key starting with the same columns finds this index and
      // gets none of its own.
      t->indexes.push_back({name, "index", fk.columns});
    }
  }

  Schema& schema_;
  Dialect dialect_;
  std::vector<std::string>& warnings_;
};

// Over-long names and texts, and more tables or columns than an import takes, are left out with a
// warning, so that the parsed form is one the edit accepts.
void bound(Schema& schema, std::vector<std::string>& warnings) {
  std::vector<Table> kept;
  for (Table& t : schema.tables) {
    if (kept.size() >= kMaxTables) {
      warnings.push_back(L("테이블이 {0}개를 넘어 앞의 {0}개만 읽었습니다", {std::to_string(kMaxTables)}));
      break;
    }
    // Tests the name before the table takes a place, so dropped tables don't use up the limit.
    if (chars(t.name) > kMaxNameChars || t.name.empty()) {
      warnings.push_back(L("이름이 {0}자를 넘는 테이블을 뺐습니다: {1}", {std::to_string(kMaxNameChars), clip(t.name, 40)}));
      continue;
    }
    // Comments are measured in bytes, names in characters. An over-long comment is removed as a
    // whole, and the table stays.
    if (t.doc.size() > kMaxBodyBytes) t.doc.clear();
    if (chars(t.charset) > kMaxNameChars) t.charset.clear();
    if (chars(t.collation) > kMaxNameChars) t.collation.clear();
    std::vector<Column> columns;
    for (Column& c : t.columns) {
      if (chars(c.name) > kMaxNameChars || c.name.empty()) {
        warnings.push_back(L("이름이 {0}자를 넘는 열을 뺐습니다: {1}.{2}", {std::to_string(kMaxNameChars), clip(t.name), clip(c.name, 40)}));
        continue;
      }
      if (columns.size() >= kMaxColumns) {
        warnings.push_back(L("{0} 의 열이 {1}개를 넘어 앞의 {1}개만 읽었습니다", {clip(t.name), std::to_string(kMaxColumns)}));
        break;
      }
      // An over-long detail costs the column that detail, not its place in the table.
      if (c.defaultValue && chars(*c.defaultValue) > kMaxLineChars) c.defaultValue.reset();
      if (c.doc.size() > kMaxBodyBytes) c.doc.clear();
      if (c.typeText.size() > kMaxLineChars) c.typeText.clear();
      if (c.onUpdate.size() > kMaxLineChars) c.onUpdate.clear();
      if (chars(c.charset) > kMaxNameChars) c.charset.clear();
      if (chars(c.collation) > kMaxNameChars) c.collation.clear();
      if (c.values.size() > kMaxListItems) c.values.clear(), c.multiple = false;
      for (const std::string& v : c.values)
        if (chars(v) > kMaxLineChars) c.values.clear(), c.multiple = false;
      // A length below 1 or a negative scale is removed; scale 0 is valid and stays.
      if (c.length && *c.length < 1) c.length.reset();
      if (c.scale && *c.scale < 0) c.scale.reset();
      columns.push_back(std::move(c));
    }
    t.columns = std::move(columns);
    // byName holds positions, and each dropped column moves those after it. Rebuilding it comes
    // before the index test below, which looks names up in it.
    t.byName.clear();
    for (std::size_t i = 0; i < t.columns.size(); ++i) t.byName.emplace(t.columns[i].name, i);
    std::vector<Index> indexes;
    for (Index& index : t.indexes) {
      // An index on a column dropped above goes with it, since a shorter column list would be a
      // different index.
      bool ok = chars(index.name) <= kMaxNameChars && index.columns.size() <= kMaxListItems;
      for (const std::string& c : index.columns) ok = ok && t.byName.count(c);
      if (ok) indexes.push_back(std::move(index));
    }
    t.indexes = std::move(indexes);
    std::vector<Check> checks;
    for (Check& c : t.checks) {
      // Dropped rather than shortened: a cut expression would be another condition, or none that
      // parses.
      if (chars(c.name) <= kMaxNameChars && chars(c.expression) <= kMaxLineChars && checks.size() < kMaxListItems)
        checks.push_back(std::move(c));
      else
        warnings.push_back(L("너무 길어 CHECK 제약을 뺐습니다: {0}", {clip(t.name + " " + c.name)}));
    }
    t.checks = std::move(checks);
    kept.push_back(std::move(t));
  }
  schema.tables = std::move(kept);
  // Positions of tables shift as those of columns do, so this map is rebuilt as well, before the
  // foreign keys are checked against what is left.
  schema.byName.clear();
  for (std::size_t i = 0; i < schema.tables.size(); ++i) schema.byName.emplace(schema.tables[i].name, i);
  std::vector<ForeignKey> fks;
  for (ForeignKey& fk : schema.foreignKeys) {
    Table* child = schema.table(fk.table);
    Table* parent = schema.table(fk.refTable);
    // A foreign key goes when either of its tables or any of its columns was left out above. No
    // warning is added here.
    bool ok = child && parent && chars(fk.name) <= kMaxNameChars && fk.columns.size() <= kMaxListItems;
    for (const std::string& c : fk.columns) ok = ok && child->byName.count(c);
    for (const std::string& c : fk.refColumns) ok = ok && parent->byName.count(c);
    if (ok) fks.push_back(std::move(fk));
  }
  schema.foreignKeys = std::move(fks);
}

// Writes the bounded schema as JSON. Most optional fields appear only when they hold something, so
// a missing field means "none" to whoever reads the form.
Json parsedForm(const Schema& schema, Dialect dialect) {
  Json tables = Json::array();
  for (const Table& t : schema.tables) {
    Json columns = Json::array();
    for (const Column& c : t.columns) {
      Json col = {{"name", c.name}, {"type", c.typeText}, {"nullable", c.nullable}, {"pk", c.pk}};
      // An unknown type has code 0 and gets no dataType; its text as written still goes out in
      // "type".
      if (c.code) col["dataType"] = c.code;
      const DataType* type = c.code ? dataType(c.code) : nullptr;
      // INT(11) goes out without a length because INTEGER takes none, while DECIMAL(12,2) sends 12
      // and 2. A scale is never sent without a length.
      if (type && type->length && c.length) col["length"] = *c.length;
      if (type && type->scale && c.length && c.scale) col["scale"] = *c.scale;
      if (c.identity) col["identity"] = true;
      if (c.unsignedNumber && c.code) col["unsigned"] = true;
      if (!c.values.empty()) col["values"] = c.values;
      if (c.multiple) col["multiple"] = true;
      if (!c.onUpdate.empty()) col["onUpdate"] = c.onUpdate;
      if (!c.charset.empty()) col["charset"] = c.charset;
      if (!c.collation.empty()) col["collation"] = c.collation;
      if (c.binary) col["binary"] = true;
      if (c.defaultValue) col["default"] = *c.defaultValue;
      if (!c.doc.empty()) col["doc"] = c.doc;
      columns.push_back(std::move(col));
    }
    Json indexes = Json::array();
    for (const Index& index : t.indexes)
      indexes.push_back({{"name", index.name}, {"kind", index.kind}, {"columns", index.columns}});
    Json table = {{"name", t.name}, {"columns", std::move(columns)}, {"indexes", std::move(indexes)}};
    if (!t.checks.empty()) {
      Json checks = Json::array();
      for (const Check& c : t.checks) checks.push_back({{"name", c.name}, {"expression", c.expression}});
      table["checks"] = std::move(checks);
    }
    if (!t.schema.empty()) table["schema"] = t.schema;
    if (!t.charset.empty()) table["charset"] = t.charset;
    if (!t.collation.empty()) table["collation"] = t.collation;
    if (!t.doc.empty()) table["doc"] = t.doc;
    tables.push_back(std::move(table));
  }
  Json fks = Json::array();
  for (const ForeignKey& fk : schema.foreignKeys) {
    Json f = {{"name", fk.name}, {"table", fk.table}, {"columns", fk.columns}, {"refTable", fk.refTable},
              {"refColumns", fk.refColumns}};
    if (!fk.onDelete.empty()) f["onDelete"] = fk.onDelete;
    if (!fk.onUpdate.empty()) f["onUpdate"] = fk.onUpdate;
    fks.push_back(std::move(f));
  }
  return {{"dialect", dialectId(dialect)}, {"tables", std::move(tables)}, {"foreignKeys", std::move(fks)}};
}

} // namespace
} // namespace ddl

// Guesses the dialect, lets the recogniser fill the schema statement by statement, has Finisher
// complete it, cuts it to the limits, and builds the answer from what remains. Clauses and
// statements that can't be read end up as warnings or counts; only the two tests at the top refuse
// a text outright.
Json readDdl(const std::string& text) {
  using namespace ddl;
  // Tested first, so that an oversized text is not scanned at all. Shifting by 20 turns bytes into
  // MiB: 128 here.
  if (text.size() > kMaxDdlBytes)
    return {{"error", L("DDL 이 너무 깁니다: {0} MiB 까지 읽습니다", {std::to_string(kMaxDdlBytes >> 20)})}};
  if (!textAllowed(text)) return {{"error", L("DDL 에 UTF-8 이 아닌 글이나 NUL 문자가 있어 읽지 못했습니다")}};
  // Guessed once from the whole text and shared by all steps, since the reading of strings and the
  // case of unquoted names depend on it.
  const Dialect dialect = guessDialect(text);
  Schema schema;
  Splitter splitter(text, dialect);
  // The recogniser writes into schema, and tokens are positions in text, so both must live as long
  // as it is in use.
  Recogniser recogniser(text, dialect, schema);
  Statement st;
  long long skipped = 0;
  while (splitter.next(st))
    if (recogniser.statement(st) == Outcome::Skipped) ++skipped;
  // Copied after the loop, when the splitter has been through the whole text.
  std::vector<std::string> warnings = splitter.warnings();
  for (const std::string& name : recogniser.repeated())
    warnings.push_back(L("테이블 {0} 이(가) 두 번 정의되어 뒤의 것을 읽었습니다", {clip(name)}));
  if (!recogniser.unknownTypes().empty()) {
    std::string list;
    std::size_t shown = 0;
    for (const std::string& t : recogniser.unknownTypes())
      if (++shown <= 10) list += (list.empty() ? "" : ", ") + t;
    if (shown > 10) list += " …";
    warnings.push_back(L("모르는 데이터 형식은 형식 없이 넣습니다: {0}", {list}));
  }
  if (!recogniser.dropped().empty()) {
    std::string list;
    // The warning quotes the first 5 clauses, while the complete list goes out in "dropped".
    for (std::size_t i = 0; i < recogniser.dropped().size() && i < 5; ++i) list += (i ? " · " : "") + recogniser.dropped()[i];
    if (recogniser.dropped().size() > 5) list += " …";
    warnings.push_back(L("모델에 자리가 없어 뺀 절 {0}개: {1}",
                         {std::to_string(recogniser.dropped().size()), list}));
  }
  // Has to run before the loop below, which relies on the counted marks it sets.
  Finisher(schema, dialect, warnings).run();
  for (const auto& [name, seq] : schema.sequences)
    if (seq.ownerTable.empty() && !seq.counted) ++skipped; // a sequence of its own is not imported
  // Comes after Finisher so that the indexes it adds and the references it fills in are held to
  // the limits too.
  bound(schema, warnings);

  Json names = Json::array();
  for (std::size_t i = 0; i < schema.tables.size() && i < kShownNames; ++i) names.push_back(schema.tables[i].name);
  // Cut only now, because bound() adds warnings of its own. Of 25 warnings, 20 stay and one more
  // line says that 5 others exist.
  if (warnings.size() > kShownWarnings) {
    const std::size_t more = warnings.size() - kShownWarnings;
    warnings.resize(kShownWarnings);
    warnings.push_back(L("그 밖에 경고 {0}개", {std::to_string(more)}));
  }
  // The counts are taken from the bounded schema and so agree with the tables and foreign keys in
  // "parsed".
  Json answer = {{"tables", schema.tables.size()},
                 {"foreignKeys", schema.foreignKeys.size()},
                 {"dialect", dialectId(dialect)},
                 {"dialectLabel", dialectLabel(dialect)},
                 {"skipped", skipped},
                 {"warnings", warnings},
                 {"names", names},
                 {"more", schema.tables.size() > kShownNames},
                 {"dropped", recogniser.dropped()}};
  answer["parsed"] = parsedForm(schema, dialect);
  return answer;
}

} // namespace kestrova
