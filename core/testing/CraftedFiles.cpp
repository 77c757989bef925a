/*
 * Makes project files with one thing wrong in each by building a sound project once per list and
 * running raw SQL on copies of its bytes. The SQL goes straight to the database, past the model's
 * own code, so it can store what ModelBuilder would not write. Where a column's declared type
 * would convert a bad value, the stored definition is swapped out and back around the change. The
 * exact-number project takes another way: it is built as a model, and recordTexts turns models
 * into texts that can be compared.
 */
#include "CraftedFiles.h"

#include "ModelBuilder.h"
#include "NativeSql.h"

namespace kestrova {
namespace {

// A small sound project: a model, a table with a key column, a diagram showing the table.
std::vector<uint8_t> soundFile() {
  ModelBuilder b("crafted");
  const std::string m = b.model("model");
  const std::string t = b.table(m, "orders", {{"id", 27, std::nullopt, std::nullopt, true, false}});
  b.placeTable(b.diagram("ERDiagram", "diagram", m), t, 10, 20);
  return b.bytes();
}

// Opens a database from the bytes, runs the SQL and returns the new bytes. The input stays as it
// was, so one sound file can serve a whole list.
std::vector<uint8_t> changed(const std::vector<uint8_t>& bytes, const std::string& sql) {
  NativeSqlDb db(bytes);
  db.exec(sql);
  return db.bytes();
}

// The file with `sql` run while the schema says `before` in place of `after` in the definition of
// `table`: values go in that the stored definition would have turned into texts.
std::vector<uint8_t> underOtherDefinition(const std::string& table, const std::string& after, const std::string& before,
                                          const std::string& sql) {
  // SQLite refuses an UPDATE of sqlite_master unless writable_schema is on. The texts are pasted
  // into SQL literals, so they must hold no single quote, and `from` must match the stored
  // definition letter for letter or nothing is replaced.
  const auto swap = [&table](const std::vector<uint8_t>& bytes, const std::string& from, const std::string& to) {
    // The definition is read again when the file is opened anew.
    return changed(bytes, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '" + from + "', '" +
                              to + "') WHERE name = '" + table + "'; PRAGMA writable_schema = OFF;");
  };
  // Read from the inside out: loosen the definition, run the SQL, restore the definition. With
  // "name TEXT NOT NULL" in force SQLite would store 12345678901234567 as text; under "name NOT
  // NULL" it stays an integer, and putting the old definition back does not convert rows already
  // stored.
  return swap(changed(swap(soundFile(), after, before), sql), before, after);
}

// Well-formed JSON whatever the depth: nested(3) gives "[[[]]]".
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

} // namespace

std::vector<CraftedFile> craftedFiles() {
  const auto sound = soundFile();
  // Without a LIMIT the recursion has no last row. Creating a view only stores its text, so the
  // file is made at once and the cost falls on whoever selects from it.
  const std::string endless =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ";
  // The huge texts are not in the files either: a view's printf runs when the view is read, and a
  // generated column is virtual unless declared STORED, so its value is computed on reading. The
  // updates name type 'DBTable' to change the one table and leave the model and the column sound.
  return {
      {"an endless view in place of elements",
       changed(sound, "DROP TABLE elements; CREATE VIEW elements AS " + endless +
                          "SELECT 'e' || i AS id, 'DBTable' AS type, NULL AS parent, 'x' AS name, i AS ord, "
                          "'{}' AS props FROM n;"),
       "view 'elements'"},
      {"a view building a 500 MB text in place of meta",
       changed(sound, "DROP TABLE meta; CREATE VIEW meta AS SELECT 'name' AS key, "
                      "'\"' || printf('%.*c', 500000000, 'x') || '\"' AS value;"),
       "view 'meta'"},
      {"an endless view beside the tables",
       changed(sound, "CREATE VIEW everything AS " + endless + "SELECT i FROM n;"), "view 'everything'"},
      {"a trigger on elements",
       changed(sound, "CREATE TRIGGER grow AFTER UPDATE ON elements BEGIN SELECT 1; END;"), "trigger 'grow'"},
      {"a generated column building a 100 MB text",
       changed(sound, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'ord, props TEXT NOT NULL', "
                      "'ord, props TEXT NOT NULL, big TEXT GENERATED ALWAYS AS (printf(''%.*c'', 100000000, ''x''))') "
                      "WHERE name = 'elements'; PRAGMA writable_schema = OFF;"),
       "table 'elements'"},
      {"JSON nested 100,000 deep in meta",
       changed(sound, "UPDATE meta SET value = '" + nested(100000) + "' WHERE key = 'name';"), "깊이 중첩"},
      {"JSON nested 100,000 deep in props",
       changed(sound, "UPDATE elements SET props = '{\"deep\":" + nested(100000) + "}' WHERE type = 'DBTable';"),
       "깊이 중첩"},
      {"JSON nested 65 deep in props",
       changed(sound, "UPDATE elements SET props = '" + nested(65) + "' WHERE type = 'DBTable';"), "깊이 중첩"},
      {"a name that is not UTF-8",
       changed(sound, "UPDATE elements SET name = CAST(X'6F72FF' AS TEXT) WHERE type = 'DBTable';"), "UTF-8"},
      {"props that are not UTF-8",
       changed(sound, "UPDATE elements SET props = CAST(X'7B22646F63223A22C0AF227D' AS TEXT) WHERE type = 'DBTable';"),
       "UTF-8"},
      {"a number in a text column",
       underOtherDefinition("elements", "name TEXT NOT NULL", "name NOT NULL",
                            "UPDATE elements SET name = 12345678901234567 WHERE type = 'DBTable';"),
       "'name' 값이 맞지 않는 종류"},
      {"a real in a text column",
       underOtherDefinition("diagrams", "type TEXT NOT NULL", "type NOT NULL", "UPDATE diagrams SET type = 0.5;"),
       "'type' 값이 맞지 않는 종류"},
      {"a blob in a number column", changed(sound, "UPDATE shapes SET x = X'00';"), "'x' 값이 맞지 않는 종류"},
      {"a blob as props", changed(sound, "UPDATE shapes SET props = X'7B7D';"), "'props' 값이 맞지 않는 종류"},
      {"a number that is not finite", changed(sound, "UPDATE shapes SET w = 1e999;"), "'w' 값이 맞지 않는 종류"},
  };
}

// The NUL comes in two forms. The casts from blobs put a raw zero byte into a text column, while
// the JSON values hold the written escape, which turns into a NUL only when the JSON is parsed.
std::vector<NulFile> nulFiles() {
  const auto sound = soundFile();
  return {
      {"a NUL in a name", changed(sound, "UPDATE elements SET name = CAST(X'6F720073' AS TEXT) WHERE type = 'DBTable';")},
      {"a NUL in props", changed(sound, "UPDATE elements SET props = '{\"doc\":\"a\\u0000b\"}' WHERE type = 'DBTable';")},
      {"a NUL in a props key", changed(sound, "UPDATE elements SET props = '{\"d\\u0000oc\":\"ab\"}' WHERE type = 'DBTable';")},
      {"a NUL in a meta key", changed(sound, "UPDATE meta SET key = CAST(X'6E00616D65' AS TEXT) WHERE key = 'name';")},
      {"a NUL in a meta value", changed(sound, "UPDATE meta SET value = '\"cra\\u0000fted\"' WHERE key = 'name';")},
  };
}

Model exactNumbersProject() {
  ModelBuilder b("exact");
  const std::string m = b.model("model");
  const std::string d = b.diagram("ERDiagram", "diagram", m);
  // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992; 1e-310 is
  // subnormal.
  const std::string t = b.element("DBTable", m, "numbers", {{"weights", {0.1, 1e-310, 9007199254740993LL}}});
  const std::string s = b.place(d, t, 53.333333333333336, 0.30000000000000004, -0.0, 1.7976931348623157e308);
  // The first number is the smallest positive double, as the width above is the largest finite
  // one.
  b.place(d, t, 4.9406564584124654e-324, -123456789.12345679, 5.0, 1e21);
  Model model = b.built();
  // The builder hands out orders itself, so these are set afterwards on copies of the records,
  // which are then put back under their ids. 2.0000000000000004 is the next double after 2, and
  // would become 2 if written with fewer digits.
  Json shape = *model.shapes.find(s);
  shape["ord"] = 9007199254740993LL;
  model.shapes.put(std::move(shape));
  Json table = *model.elements.find(t);
  table["ord"] = 2.0000000000000004;
  model.elements.put(std::move(table));
  return model;
}

// The meta comes first, then the rows table by table in the order of kAllTables, so two models can
// be compared entry by entry.
std::vector<std::string> recordTexts(const Model& model) {
  std::vector<std::string> out = {model.meta.dump()};
  for (const TableId t : kAllTables)
    for (const auto& [id, record] : model.table(t).rows()) out.push_back(record.dump());
  return out;
}

} // namespace kestrova
