// The DDL reader on dumps the real tools wrote, on the pieces of dumps that trip naive splitters,
// and on text that is no DDL at all.
#include "DdlDumps.h"
#include "DdlRead.h"
#include "DdlSplit.h"

#include <gtest/gtest.h>

#include <random>

using namespace kestrova;

namespace {

// Runs dumps and small DDL texts through readDdl and compares the JSON it answers with expected
// tables, columns, keys, indexes and warnings. tableNamed and columnNamed hand back pointers into
// that JSON, or null when the name is absent, and field turns one value into text so that rows of
// expectations can be plain strings. An answer therefore has to stay alive in a local variable for
// as long as a table or column found in it is used.
const Json* tableNamed(const Json& answer, const std::string& name) {
  for (const Json& t : answer["parsed"]["tables"])
    if (t["name"] == name) return &t;
  return nullptr;
}

// Searches the column list of a table that tableNamed has found. The result is null for a missing
// column, which field accepts and a direct dereference does not.
const Json* columnNamed(const Json& table, const std::string& name) {
  for (const Json& c : table["columns"])
    if (c["name"] == name) return &c;
  return nullptr;
}

// Gives the value as JSON text, so a string keeps its quotes while a number or boolean has none. A
// null column and an absent key both give "-", so an expected "-" states that the reader wrote no
// such key, which differs from writing false or null.
std::string field(const Json* c, const char* key) { return c && c->contains(key) ? (*c)[key].dump() : "-"; }

} // namespace

// The expected dialect is empty where nothing in the text tells the dialects apart, as in a bare
// CREATE TABLE with an int column. Several rows hide a PostgreSQL word such as serial in a name, a
// comment or a string literal and expect it to count for nothing.
TEST(DdlRead, GuessesTheDialectFromMarksOnlyOneWrites) {
  const struct {
    const char* text;
    const char* dialect;
  } cases[] = {
      {"CREATE TABLE `a` (id int) ENGINE=InnoDB;", "mysql"},
      {"/*!40101 SET NAMES utf8 */;\nCREATE TABLE a (id int);", "mysql"},
      {"\\restrict abc\nCREATE TABLE a (id int);", "postgresql"},
      {"ALTER TABLE ONLY public.a ADD CONSTRAINT a_pkey PRIMARY KEY (id);", "postgresql"},
      {"CREATE TABLE a (id int DEFAULT 'x'::text);", "postgresql"},
      {"CREATE TABLE a (id BIGSERIAL PRIMARY KEY, data JSONB);", "postgresql"},
      {"CREATE TABLE a (name VARCHAR2(20));", "oracle"},
      {"CREATE TABLE a (id NUMBER(6,0))\n/\n", "oracle"},
      {"CREATE TABLE a (id int);", ""},
      {ddlfixture::kPostgresFull, "postgresql"},
      {ddlfixture::kMariaDbFull, "mysql"},
      {ddlfixture::kOracle, "oracle"},
      // Marks count as words of their own, never inside a name, a comment or a value.
      {"CREATE TABLE user_autocreate_serial (uas_id int unsigned NOT NULL, INDEX uas (uas_id)) ENGINE=InnoDB;", "mysql"},
      {"CREATE TABLE serial_numbers (n int);\nCREATE TABLE a (b int) ENGINE=InnoDB;", "mysql"},
      {"-- a serial and a bytea in a comment\nCREATE TABLE a (id int) ENGINE=InnoDB;", "mysql"},
      {"CREATE TABLE a (note text DEFAULT 'serial::text');", ""},
      {"CREATE TABLE a (id int unsigned, d datetime);", "mysql"},
  };
  for (const auto& c : cases) EXPECT_EQ(readDdl(c.text)["dialect"], c.dialect) << c.text;
}

// An inline index of MySQL is an index in whatever dialect the text was taken for; a column named
// key or index keeps being a column.
TEST(DdlRead, InlineIndexesAreNeverColumns) {
  // Both texts carry the same clauses and differ in the type of id, int or serial. The column c
  // stands after six index clauses, so it is found just when the reader goes back to columns after
  // an index.
  const char* const texts[] = {
      // No mark at all: the guess finds no dialect.
      "CREATE TABLE t (id int NOT NULL, a int, b varchar(10), INDEX t_a (a), KEY t_b (b(4)), UNIQUE KEY t_ab (a, b),"
      " FULLTEXT KEY t_ft (b), KEY (a, b), INDEX t_u USING BTREE (b), c int, PRIMARY KEY (id));",
      // Taken for PostgreSQL by its SERIAL.
      "CREATE TABLE t (id serial, a int, b varchar(10), INDEX t_a (a), KEY t_b (b(4)), UNIQUE KEY t_ab (a, b),"
      " FULLTEXT KEY t_ft (b), KEY (a, b), INDEX t_u USING BTREE (b), c int, PRIMARY KEY (id));",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Json answer = readDdl(text);
    const Json* t = tableNamed(answer, "t");
    ASSERT_TRUE(t);
    std::vector<std::string> columns, indexes;
    for (const Json& c : (*t)["columns"]) columns.push_back(c["name"]);
    for (const Json& i : (*t)["indexes"]) indexes.push_back(i["name"].get<std::string>() + ":" + i["kind"].get<std::string>());
    EXPECT_EQ(columns, (std::vector<std::string>{"id", "a", "b", "c"}));
    // Six is t_a, t_b, t_ab, t_ft, the unnamed KEY (a, b) and t_u. Neither the prefix length in
    // b(4) nor USING BTREE may cost an index, and the PRIMARY KEY clause has no share in the
    // count.
    EXPECT_EQ(indexes.size(), 6u) << Json(indexes).dump();
  }
  // key is followed by a type and not by a column list, index is quoted, and kv merely starts with
  // the same letter, so the three are columns. INDEX kv_i (kv) is the one clause that makes an
  // index.
  const Json named = readDdl("CREATE TABLE t (key varchar(10), `index` int, kv int, INDEX kv_i (kv)) ENGINE=InnoDB;");
  const Json* t = tableNamed(named, "t");
  ASSERT_TRUE(t);
  EXPECT_EQ((*t)["columns"].size(), 3u) << (*t).dump();
  EXPECT_EQ((*t)["indexes"].size(), 1u);
}

// Exact counts from the real tools' dumps: what each database held, nothing from data or bodies.
TEST(DdlRead, ReadsTheRealToolsDumps) {
  // The counts are compared exactly, so a CREATE TABLE picked up from row data or a function body
  // would raise tables and fail the row. firstNames is JSON text whose order counts, because
  // arrays compare element by element.
  const struct {
    const char* name;
    const char* text;
    int tables, foreignKeys;
    const char* firstNames;
    std::size_t dropped; // clauses the model has no place for: CHECKs, an index on an expression, tables' character sets
  } cases[] = {
      {"pg_dump full", ddlfixture::kPostgresFull, 4, 3, R"(["주문","customer","line","line_note"])", 1},
      {"mariadb-dump full", ddlfixture::kMariaDbFull, 3, 2, R"(["customer","line","주문"])", 0},
      {"Oracle metadata", ddlfixture::kOracle, 2, 1, R"(["DEPARTMENTS","EMPLOYEES"])", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json a = readDdl(c.text);
    // Has to hold before the fields below are read; ASSERT leaves the whole test, not just this
    // round. The streamed a["error"] is evaluated on failure alone, when the key is there.
    ASSERT_FALSE(a.contains("error")) << a["error"];
    EXPECT_EQ(a["tables"], c.tables);
    EXPECT_EQ(a["foreignKeys"], c.foreignKeys);
    EXPECT_GT(a["skipped"].get<int>(), 0);
    EXPECT_EQ(a["dropped"].size(), c.dropped) << a["dropped"].dump();
    // The one warning, when there is one, names what was left out.
    EXPECT_EQ(a["warnings"].size(), c.dropped ? 1u : 0u) << a["warnings"].dump();
    EXPECT_EQ(a["names"], Json::parse(c.firstNames));
    EXPECT_EQ(a["more"], false);
  }
}

// Column by column: types, keys, counting columns, defaults and comments as the databases hold them.
TEST(DdlRead, ColumnsComeOutAsTheDatabaseHoldsThem) {
  // The rows below store pointers to these three answers, so each dump is read once and the
  // answers must outlive the loop.
  const Json pg = readDdl(ddlfixture::kPostgresFull);
  const Json my = readDdl(ddlfixture::kMariaDbFull);
  const Json ora = readDdl(ddlfixture::kOracle);
  // The expected cells are the text that field returns. For customer.name, 27 and 80 are JSON
  // numbers, "Full name" is wanted with its quotes, and the "-" under identity demands that the
  // key is absent. The x in the raw string delimiter is needed where the text itself has a
  // parenthesis followed by a quote, as in "now()", which would end a plain raw string too early.
  const struct {
    const Json* answer;
    const char *table, *column;
    const char *dataType, *length, *scale, *pk, *nullable, *identity, *def, *doc;
  } cases[] = {
      // serial: a sequence OWNED BY the column and SET DEFAULT nextval in later statements
      {&pg, "customer", "id", "22", "-", "-", "true", "false", "true", "-", "-"},
      // identity added by a later ALTER TABLE … ADD GENERATED
      {&pg, "주문", "id", "23", "-", "-", "true", "false", "true", "-", "-"},
      {&pg, "customer", "name", "27", "80", "-", "false", "false", "-", "-", R"("Full name")"},
      {&pg, "customer", "note", "15", "-", "-", "false", "true", "-", R"("'a; b'::text")", "-"},
      {&pg, "주문", "total", "5", "12", "2", "false", "true", "-", "-", "-"},
      {&pg, "주문", "created", "12", "-", "-", "false", "true", "-", R"x("now()")x", "-"},
      // keys only in later ALTER TABLE ONLY … ADD CONSTRAINT … PRIMARY KEY (a, b)
      {&pg, "line", "pos", "2", "-", "-", "true", "false", "-", "-", "-"},
      {&my, "customer", "id", "22", "-", "-", "true", "false", "true", "-", "-"},
      {&my, "customer", "name", "27", "80", "-", "false", "false", "-", "-", R"("Full; name")"},
      {&my, "customer", "email", "27", "200", "-", "false", "true", "-", "-", "-"},
      {&my, "주문", "id", "23", "-", "-", "true", "false", "true", "-", "-"},
      {&my, "주문", "created", "29", "-", "-", "false", "true", "-", R"x("current_timestamp()")x", "-"},
      {&my, "line", "qty", "3", "-", "-", "false", "true", "-", "-", "-"},
      {&ora, "EMPLOYEES", "EMPLOYEE_ID", "22", "-", "-", "true", "false", "true", "-", "-"},
      {&ora, "EMPLOYEES", "SALARY", "24", "8", "2", "false", "true", "-", "-", "-"},
      {&ora, "EMPLOYEES", "FIRST_NAME", "25", "20", "-", "false", "true", "-", "-", "-"},
      {&ora, "EMPLOYEES", "EMAIL", "25", "25", "-", "false", "false", "-", "-", "-"},
      {&ora, "EMPLOYEES", "UPDATED", "12", "-", "-", "false", "true", "-", R"("SYSTIMESTAMP")", "-"},
      {&ora, "DEPARTMENTS", "DEPARTMENT_NAME", "25", "30", "-", "false", "false", "-", "-",
       R"("A not null column; shows name.")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column);
    const Json* t = tableNamed(*c.answer, c.table);
    ASSERT_TRUE(t);
    const Json* col = columnNamed(*t, c.column);
    ASSERT_TRUE(col);
    EXPECT_EQ(field(col, "dataType"), c.dataType);
    EXPECT_EQ(field(col, "length"), c.length);
    EXPECT_EQ(field(col, "scale"), c.scale);
    EXPECT_EQ(field(col, "pk"), c.pk);
    EXPECT_EQ(field(col, "nullable"), c.nullable);
    EXPECT_EQ(field(col, "identity"), c.identity);
    // A default is kept as the source text of its expression, cast included: 'a; b'::text comes
    // back whole, with the semicolon inside the literal.
    EXPECT_EQ(field(col, "default"), c.def);
    EXPECT_EQ(field(col, "doc"), c.doc);
  }
  EXPECT_EQ((*tableNamed(pg, "customer"))["doc"], "People; who buy");
  EXPECT_EQ((*tableNamed(my, "customer"))["doc"], "People; who buy");
  EXPECT_EQ((*tableNamed(ora, "DEPARTMENTS"))["doc"], "Departments table; holds the company's units.");
}

TEST(DdlRead, ForeignKeysAndIndexesKeepTheirColumnsAndActions) {
  const Json pg = readDdl(ddlfixture::kPostgresFull);
  // The whole array is compared, so the order of the keys counts, and so does the absence of an
  // action. line_order_id_fkey has onUpdate and no onDelete; filling in a default action for the
  // missing one would fail. In the two-column key, columns and refColumns match by position.
  EXPECT_EQ(pg["parsed"]["foreignKeys"], Json::parse(R"([
    {"name":"line_note_order_id_pos_fkey","table":"line_note","columns":["order_id","pos"],"refTable":"line","refColumns":["order_id","pos"]},
    {"name":"line_order_id_fkey","table":"line","columns":["order_id"],"refTable":"주문","refColumns":["id"],"onUpdate":"SET NULL"},
    {"name":"주문_customer_id_fkey","table":"주문","columns":["customer_id"],"refTable":"customer","refColumns":["id"],"onDelete":"CASCADE"}])"));
  // An index on an expression (lower(name)) is none of a table's column lists.
  EXPECT_EQ((*tableNamed(pg, "customer"))["indexes"],
            Json::parse(R"([{"name":"customer_email_key","kind":"constraint","columns":["email"]}])"));
  EXPECT_EQ((*tableNamed(pg, "line_note"))["indexes"],
            Json::parse(R"([{"name":"line_note_body","kind":"index","columns":["body"]}])"));
  const Json my = readDdl(ddlfixture::kMariaDbFull);
  EXPECT_EQ(my["parsed"]["foreignKeys"][0],
            Json::parse(R"({"name":"fk_line_order","table":"line","columns":["order_id"],"refTable":"주문","refColumns":["id"],"onUpdate":"CASCADE"})"));
  // Words that are no referential action are no action at all (the edit takes only real ones).
  const Json misspelt = readDdl("CREATE TABLE p (id int PRIMARY KEY); CREATE TABLE b (a int REFERENCES p ON DELETM CASCADE ON UPDATE EXPLODE);");
  // REFERENCES p names no column, so refColumns is filled from p's primary key, id. The inline key
  // has no name, which gives an empty one, and the misspelt actions leave no onDelete or onUpdate
  // while the key itself is kept.
  EXPECT_EQ(misspelt["parsed"]["foreignKeys"],
            Json::parse(R"([{"name":"","table":"b","columns":["a"],"refTable":"p","refColumns":["id"]}])"));
  const Json ora = readDdl(ddlfixture::kOracle);
  // The kind separates an index that comes from a constraint from one made as an index. The second
  // keeps LAST_NAME before FIRST_NAME, the order of the index and not of the alphabet.
  EXPECT_EQ((*tableNamed(ora, "EMPLOYEES"))["indexes"], Json::parse(R"([
    {"name":"EMP_EMAIL_UK","kind":"constraint","columns":["EMAIL"]},
    {"name":"EMP_NAME_IX","kind":"index","columns":["LAST_NAME","FIRST_NAME"]}])"));
}

// Pieces of dumps that end a statement in the wrong place when read naively.
TEST(DdlRead, SplitsWhereTheDatabaseWould) {
  // tables and skipped together show where the text was cut. In the row with a MySQL backslash,
  // the escaped quote stays inside the string, so CREATE TABLE b is data: one table, one skipped
  // INSERT. In the standard row the backslash is a plain character and the quote after it closes
  // the string; reading it as an escape would swallow CREATE TABLE c. The ALTER TABLE in the SQL
  // Developer row changes a known table and is not counted as skipped.
  const struct {
    const char* name;
    const char* text;
    int tables;
    int skipped;
    const char* columns; // of the last table
  } cases[] = {
      {"COPY rows with ; and a CREATE inside", "\\restrict x\nCOPY a (id) FROM stdin;\n1\tCREATE TABLE b (x int);\n\\.\nCREATE TABLE c (y int);\n", 1, 1, "y"},
      {"dollar-quoted body", "CREATE FUNCTION f() RETURNS int AS $body$ BEGIN; CREATE TABLE z (q int); END $body$ LANGUAGE plpgsql;\nCREATE TABLE c (y int);", 1, 1, "y"},
      {"MySQL backslash in a string", "INSERT INTO `a` VALUES ('x\\';CREATE TABLE b (x int);');\nCREATE TABLE `c` (`y` int) ENGINE=InnoDB;", 1, 1, "y"},
      {"standard string keeps backslash", "INSERT INTO a VALUES ('x\\');\nCREATE TABLE c (y int);", 1, 1, "y"},
      {"DELIMITER ;; trigger", "DELIMITER ;;\nCREATE TRIGGER t BEFORE INSERT ON `a` FOR EACH ROW BEGIN SET NEW.x = 1; SET NEW.y = 2; END ;;\nDELIMITER ;\nCREATE TABLE `c` (`y` int);", 1, 1, "y"},
      {"versioned comment runs, plain comment does not", "/*!40101 SET NAMES utf8 */;\n/* CREATE TABLE b (x int); */\n/*!50001 CREATE VIEW `v` AS SELECT 1 */;\nCREATE TABLE `c` (`y` int);", 1, 1, "y"},
      {"MariaDB sandbox line", "/*M!999999\\- enable the sandbox mode */ \nCREATE TABLE `c` (`y` int);", 1, 0, "y"},
      {"column comment with ;", "CREATE TABLE `c` (`y` int COMMENT 'a; b', `z` int) ENGINE=InnoDB COMMENT='x;y';", 1, 0, "y,z"},
      {"SQL Developer statements each followed by /", "CREATE TABLE \"A\" (\"X\" NUMBER, \"Y\" VARCHAR2(3));\n/\nALTER TABLE \"A\" MODIFY (\"Y\" NOT NULL ENABLE);\n/\nCREATE TABLE type (q int);\n", 2, 0, "Q"},
      {"Oracle block to /", "CREATE OR REPLACE PROCEDURE p IS BEGIN x := 1; y := 2; END;\n/\nCREATE TABLE c (y VARCHAR2(3));\n", 1, 1, "Y"},
      {"multi-row INSERT holding ;", "INSERT INTO a VALUES (1,'a;b'),(2,';;'),(3,'-- no');\nCREATE TABLE c (y int);", 1, 1, "y"},
      {"quoted names with ; and doubled quotes", "CREATE TABLE \"a;\"\"b\" (\"c;d\" int, e int);", 1, 0, "c;d,e"},
      {"nothing but comments", "-- CREATE TABLE a (x int);\n/* CREATE TABLE b (y int); */", 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json a = readDdl(c.text);
    ASSERT_FALSE(a.contains("error"));
    EXPECT_EQ(a["tables"], c.tables);
    EXPECT_EQ(a["skipped"], c.skipped);
    // Joined with commas so that one comparison covers names and order. Unquoted names come back
    // in upper case for Oracle text, so the column q is expected as Q.
    std::string columns;
    // The text with nothing but comments yields no table, and back() needs an element to return;
    // columns then stays empty, as that row expects.
    if (!a["parsed"]["tables"].empty())
      for (const Json& col : a["parsed"]["tables"].back()["columns"])
        columns += (columns.empty() ? "" : ",") + col["name"].get<std::string>();
    EXPECT_EQ(columns, c.columns);
  }
}

// What an import cannot take is left out with a warning, so that the edit accepts what is read.
TEST(DdlRead, LeavesOutWhatAnImportCannotTakeWithAWarning) {
  const std::string longName(129, 'n');
  std::string wide = "CREATE TABLE w (";
  // Writes c0 to c1000, which is 1,001 columns, one more than the row expects to be kept.
  for (int i = 0; i < 1001; ++i) wide += (i ? ", c" : "c") + std::to_string(i) + " int";
  wide += ");";
  const struct {
    const char* name;
    // Held as a std::string because some texts are put together at run time; a char pointer into
    // such a temporary would dangle once the row is built.
    std::string text;
    int tables, foreignKeys;
    std::size_t columns; // of the first table
  } cases[] = {
      {"long table name", "CREATE TABLE " + longName + " (a int); CREATE TABLE b (a int);", 1, 0, 1},
      {"long column name", "CREATE TABLE b (" + longName + " int, a int);", 1, 0, 1},
      {"more than 1,000 columns", wide, 1, 0, 1000},
      {"foreign key to a table not in the text", "CREATE TABLE b (a int REFERENCES elsewhere(id));", 1, 0, 1},
      {"foreign key to a missing column", "CREATE TABLE p (id int PRIMARY KEY); CREATE TABLE b (a int, FOREIGN KEY (a) REFERENCES p(nope));", 2, 0, 1},
      {"unknown type", "CREATE TABLE b (a inet, c point);", 1, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json a = readDdl(c.text);
    // The counts show how much is given up. A foreign key with a missing target goes alone and the
    // tables around it stay, and a column of unknown type stays a column, so b (a inet, c point)
    // still has two.
    EXPECT_EQ(a["tables"], c.tables);
    EXPECT_EQ(a["foreignKeys"], c.foreignKeys);
    EXPECT_EQ(a["parsed"]["tables"][0]["columns"].size(), c.columns);
    EXPECT_FALSE(a["warnings"].empty());
    for (const Json& w : a["warnings"]) EXPECT_LT(w.get<std::string>().size(), 400u);
  }
  std::string many;
  for (int i = 0; i < 5001; ++i) many += "CREATE TABLE t" + std::to_string(i) + " (a int);\n";
  const Json a = readDdl(many);
  EXPECT_EQ(a["tables"], 5000);
  // The list of names stops at 40 while tables still gives 5000. more says that names is
  // incomplete, so its length must not be taken for the number of tables.
  EXPECT_EQ(a["names"].size(), 40u);
  EXPECT_EQ(a["more"], true);
}

// Garbage, open quotes and huge names end in an answer: warnings or an error, never a crash or hang.
TEST(DdlRead, AnyTextEndsInAnAnswer) {
  const std::string huge(1 << 20, 'x');
  // std::string elements let a text contain a NUL byte. That row passes its length, 23 characters
  // of the statement, the NUL and 6 of CREATE, which is 30; built from the literal alone it would
  // end at the NUL.
  const std::string cases[] = {
      "CREATE TABLE a (b varchar(10) DEFAULT 'open",
      "CREATE TABLE \"open (a int);",
      "CREATE TABLE `open (a int);",
      "CREATE FUNCTION f() AS $x$ never closed",
      "/* never closed CREATE TABLE a (b int);",
      "CREATE TABLE " + huge + " (a int);",
      "CREATE TABLE \"" + huge + "\" (a int);",
      "CREATE TABLE a (" + huge + " int);",
      "CREATE TABLE a ((((((((((((((((",
      "CREATE TABLE a (b int)))))))));;;;",
      "ALTER TABLE ONLY ; COMMENT ON COLUMN IS ; CREATE INDEX ON ; CREATE UNIQUE INDEX x ON y ((;",
      std::string("CREATE TABLE a (b int);\0CREATE", 30),
      "\xff\xfe CREATE TABLE a (b int);",
      ")(*&^%$#@!~`'\"\\;",
  };
  for (const std::string& text : cases) {
    const Json a = readDdl(text);
    EXPECT_TRUE(a.contains("error") || a.contains("warnings")) << text.substr(0, 60);
    // dump throws on a string that is not valid UTF-8, so this also checks that no broken byte of
    // the input, such as the leading 0xff, is copied into the answer as it is.
    EXPECT_NO_THROW(a.dump()) << text.substr(0, 60);
  }
  // The loop accepts either outcome; these two lines fix which one applies. An open string gives
  // warnings, and the byte 0xff, which does not occur in UTF-8, gives an error.
  EXPECT_TRUE(readDdl("CREATE TABLE a (b varchar(10) DEFAULT 'open")["warnings"].size() > 0);
  EXPECT_TRUE(readDdl("\xff CREATE TABLE a (b int);").contains("error"));
  // Random bytes from a fixed seed.
  std::mt19937 random(35);
  // mt19937 yields the same numbers for a given seed in each standard library, and plain modulo
  // keeps it so, whereas the standard distributions may differ. A text that fails once can
  // therefore be produced again.
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 400);
    static const char alphabet[] = "CREATE TABLE ALTER ONLY ADD CONSTRAINT PRIMARY KEY (a, b) REFERENCES x \"`'$;/*!-\n\\.,";
    // Picks single characters, not words; the -1 leaves out the NUL that ends the array.
    for (int i = 0; i < n; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
    EXPECT_NO_THROW(readDdl(text).dump()) << text;
  }
}

// What the model has no place for is listed by table and column, never left out silently; words
// that begin a clause elsewhere ("period", "exclude") are columns where they stand as columns.
TEST(DdlRead, ClausesWithoutAPlaceAreListedByTableAndColumn) {
  // period and exclude are followed by a type and must become columns. The indexes differ in what
  // they add to a plain column list: a WHERE, an operator class with gin, an expression and, for
  // t_plain, just USING btree.
  const Json pg = readDdl(
      "CREATE TABLE t (id serial PRIMARY KEY, period integer DEFAULT 0 NOT NULL, exclude integer CHECK (exclude >= 0),"
      " name text COLLATE \"C\", total integer GENERATED ALWAYS AS (id * 2) STORED, CONSTRAINT positive CHECK (id > 0));\n"
      "CREATE UNIQUE INDEX t_name ON t (name) WHERE period > 0;\n"
      "CREATE INDEX t_desc ON t USING gin (name gin_trgm_ops);\n"
      "CREATE INDEX t_lower ON t (lower(name));\n"
      "CREATE INDEX t_plain ON t USING btree (period);\n");
  const Json* t = tableNamed(pg, "t");
  ASSERT_TRUE(t);
  std::vector<std::string> columns;
  for (const Json& c : (*t)["columns"]) columns.push_back(c["name"]);
  EXPECT_EQ(columns, (std::vector<std::string>{"id", "period", "exclude", "name", "total"}));
  // CHECKs are the table's constraints, kept.
  EXPECT_EQ((*t)["checks"], Json::parse(R"j([{"name": "", "expression": "exclude >= 0"},
                                             {"name": "positive", "expression": "id > 0"}])j"));
  EXPECT_EQ(field(columnNamed(*t, "name"), "collation"), "\"C\"");
  // An entry begins with its owner: t.total for a column's clause, t t_name for an index made by
  // its own statement. The source text follows without the closing semicolon. t_plain is absent,
  // and so are the CHECKs and the collation, which are fields of the table and the column.
  EXPECT_EQ(pg["dropped"], Json::parse(R"j([
    "t.total: GENERATED ALWAYS AS (id * 2) STORED",
    "t t_name: CREATE UNIQUE INDEX t_name ON t (name) WHERE period > 0",
    "t t_desc: CREATE INDEX t_desc ON t USING gin (name gin_trgm_ops)",
    "t t_lower: CREATE INDEX t_lower ON t (lower(name))"])j"));

  const Json my = readDdl(
      "CREATE TABLE m (id int unsigned NOT NULL AUTO_INCREMENT, login varchar(64) BINARY NOT NULL,"
      " seen timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, body text CHARACTER SET latin1,"
      " PRIMARY KEY (id), FULLTEXT KEY m_body (body), KEY m_login (login DESC)) ENGINE=InnoDB DEFAULT CHARSET=latin1;");
  const Json* m = tableNamed(my, "m");
  ASSERT_TRUE(m);
  EXPECT_EQ(field(columnNamed(*m, "login"), "dataType"), "27"); // VARCHAR(64) BINARY is a VARCHAR
  EXPECT_EQ(field(columnNamed(*m, "id"), "unsigned"), "true");
  // MySQL's TIMESTAMP is an instant, updated on every change of the row.
  EXPECT_EQ(field(columnNamed(*m, "seen"), "dataType"), "12");
  EXPECT_EQ(field(columnNamed(*m, "seen"), "onUpdate"), "\"CURRENT_TIMESTAMP\"");
  // Inline index clauses are listed under the table's name alone. BINARY and both character sets
  // are not in this list because they are kept as fields, checked next.
  EXPECT_EQ(my["dropped"], Json::parse(R"j([
    "m: FULLTEXT KEY m_body (body)",
    "m: KEY m_login (login DESC)"])j"));
  EXPECT_EQ(field(columnNamed(*m, "body"), "charset"), "\"latin1\"");
  EXPECT_EQ(field(columnNamed(*m, "login"), "binary"), "true");
  EXPECT_EQ((*m)["charset"], "latin1");
}

// Oracle's numbering before identity columns, a sequence and a trigger, makes a counting column.
TEST(DdlRead, OracleSequenceTriggersMakeCountingColumns) {
  // The two triggers have the same shape and differ in what they assign. The first sets user_id
  // from users_seq.nextval, which makes it a counting column; the second sets at to SYSDATE and
  // numbers nothing.
  const Json answer = readDdl(
      "CREATE TABLE \"users\" (\"user_id\" integer PRIMARY KEY, \"username\" varchar2(128) NOT NULL);\n"
      "CREATE SEQUENCE \"users_seq\" START WITH 1 INCREMENT BY 1 NOMAXVALUE;\n"
      "CREATE TRIGGER \"users_seq_trig\"\nBEFORE INSERT ON \"users\" FOR EACH ROW\nBEGIN\n"
      "    :NEW.\"user_id\" := \"users_seq\".nextval;\nEND;\n/\n"
      "CREATE TABLE \"log\" (\"id\" integer, \"at\" date);\n"
      "CREATE TRIGGER \"log_at\"\nBEFORE INSERT ON \"log\" FOR EACH ROW\nBEGIN\n    :NEW.\"at\" := SYSDATE;\nEND;\n/\n");
  ASSERT_EQ(answer["dialect"], "oracle");
  const Json* users = tableNamed(answer, "users");
  ASSERT_TRUE(users);
  // Both columns are declared integer; with the sequence trigger user_id reads as 22, while
  // log.id, which has none, reads as 2.
  EXPECT_EQ(field(columnNamed(*users, "user_id"), "dataType"), "22");
  EXPECT_EQ(field(columnNamed(*tableNamed(answer, "log"), "id"), "dataType"), "2");
  EXPECT_EQ(answer["skipped"], 1); // the other trigger; the sequence is the column's numbering
}
