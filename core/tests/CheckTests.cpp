// The model check on sound projects and on projects damaged one way at a time.
#include "CoreApi.h"
#include "ModelCheck.h"
#include "NativeSql.h"
#include "ModelBuilder.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrova;

namespace {

// Finds a table's id by its name. A miss is reported with ADD_FAILURE, which marks the test as
// failed but does not stop it, so the caller carries on with an empty id.
std::string named(const Model& m, const std::string& name) {
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "name") == name && text(e, "type") == "DBTable") return id;
  ADD_FAILURE() << "no table " << name;
  return {};
}

// Finds a relationship through the names of the tables at its two ends. It matches on the present
// "from" and "to" values, so a case that changes an end has to fetch the id first.
std::string relationship(const Model& m, const std::string& parent, const std::string& child) {
  for (const auto& [id, e] : m.elements.rows())
    if (text(e, "from") == named(m, parent) && text(e, "to") == named(m, child)) return id;
  ADD_FAILURE() << "no relationship " << parent << " > " << child;
  return {};
}

// The element needs at least one shape, because the first one found is dereferenced without a
// check.
std::string boxOf(const Model& m, const std::string& element) { return *m.shapes.with("element", element).begin(); }

// Changes one field of a record in place.
void set(Table& table, const std::string& id, const std::string& field, const Json& value) {
  // Works on a copy and hands the whole record to put. put gets no separate id, so the record's
  // own "id" says which row is meant.
  Json record = *table.find(id);
  record[field] = value;
  table.put(record);
}

} // namespace

TEST(Check, ASoundProjectHasNoProblems) {
  // The project takes the full way round: written to bytes, opened as a database, then checked
  // through the API's text call. A fault in saving or loading would show up here too.
  CoreApi api;
  NativeSqlDb db(projectBytes(sampleProject()));
  api.open(db, "shop.vpp");
  const Json report = Json::parse(api.call("check", "[]"));
  EXPECT_EQ(report["ok"], true);
  EXPECT_EQ(report["problems"], Json::array());
  // This is the number of diagrams in the sample, written out by hand, so adding a diagram to the
  // sample means changing it. The element count below is taken from a fresh sample and follows by
  // itself.
  EXPECT_EQ(report["counts"]["diagrams"], 18);
  EXPECT_EQ(report["counts"]["elements"], sampleProject().elements.size());
}

TEST(Check, FindsEachKindOfDamage) {
  // One way of damaging the sample and the report it must lead to. The damage runs on a model of
  // its own, and table, id and text together describe one problem that has to be in the report.
  struct Case {
    const char* what;
    std::function<std::string(Model&)> damage; // answers the id of the record the problem is about
    const char* table;
    const char* text;
    // The exact number of problems, counting those that follow from the first. A relationship
    // whose end is gone gives 3, because its column pairs and its line are wrong as well.
    size_t problems;
  } cases[] = {
      {"a shape shows an element that is gone",
       [](Model& m) {
         for (const auto& [id, e] : m.elements.rows())
           if (text(e, "type") == "NOTE") {
             // The shape's id has to be fetched while the note still exists.
             const std::string shape = boxOf(m, id);
             // id refers into the row being erased, so erase gets a copy. Returning straight
             // afterwards keeps the loop from stepping on from a row that is gone.
             m.elements.erase(std::string(id));
             return shape;
           }
         // Reached when the sample has no note. The model is then undamaged, and the test fails on
         // the "ok" check.
         return std::string();
       },
       "shapes", "보여 주는 요소", 1},
      {"a line's end is gone",
       [](Model& m) {
         // Just the box goes. The table and its relationship stay, which is why the line can still
         // be looked up afterwards.
         m.shapes.erase(boxOf(m, named(m, "audit_log")));
         return boxOf(m, relationship(m, "employee", "audit_log"));
       },
       "shapes", "to 끝 도형", 1},
      {"a line runs between other boxes than its relationship",
       [](Model& m) {
         const std::string line = boxOf(m, relationship(m, "customer", "orders"));
         set(m.shapes, line, "to", boxOf(m, named(m, "address")));
         return line;
       },
       "shapes", "양 끝이", 1},
      {"a relationship names an element that is gone", // and so do its column pairs and its line
       [](Model& m) {
         // Fetched before the change: once "to" is "ghost", a search by table name no longer finds
         // it.
         const std::string fk = relationship(m, "employee", "audit_log");
         set(m.elements, fk, "to", "ghost");
         return fk;
       },
       "elements", "to 끝 요소 ghost", 3},
      {"a column pair points at a column of another table",
       [](Model& m) {
         const std::string fk = relationship(m, "customer", "orders");
         Json mapping = m.elements.find(fk)->at("mapping");
         // Changes the child column of the first pair alone. The new column does exist, so the
         // problem is its table and not a missing element.
         mapping[0]["childColumn"] = *m.elements.with("parent", named(m, "address")).begin();
         set(m.elements, fk, "mapping", mapping);
         return fk;
       },
       "elements", "자식 테이블에 없는 열", 1},
      {"an element's parent is gone",
       [](Model& m) {
         m.elements.put({{"id", "c-lost"}, {"type", "DBColumn"}, {"name", "x"}, {"parent", "ghost"}});
         return std::string("c-lost");
       },
       "elements", "부모 요소 ghost", 1},
      {"parents go round in a circle",
       [](Model& m) {
         // Two packages that are each other's parent. Both are reported, hence 2 problems; the
         // case looks for the one about p-a.
         m.elements.put({{"id", "p-a"}, {"type", "Package"}, {"name", "a"}, {"parent", "p-b"}});
         m.elements.put({{"id", "p-b"}, {"type", "Package"}, {"name", "b"}, {"parent", "p-a"}});
         return std::string("p-a");
       },
       "elements", "제자리로", 2},
      {"a diagram of an unknown kind under a package that is gone",
       [](Model& m) {
         // Two separate faults in one record, the unknown kind and the missing parent, and both
         // must be reported.
         m.diagrams.put({{"id", "d-odd"}, {"type", "Mystery"}, {"name", "?"}, {"parent", "ghost"}});
         return std::string("d-odd");
       },
       "diagrams", "Mystery", 2},
      {"a shape on a diagram that is gone",
       [](Model& m) {
         m.shapes.put({{"id", "s-lost"}, {"diagram", "d-ghost"}});
         return std::string("s-lost");
       },
       "shapes", "다이어그램 d-ghost", 1},
      {"a description of a diagram that is gone",
       [](Model& m) {
         // A description carries the id of the diagram it belongs to, so an id without a diagram
         // is enough to make it stray.
         m.documents.put({{"id", "d-ghost"}, {"text", "#"}});
         return std::string("d-ghost");
       },
       "documents", "d-ghost", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh sample for every case, so that one damage does not add to the problem count of the
    // next.
    Model m = sampleProject();
    const std::string id = c.damage(m);
    const Json report = checkModel(m);
    EXPECT_EQ(report["ok"], false);
    EXPECT_EQ(report["problems"].size(), c.problems) << report["problems"].dump(1);
    bool found = false;
    for (const Json& p : report["problems"])
      found = found || (p["table"] == c.table && p["id"] == id && p["text"].get<std::string>().find(c.text) != std::string::npos);
    EXPECT_TRUE(found) << report["problems"].dump(1);
  }
}
