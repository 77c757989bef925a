// Project files from outside: crafted files are refused with a clear text within bounded time and
// memory, and every value of a sound file reads back exactly.
#include "CoreError.h"
#include "CraftedFiles.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "SampleProject.h"
#include "TextRules.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace kestrova;

namespace {

// Gives the text of the refusal, or "" when the file reads through. Opening the bytes sits inside
// the try as well, so a CoreError from either step is reported the same way.
std::string readError(const std::vector<uint8_t>& bytes, const ReadLimits& limits = {}) {
  try {
    NativeSqlDb db(bytes);
    readProject(db, "crafted.vpp", limits);
  } catch (const CoreError& e) {
    return e.what();
  }
  return "";
}

// Writes the model to bytes and reads it back. The check for zero warnings is part of the helper,
// so each caller also asserts a quiet read; being an EXPECT, it still lets the model return for
// comparison.
Model reread(const Model& model) {
  NativeSqlDb db(projectBytes(model));
  const ReadResult r = readProject(db, "exact.vpp");
  EXPECT_EQ(r.warnings, 0);
  return r.model;
}

} // namespace

TEST(UntrustedFile, CraftedFilesAreRefusedWithAClearText) {
  for (const CraftedFile& file : craftedFiles()) {
    SCOPED_TRACE(file.what);
    Session session;
    NativeSqlDb good(projectBytes(sampleProject()));
    // A sound project is opened first so that the refused one has something to damage; the diagram
    // count taken here must be unchanged afterwards.
    session.open(good, "shop.vpp");
    const size_t diagrams = session.diagrams().size();
    try {
      NativeSqlDb db(file.bytes);
      session.open(db, "crafted.vpp");
      ADD_FAILURE() << "opened";
    } catch (const CoreError& e) {
      const std::string error = e.what();
      // NativeSqlDb gets bytes alone, so a message with this name in it shows that the refusal
      // came by way of session.open.
      EXPECT_NE(error.find("'crafted.vpp'"), std::string::npos) << error;
      EXPECT_NE(error.find(file.refusal), std::string::npos) << error;
    }
    EXPECT_EQ(session.diagrams().size(), diagrams) << "the project that was open stays";
  }
}

TEST(UntrustedFile, AStoredNulIsTakenOutWithAWarningAndTheProjectSavesAgain) {
  for (const NulFile& file : nulFiles()) {
    SCOPED_TRACE(file.what);
    NativeSqlDb db(file.bytes);
    const ReadResult read = readProject(db, "old.vpp");
    EXPECT_EQ(read.warnings, 1);
    // The meta values lie outside the tables, so they are checked apart from the records below.
    EXPECT_TRUE(textsAllowed(read.model.meta));
    for (const TableId t : kAllTables)
      for (const auto& [id, record] : read.model.table(t).rows()) EXPECT_TRUE(textsAllowed(record)) << id;
    // Written again, it reads back as it was mended, with nothing more to warn of.
    EXPECT_TRUE(reread(read.model) == read.model);
  }
}

TEST(UntrustedFile, ADiagramOfAnUnknownKindWarnsOnlyUntilASaveKeepsIt) {
  ModelBuilder b("later");
  const std::string m = b.model("model");
  b.diagram("ERDiagram", "known", m);
  b.diagram("HologramDiagram", "from a later version", m);
  // As a core that knows the kind writes it: nothing names it as kept.
  NativeSqlDb first(projectBytes(b.built()));
  first.exec("DELETE FROM meta WHERE key = 'keptDiagramKinds'");
  const ReadResult opened = readProject(first, "later.vpp");
  // One warning for two diagrams: HologramDiagram is reported and ERDiagram is not.
  EXPECT_EQ(opened.warnings, 1);
  // Saved by this core, the kind is named as kept: opening again is no news, and the diagram
  // stays as it was.
  const Model again = reread(opened.model);
  EXPECT_TRUE(again == opened.model);
  // A second round trip shows that the kept kind survives being saved again from a file that
  // already names it.
  EXPECT_TRUE(reread(again) == again);
}

TEST(UntrustedFile, ReadsEveryNumberAndTextBackExactly) {
  const Model model = exactNumbersProject();
  const Model back = reread(model);
  EXPECT_EQ(recordTexts(back), recordTexts(model));
  // -0.0 == 0.0 holds, so a plain comparison would miss a lost sign; the sign bit of a width is
  // looked at instead. The float test comes first because an integer zero has no sign to keep.
  bool negativeZero = false;
  for (const auto& [id, shape] : back.shapes.rows())
    negativeZero = negativeZero || (shape["w"].is_number_float() && std::signbit(shape["w"].get<double>()));
  EXPECT_TRUE(negativeZero);

  // Doubles of every exponent, from their bits.
  std::mt19937_64 random(21);
  ModelBuilder b("random");
  const std::string d = b.diagram("ClassDiagram", "d", "");
  const std::string e = b.element("Class", "", "c");
  // The counter moves only when a shape is placed, so the loop ends with 2000 shapes, or 8000
  // doubles, however many draws are thrown away.
  for (int i = 0; i < 2000;) {
    double v[4];
    for (double& x : v) {
      const uint64_t bits = random();
      std::memcpy(&x, &bits, sizeof x);
    }
    // Random bits with all eleven exponent bits set are an infinity or a NaN, which JSON numbers
    // cannot express. One such value discards the whole group of four.
    if (std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); })) {
      b.place(d, e, v[0], v[1], v[2], v[3]);
      ++i;
    }
  }
  EXPECT_EQ(recordTexts(reread(b.built())), recordTexts(b.built()));

  // Whole doubles on both sides of the sizes whose text the SQL engine writes itself.
  ModelBuilder whole("whole");
  const std::string wd = whole.diagram("ClassDiagram", "d", "");
  const std::string we = whole.element("Class", "", "c");
  whole.place(wd, we, 1.0, -3.0, 999999999999999.0, -999999999999999.0);
  // 1e15 is the first whole number with sixteen digits, one above the 999999999999999 of the row
  // before. 4503599627370497 is 2^52 + 1, where doubles lie 1 apart, so a lost last digit shows.
  whole.place(wd, we, 1e15, -1e15, 1e15 + 2, 4503599627370497.0);
  whole.place(wd, we, 9007199254740992.0, -0.0, 0.5, -123456789012345.0);
  EXPECT_EQ(recordTexts(reread(whole.built())), recordTexts(whole.built()));
}

TEST(UntrustedFile, ReadingStopsPastItsLimitsWithAClearText) {
  const auto sample = projectBytes(sampleProject());
  // Each set of limits tightens one kind and leaves the others at their defaults, so the expected
  // text tells which limit stopped the read.
  ReadLimits fewRecords;
  fewRecords.records = 10;
  ReadLimits fewSteps;
  fewSteps.steps = 0;
  fewSteps.stepsPerByte = 0;
  ReadLimits shortTexts;
  shortTexts.length = 100;
  // With the share per byte at zero the limit is the bare 100, the number the expected text
  // quotes.
  shortTexts.lengthPerByte = 0;
  const struct {
    const char* what;
    ReadLimits limits;
    const char* expected;
  } cases[] = {
      {"records", fewRecords, "한 번에 열 수 있는 10개를 넘습니다"},
      {"steps", fewSteps, "한도를 넘어 읽기를 멈췄습니다"},
      {"length", shortTexts, "한도(100바이트)보다 긴 값"},
  };
  for (const auto& c : cases) {
    const std::string error = readError(sample, c.limits);
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
  // The same bytes pass under the default limits, so the refusals above come from the limits and
  // not from the sample.
  EXPECT_EQ(readError(sample), "");
}

TEST(UntrustedFile, AGuardedDatabaseStopsEndlessAndHugeQueriesAndRunsNoViews) {
  NativeSqlDb db;
  db.exec("CREATE VIEW v AS SELECT 1 AS one;");
  db.guard({1'000'000, 1'000'000});
  const auto kindOf = [&db](const std::string& sql) {
    try {
      db.query(sql);
    } catch (const SqlError& e) {
      return e.kind();
    }
    return SqlError::Kind(-1);
  };
  // The recursion has no end condition, so the count can finish only by being interrupted.
  EXPECT_EQ(kindOf("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n"),
            SqlError::Kind::Interrupted);
  // hex gives 900,000 zeros, still under the 1,000,000 of the guard; replace doubles them to
  // 1,800,000 and goes over.
  EXPECT_EQ(kindOf("SELECT replace(hex(zeroblob(450000)), '0', '00')"), SqlError::Kind::TooBig);
  EXPECT_EQ(kindOf("SELECT one FROM v"), SqlError::Kind::Engine);
  db.guard({1'000'000, 1'000'000}); // a new guard gives new steps
  EXPECT_EQ(db.query("SELECT 1"), std::vector<Json>({Json::array({1})}));
}

TEST(UntrustedFile, RowsCrossWithEveryBitOfTheirValues) {
  NativeSqlDb db;
  // 9007199254740993 is 2^53 + 1, which no double holds, so it arrives intact only if it never
  // passes through one. 1e999 overflows to infinity.
  const std::string rows = db.queryRows("SELECT 0.1 + 0.2, -0.0, 9007199254740993, CAST('a' || char(0) || 'b' AS TEXT), X'00', NULL "
                                        "UNION ALL SELECT 1e999, -5, '한', '', 2.5, 'z'");
  const auto real = [](double v) {
    std::string bytes(8, '\0');
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // Lowest byte first by shifting, so the expected bytes do not depend on the machine's byte
    // order.
    for (int i = 0; i < 8; ++i) bytes[i] = char((bits >> (8 * i)) & 0xFF);
    return "r" + bytes;
  };
  // A text has a four-byte length, lowest byte first, counted in bytes: "한" has 3. Only the lowest
  // is filled here, which suits texts of up to 255 bytes.
  const auto text = [](const std::string& t) { return "t" + std::string{char(t.size()), 0, 0, 0} + t; };
  // An integer is "i", a length byte and its digits: \x10 for sixteen. The literal is split after
  // \x10 because the digits would otherwise be read as part of the escape. A blob is a bare "b", a
  // null a bare "n", and nothing separates the rows.
  const std::string expected = real(0.1 + 0.2) + real(-0.0) + "i\x10" "9007199254740993" + text(std::string("a\0b", 3)) + "bn" +
                               real(HUGE_VAL) + "i\x02-5" + text("한") + text("") + real(2.5) + text("z");
  EXPECT_EQ(rows, expected);
}

TEST(UntrustedFile, SavingRefusesTextsThatWouldNotReadBackAsTheyAre) {
  const std::string nul("a\0b", 3);
  ModelBuilder named("p");
  named.element("Class", "", nul);
  ModelBuilder documented("p");
  // Here the NUL lies inside an array within an object, so checking only a record's top-level
  // texts would not find it.
  documented.element("Class", "", "c", {{"doc", {{"lines", {nul}}}}});
  ModelBuilder latin("p");
  // A lone \xE9 at the end of a text is "é" in Latin-1 but an incomplete sequence in UTF-8.
  latin.built().meta["name"] = "caf\xE9";
  for (ModelBuilder* b : {&named, &documented, &latin}) {
    Session session;
    session.model() = b->built();
    NativeSqlDb out;
    try {
      session.exportTo(out);
      ADD_FAILURE() << "saved";
    } catch (const CoreError& e) {
      EXPECT_NE(std::string(e.what()).find("저장할 수 없습니다"), std::string::npos) << e.what();
    }
  }
}
