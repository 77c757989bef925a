// Taking a model back to a past one: the rows make the current model equal to the target in every
// table and the meta, run through the rules of every change, come in an order no reader trips
// over, and a client's core builds the restore's body without being able to run it.
#include "CoreError.h"
#include "Executor.h"
#include "RandomEdits.h"
#include "Restore.h"
#include "Rows.h"
#include "SampleProject.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <map>

using namespace kestrova;

namespace {

// The model after up to `count` accepted random edits.
Model editedBy(RandomEdits& random, Model model, int count) {
  for (int i = 0; i < count; ++i) {
    // Each edit is drawn from the model as the earlier ones left it, so later edits can build on
    // records that earlier ones made.
    const auto [op, args] = random.edit(model);
    try {
      // Ids come from the loop counter and the time is constant, so a failing seed can be run
      // again with the same input. The change comes back as rows and reaches the model through
      // applyRows; a refused edit skips that step and the loop goes on.
      const Json change = execute(model, {{"op", op}, {"args", args}, {"ids", "r" + std::to_string(i)}, {"time", 1}});
      applyRows(model, change["rows"]);
    } catch (const CoreError&) {
    }
  }
  return model;
}

// Position of the first row of kind `k` in table `t` for record `id`; -1 when none.
int where(const Json& rows, const std::string& t, const std::string& k, const std::string& id) {
  // Table and kind are matched along with the id because one id can occur in several tables, as
  // "d" does below for a diagram and a document.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i]["t"] == t && rows[i]["k"] == k && rows[i]["id"] == id) return int(i);
  return -1;
}

} // namespace

TEST(Restore, RowsTurnAnEditedModelBackIntoThePastOneAndPassTheChangeRules) {
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    RandomEdits random(seed);
    // `past` is at most 10 edits into the project and `now` at most 30 further on, since refused
    // edits still use up a turn.
    const Model past = editedBy(random, random.project(), 10);
    const Model now = editedBy(random, past, 30);
    // Equal models would need no rows, and the comparison after applying them would then prove
    // nothing.
    ASSERT_FALSE(now == past) << "seed " << seed;
    // Both ways: undoing later edits, and taking an old model forward (a restore undone).
    for (const auto& [from, to] : {std::pair{&now, &past}, std::pair{&past, &now}}) {
      // The last argument, 3, is the revision that the label shows as r3; client and seq are
      // expected to come through from the body unchanged.
      const Json change = restoreChange(*from, *to, {{"op", kRestoreOp}, {"args", {3}}, {"client", "c"}, {"seq", 4}}, 3);
      Model m = *from;
      applyRows(m, change["rows"]);
      EXPECT_TRUE(m == *to) << "seed " << seed;
      EXPECT_EQ(change["label"], "r3 판으로 되돌리기");
      EXPECT_EQ(change["client"], "c");
      EXPECT_EQ(change["seq"], 4);
    }
  }
}

TEST(Restore, EqualModelsGiveNoRows) {
  const Model m = sampleProject();
  // Nothing to change is an empty array, not null, so a caller can loop over the result as usual.
  EXPECT_EQ(rowsToMatch(m, m), Json::array());
}

TEST(Restore, UpdatesCarryOnlyTheChangedFieldsAndTheRemovedOnes) {
  Model from, to;
  // In the meta, name goes from a to b, database stays the same and old disappears. The row should
  // therefore carry only name, and list old among the removed fields.
  from.meta = {{"name", "a"}, {"database", "pg"}, {"old", 1}};
  to.meta = {{"name", "b"}, {"database", "pg"}};
  // For t1, name changes, note goes, props is new, and type and ord stay. An added field travels
  // with the changed ones; only note is listed as removed.
  from.elements.put({{"id", "t1"}, {"type", "DBTable"}, {"name", "x"}, {"note", "n"}, {"ord", 1}});
  to.elements.put({{"id", "t1"}, {"type", "DBTable"}, {"name", "y"}, {"ord", 1}, {"props", {{"k", 1}}}});
  const Json rows = rowsToMatch(from, to);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], row::update("meta", "", {{"name", "b"}}, Json::array({"old"})));
  EXPECT_EQ(rows[1], row::update("elements", "t1", {{"name", "y"}, {"props", {{"k", 1}}}}, Json::array({"note"})));
}

TEST(Restore, DeletesGoDependantsFirstAndInsertsParentsFirst) {
  Model full;
  full.elements.put({{"id", "pkg"}, {"type", "Package"}, {"name", "p"}});
  full.elements.put({{"id", "tab"}, {"type", "DBTable"}, {"name", "t"}, {"parent", "pkg"}});
  full.elements.put({{"id", "col"}, {"type", "DBColumn"}, {"name", "c"}, {"parent", "tab"}});
  full.diagrams.put({{"id", "d"}, {"type", "ERD"}, {"name", "d"}, {"parent", "pkg"}});
  // By id alone "a-line" comes before "z-box", the box it is attached to. Inserts in plain id
  // order would put the line in first, so the check on inserted shapes needs an order that follows
  // the references.
  full.shapes.put({{"id", "a-line"}, {"diagram", "d"}, {"from", "z-box"}, {"to", "z-box"}});
  full.shapes.put({{"id", "z-box"}, {"diagram", "d"}, {"element", "tab"}});
  full.documents.put({{"id", "d"}, {"text", "x"}});
  const Model empty;

  // Going to the empty model deletes everything. The chain checked is document, then diagram, and
  // line, box, diagram, package; the column goes before its table and the table before its
  // package.
  const Json out = rowsToMatch(full, empty);
  EXPECT_LT(where(out, "documents", "del", "d"), where(out, "diagrams", "del", "d"));
  EXPECT_LT(where(out, "shapes", "del", "a-line"), where(out, "shapes", "del", "z-box"));
  EXPECT_LT(where(out, "shapes", "del", "z-box"), where(out, "diagrams", "del", "d"));
  EXPECT_LT(where(out, "diagrams", "del", "d"), where(out, "elements", "del", "pkg"));
  EXPECT_LT(where(out, "elements", "del", "col"), where(out, "elements", "del", "tab"));
  EXPECT_LT(where(out, "elements", "del", "tab"), where(out, "elements", "del", "pkg"));

  // The opposite direction reverses each pair: whatever a record refers to must already be there
  // when its own row arrives.
  const Json in = rowsToMatch(empty, full);
  EXPECT_LT(where(in, "elements", "ins", "pkg"), where(in, "elements", "ins", "tab"));
  EXPECT_LT(where(in, "elements", "ins", "tab"), where(in, "elements", "ins", "col"));
  EXPECT_LT(where(in, "elements", "ins", "pkg"), where(in, "diagrams", "ins", "d"));
  EXPECT_LT(where(in, "shapes", "ins", "z-box"), where(in, "shapes", "ins", "a-line"));
  EXPECT_LT(where(in, "diagrams", "ins", "d"), where(in, "documents", "ins", "d"));
}

TEST(Restore, TheClientBuildsTheBodyWithoutRunningItAndRefusesABadRevision) {
  Session session;
  session.model() = sampleProject();
  // opBody returns the body as text, so it is parsed before its fields are read.
  const Json body = Json::parse(session.opBody(kRestoreOp, Json::array({3}), "c1"));
  EXPECT_EQ(body["op"], kRestoreOp);
  EXPECT_EQ(body["args"], Json::array({3}));
  EXPECT_EQ(body["client"], "c1");
  EXPECT_TRUE(body["seq"].is_number_integer());

  // A restore takes exactly one whole number. No argument, a number written as text, a fraction
  // and a second argument are each refused while the body is being built.
  for (const Json& args : {Json::array(), Json::array({"3"}), Json::array({3.5}), Json::array({3, 4})})
    EXPECT_THROW(session.opBody(kRestoreOp, args, "c1"), CoreError) << args.dump();
}

TEST(Restore, TheAnswerIsOneEditThatUndoTakesBack) {
  Session session;
  const Model past = sampleProject();
  RandomEdits random(7);
  const Model now = editedBy(random, past, 20);
  session.model() = now;
  const Json body = Json::parse(session.opBody(kRestoreOp, Json::array({1}), "c1"));
  // The test plays the server here: it computes the change from `now` to `past` and hands it over
  // as the answer that made revision 9.
  session.applyAnswer({{"revision", 9}, {"change", restoreChange(now, past, body, 1)}});
  EXPECT_TRUE(session.model() == past);
  // false asks for an undo and true, further down, for a redo. The step changes the session's
  // model at once and also returns the body to send.
  const Json stepped = session.stepBack(false, 9, "c1");
  ASSERT_FALSE(stepped.is_null());
  EXPECT_TRUE(session.model() == now);
  // The revisions the steps make are named as steps, never as the restore made again.
  EXPECT_EQ(Json::parse(stepped["body"].get<std::string>())["label"], "실행 취소 — r1 판으로 되돌리기");
  // The revision passed is 10, as if the undo had been accepted on top of revision 9.
  const Json redone = session.stepBack(true, 10, "c1");
  ASSERT_FALSE(redone.is_null());
  EXPECT_EQ(Json::parse(redone["body"].get<std::string>())["label"], "다시 실행 — r1 판으로 되돌리기");
}
