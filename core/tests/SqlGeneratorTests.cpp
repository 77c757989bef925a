// The SQL generator: what each option changes, the scopes, CRUD binds, drop order, and Oracle's
// rules (no Oracle server runs here, so its DDL is checked against the dialect's rules).
#include "CoreError.h"
#include "EditServer.h"
#include "NativeSql.h"
#include "Queries.h"
#include "SampleProject.h"
#include "SqlDialect.h"
#include "SqlGenerator.h"
#include "SqlTestProjects.h"
#include "SqlTokens.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

using namespace kestrova;

namespace {

// Counts matches that do not overlap, because each search resumes after the whole of the last
// match: "aaaa" holds "aa" twice, not three times. The searched text must not be empty, since the
// position would then never move forward.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Fills a session straight from a model, with no database opened, which is enough for the queries
// that only read. The relationship test near the end goes through session.open instead.
Session sessionOf(const Model& model) {
  Session s;
  s.model() = model;
  return s;
}

// Reads the whole project. Tests that need a diagram or chosen tables call readSchema with their
// own scope.
SqlSchema schemaOf(const Model& m) { return readSchema(m, SqlScope::project()); }

// The reference points into the schema passed in, so that schema must be a named object that
// outlives it. A wrong name throws and so fails the test with the name in its message, instead of
// handing back something empty.
const SqlTable& tableNamed(const SqlSchema& s, const std::string& name) {
  for (const SqlTable& t : s.tables)
    if (t.name == name) return t;
  throw std::runtime_error("no table " + name);
}

TEST(SqlGenerator, SampleDdlHasEveryTableKeyRelationshipAndViewInEachDialect) {
  const SqlSchema schema = schemaOf(sampleProject());
  // ASSERT, not EXPECT: the counts below repeat these two numbers, so once the sample has changed
  // size they would only add noise.
  ASSERT_EQ(schema.tables.size(), 32u);
  ASSERT_EQ(schema.foreignKeys.size(), 34u);
  for (const char* dialect : {"postgresql", "oracle", "mysql"}) {
    const std::string ddl = sqlDocument(schema, dialect, false, false, "colon");
    EXPECT_EQ(count(ddl, "CREATE TABLE "), 32u) << dialect;
    EXPECT_EQ(count(ddl, "PRIMARY KEY"), 32u) << dialect;
    EXPECT_EQ(count(ddl, "FOREIGN KEY"), 34u) << dialect;
    EXPECT_EQ(count(ddl, "CREATE VIEW "), 1u) << dialect;
    // Constraint names are distinct even where relationships share a name ("fk_customer").
    std::set<std::string> names;
    // Matches both the key constraints and the relationship constraints, and captures the name up
    // to the next space. The iterator keeps a pointer to the regex, so it must be a named object
    // and not a temporary in the loop header.
    const std::regex constraint("CONSTRAINT ([^ ]+) ");
    for (auto it = std::sregex_iterator(ddl.begin(), ddl.end(), constraint); it != std::sregex_iterator(); ++it)
      EXPECT_TRUE(names.insert((*it)[1]).second) << dialect << " " << (*it)[1];
    // 32 primary keys and 34 foreign keys make 66 names. The set drops repeats, so a name used
    // twice fails here as well as at its own insert.
    EXPECT_EQ(names.size(), 66u) << dialect;
  }
}

// The rules an Oracle database holds DDL to, checked over the text of hostile names and the sample.
TEST(SqlGenerator, OracleDdlFollowsOraclesRules) {
  for (const Model& model : {sampleProject(), sqltest::hostileNamesProject()}) {
    const SqlSchema schema = schemaOf(model);
    // Constraints, comments and formatting are all switched on so that the rules below meet as
    // many kinds of clause as possible. Only the creates and drops are joined for checking; the
    // CRUD texts are not part of this test.
    SqlOptions o;
    o.dialect = "oracle";
    o.withConstraint = true;
    o.comments = true;
    o.formatted = true;
    const SqlTexts texts = generateSql(schema, o);
    const std::string all = texts.create + texts.drop;
    struct Rule {
      const char* what;
      std::regex pattern;
    };
    // Each pattern must not be found. The lookaheads forbid a word by what follows it: "ON DELETE
    // (?!CASCADE|SET NULL)" hits "ON DELETE RESTRICT" but not "ON DELETE CASCADE". The word
    // boundaries keep TEXT from matching inside a longer word, and "COMMENT '" leaves the separate
    // COMMENT ON statements alone.
    const Rule forbidden[] = {
        {"backtick quoting", std::regex("`")},
        {"IF EXISTS", std::regex("IF EXISTS")},
        {"ON UPDATE actions", std::regex("ON UPDATE")},
        {"ON DELETE other than CASCADE and SET NULL", std::regex("ON DELETE (?!CASCADE|SET NULL)")},
        {"types Oracle lacks", std::regex("\\b(BIGINT|BOOLEAN|TEXT|SERIAL|BIGSERIAL|BYTEA|DATETIME|TINYINT|JSONB)\\b")},
        {"VARCHAR2 without a length", std::regex("VARCHAR2(?!\\()")},
        {"AUTO_INCREMENT", std::regex("AUTO_INCREMENT")},
        {"ENGINE=", std::regex("ENGINE=")},
        {"inline COMMENT", std::regex("COMMENT '")},
        {"E'' strings", std::regex("E'")},
    };
    // Quoted names are checked separately: a forbidden word may be a name. The generator's
    // comment lines are no SQL.
    std::string outsideNames;
    // Each double quote flips this flag, even one inside a string literal, so the quotes in a
    // comment text must come in pairs for the scan to stay in step. The literals themselves are
    // kept and are checked against the patterns.
    bool inName = false;
    for (size_t i = 0; i < all.size(); ++i) {
      const char c = all[i];
      // The skip leaves i on the newline and the loop then steps past it, so the next character
      // has a newline before it and a run of comment lines is skipped one after another. Testing
      // inName first keeps a quoted name with "-- " after a line break from being taken for a
      // comment.
      if (!inName && (i == 0 || all[i - 1] == '\n') && all.compare(i, 3, "-- ") == 0) i = all.find('\n', i);
      else if (c == '"') inName = !inName;
      else if (!inName) outsideNames += c;
    }
    for (const Rule& r : forbidden) EXPECT_FALSE(std::regex_search(outsideNames, r.pattern)) << r.what;
    // Quoted names hold no double quote and fit 128 bytes; unquoted ones start with a letter.
    const std::regex quoted("\"([^\"]*)\"");
    // The length is in bytes, as the limit is, because the regex works on char. "고객번호" has four
    // characters but counts as 12 in UTF-8.
    for (auto it = std::sregex_iterator(all.begin(), all.end(), quoted); it != std::sregex_iterator(); ++it)
      EXPECT_LE((*it)[1].length(), 128) << (*it)[1];
    // Two double quotes in a row would be either an empty name or a quote escaped by doubling;
    // neither may appear in the Oracle text.
    EXPECT_EQ(count(all, "\"\""), 0u);
    // Every statement ends with the delimiter.
    EXPECT_EQ(all.back(), '\n');
    // With the newline checked above, this pins the last two characters of the drops, which come
    // last in the joined text, to the delimiter and a line break.
    EXPECT_EQ(all[all.size() - 2], ';');
    // The sample's "number" column is reserved in Oracle only.
    if (schema.tables.size() == 32) {
      // Unquoted Oracle names fold to upper case while quoted ones keep theirs, so the quoted form
      // is written in capitals. The two spaces are part of the expected text: changing how
      // formatted columns are padded breaks this line.
      EXPECT_NE(texts.create.find("\"NUMBER\"  VARCHAR2(40)"), std::string::npos);
      EXPECT_EQ(sqlDocument(schema, "postgresql", false, false, "colon").find("\"number\""), std::string::npos);
    }
  }
}

// The text with quoted names, string literals and the generator's comment lines (a line that
// starts with "-- ", counted in `comments`) taken out: what the database reads as SQL.
std::string outsideQuotes(const std::string& text, char quote, size_t* comments = nullptr) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // This test is reached only outside quotes, because the inner loop below consumes a quoted run
    // whole. A "-- " at the start of a line within a name or literal is therefore neither skipped
    // nor counted.
    if ((i == 0 || text[i - 1] == '\n') && text.compare(i, 3, "-- ") == 0) {
      // Without a final newline find gives npos; the min turns that into the text's size, so the
      // loop ends instead of wrapping round.
      i = std::min(text.find('\n', i), text.size());
      if (comments) ++*comments;
      continue;
    }
    // The character that opens the run is kept in c, and only the same one can close it: an
    // apostrophe inside a quoted name does not end the name.
    if (c != quote && c != '\'') {
      out += c;
      continue;
    }
    // A doubled quote stands for one quote inside the run, so both are stepped over. In 'It''s'
    // the second apostrophe is followed by a third and skipped with it, and the last one ends the
    // run. Doubling is the only escape known here; a backslash is an ordinary character.
    for (++i; i < text.size(); ++i) {
      if (text[i] != c) continue;
      if (i + 1 < text.size() && text[i + 1] == c) ++i;
      else break;
    }
    // One space takes the place of the whole run, so that the words on either side do not join
    // into a new one that the checks would misread.
    out += ' ';
  }
  return out;
}

// Every name of the hostile project appears in each dialect's DDL exactly as the dialect writes
// it, and nothing of a name reaches the SQL outside its quotes.
TEST(SqlGenerator, HostileNamesStayInsideTheirQuotes) {
  const SqlSchema schema = schemaOf(sqltest::hostileNamesProject());
  for (const char* dialect : {"postgresql", "oracle", "mysql"}) {
    // Both settings matter: with quoteAll off a name is quoted only where the dialect needs it,
    // and that decision is what a hostile name puts to the test.
    for (bool quoteAll : {false, true}) {
      const SqlDialect& d = sqlDialect(dialect);
      SqlOptions o;
      o.dialect = dialect;
      o.quoteAll = quoteAll;
      o.withConstraint = o.comments = o.formatted = true;
      const SqlTexts texts = generateSql(schema, o);
      for (const SqlTable& t : schema.tables) {
        // The expected spelling comes from sqlName with the same dialect and flag, so this checks
        // that the statement uses that spelling, while the stripped text below checks that the
        // quoting holds.
        EXPECT_NE(texts.create.find("CREATE TABLE " + sqlName(d, t.name, quoteAll) + " ("), std::string::npos) << t.name;
        for (const SqlColumn& c : t.columns)
          EXPECT_NE(texts.create.find(sqlName(d, c.name, quoteAll)), std::string::npos) << c.name;
      }
      for (const std::string& text : {texts.create, texts.drop, texts.select + texts.insert + texts.update + texts.remove}) {
        size_t comments = 0;
        const std::string sql = outsideQuotes(text, d.quote, &comments);
        // This piece occurs in a hostile name. Finding it after the quoted runs are removed means
        // that a quote inside the name closed it early and the rest was left as SQL.
        EXPECT_EQ(sql.find("victim; --"), std::string::npos) << dialect << "\n" << sql;
        // The generator's own comment lines are already gone, so a remaining "--" would start a
        // comment in the middle of a statement.
        EXPECT_EQ(sql.find("--"), std::string::npos) << dialect << "\n" << sql;
        // The colouring agrees: no comment starts anywhere but the generator's own lines.
        const std::vector<int32_t> tokens = sqlTokens(text);
        size_t coloured = 0;
        // The tokens are a flat list of triples with the kind in third place, hence the step of 3
        // and the index i + 2. The comparison adds 1 for each comment token, so every comment line
        // has to be coloured as exactly one token.
        for (size_t i = 0; i + 2 < tokens.size(); i += 3) coloured += tokens[i + 2] == kSqlComment;
        EXPECT_EQ(coloured, comments) << dialect;
      }
    }
  }
}

TEST(SqlGenerator, OptionsChangeOnlyWhatTheyName) {
  const SqlSchema schema = schemaOf(sqltest::hostileNamesProject());
  // Each variant below is a copy of these options with one field changed, so a difference from the
  // plain text can come from that field alone. New options are best tested in the same way.
  SqlOptions base;
  base.dialect = "postgresql";
  const SqlTexts plain = generateSql(schema, base);
  EXPECT_EQ(count(plain.create, "FOREIGN KEY"), 0u); // relationships only on request
  EXPECT_EQ(count(plain.create, "COMMENT"), 0u);
  EXPECT_EQ(count(plain.create, "\n    "), 0u); // one line per statement
  EXPECT_NE(plain.create.find("DEFAULT 'oob' NOT NULL"), std::string::npos);

  SqlOptions lower = base;
  lower.upper = false;
  const SqlTexts l = generateSql(schema, lower);
  EXPECT_EQ(count(l.create, "CREATE TABLE"), 0u);
  EXPECT_EQ(count(l.create, "create table "), schema.tables.size());
  EXPECT_NE(l.create.find(" bigint not null"), std::string::npos);
  // UPPER_ONLY is written without quotes here, so it would be easy to lower it along with the
  // keywords around it.
  EXPECT_NE(l.create.find("create table UPPER_ONLY ("), std::string::npos); // names keep their case

  SqlOptions fks = base;
  fks.withConstraint = true;
  EXPECT_EQ(count(generateSql(schema, fks).create, "ADD CONSTRAINT"), 4u + 1u); // four relationships, one unique constraint
  // Without them the text says that the relationships are left out, and how to have them.
  EXPECT_EQ(count(plain.create, "-- 외래 키 4개는 넣지 않았습니다 — 「제약 포함」을 켜면"), 1u) << plain.create;
  EXPECT_EQ(count(generateSql(schema, fks).create, "넣지 않았습니다"), 0u);

  SqlOptions delim = base;
  // These are three characters, a backslash, an n and a slash, as a user would type them. The
  // generator has to turn the first two into a line break, which is why "\n/\n" with real newlines
  // is looked for below.
  delim.delimiter = "\\n/";
  const std::string slashed = generateSql(schema, delim).create;
  const size_t statements = count(plain.create, ";\n");
  EXPECT_EQ(count(slashed, "\n/\n"), statements);
  // If the plain text held 12 semicolons and 9 of them ended statements, the slashed text would
  // have to keep 3. A generator that replaced semicolons everywhere would leave 0 and damage the
  // names that contain one.
  EXPECT_EQ(count(slashed, ";"), count(plain.create, ";") - statements); // those left are inside names

  SqlOptions comments = base;
  comments.comments = true;
  const std::string pgComments = generateSql(schema, comments).create;
  // The C++ literal doubles each backslash again, so the four here are two in the SQL and one in
  // the documentation. An E'' string reads backslash as an escape, hence the doubling; the
  // apostrophe is doubled too, and the real line break stays as it is.
  EXPECT_NE(pgComments.find("COMMENT ON TABLE \"order\" IS E'It''s a \\\\ \"doc\"\nwith two lines'"), std::string::npos);
  EXPECT_NE(pgComments.find("COMMENT ON COLUMN \"order\".\"group\" IS E'O''Reilly\\\\n'"), std::string::npos);
  // Only the dialect changes, so comments are still on. MySQL has no COMMENT ON statement: a
  // column's text goes inside its definition, and a table's follows the closing parenthesis as
  // COMMENT=.
  comments.dialect = "mysql";
  const std::string myComments = generateSql(schema, comments).create;
  EXPECT_NE(myComments.find("COMMENT 'O''Reilly\\\\n'"), std::string::npos);
  EXPECT_NE(myComments.find(") ENGINE=InnoDB COMMENT='It''s a \\\\ \"doc\"\nwith two lines'"), std::string::npos);

  SqlOptions formatted = base;
  formatted.formatted = true;
  EXPECT_NE(generateSql(schema, formatted).create.find("CREATE TABLE victim (\n    id BIGSERIAL NOT NULL,\n"), std::string::npos);
}

TEST(SqlGenerator, QuoteDefaultsQuotesBareDefaultsOfCharacterColumnsOnly) {
  ModelBuilder b("d");
  const std::string root = b.model("m");
  const std::string t = b.table(root, "t", {{"id", 1, {}, {}, true, false}, {"code", 27, 10}, {"n", 2}, {"q", 27, 5}, {"z", 27, 5}});
  const auto cols = b.columnsOf(t);
  // The record is copied, changed and put back, since changing the copy alone would leave the
  // model as it was. The column ids run in the order of the table above, so cols[1] is "code" and
  // the key at 0 gets no default.
  auto setDefault = [&](const std::string& id, const std::string& value) {
    Json r = *b.built().elements.find(id);
    r["default"] = value;
    b.built().elements.put(r);
  };
  setDefault(cols[1], "oob");
  setDefault(cols[2], "42");
  setDefault(cols[3], "'kept'");
  setDefault(cols[4], "null");
  SqlOptions o;
  o.quoteDefaults = true;
  const std::string ddl = generateSql(schemaOf(b.built()), o).create;
  EXPECT_NE(ddl.find("code VARCHAR(10) DEFAULT 'oob'"), std::string::npos) << ddl;
  EXPECT_NE(ddl.find("n INTEGER DEFAULT 42"), std::string::npos) << ddl;
  // A value that already has its quotes must not get a second pair, which would make the quotes
  // part of the default.
  EXPECT_NE(ddl.find("q VARCHAR(5) DEFAULT 'kept'"), std::string::npos) << ddl;
  // The word null has to stay a keyword even in a character column; quoted, it would become a text
  // of four letters.
  EXPECT_NE(ddl.find("z VARCHAR(5) DEFAULT null"), std::string::npos) << ddl;
  o.quoteDefaults = false;
  EXPECT_NE(generateSql(schemaOf(b.built()), o).create.find("DEFAULT oob"), std::string::npos);
}

// One bind style with the complete statements expected for the department table, so a change in
// column order, spacing or terminator shows up too.
struct BindCase {
  const char* style;
  const char* select;
  const char* update;
};

TEST(SqlGenerator, CrudStatementsUseTheBindStyle) {
  const SqlSchema schema = schemaOf(sampleProject());
  const BindCase cases[] = {
      {"colon", "SELECT id, name FROM department WHERE id = :id;",
       "UPDATE department SET name = :name WHERE id = :id;"},
      {"mybatis", "SELECT id, name FROM department WHERE id = #{id};",
       "UPDATE department SET name = #{name} WHERE id = #{id};"},
      {"question", "SELECT id, name FROM department WHERE id = ?;", "UPDATE department SET name = ? WHERE id = ?;"},
  };
  for (const BindCase& c : cases) {
    SqlOptions o;
    o.binds = c.style;
    const SqlTexts t = generateSql(schema, o);
    EXPECT_NE(t.select.find(c.select), std::string::npos) << c.style;
    EXPECT_NE(t.update.find(c.update), std::string::npos) << c.style;
    EXPECT_EQ(count(t.insert, "INSERT INTO"), 32u);
    // As many deletes as tables, because every sample table has a primary key for the WHERE clause
    // to use.
    EXPECT_EQ(count(t.remove, "DELETE FROM"), 32u);
  }
  // An unknown choice is refused when the options are read and not replaced by a default, so a
  // caller's typing error cannot quietly yield SQL in another style.
  EXPECT_THROW(SqlOptions::fromJson({{"binds", "dollar"}}), CoreError);
  EXPECT_THROW(SqlOptions::fromJson({{"dialect", "db2"}}), CoreError);
}

TEST(SqlGenerator, BindNamesArePlainIdentifiersWhateverTheColumnIsCalled) {
  const SqlSchema schema = schemaOf(sqltest::hostileNamesProject());
  SqlOptions o;
  o.binds = "colon";
  const SqlTexts t = generateSql(schema, o);
  // "Mixed Case" → :Mixed_Case, "고객번호" → its position, "y`; DROP…" → :y_DROP_TABLE_victim_
  EXPECT_NE(t.update.find("\"Mixed Case\" = :Mixed_Case"), std::string::npos) << t.update;
  EXPECT_NE(t.select.find("WHERE \"고객번호\" = :p1;"), std::string::npos) << t.select;
  // The capture may be empty, and it takes any colon in the four texts, not only those of binds. A
  // colon followed by a space, as in a comment line, would thus fail the identifier check, so the
  // hostile project must not produce one here.
  const std::regex bind(":([^ ,;)\n]*)");
  const std::string all = t.select + t.insert + t.update + t.remove;
  for (auto it = std::sregex_iterator(all.begin(), all.end(), bind); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(std::regex_match((*it)[1].str(), std::regex("[A-Za-z_][A-Za-z0-9_]*"))) << (*it)[1];
}

TEST(SqlGenerator, TablesWithoutKeysGetNoUpdateOrDelete) {
  ModelBuilder b("k");
  const std::string root = b.model("m");
  // No column is marked as a key, so no WHERE clause can pick out a row. The select then reads the
  // whole table, and the delete pane holds a comment line naming the table in place of a
  // statement.
  b.table(root, "log", {{"at", 11}, {"text", 15}});
  // Both columns belong to the key, which leaves UPDATE without a column to set, while DELETE
  // still has its condition on a and b.
  b.table(root, "pair", {{"a", 1, {}, {}, true, false}, {"b", 1, {}, {}, true, false}});
  SqlOptions o;
  const SqlTexts t = generateSql(schemaOf(b.built()), o);
  EXPECT_NE(t.select.find("SELECT at, text FROM log;"), std::string::npos) << t.select;
  EXPECT_EQ(count(t.update, "UPDATE log"), 0u);
  EXPECT_EQ(count(t.remove, "DELETE FROM log"), 0u);
  EXPECT_NE(t.remove.find("-- log: "), std::string::npos);
  EXPECT_EQ(count(t.update, "UPDATE pair"), 0u); // nothing to set
  EXPECT_NE(t.remove.find("DELETE FROM pair WHERE a = ? AND b = ?;"), std::string::npos) << t.remove;
}

// A table without columns is written where the database takes it and otherwise left out, with a
// comment naming it, from the creates and the drops alike.
TEST(SqlGenerator, ATableWithoutColumnsIsWrittenOnlyWhereTheDatabaseTakesIt) {
  ModelBuilder b("k");
  const std::string root = b.model("m");
  const std::string bare = b.table(root, "bare", {});
  sqltest::fault::set(b, bare, {{"doc", "nothing yet"}});
  // An ordinary table beside the bare one shows that leaving a table out does not take its
  // neighbours or the rest of the text with it.
  b.table(root, "kept", {{"id", 1, {}, {}, true, false}});
  const SqlSchema schema = schemaOf(b.built());
  struct Case {
    const char* dialect;
    const char* create; // what the creates hold of the bare table
    const char* drop;   // its drop, or nullptr for none
  };
  const Case cases[] = {
      {"postgresql", "CREATE TABLE bare (\n);", "DROP TABLE IF EXISTS bare CASCADE;"},
      {"oracle", "-- bare: ", nullptr},
      {"mysql", "-- bare: ", nullptr},
  };
  for (const Case& c : cases) {
    SqlOptions o;
    o.dialect = c.dialect;
    o.formatted = true;
    const SqlTexts t = generateSql(schema, o);
    EXPECT_NE(t.create.find(c.create), std::string::npos) << c.dialect << "\n" << t.create;
    EXPECT_NE(t.create.find("CREATE TABLE kept"), std::string::npos) << c.dialect;
    EXPECT_NE(t.drop.find("kept"), std::string::npos) << c.dialect;
    if (c.drop) {
      EXPECT_NE(t.drop.find(c.drop), std::string::npos) << c.dialect << "\n" << t.drop;
    } else {
      EXPECT_EQ(count(t.create, "CREATE TABLE bare"), 0u) << c.dialect << "\n" << t.create;
      EXPECT_EQ(count(t.create, "ON TABLE bare"), 0u) << c.dialect << "\n" << t.create;
      // The drops must not mention the table at all, not even in a comment: the note about it goes
      // with the creates only.
      EXPECT_EQ(count(t.drop, "bare"), 0u) << c.dialect << "\n" << t.drop;
    }
  }
}

TEST(SqlGenerator, DropsChildrenBeforeTheTablesTheyReference) {
  const SqlSchema schema = schemaOf(sampleProject());
  for (const char* dialect : {"postgresql", "oracle", "mysql"}) {
    const SqlDialect& d = sqlDialect(dialect);
    SqlOptions o;
    o.dialect = dialect;
    const std::string drop = generateSql(schema, o).drop;
    // Looks for the whole statement up to its line break, so a table whose name begins with
    // another's is not mistaken for it. The name goes in unquoted, so the tables of the sample's
    // relationships must be ones that need no quotes.
    auto at = [&](const std::string& table) {
      return drop.find(std::string("DROP TABLE ") + (d.dropIfExists ? "IF EXISTS " : "") + table + d.dropCascade + ";\n");
    };
    for (const SqlForeignKey& fk : schema.foreignKeys) {
      // Both positions are checked before they are compared, because npos is the largest size_t: a
      // missing parent would otherwise count as coming after its child. The comparison is strict,
      // so a table that refers to itself would fail it.
      ASSERT_NE(at(fk.childName), std::string::npos) << dialect << " " << fk.childName;
      ASSERT_NE(at(fk.parentName), std::string::npos) << dialect << " " << fk.parentName;
      EXPECT_LT(at(fk.childName), at(fk.parentName)) << dialect << " " << fk.childName << " before " << fk.parentName;
    }
    EXPECT_EQ(count(drop, "DROP VIEW"), 1u);
    // The view reads from the tables, so it has to go first; a database may refuse to drop a table
    // that a view still uses.
    EXPECT_LT(drop.find("DROP VIEW"), drop.find("DROP TABLE"));
  }
}

TEST(SqlGenerator, ScopesCoverADiagramOrChosenTables) {
  const Model sample = sampleProject();
  const std::string er = erDiagram(sample);
  EXPECT_EQ(readSchema(sample, SqlScope::diagram(sample, er)).tables.size(), 32u);
  EXPECT_THROW(SqlScope::diagram(sample, "nope"), CoreError);
  const SqlSchema whole = schemaOf(sample);
  const SqlSchema two =
      readSchema(sample, SqlScope::only({tableNamed(whole, "orders").id, tableNamed(whole, "order_item").id}));
  ASSERT_EQ(two.tables.size(), 2u);
  // The relationships the chosen tables hold come along, whether or not their parents are chosen.
  std::set<std::string> links;
  // A set of pairs, so several relationships between the same two tables would count once, and the
  // order in which the schema lists them does not matter.
  for (const SqlForeignKey& fk : two.foreignKeys) links.insert(fk.childName + ">" + fk.parentName);
  EXPECT_EQ(links, (std::set<std::string>{"orders>customer", "order_item>orders", "order_item>product"}));
}

TEST(SqlGenerator, SqlQueryAnswersTextForTheBridge) {
  const Session s = sessionOf(sampleProject());
  // The first argument is the scope, where null means the whole project, and the second is the
  // dialect. The fourth switches the answer from DDL to the CRUD statements, as the call below
  // does.
  const Json ddl = queries().at("sql")(s, Json::array({nullptr, "oracle", false, false, "colon"}));
  ASSERT_TRUE(ddl.is_string());
  EXPECT_EQ(count(ddl.get<std::string>(), "CREATE TABLE"), 32u);
  const Json crud = queries().at("sql")(s, Json::array({nullptr, "postgresql", false, true, "colon"}));
  EXPECT_EQ(count(crud.get<std::string>(), "INSERT INTO"), 32u);
  // Three refusals: text where a boolean belongs, a scope id that the project lacks, and a dialect
  // that is not supported. Each must surface as CoreError and not as an exception of the JSON
  // library.
  EXPECT_THROW(queries().at("sql")(s, Json::array({nullptr, "oracle", "no", false, "colon"})), CoreError);
  EXPECT_THROW(queries().at("sql")(s, Json::array({"missing", "oracle", false, false, "colon"})), CoreError);
  EXPECT_THROW(queries().at("sql")(s, Json::array({nullptr, "sqlite", false, false, "colon"})), CoreError);
}

TEST(SqlGenerator, FormsGenerateAnswersEveryPaneAndTheOptionsItUsed) {
  const Model sample = sampleProject();
  const Session s = sessionOf(sample);
  const SqlSchema schema = schemaOf(sample);
  // The last id matches no table. It is passed over without an error, so the names in the answer
  // are the two real tables in the order they were asked for.
  const Json ids = Json::array({tableNamed(schema, "orders").id, tableNamed(schema, "customer").id, "not-a-table"});
  // Both arguments are JSON written out as text, hence the dump calls, unlike the plain values
  // that the "sql" query takes.
  const Json answer = queries().at("forms.generate")(s, Json::array({ids.dump(), Json({{"dialect", "mysql"}}).dump()}));
  EXPECT_EQ(answer["names"], Json::array({"orders", "customer"}));
  const Json& options = answer["options"];
  EXPECT_EQ(options["dialect"], "mysql");
  // Only the dialect was sent, so this and the values below are the defaults, reported back so
  // that the caller knows which options produced the text.
  EXPECT_EQ(options["binds"], "question");
  EXPECT_EQ(options["delimiter"], ";");
  EXPECT_EQ(options["upper"], true);
  for (const char* key : {"formatted", "withConstraint", "comments", "quoteDefaults"}) EXPECT_EQ(options[key], false) << key;
  const struct {
    const char* pane;
    const char* customer;
    const char* orders;
  } panes[] = {
      {"create", "CREATE TABLE customer (", "CREATE TABLE orders ("},
      {"drop", "DROP TABLE IF EXISTS customer;", "DROP TABLE IF EXISTS orders;"},
      {"select", "FROM customer WHERE", "FROM orders WHERE"},
      {"insert", "INSERT INTO customer (", "INSERT INTO orders ("},
      {"update", "UPDATE customer SET", "UPDATE orders SET"},
      {"delete", "DELETE FROM customer WHERE", "DELETE FROM orders WHERE"},
  };
  for (const auto& p : panes) {
    ASSERT_TRUE(answer["sql"][p.pane].is_string()) << p.pane;
    const std::string text = answer["sql"][p.pane];
    // Exactly one match per pane: none would mean that a chosen table is missing, two that it was
    // written twice.
    EXPECT_EQ(count(text, p.customer), 1u) << p.pane << "\n" << text;
    EXPECT_EQ(count(text, p.orders), 1u) << p.pane << "\n" << text;
    EXPECT_EQ(count(text, "address"), 0u) << p.pane;
  }
  // null options: the defaults, PostgreSQL.
  const Json fallback = queries().at("forms.generate")(s, Json::array({ids.dump(), nullptr}));
  EXPECT_EQ(fallback["options"]["dialect"], "postgresql");
  // Valid JSON but an object, where a list of ids is required.
  EXPECT_THROW(queries().at("forms.generate")(s, Json::array({"{}", nullptr})), CoreError);
}

// A list of names in parentheses, as the generator writes it: "(a, "b c")" → {a, "b c"}.
std::vector<std::string> nameList(const std::string& text, size_t open) {
  std::vector<std::string> out;
  // The list ends at the first closing parenthesis, so the names must hold neither that character
  // nor a comma with a space. For (a, "b c") the comma pushes a, the extra step skips the space,
  // and "b c" is collected with its quotes, which keeps it equal to the spelling used as a map key
  // by the caller.
  const size_t close = text.find(')', open);
  std::string item;
  for (size_t i = open + 1; i < close; ++i) {
    if (text.compare(i, 2, ", ") == 0) {
      out.push_back(item);
      item.clear();
      ++i;
    } else {
      item += text[i];
    }
  }
  out.push_back(item);
  return out;
}

// Oracle's DDL of the fault models, read as text: no identity column on a foreign key, at most
// one identity column per table, and no LOB in a key or an index.
TEST(SqlGenerator, OracleDdlOfTheFaultModelsKeepsIdentitiesAndLobsWhereOracleTakesThem) {
  for (const sqltest::FaultProject& project : sqltest::faultProjects()) {
    SCOPED_TRACE(project.name);
    const std::string ddl = sqlDocument(schemaOf(project.model), "oracle", false, false, "colon");
    std::map<std::string, std::map<std::string, std::string>> types; // table → column → type
    std::map<std::string, std::set<std::string>> keyed;              // table → columns in keys and indexes
    size_t tables = 0;
    for (size_t at = 0; at < ddl.size();) {
      // Statements are cut at the delimiter with its line break; a last piece without one runs to
      // the end of the text.
      size_t end = ddl.find(";\n", at);
      if (end == std::string::npos) end = ddl.size();
      std::string statement = ddl.substr(at, end - at);
      at = end + 2;
      // Comment and blank lines in front of a statement are removed one at a time, because the
      // branches below recognise CREATE TABLE by its position at the very start.
      while (statement.rfind("-- ", 0) == 0 || statement.rfind("\n", 0) == 0)
        statement.erase(0, statement.find('\n') == std::string::npos ? statement.size() : statement.find('\n') + 1);
      // Returns the name that follows the lead, which must occur in the statement. For a quoted
      // name the search for the end starts at the closing quote, so spaces inside do not cut it
      // short, and the quotes stay in the result.
      auto tableAfter = [&](const std::string& lead) {
        const size_t from = statement.find(lead) + lead.size();
        return statement.substr(from, statement.find_first_of(" \n", statement[from] == '"' ? statement.find('"', from + 1) : from) - from);
      };
      if (statement.rfind("CREATE TABLE ", 0) == 0) {
        ++tables;
        const std::string table = tableAfter("CREATE TABLE ");
        size_t identities = 0;
        std::istringstream lines(statement);
        std::string line;
        // Drops the line with the table's name. Of the rest, only lines indented by four spaces
        // are columns or constraints, so the closing parenthesis is passed over.
        std::getline(lines, line);
        while (std::getline(lines, line)) {
          if (line.rfind("    ", 0) != 0) continue;
          line = line.substr(4);
          if (line.rfind("CONSTRAINT ", 0) == 0) {
            // " PRIMARY KEY (" is 14 characters long, so adding 13 lands on the parenthesis, where
            // nameList expects to start. The same sum serves " FOREIGN KEY (" below.
            for (const std::string& c : nameList(line, line.find(" PRIMARY KEY (") + 13)) keyed[table].insert(c);
            continue;
          }
          const size_t nameEnd = line[0] == '"' ? line.find('"', 1) + 1 : line.find(' ');
          // The type is the whole rest of the line, with NOT NULL and any identity clause, so the
          // identity check and the LOB check can both work on this one string.
          const std::string type = line.substr(line.find_first_not_of(' ', nameEnd));
          types[table][line.substr(0, nameEnd)] = type;
          identities += type.find("AS IDENTITY") != std::string::npos;
        }
        EXPECT_LE(identities, 1u) << statement;
      } else if (statement.find(" FOREIGN KEY (") != std::string::npos) {
        const std::string child = tableAfter("ALTER TABLE ");
        for (const std::string& c : nameList(statement, statement.find(" FOREIGN KEY (") + 13)) {
          keyed[child].insert(c);
          // This looks up what the CREATE TABLE branch stored, so the tables have to come before
          // the relationships in the text.
          EXPECT_EQ(types[child][c].find("IDENTITY"), std::string::npos) << child << "." << c;
        }
        const size_t references = statement.find("REFERENCES ");
        const std::string parent = statement.substr(references + 11, statement.find(" (", references) - references - 11);
        // The referenced columns form a key of the parent, so they come under the same ban on LOB
        // types as the child's own.
        for (const std::string& c : nameList(statement, statement.find(" (", references) + 1)) keyed[parent].insert(c);
      } else if (statement.find(" INDEX ") != std::string::npos || statement.find(" UNIQUE (") != std::string::npos) {
        const std::string table = statement.find(" ON ") != std::string::npos ? tableAfter(" ON ") : tableAfter("ALTER TABLE ");
        // An index names its table after ON, a unique constraint after ALTER TABLE. The last
        // opening parenthesis starts the column list in both.
        for (const std::string& c : nameList(statement, statement.rfind(" (") + 1)) keyed[table].insert(c);
      }
    }
    EXPECT_EQ(tables, schemaOf(project.model).tables.size());
    for (const auto& [table, columns] : keyed)
      for (const std::string& c : columns) {
        // This must come first: indexing the map with an unknown column would create an empty
        // type, and an empty type passes the LOB check below. It also shows that both branches
        // spelled the name alike.
        ASSERT_TRUE(types[table].count(c)) << table << "." << c << "\n" << ddl;
        EXPECT_FALSE(std::regex_search(types[table][c], std::regex("^(CLOB|BLOB|NCLOB)"))) << table << "." << c;
      }
  }
}

// What each fault becomes in the text of a dialect the tests cannot run (Oracle) and where the
// spelling matters (MySQL's prefix-free keys, SERIAL's DROP NOT NULL).
TEST(SqlGenerator, FaultModelsAreWrittenAsEachDialectTakesThem) {
  // One expected spelling. The present text must occur; the absent one must not, and nullptr there
  // means that nothing is ruled out.
  struct Case {
    const char* project;
    const char* dialect;
    const char* present;
    const char* absent;
  };
  const Case cases[] = {
      {"counting keys referenced", "postgresql", "serial_parent_id INTEGER NOT NULL", "serial_parent_id SERIAL"},
      {"counting keys referenced", "oracle", "bigserial_parent_id NUMBER(19) NOT NULL", nullptr},
      {"long text and binary keys", "mysql", "code VARCHAR(255) NOT NULL", "code TEXT"},
      {"long text and binary keys", "mysql", "CREATE INDEX ix_text_parent_body ON text_parent (body(255))", nullptr},
      {"long text and binary keys", "oracle", "body VARCHAR2(255)", "CLOB"},
      {"long text and binary keys", "mysql", "UNIQUE INDEX uq_text_parent_summary ON text_parent (summary(255))", nullptr},
      {"composite keys", "mysql", "FOREIGN KEY (composite_parent_region, composite_parent_number)", nullptr},
      {"scale without precision", "mysql", "amount DECIMAL(38,2)", nullptr},
      {"scale without precision", "postgresql", "rate NUMERIC(38,3)", nullptr},
      {"counting beside the key", "postgresql", "ALTER TABLE counted_extra ALTER COLUMN seq DROP NOT NULL;", nullptr},
      {"counting beside the key", "mysql", "INDEX ix_counted_pair_seq (seq)", "seq INT AUTO_INCREMENT NULL"},
      {"counting beside the key", "mysql", "seq INT NOT NULL", "seq INT AUTO_INCREMENT NOT NULL,\n CONSTRAINT pk_two"},
      {"SET NULL on NOT NULL", "mysql", "ON DELETE SET NULL ON UPDATE CASCADE", "ON UPDATE SET NULL"},
      {"default on counting", "postgresql", "n INTEGER DEFAULT 42", "DEFAULT 1"},
      {"silent changes", "oracle", "DEFAULT 1", "DEFAULT true"},
      {"silent changes", "mysql", "at TIMESTAMP NULL", "SET DEFAULT"},
      {"silent changes", "oracle", "REFERENCES plain_parent (id);", "ON UPDATE"},
  };
  // Each fault project is read once and shared by its cases. The lookup by at() throws if a case
  // names a project that does not exist.
  std::map<std::string, SqlSchema> schemas;
  for (const sqltest::FaultProject& p : sqltest::faultProjects()) schemas[p.name] = schemaOf(p.model);
  // The statements without the comment lines, runs of spaces as one.
  auto statements = [](const std::string& text) {
    // Comment lines go because a note may mention the very clause that was left out. Collapsing
    // spaces frees the cases from column padding, and it also reduces a line's indentation to one
    // space, which is why one case looks for "\n CONSTRAINT".
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("-- ", 0) != 0)
        for (char c : line + "\n")
          if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
  };
  for (const Case& c : cases) {
    const std::string ddl = statements(sqlDocument(schemas.at(c.project), c.dialect, false, false, "colon"));
    EXPECT_NE(ddl.find(c.present), std::string::npos) << c.project << " " << c.dialect << ": " << c.present << "\n" << ddl;
    if (c.absent) EXPECT_EQ(ddl.find(c.absent), std::string::npos) << c.project << " " << c.dialect << ": " << c.absent;
  }
}

// A relationship to a counting key gives the child the key's own number type.
TEST(SqlGenerator, ARelationshipToACountingKeyMakesAPlainNumberColumn) {
  for (const int type : {22, 23}) {
    ModelBuilder b("r");
    const std::string root = b.model("m");
    const std::string diagram = b.diagram("ERDiagram", "d", root);
    const std::string parent = b.table(root, "p", {{"id", type, {}, {}, true, false}});
    const std::string child = b.table(root, "c", {{"id", 1, {}, {}, true, false}});
    // The relationship is drawn between the shapes on the diagram, so both tables need a shape
    // first, and the operation is given the shapes' ids and not the tables'.
    const std::string from = b.placeTable(diagram, parent, 0, 0), to = b.placeTable(diagram, child, 300, 0);
    EditServer server(b.built());
    Session session;
    NativeSqlDb db(projectBytes(b.built()));
    // The session opens the same project bytes that the server was built with, so the ids in the
    // operation it writes mean the same elements on the server.
    session.open(db, "r.vpp");
    server.post(session.opBody("addRelationship", {diagram, from, to, "one-many"}, "m"));
    const std::string column = elementNamed(server.model(), "DBColumn", "p_id");
    // Stops here if no column was created, since the next line follows the pointer that the lookup
    // returns.
    ASSERT_FALSE(column.empty());
    // Type 22 must turn into 2 and type 23 into 1. A record without a type yields 0, which matches
    // neither and fails.
    EXPECT_EQ(server.model().elements.find(column)->value("dataType", 0), type == 22 ? 2 : 1);
  }
}

} // namespace

// A one-to-one relationship lets a parent row have one child row: the child's reference is unique,
// in every dialect, unless the child's key or one of its unique indexes already holds it.
TEST(SqlGenerator, OneToOneChildrenHoldTheirReferenceUnique) {
  const SqlSchema schema = schemaOf(sqltest::oneToOneProject());
  for (const char* dialect : {"postgresql", "oracle", "mysql"}) {
    SCOPED_TRACE(dialect);
    const std::string ddl = sqlDocument(schema, dialect, false, false, "colon");
    // Columns are appended, not assigned: a reference held unique twice would read
    // "person_idperson_id" and fail the comparison.
    std::map<std::string, std::string> unique; // table → columns held unique beside the key
    const std::regex constraint(R"(ALTER TABLE (\w+) ADD CONSTRAINT \w+ UNIQUE \(([^)]*)\))", std::regex::icase);
    for (auto it = std::sregex_iterator(ddl.begin(), ddl.end(), constraint); it != std::sregex_iterator(); ++it)
      unique[(*it)[1]] += (*it)[2];
    // Uniqueness can be written as a constraint or as a unique index, and both are gathered into
    // one map, so the result does not depend on which form a dialect uses.
    const std::regex index(R"(CREATE UNIQUE INDEX \w+ ON (\w+) \(([^)]*)\))", std::regex::icase);
    for (auto it = std::sregex_iterator(ddl.begin(), ddl.end(), index); it != std::sregex_iterator(); ++it)
      unique[(*it)[1]] += (*it)[2];
    // The maps are compared whole, so an extra unique rule on some other table fails as surely as
    // a missing one.
    EXPECT_EQ(unique, (std::map<std::string, std::string>{
                          {"passport", "person_id"}, {"badge", "person_id"}, {"desk", "person_id"}}))
        << ddl;
  }
}

// MySQL's index names belong to their table: two tables keep an index name they share, as read;
// PostgreSQL's belong to the schema, so there the second is numbered on.
TEST(SqlGenerator, IndexNamesAreKeptWhereTheDatabaseScopesThemByTable) {
  ModelBuilder b("names");
  const std::string root = b.model("m");
  for (const char* table : {"a", "b"}) {
    const std::string t = b.table(root, table, {sqltest::col("id", 1, {}, true, false), sqltest::col("owner", 1)});
    // The index bears the name of its column, entry 1 after the key, so that both tables bring an
    // index called "owner" and the names collide.
    b.element("DBIndex", t, "owner", {{"kind", "index"}, {"columns", Json::array({b.columnsOf(t)[1]})}});
  }
  const SqlSchema schema = schemaOf(b.built());
  const std::string mysql = sqlDocument(schema, "mysql", false, false, "colon");
  EXPECT_EQ(count(mysql, "CREATE INDEX owner ON a (owner);"), 1u) << mysql;
  EXPECT_EQ(count(mysql, "CREATE INDEX owner ON b (owner);"), 1u) << mysql;
  const std::string postgres = sqlDocument(schema, "postgresql", false, false, "colon");
  EXPECT_EQ(count(postgres, "CREATE INDEX owner ON a (owner);"), 1u) << postgres;
  // The first table keeps the plain name and the second becomes owner_2; only the index name
  // changes, not the column in the parentheses.
  EXPECT_EQ(count(postgres, "CREATE INDEX owner_2 ON b (owner);"), 1u) << postgres;
}
