/*
 * Takes models through the project file and back, and checks the parts that hold them in memory. A
 * model from ModelBuilder or a sample is turned into SQLite bytes, opened as a NativeSqlDb, and
 * read by readProject, Session::open or CoreApi::open. The tests damage the bytes or rows in
 * between to see what is refused outright and what is just counted as a warning. The Model tests
 * cover field reads and the table indexes. File names are passed as plain text and serve for the
 * project name and the error messages.
 */
#include "CoreApi.h"
#include "CoreError.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "SampleProject.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <random>

using namespace kestrova;

namespace {

// Writes the model to bytes and reads it from a new database, so nothing but the bytes connects
// the two models. A warning here means that a record was not read as it was written.
Model reread(const Model& model) {
  NativeSqlDb db(projectBytes(model));
  ReadResult r = readProject(db, "t.vpp");
  EXPECT_EQ(r.warnings, 0);
  return r.model;
}

// Returns the text of the refusal, or an empty string if the project opened. The database is
// created inside the try as well, so a refusal counts whether it comes from loading the bytes or
// from reading the project.
std::string openError(const std::vector<uint8_t>& bytes, const std::string& name = "broken.vpp") {
  Session s;
  try {
    NativeSqlDb db(bytes);
    s.open(db, name);
  } catch (const CoreError& e) {
    return e.what();
  }
  return "";
}

// Bytes of a valid SQLite database that holds just what the given SQL makes.
std::vector<uint8_t> plainDatabase(const std::string& sql) {
  NativeSqlDb db;
  db.exec(sql);
  return db.bytes();
}

} // namespace

TEST(ProjectFile, WritingAndReadingGivesTheSameModel) {
  for (const Model& model : {sampleProject(), generatedProject(50)}) {
    const Model back = reread(model);
    EXPECT_TRUE(back == model);
    EXPECT_EQ(back.elements.size(), model.elements.size());
    EXPECT_EQ(back.shapes.size(), model.shapes.size());
  }
}

TEST(ProjectFile, KeepsKoreanTextsNumbersAndNestedFieldsExactly) {
  ModelBuilder b("한글 프로젝트 ✓");
  const std::string m = b.model("모델");
  // Quotes, a line break and a list of mixed numbers are what careless quoting or number
  // formatting on the way would change.
  const std::string t = b.element("DBTable", m, "주문 \"내역\"", {{"comment", "줄\n바꿈"}, {"weights", {1, 2.5, -3}}});
  const std::string d = b.diagram("ERDiagram", "다이어그램", m);
  b.place(d, t, 10.5, -20, 100, 3.25);
  const Model back = reread(b.built());
  EXPECT_TRUE(back == b.built());
  const Json& table = *back.elements.find(t);
  EXPECT_EQ(table["name"], "주문 \"내역\"");
  EXPECT_EQ(table["weights"][1].get<double>(), 2.5);
  // The 1 shares a list with 2.5 and must still come back as an integer, not as 1.0.
  EXPECT_TRUE(table["weights"][0].is_number_integer());
  EXPECT_EQ(back.meta["name"], "한글 프로젝트 ✓");
}

TEST(ProjectFile, RefusesWhatIsNotAProjectWithAClearText) {
  // The fixed seed makes the same noise in each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<uint8_t> noise(4096);
  for (auto& byte : noise) byte = static_cast<uint8_t>(random());
  const auto good = projectBytes(sampleProject());
  // The first third of a good file still has a valid SQLite header, so it must be reported as
  // damaged and not as a file of another kind.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 3));
  // Just the version number is raised. The tables remain those of a good project, so the refusal
  // has to come from the version.
  std::vector<uint8_t> newer = [] {
    NativeSqlDb db(projectBytes(sampleProject()));
    db.exec("PRAGMA user_version = 99");
    return db.bytes();
  }();

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* expected;
  } cases[] = {
      {"random bytes", noise, "Kestrova 프로젝트 파일이 아닙니다"},
      {"empty file", {}, "Kestrova 프로젝트 파일이 아닙니다"},
      {"another SQLite database", plainDatabase("CREATE TABLE people(name TEXT); INSERT INTO people VALUES ('x');"),
       "Kestrova 프로젝트 파일이 아닙니다"},
      {"truncated project", truncated, "손상"},
      {"newer schema", newer, "더 새로운 Kestrova"},
  };
  for (const Case& c : cases) {
    const std::string error = openError(c.bytes);
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    // The file name must be in the message too, so that the user can tell which file was meant.
    EXPECT_NE(error.find("broken.vpp"), std::string::npos) << c.what << ": " << error;
  }
}

TEST(ProjectFile, DamagedRecordsAreCountedAsWarnings) {
  NativeSqlDb db(projectBytes(sampleProject()));
  // Three kinds of damage, each worth one warning: props that are not JSON, a shape on a diagram
  // that does not exist, and an element with an empty id.
  db.exec("UPDATE elements SET props = 'not json' WHERE id = 'e2';"
          "INSERT INTO shapes(id, diagram, props) VALUES ('lost', 'no-such-diagram', '{}');"
          "INSERT INTO elements(id, type, name, props) VALUES ('', 'DBTable', 'no id', '{}');");
  const ReadResult r = readProject(db, "x.vpp");
  EXPECT_EQ(r.warnings, 3);
  // The shape without its diagram is dropped, while e2 is kept although its props cannot be read.
  EXPECT_FALSE(r.model.shapes.has("lost"));
  ASSERT_NE(r.model.elements.find("e2"), nullptr);
}

TEST(ProjectFile, AStoredColumnWinsOverAPropsFieldOfTheSameName) {
  NativeSqlDb db(projectBytes(sampleProject()));
  // Props fields before, between and after the stored columns' names; a NULL stored column (ord)
  // leaves the props field of its name as it is.
  db.exec("UPDATE elements SET ord = NULL, props = json_set(props, '$.name', 'from props', '$.type', 'FromProps', "
          "'$.extra', 7, '$.aa', 1, '$.id', 'other', '$.ord', 5, '$.zz', 2) WHERE id = 'e2';");
  const Json stored = db.query("SELECT type, parent, name FROM elements WHERE id = 'e2'")[0];
  const ReadResult r = readProject(db, "x.vpp");
  EXPECT_EQ(r.warnings, 0);
  const Json* e2 = r.model.elements.find("e2");
  ASSERT_NE(e2, nullptr);
  // The expected record is put together in the order of precedence: the props first, then the
  // stored columns over them. 'from props' and 'other' are overwritten, and ord stays 5 because
  // its column is NULL.
  Json expected = Json::parse(db.query("SELECT props FROM elements WHERE id = 'e2'")[0][0].get<std::string>());
  expected["id"] = "e2";
  expected["type"] = stored[0];
  if (!stored[1].is_null()) expected["parent"] = stored[1];
  expected["name"] = stored[2];
  EXPECT_EQ(*e2, expected);
  EXPECT_EQ(number(*e2, "ord"), 5);
  EXPECT_EQ(number(*e2, "extra"), 7);
}

// Field reads: absent, of another kind, or on what is not a record, they give the fallback.
TEST(Model, FieldReadsGiveTheirFallbackForWhatIsAbsentOrOfAnotherKind) {
  // "nam" and "lis" below are the beginnings of real keys, which must not be enough for a match.
  const Json record = {{"name", "T"}, {"w", 12.5}, {"on", true}, {"list", Json::array()}};
  EXPECT_EQ(text(record, "name"), "T");
  EXPECT_EQ(text(record, "w", "none"), "none");
  EXPECT_EQ(text(record, "nam", "none"), "none");
  EXPECT_EQ(number(record, "w"), 12.5);
  EXPECT_EQ(number(record, "name", -1), -1);
  EXPECT_TRUE(flag(record, "on"));
  EXPECT_FALSE(flag(record, "list"));
  // The addresses are compared: fieldOf points into the record itself and does not make a copy.
  EXPECT_EQ(fieldOf(record, "list"), &record["list"]);
  EXPECT_EQ(fieldOf(record, "lis"), nullptr);
  // A null, a string and a list are no records, even when the string or the list holds the very
  // word asked for.
  for (const Json& other : {Json(), Json("name"), Json::array({"name"})}) {
    EXPECT_EQ(fieldOf(other, "name"), nullptr);
    EXPECT_EQ(text(other, "name", "none"), "none");
  }
}

// Putting records all at once gives the table, and its index, that putting them one by one gives:
// in id order, in another order, with an id twice (the later wins), into a table that has rows.
TEST(Model, PuttingAllAtOnceGivesWhatPuttingEachGives) {
  // The third case has "a" twice, first under p and then under q. The index must then find it
  // under q and no longer under p.
  const auto row = [](const char* id, const char* parent) { return Json{{"id", id}, {"parent", parent}, {"name", id}}; };
  const std::vector<std::vector<Json>> cases = {
      {row("a", "p"), row("b", "p"), row("c", "q")},
      {row("c", "q"), row("a", "p"), row("b", "")},
      {row("a", "p"), row("b", "p"), row("a", "q")},
  };
  // In the filled round both tables start with "b" under r. Each case puts "b" again with another
  // parent, so r has to end up empty.
  for (const bool filled : {false, true}) {
    for (const auto& records : cases) {
      Table one({"parent"}), all({"parent"});
      if (filled) {
        one.put(row("b", "r"));
        all.put(row("b", "r"));
      }
      for (const Json& r : records) one.put(r);
      std::vector<std::pair<std::string, Json>> withIds;
      for (const Json& r : records) withIds.emplace_back(r["id"], r);
      all.putAll(std::move(withIds));
      EXPECT_EQ(all.rows(), one.rows());
      // The index is compared apart from the rows, since equal rows would not show an entry left
      // under a former parent.
      for (const char* parent : {"p", "q", "r", ""}) EXPECT_EQ(all.with("parent", parent), one.with("parent", parent)) << parent;
    }
  }
}

// A row is found by its ends only where it has them, and keeps being found right as an end is
// added, changed, taken away or the row removed; a field indexed in full finds rows without it.
TEST(Model, EndsAreIndexedOnlyInTheRowsThatHoldThem) {
  // parent is indexed in full and from as an end. The difference shows in rows without a value:
  // they are found under the empty parent, but not under an empty from, even if they hold it as
  // "c" does.
  Table t({"parent"}, {"from"});
  t.put({{"id", "a"}, {"from", "x"}});
  t.put({{"id", "b"}, {"parent", "p"}});
  t.put({{"id", "c"}, {"from", ""}});
  const auto ids = [](std::initializer_list<const char*> list) { return std::set<std::string>(list.begin(), list.end()); };
  EXPECT_EQ(t.with("from", "x"), ids({"a"}));
  EXPECT_TRUE(t.with("from", "").empty());
  EXPECT_EQ(t.with("parent", ""), ids({"a", "c"}));
  // put replaces the whole row, so the old entries have to leave the index: "a" moves from x to y
  // while "b" comes in under x.
  t.put({{"id", "b"}, {"parent", "p"}, {"from", "x"}});
  t.put({{"id", "a"}, {"from", "y"}});
  EXPECT_EQ(t.with("from", "x"), ids({"b"}));
  EXPECT_EQ(t.with("from", "y"), ids({"a"}));
  // The row is put without its end, which takes it out of the index just as erasing "b" does.
  t.put({{"id", "a"}});
  t.erase("b");
  EXPECT_TRUE(t.with("from", "x").empty());
  EXPECT_TRUE(t.with("from", "y").empty());
  EXPECT_TRUE(t.with("from", "").empty());
  Table all({"parent"}, {"from"});
  // putAll fills the index in its own way and has to keep the same rule for missing ends.
  all.putAll({{"a", {{"id", "a"}, {"from", "x"}}}, {"b", {{"id", "b"}}}, {"c", {{"id", "c"}, {"from", "x"}}}});
  EXPECT_EQ(all.with("from", "x"), ids({"a", "c"}));
  EXPECT_TRUE(all.with("from", "").empty());
  EXPECT_EQ(all.with("parent", ""), ids({"a", "b", "c"}));
}

TEST(Session, OpenListsEveryDiagramWithItsPathAndShapes) {
  Session s;
  NativeSqlDb db(projectBytes(sampleProject()));
  const Json opened = s.open(db, "/tmp/shop.vpp");
  EXPECT_EQ(opened["name"], "Kestrova 샘플 쇼핑몰");
  EXPECT_EQ(opened["database"], "PostgreSQL");
  EXPECT_EQ(opened["models"], 1);
  EXPECT_EQ(opened["warnings"], 0);
  ASSERT_TRUE(opened["ms"].is_object());
  const Json& diagrams = opened["diagrams"];
  // An ASSERT, because the lines below index the first three diagrams.
  ASSERT_EQ(diagrams.size(), 18u);
  EXPECT_EQ(diagrams[0]["type"], "ERDiagram");
  EXPECT_EQ(diagrams[0]["path"], "쇼핑몰/데이터");
  // 32 tables, 34 relationship lines, a view and a note.
  EXPECT_EQ(diagrams[0]["shapes"], 32 + 34 + 2);
  EXPECT_EQ(diagrams[1]["type"], "ClassDiagram");
  EXPECT_EQ(diagrams[2]["type"], "C4modelSystemContextDiagram");
  EXPECT_EQ(diagrams[2]["shapes"], 3);
  for (const Json& d : diagrams) EXPECT_TRUE(d.contains("parent"));
}

TEST(Session, NameFallsBackToTheFileNameAndTopLevelDiagramsHaveAnEmptyPath) {
  ModelBuilder b("");
  b.diagram("ClassDiagram", "top", "");
  Session s;
  NativeSqlDb db(b.bytes());
  // The directory and the last extension are cut off, so the dot inside plans.v2 survives.
  const Json opened = s.open(db, "/home/me/plans.v2.vpp");
  EXPECT_EQ(opened["name"], "plans.v2");
  EXPECT_EQ(opened["diagrams"][0]["path"], "");
  EXPECT_FALSE(opened["diagrams"][0].contains("parent"));
}

TEST(Session, AFailedOpenKeepsTheProjectThatWasOpen) {
  Session s;
  NativeSqlDb good(projectBytes(sampleProject()));
  s.open(good, "shop.vpp");
  // Creating the database from these bytes must not throw, as it stands outside the EXPECT_THROW;
  // it is open that has to refuse them.
  NativeSqlDb bad(std::vector<uint8_t>(100, 0x41));
  EXPECT_THROW(s.open(bad, "bad.vpp"), CoreError);
  // All 18 diagrams of the sample are still there, so a new project may replace the old one only
  // after it has been read in full.
  EXPECT_EQ(s.diagrams().size(), 18u);
}

// The exported bytes are opened by a second CoreApi, so nothing can be carried over from the first
// one's memory. Both the answers and the models have to agree.
TEST(CoreApi, ExportThenOpenGivesTheSameDiagramsAndState) {
  CoreApi api;
  NativeSqlDb in(projectBytes(sampleProject()));
  const Json first = Json::parse(api.open(in, "shop.vpp"));
  NativeSqlDb out;
  api.exportTo(out);
  CoreApi again;
  NativeSqlDb back(out.bytes());
  const Json second = Json::parse(again.open(back, "shop.vpp"));
  EXPECT_EQ(first["diagrams"], second["diagrams"]);
  EXPECT_TRUE(again.session().model() == api.session().model());

  // Nothing has been edited, so there is nothing to undo, redo or save. markSaved answers with the
  // state itself, and editState must then give the same.
  const Json state = Json::parse(api.call("markSaved", "[]"));
  EXPECT_EQ(state, Json({{"canUndo", false}, {"canRedo", false}, {"dirty", false}, {"edits", 0}}));
  EXPECT_EQ(Json::parse(api.call("editState", "[]")), state);
}

// The arguments must be a JSON array. An unknown name, an object in its place and text that breaks
// off all have to end in a CoreError, so a caller has one kind of exception to handle and not the
// JSON library's own.
TEST(CoreApi, RefusesUnknownOperationsAndBadArguments) {
  CoreApi api;
  EXPECT_THROW(api.call("noSuchThing", "[]"), CoreError);
  EXPECT_THROW(api.call("editState", "{\"a\":1}"), CoreError);
  EXPECT_THROW(api.call("editState", "[1,"), CoreError);
}
