// Taking a project back to a past revision through the real server on loopback, with two members:
// the restore is the next revision, equal in content to the past one, sent live and undone like
// any edit; an edit that changes nothing stores nothing; bad revisions and missing rights are
// refused with nothing stored.
#include "LiveFixture.h"

#include "ModelBuilder.h"

using http_verb = boost::beast::http::verb;
using kestrova::Json;

namespace {

// Reads the project file in a reply's body back into a model, so that two downloads can be
// compared by content with ==.
kestrova::Model fileModel(const Reply& r) { return ProjectFixture::modelOf(r.body); }

} // namespace

// The upload is r1 and the six edits make r2 to r7, so the restore to r3 has to land as r8 and its
// undo as r9.
TEST_F(LiveFixture, RestoreMakesTheNextRevisionEqualToThePastOneAndUndoTakesItBack) {
  serve();
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = sharedProject(true);
  // The socket is opened and its welcome awaited before the first edit, because the loop further
  // down expects to read every change from r2 on.
  auto watcher = live(other, id);
  ASSERT_TRUE(watcher->next("welcome"));

  Editor a(*this, owner, id, "ma");
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  const std::string shape = shapeOf(sample, customer);
  const std::string diagram = erDiagram(sample);
  // Even turns move the shape and odd ones rename the table, so no two neighbours repeat each
  // other. r3 then has one move and the name c1, while r7 has three moves and the name c5; the two
  // differ in both name and position.
  for (int i = 0; i < 6; ++i) {
    const Reply r = i % 2 ? a.edit("renameNode", {customer, "c" + std::to_string(i)}) : a.edit("move", {diagram, {shape}, {5, 0}});
    ASSERT_TRUE(r.ok()) << r.code << r.body;
  }
  ASSERT_EQ(a.session.revision(), 7);
  // A copy, taken before the restore: the session moves on to r8, and both the second session and
  // the undo check need r7's content.
  const kestrova::Model at7 = a.session.model();
  // Fetched from the history before restoring, so the expected content does not depend on the
  // restore itself.
  const kestrova::Model at3 = fileModel(get(owner, "/projects/" + id + "/history/3/vpp"));

  const Reply restored = a.edit("restoreRevision", {3});
  ASSERT_TRUE(restored.ok()) << restored.code << restored.body;
  EXPECT_EQ(restored.data["revision"], 8);
  EXPECT_EQ(restored.data["change"]["label"], "r3 판으로 되돌리기");
  EXPECT_TRUE(fileModel(get(owner, "/projects/" + id + "/vpp")) == at3);
  EXPECT_TRUE(a.session.model() == at3);

  // The other member's socket gets r8 as any change.
  kestrova::Session b;
  {
    // The second session starts from r7's content, so r8's rows alone must carry it to r3's
    // content.
    kestrova::NativeSqlDb db(kestrova::projectBytes(at7));
    b.open(db, "b.vpp");
  }
  // The six earlier changes are still queued on the socket and have to be read off in order. They
  // are not applied, since the session already holds them.
  for (int revision = 2; revision <= 8; ++revision) {
    const auto change = watcher->next("change");
    ASSERT_TRUE(change);
    ASSERT_EQ((*change)["revision"], revision);
    if (revision == 8) b.applyRemote((*change)["rows"]);
  }
  EXPECT_TRUE(b.model() == at3);

  // The same content again: nothing to change, no revision, nothing live.
  const Reply again = a.edit("restoreRevision", {3});
  ASSERT_TRUE(again.ok()) << again.code;
  EXPECT_FALSE(again.data.contains("revision")) << again.data.dump();
  EXPECT_EQ(again.data["change"]["rows"], Json::array());
  EXPECT_EQ(get(owner, "/projects/" + id + "/history?limit=1").data["revision"], 8);

  // Undo takes the restore back as r9, with r7's content.
  ASSERT_TRUE(a.step(false).ok());
  // Undo adds a revision and does not drop r8. The empty restore left no step of its own to undo,
  // otherwise this one would not get back to r7.
  EXPECT_EQ(a.session.revision(), 9);
  EXPECT_TRUE(fileModel(get(owner, "/projects/" + id + "/vpp")) == at7);
  // The very next change being r9 also shows that the empty restore sent nothing to the socket.
  const auto next = watcher->next("change");
  ASSERT_TRUE(next);
  EXPECT_EQ((*next)["revision"], 9);
  EXPECT_EQ((*next)["step"], "undo");
}

TEST_F(ProjectFixture, RestoreRefusesRevisionsOutOfReachAndMembersWithoutTheWriteRight) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  // Written straight to the store. The member can reach the project but not edit it, so the
  // refusal below is 403.
  app->projects().share(id, {other.member.id, "", true, false, false, false, true, now});
  Editor a(*this, owner, id, "ma");
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  // Makes r2, so the revisions in reach are r1 and r2, and 3 is the first one past the end.
  ASSERT_TRUE(a.edit("renameNode", {customer, "client"}).ok());

  struct Case {
    const char* what;
    Json args;
    int status;
  };
  const Case cases[] = {
      {"below the floor", Json::array({0}), 422},
      {"above the current revision", Json::array({3}), 422},
      {"a text", Json::array({"1"}), 422},
      {"a fraction", Json::array({1.5}), 422},
      {"no revision", Json::array(), 422},
  };
  // Posted as raw JSON so that the malformed arguments reach the server unchanged. The text "1"
  // and the fraction 1.5 would both fall in range if they were converted or rounded, and must
  // still be refused.
  for (const Case& c : cases) {
    const Json body = {{"op", "restoreRevision"}, {"args", c.args}, {"client", "ma"}};
    const Reply r = post(owner, "/projects/" + id + "/ops", body);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.code, "EDIT_REFUSED") << c.what;
  }
  // The refusal tells the user which revisions can be reached, here r1 to r2.
  const Reply below = post(owner, "/projects/" + id + "/ops", {{"op", "restoreRevision"}, {"args", {0}}});
  EXPECT_NE(below.body.find("r1부터 r2까지"), std::string::npos) << below.body;

  // Revision 1 is a valid target, so only the missing right can cause this refusal.
  const Reply viewer = post(other, "/projects/" + id + "/ops", {{"op", "restoreRevision"}, {"args", {1}}, {"client", "mb"}});
  EXPECT_EQ(viewer.status, 403);
  EXPECT_EQ(viewer.code, "FORBIDDEN");
  // Both the revision number and the content are checked: still r2, with the name given before the
  // refusals.
  EXPECT_EQ(get(owner, "/projects/" + id + "/history?limit=1").data["revision"], 2);
  EXPECT_EQ(kestrova::text(*fileModel(get(owner, "/projects/" + id + "/vpp")).elements.find(customer), "name"), "client");
}

TEST_F(ProjectFixture, AnEditThatChangesNothingStoresNoRevision) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  Editor a(*this, owner, id, "ma");
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  // Renaming to the name it has changes no row.
  const Reply same = a.edit("renameNode", {customer, "customer"});
  ASSERT_TRUE(same.ok()) << same.code << same.body;
  EXPECT_FALSE(same.data.contains("revision"));
  EXPECT_EQ(same.data["change"]["rows"], Json::array());
  // The upload remains the only revision, and asking for changes since it gives an empty list.
  EXPECT_EQ(get(owner, "/projects/" + id + "/history?limit=1").data["revision"], 1);
  EXPECT_EQ(get(owner, "/projects/" + id + "/changes?since=1").data["items"], Json::array());
}
