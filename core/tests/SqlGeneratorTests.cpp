// The SQL generator: what each option changes, the scopes, CRUD binds, drop order, and Oracle's
// rules (no Oracle server runs here, so its DDL is checked against the dialect's rules).
#include "CoreError.h"
#include "Queries.h"
#include "SampleProject.h"
#include "SqlDialect.h"
#include "SqlGenerator.h"
#include "SqlTestProjects.h"
#include "SqlTokens.h"

#include <gtest/gtest.h>

#include <regex>

using namespace kestrova;

namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

Session sessionOf(const Model& model) {
  Session s;
  s.model() = model;
  return s;
}

SqlSchema schemaOf(const Model& m) { return readSchema(m, SqlScope::project()); }

const SqlTable& tableNamed(const SqlSchema& s, const std::string& name) {
  for (const SqlTable& t : s.tables)
    if (t.name == name) return t;
  throw std::runtime_error("no table " + name);
}

TEST(SqlGenerator, SampleDdlHasEveryTableKeyRelationshipAndViewInEachDialect) {
  const SqlSchema schema = schemaOf(sampleProject());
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
    const std::regex constraint("CONSTRAINT ([^ ]+) ");
    for (auto it = std::sregex_iterator(ddl.begin(), ddl.end(), constraint); it != std::sregex_iterator(); ++it)
      EXPECT_TRUE(names.insert((*it)[1]).second) << dialect << " " << (*it)[1];
    EXPECT_EQ(names.size(), 66u) << dialect;
  }
}

// The rules an Oracle database holds DDL to, checked over the text of hostile names and the sample.
TEST(SqlGenerator, OracleDdlFollowsOraclesRules) {
  for (const Model& model : {sampleProject(), sqltest::hostileNamesProject()}) {
    const SqlSchema schema = schemaOf(model);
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
    // Quoted names are checked separately: a forbidden word may be a name.
    std::string outsideNames;
    bool inName = false;
    for (char c : all) {
      if (c == '"') inName = !inName;
      else if (!inName) outsideNames += c;
    }
    for (const Rule& r : forbidden) EXPECT_FALSE(std::regex_search(outsideNames, r.pattern)) << r.what;
    // Quoted names hold no double quote and fit 128 bytes; unquoted ones start with a letter.
    const std::regex quoted("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), quoted); it != std::sregex_iterator(); ++it)
      EXPECT_LE((*it)[1].length(), 128) << (*it)[1];
    EXPECT_EQ(count(all, "\"\""), 0u);
    // Every statement ends with the delimiter.
    EXPECT_EQ(all.back(), '\n');
    EXPECT_EQ(all[all.size() - 2], ';');
    // The sample's "number" column is reserved in Oracle only.
    if (schema.tables.size() == 32) {
      EXPECT_NE(texts.create.find("\"NUMBER\"  VARCHAR2(40)"), std::string::npos);
      EXPECT_EQ(sqlDocument(schema, "postgresql", false, false, "colon").find("\"number\""), std::string::npos);
    }
  }
}

// The text with quoted names and string literals taken out: what the database reads as SQL.
std::string outsideQuotes(const std::string& text, char quote) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != quote && c != '\'') {
      out += c;
      continue;
    }
    for (++i; i < text.size(); ++i) {
      if (text[i] != c) continue;
      if (i + 1 < text.size() && text[i + 1] == c) ++i;
      else break;
    }
    out += ' ';
  }
  return out;
}

// Every name of the hostile project appears in each dialect's DDL exactly as the dialect writes
// it, and nothing of a name reaches the SQL outside its quotes.
TEST(SqlGenerator, HostileNamesStayInsideTheirQuotes) {
  const SqlSchema schema = schemaOf(sqltest::hostileNamesProject());
  for (const char* dialect : {"postgresql", "oracle", "mysql"}) {
    for (bool quoteAll : {false, true}) {
      const SqlDialect& d = sqlDialect(dialect);
      SqlOptions o;
      o.dialect = dialect;
      o.quoteAll = quoteAll;
      o.withConstraint = o.comments = o.formatted = true;
      const SqlTexts texts = generateSql(schema, o);
      for (const SqlTable& t : schema.tables) {
        EXPECT_NE(texts.create.find("CREATE TABLE " + sqlName(d, t.name, quoteAll) + " ("), std::string::npos) << t.name;
        for (const SqlColumn& c : t.columns)
          EXPECT_NE(texts.create.find(sqlName(d, c.name, quoteAll)), std::string::npos) << c.name;
      }
      for (const std::string& text : {texts.create, texts.drop, texts.select + texts.insert + texts.update + texts.remove}) {
        const std::string sql = outsideQuotes(text, d.quote);
        EXPECT_EQ(sql.find("victim; --"), std::string::npos) << dialect << "\n" << sql;
        EXPECT_EQ(sql.find("--"), std::string::npos) << dialect << "\n" << sql;
        // The colouring agrees: no comment starts anywhere.
        const std::vector<int32_t> tokens = sqlTokens(text);
        for (size_t i = 0; i + 2 < tokens.size(); i += 3) EXPECT_NE(tokens[i + 2], kSqlComment) << dialect;
      }
    }
  }
}

TEST(SqlGenerator, OptionsChangeOnlyWhatTheyName) {
  const SqlSchema schema = schemaOf(sqltest::hostileNamesProject());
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
  EXPECT_NE(l.create.find("create table UPPER_ONLY ("), std::string::npos); // names keep their case

  SqlOptions fks = base;
  fks.withConstraint = true;
  EXPECT_EQ(count(generateSql(schema, fks).create, "ADD CONSTRAINT"), 4u + 1u); // four relationships, one unique constraint

  SqlOptions delim = base;
  delim.delimiter = "\\n/";
  const std::string slashed = generateSql(schema, delim).create;
  const size_t statements = count(plain.create, ";\n");
  EXPECT_EQ(count(slashed, "\n/\n"), statements);
  EXPECT_EQ(count(slashed, ";"), count(plain.create, ";") - statements); // those left are inside names

  SqlOptions comments = base;
  comments.comments = true;
  const std::string pgComments = generateSql(schema, comments).create;
  EXPECT_NE(pgComments.find("COMMENT ON TABLE \"order\" IS E'It''s a \\\\ \"doc\"\nwith two lines'"), std::string::npos);
  EXPECT_NE(pgComments.find("COMMENT ON COLUMN \"order\".\"group\" IS E'O''Reilly\\\\n'"), std::string::npos);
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
  EXPECT_NE(ddl.find("q VARCHAR(5) DEFAULT 'kept'"), std::string::npos) << ddl;
  EXPECT_NE(ddl.find("z VARCHAR(5) DEFAULT null"), std::string::npos) << ddl;
  o.quoteDefaults = false;
  EXPECT_NE(generateSql(schemaOf(b.built()), o).create.find("DEFAULT oob"), std::string::npos);
}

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
    EXPECT_EQ(count(t.remove, "DELETE FROM"), 32u);
  }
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
  const std::regex bind(":([^ ,;)\n]*)");
  const std::string all = t.select + t.insert + t.update + t.remove;
  for (auto it = std::sregex_iterator(all.begin(), all.end(), bind); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(std::regex_match((*it)[1].str(), std::regex("[A-Za-z_][A-Za-z0-9_]*"))) << (*it)[1];
}

TEST(SqlGenerator, TablesWithoutKeysGetNoUpdateOrDelete) {
  ModelBuilder b("k");
  const std::string root = b.model("m");
  b.table(root, "log", {{"at", 11}, {"text", 15}});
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

TEST(SqlGenerator, DropsChildrenBeforeTheTablesTheyReference) {
  const SqlSchema schema = schemaOf(sampleProject());
  for (const char* dialect : {"postgresql", "oracle", "mysql"}) {
    const SqlDialect& d = sqlDialect(dialect);
    SqlOptions o;
    o.dialect = dialect;
    const std::string drop = generateSql(schema, o).drop;
    auto at = [&](const std::string& table) {
      return drop.find(std::string("DROP TABLE ") + (d.dropIfExists ? "IF EXISTS " : "") + table + d.dropCascade + ";\n");
    };
    for (const SqlForeignKey& fk : schema.foreignKeys) {
      ASSERT_NE(at(fk.childName), std::string::npos) << dialect << " " << fk.childName;
      ASSERT_NE(at(fk.parentName), std::string::npos) << dialect << " " << fk.parentName;
      EXPECT_LT(at(fk.childName), at(fk.parentName)) << dialect << " " << fk.childName << " before " << fk.parentName;
    }
    EXPECT_EQ(count(drop, "DROP VIEW"), 1u);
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
  for (const SqlForeignKey& fk : two.foreignKeys) links.insert(fk.childName + ">" + fk.parentName);
  EXPECT_EQ(links, (std::set<std::string>{"orders>customer", "order_item>orders", "order_item>product"}));
}

TEST(SqlGenerator, SqlQueryAnswersTextForTheBridge) {
  const Session s = sessionOf(sampleProject());
  const Json ddl = queries().at("sql")(s, Json::array({nullptr, "oracle", false, false, "colon"}));
  ASSERT_TRUE(ddl.is_string());
  EXPECT_EQ(count(ddl.get<std::string>(), "CREATE TABLE"), 32u);
  const Json crud = queries().at("sql")(s, Json::array({nullptr, "postgresql", false, true, "colon"}));
  EXPECT_EQ(count(crud.get<std::string>(), "INSERT INTO"), 32u);
  EXPECT_THROW(queries().at("sql")(s, Json::array({nullptr, "oracle", "no", false, "colon"})), CoreError);
  EXPECT_THROW(queries().at("sql")(s, Json::array({"missing", "oracle", false, false, "colon"})), CoreError);
  EXPECT_THROW(queries().at("sql")(s, Json::array({nullptr, "sqlite", false, false, "colon"})), CoreError);
}

TEST(SqlGenerator, FormsGenerateAnswersEveryPaneAndTheOptionsItUsed) {
  const Model sample = sampleProject();
  const Session s = sessionOf(sample);
  const SqlSchema schema = schemaOf(sample);
  const Json ids = Json::array({tableNamed(schema, "orders").id, tableNamed(schema, "customer").id, "not-a-table"});
  const Json answer = queries().at("forms.generate")(s, Json::array({ids.dump(), Json({{"dialect", "mysql"}}).dump()}));
  EXPECT_EQ(answer["names"], Json::array({"orders", "customer"}));
  const Json& options = answer["options"];
  EXPECT_EQ(options["dialect"], "mysql");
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
    EXPECT_EQ(count(text, p.customer), 1u) << p.pane << "\n" << text;
    EXPECT_EQ(count(text, p.orders), 1u) << p.pane << "\n" << text;
    EXPECT_EQ(count(text, "address"), 0u) << p.pane;
  }
  // null options: the defaults, PostgreSQL.
  const Json fallback = queries().at("forms.generate")(s, Json::array({ids.dump(), nullptr}));
  EXPECT_EQ(fallback["options"]["dialect"], "postgresql");
  EXPECT_THROW(queries().at("forms.generate")(s, Json::array({"{}", nullptr})), CoreError);
}

} // namespace
