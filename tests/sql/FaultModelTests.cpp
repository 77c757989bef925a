// Models with what users ask for most (counting keys, text keys, composite keys, long names,
// reserved and Korean names): their DDL and then their CRUD statements run on real PostgreSQL and
// MariaDB without an error, and the catalogue holds what the model says, or what a comment of the
// output says was written instead.
#include "Databases.h"
#include "SqlDialect.h"
#include "SqlScripts.h"
#include "SqlTestProjects.h"
#include "SqlWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace kestrova;
using namespace sqltests;

namespace {

// One engine of the test servers: runs a script, answers its catalogue, and runs one CRUD
// statement with its ":name" binds given values (rows, affected row count, error text).
struct Engine {
  virtual ~Engine() = default;
  virtual std::optional<std::string> run(const std::string& script) = 0;
  virtual Catalogue catalogue() = 0;
  virtual Rows execute(const std::string& sql, const std::function<std::string(const std::string&)>& value,
                       std::string* error, long* affected) = 0;
};

struct PostgresEngine : Engine {
  explicit PostgresEngine(int port) : db(port) {}
  std::optional<std::string> run(const std::string& script) override { return db.run(script); }
  Catalogue catalogue() override { return db.catalogue(); }
  Rows execute(const std::string& sql, const std::function<std::string(const std::string&)>& value, std::string* error,
               long* affected) override {
    std::vector<std::string> names, params;
    const std::string numbered = numberedBinds(sql, names);
    for (const std::string& n : names) params.push_back(value(n));
    return db.query(numbered, params, error, affected);
  }
  Postgres db;
};

// The MariaDB client has no text parameters; the values (plain digits, dates and letters) are
// written in as literals.
struct MariaDbEngine : Engine {
  explicit MariaDbEngine(int port) : db(port) {}
  std::optional<std::string> run(const std::string& script) override { return db.run(script); }
  Catalogue catalogue() override { return db.catalogue(); }
  Rows execute(const std::string& sql, const std::function<std::string(const std::string&)>& value, std::string* error,
               long* affected) override {
    return db.query(replaceBinds(sql, [&](const std::string& n) { return "'" + value(n) + "'"; }), error, affected);
  }
  MariaDb db;
};

struct EngineCase {
  const char* engine;  // "postgresql" or "mariadb"
  const char* dialect; // the generator's
  const char* portVariable;
};

const EngineCase kEngines[] = {
    {"postgresql", "postgresql", "KESTROVA_TEST_PG_PORT"},
    {"mariadb", "mysql", "KESTROVA_TEST_MARIADB_PORT"},
};

std::unique_ptr<Engine> connect(const EngineCase& e, int port) {
  if (std::string(e.engine) == "mariadb") return std::make_unique<MariaDbEngine>(port);
  return std::make_unique<PostgresEngine>(port);
}

// Every table takes a row (parents first), reads it, changes it and deletes it (children first).
void runCrud(const SqlSchema& schema, const std::string& crud, Engine& db) {
  std::map<std::string, std::map<std::string, std::string>> statements; // table → kind → text
  for (const Statement& s : splitStatements(crud)) statements[s.table][s.text.substr(0, s.text.find(' '))] = s.text;
  ASSERT_EQ(statements.size(), schema.tables.size());
  std::set<std::string> references; // foreign keys hold 1 as the keys do, so every reference is met
  for (const SqlForeignKey& fk : schema.foreignKeys)
    for (const std::string& c : fk.childColumns) references.insert(fk.child + "\n" + c);

  auto run = [&](const SqlTable& t, const std::string& kind, bool updated) {
    std::vector<std::string> names;
    for (const SqlColumn& c : t.columns) names.push_back(c.name);
    const std::vector<std::string> binds = bindNames(names);
    std::map<std::string, std::string> values;
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const SqlColumn& c = t.columns[i];
      values[binds[i]] = valueFor(c.type, c.length, c.pk || references.count(t.id + "\n" + c.name), updated);
    }
    const std::string& sql = statements[t.name][kind];
    if (kind == "UPDATE" && sql.empty()) return; // every column is a key column: nothing to set
    ASSERT_FALSE(sql.empty()) << t.name << " " << kind;
    std::string error;
    long affected = -1;
    const Rows rows = db.execute(
        sql, [&](const std::string& n) { return values.count(n) ? values.at(n) : "no column " + n; }, &error, &affected);
    EXPECT_TRUE(error.empty()) << t.name << " " << kind << ": " << error << "\n" << sql;
    if (kind == "SELECT") EXPECT_EQ(rows.size(), updated ? 0u : 1u) << t.name << "\n" << sql;
    else EXPECT_EQ(affected, 1) << t.name << " " << kind << "\n" << sql;
  };
  const std::vector<const SqlTable*> order = parentsFirst(schema);
  ASSERT_EQ(order.size(), schema.tables.size());
  for (const SqlTable* t : order) {
    run(*t, "INSERT", false);
    run(*t, "SELECT", false);
  }
  for (const SqlTable* t : order) run(*t, "UPDATE", true);
  for (auto it = order.rbegin(); it != order.rend(); ++it) run(**it, "DELETE", true);
  for (const SqlTable* t : order) run(*t, "SELECT", true);
}

TEST(FaultModels, DdlAndCrudRunAndTheCatalogueHoldsTheModelOrWhatTheCommentsSay) {
  for (const EngineCase& e : kEngines) {
    const auto port = envPort(e.portVariable);
    if (!port) GTEST_SKIP() << e.portVariable << " is not set: start the servers with tests/sql/start-databases.sh";
    for (const sqltest::FaultProject& project : sqltest::faultProjects()) {
      for (const bool quoteAll : {false, true}) {
        SCOPED_TRACE(std::string(e.engine) + ": " + project.name + (quoteAll ? ", all quoted" : ""));
        const std::unique_ptr<Engine> db = connect(e, *port);
        const SqlSchema schema = readSchema(project.model, SqlScope::project());
        const SqlPlan plan = planSql(schema, sqlDialect(e.dialect), quoteAll);
        const std::string ddl = sqlDocument(schema, e.dialect, quoteAll, false, "colon");
        const auto error = db->run(ddl);
        ASSERT_FALSE(error) << *error << "\n" << ddl;
        for (const SqlNote& n : plan.notes)
          EXPECT_NE(ddl.find(SqlWriter::commentLine(n.text)), std::string::npos) << n.text;
        expectCatalogue(expectedCatalogue(schema, plan, e.engine, quoteAll), db->catalogue());
        runCrud(schema, sqlDocument(schema, e.dialect, quoteAll, true, "colon"), *db);
      }
    }
  }
}

} // namespace
