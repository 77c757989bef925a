// The edit "importParsed": a read DDL placed on an ER diagram as one change, and the payloads a
// client could build that the server must refuse.
#include "DdlDumps.h"
#include "DdlRead.h"
#include "ModelBuilder.h"
#include "OpTestSupport.h"
#include "SqlGenerator.h"
#include "SqlSchema.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

struct Project {
  Model model;
  std::string diagram, owner, customer;
};

Project project() {
  ModelBuilder b("shop");
  const std::string owner = b.model("Data");
  Project p;
  p.diagram = b.diagram("ERDiagram", "ER", owner);
  p.owner = owner;
  p.customer = b.table(owner, "customer", {{"id", 2, {}, {}, true, false}, {"name", 27, 40}});
  b.place(p.diagram, p.customer, 100, 300, 160, 80);
  p.model = b.built();
  return p;
}

std::size_t count(const Json& rows, const char* table, const char* kind = "ins") {
  std::size_t n = 0;
  for (const Json& r : rows) n += r["t"] == table && r["k"] == kind;
  return n;
}

} // namespace

// The pg_dump read and placed: tables, columns, indexes and relationships with their lines, every
// new box below the lowest one, the table the model already has left as it was and linked to.
TEST(ImportParsed, PlacesTheReadDumpBelowTheLowestBox) {
  Project p = project();
  const Json read = readDdl(ddlfixture::kPostgresFull);
  const Json change = optest::run(p.model, "importParsed", {p.diagram, read["parsed"]});
  const Json& report = change["rest"]["report"];
  EXPECT_EQ(report["created"], Json::parse(R"(["주문","line","line_note"])"));
  EXPECT_EQ(report["existing"], Json::parse(R"(["customer"])"));
  EXPECT_EQ(report["foreignKeys"], 3);
  EXPECT_EQ(report["unresolved"], Json::array());
  EXPECT_EQ(change["label"], "DDL 가져오기");
  // 3 tables, 4 + 3 + 3 columns, 1 index, 1 CHECK, 3 relationships; 3 boxes and 3 lines.
  EXPECT_EQ(count(change["rows"], "elements"), 3u + 10u + 1u + 1u + 3u);
  EXPECT_EQ(count(change["rows"], "shapes"), 6u);
  for (const Json& r : change["rows"])
    if (r["t"] == "shapes" && r["row"].contains("y")) EXPECT_GE(r["row"]["y"].get<double>(), 380.0);
  // The order's customer_id is tied to the table the model had.
  const std::string order = elementNamed(p.model, "DBTable", "주문");
  bool linked = false;
  for (const auto& [id, e] : p.model.elements.rows())
    if (text(e, "type") == "DBForeignKey" && text(e, "to") == order) {
      linked = text(e, "from") == p.customer && text(e, "onDelete") == "CASCADE";
    }
  EXPECT_TRUE(linked);
  // Placing the same parse again finds every table there.
  EXPECT_NE(optest::refusal(p.model, "importParsed", {p.diagram, read["parsed"]}), "(ran)");
}

// What was read comes back out of the model: the generator writes the same tables, keys and
// foreign keys, and the reader reads them again.
TEST(ImportParsed, TheModelWritesBackWhatWasRead) {
  const char* dumps[] = {ddlfixture::kPostgresFull, ddlfixture::kMariaDbFull, ddlfixture::kOracle};
  const char* dialects[] = {"postgresql", "mysql", "oracle"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(dialects[i]);
    ModelBuilder b("empty");
    const std::string owner = b.model("Data");
    const std::string diagram = b.diagram("ERDiagram", "ER", owner);
    Model m = b.built();
    const Json first = readDdl(dumps[i]);
    optest::run(m, "importParsed", {diagram, first["parsed"]});
    const std::string sql = sqlDocument(readSchema(m, SqlScope::project()), dialects[i], false, false, "colon");
    const Json again = readDdl(sql);
    EXPECT_EQ(again["tables"], first["tables"]) << sql;
    EXPECT_EQ(again["foreignKeys"], first["foreignKeys"]) << sql;
    for (const Json& t : first["parsed"]["tables"]) {
      const Json* back = nullptr;
      for (const Json& u : again["parsed"]["tables"])
        if (u["name"] == t["name"]) back = &u;
      ASSERT_TRUE(back) << t["name"];
      ASSERT_EQ((*back)["columns"].size(), t["columns"].size());
      for (std::size_t k = 0; k < t["columns"].size(); ++k) {
        const Json& c = t["columns"][k];
        const Json& d = (*back)["columns"][k];
        EXPECT_EQ(d["name"], c["name"]);
        EXPECT_EQ(d["pk"], c["pk"]) << c["name"];
        EXPECT_EQ(d["nullable"], c["nullable"]) << c["name"];
        EXPECT_EQ(d.value("length", Json()), c.value("length", Json())) << c["name"];
      }
    }
  }
}

// A payload a client built is checked whole on the server before anything is written.
TEST(ImportParsed, RefusesAPayloadOutsideItsBounds) {
  const Project p = project();
  const auto table = [](const std::string& name, Json columns = Json::array()) {
    return Json{{"name", name}, {"columns", columns}};
  };
  Json many = Json::array();
  for (int i = 0; i < 6000; ++i) many.push_back(table("t" + std::to_string(i)));
  Json wide = Json::array();
  for (int i = 0; i < 1001; ++i) wide.push_back({{"name", "c" + std::to_string(i)}});
  const Json fkNowhere = {{"tables", {table("a", {{{"name", "x"}}})}},
                          {"foreignKeys", {{{"name", "f"}, {"table", "a"}, {"columns", {"x"}}, {"refTable", "nowhere"}, {"refColumns", {"id"}}}}}};
  const struct {
    const char* name;
    Json parsed;
  } cases[] = {
      {"6,000 tables", {{"tables", many}}},
      {"1,001 columns", {{"tables", {table("w", wide)}}}},
      {"foreign key to nowhere", fkNowhere},
      {"table name of 129 characters", {{"tables", {table(std::string(129, 'n'))}}}},
      {"column name of 129 characters", {{"tables", {table("a", {{{"name", std::string(129, 'n')}}})}}}},
      {"empty table name", {{"tables", {table("")}}}},
      {"name that is no text", {{"tables", {{{"name", 5}}}}}},
      {"unknown type code", {{"tables", {table("a", {{{"name", "x"}, {"dataType", 999}}})}}}},
      {"length of zero", {{"tables", {table("a", {{{"name", "x"}, {"dataType", 27}, {"length", 0}}})}}}},
      {"flag that is no flag", {{"tables", {table("a", {{{"name", "x"}, {"pk", "yes"}}})}}}},
      {"the same table twice", {{"tables", {table("a"), table("a")}}}},
      {"the same column twice", {{"tables", {table("a", {{{"name", "x"}}, {{"name", "x"}}})}}}},
      {"index on a missing column", {{"tables", {{{"name", "a"}, {"columns", {{{"name", "x"}}}}, {"indexes", {{{"name", "i"}, {"kind", "index"}, {"columns", {"y"}}}}}}}}}},
      {"index of an unknown kind", {{"tables", {{{"name", "a"}, {"columns", {{{"name", "x"}}}}, {"indexes", {{{"name", "i"}, {"kind", "hash"}, {"columns", {"x"}}}}}}}}}},
      {"foreign key action that is none", {{"tables", {table("a", {{{"name", "x"}}})}}, {"foreignKeys", {{{"table", "a"}, {"columns", {"x"}}, {"refTable", "customer"}, {"refColumns", {"id"}}, {"onDelete", "DROP TABLE"}}}}}},
      {"uneven foreign key columns", {{"tables", {table("a", {{{"name", "x"}}})}}, {"foreignKeys", {{{"table", "a"}, {"columns", {"x"}}, {"refTable", "customer"}, {"refColumns", {"id", "name"}}}}}}},
      {"a default longer than a line", {{"tables", {table("a", {{{"name", "x"}, {"default", std::string(20000, 'd')}}})}}}},
      {"tables that are no list", {{"tables", "a"}}},
      {"parsed that is no object", Json::array()},
  };
  for (const auto& c : cases) EXPECT_NE(optest::refusal(p.model, "importParsed", {p.diagram, c.parsed}), "(ran)") << c.name;
  // Not an ER diagram.
  ModelBuilder b("classes");
  const std::string owner = b.model("M");
  const std::string classes = b.diagram("ClassDiagram", "C", owner);
  EXPECT_NE(optest::refusal(b.built(), "importParsed", {classes, {{"tables", {table("a", {{{"name", "x"}}})}}}}), "(ran)");
  // A foreign key whose columns the existing table lacks is reported, not made.
  const Json loose = {{"tables", {table("a", {{{"name", "x"}}})}},
                      {"foreignKeys", {{{"name", "f"}, {"table", "a"}, {"columns", {"x"}}, {"refTable", "customer"}, {"refColumns", {"nope"}}}}}};
  Model m = p.model;
  const Json change = optest::run(m, "importParsed", {p.diagram, loose});
  EXPECT_EQ(change["rest"]["report"]["unresolved"], Json::parse(R"(["f → customer"])"));
  EXPECT_EQ(change["rest"]["report"]["foreignKeys"], 0);
  // An unnamed index is named after its table and first column.
  const Json unnamed = {{"tables", {{{"name", "b"}, {"columns", {{{"name", "x"}}}}, {"indexes", {{{"kind", "index"}, {"columns", {"x"}}}}}}}}};
  optest::run(m, "importParsed", {p.diagram, unnamed});
  EXPECT_NE(elementNamed(m, "DBIndex", "b_x_idx"), "");
}
