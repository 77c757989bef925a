// The project routes through the request handling: uploads, files, edits, history, rights, trash.
#include "ProjectFixture.h"

#include "ChangeFacts.h"
#include "Rights.h"

#include <thread>

using namespace server;
using kestrova::Json;
using http_verb = boost::beast::http::verb;

namespace {

// In milliseconds, the unit of the fixture's clock.
constexpr std::int64_t day = 24LL * 3600 * 1000;

} // namespace

TEST_F(ProjectFixture, UploadListDownloadAndEditRoundTrip) {
  const kestrova::Model sample = kestrova::sampleProject();
  // The query is percent-encoded UTF-8: the file name decodes to "쇼핑 shop.vpp" and the name to
  // "가게". Giving both shows that the project's name does not have to follow its file name.
  const std::string id = upload(owner, sample, "fileName=%EC%87%BC%ED%95%91%20shop.vpp&name=%EA%B0%80%EA%B2%8C");
  ASSERT_FALSE(id.empty());

  const Reply list = get(owner, "/projects");
  ASSERT_EQ(list.data["items"].size(), 1u);
  const Json& item = list.data["items"][0];
  EXPECT_EQ(item["projectId"], id);
  EXPECT_EQ(item["name"], "가게");
  EXPECT_EQ(item["sourceFile"], "쇼핑 shop.vpp");
  EXPECT_EQ(item["revision"], 1);
  EXPECT_EQ(item["tags"], Json::array());
  // For a project nobody shares, the field is left out altogether, not sent as an empty list.
  EXPECT_FALSE(item.contains("sharedWith"));

  const Reply file = get(owner, "/projects/" + id + "/vpp");
  ASSERT_EQ(file.status, 200);
  EXPECT_EQ(file.header("x-kestrova-revision"), "1");
  // The owner gets each access word without a share record.
  EXPECT_EQ(file.header("x-kestrova-access"), "owner view edit saveOwner saveOwn print");
  EXPECT_TRUE(modelOf(file.body) == sample);

  Editor a(*this, owner, id, "ma");
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  const std::string diagram = erDiagram(sample);
  // The arguments are the diagram, the shapes to move and the distance. The upload was revision 1,
  // so the first edit makes 2.
  const Reply moved = a.edit("move", {diagram, {shapeOf(sample, customer)}, {10, 5}});
  ASSERT_TRUE(moved.ok()) << moved.code;
  EXPECT_EQ(moved.data["revision"], 2);
  EXPECT_EQ(moved.data["change"]["client"], "ma");
  const Reply renamed = a.edit("renameNode", {customer, "client"});
  EXPECT_EQ(renamed.data["revision"], 3);

  const Reply current = get(owner, "/projects/" + id + "/vpp");
  EXPECT_EQ(current.header("x-kestrova-revision"), "3");
  // The server's copy and the client's, which was built only by applying answers, must come out
  // equal.
  EXPECT_TRUE(modelOf(current.body) == a.session.model());
  const Reply first = get(owner, "/projects/" + id + "/history/1/vpp");
  EXPECT_EQ(first.header("x-kestrova-revision"), "1");
  EXPECT_TRUE(modelOf(first.body) == sample);
  // Revision 3 is the newest, so 4 lies past the end, 0 before the start, and x is no number; each
  // gets the same answer.
  EXPECT_EQ(get(owner, "/projects/" + id + "/history/4/vpp").code, "NOT_FOUND");
  EXPECT_EQ(get(owner, "/projects/" + id + "/history/0/vpp").code, "NOT_FOUND");
  EXPECT_EQ(get(owner, "/projects/" + id + "/history/x/vpp").code, "NOT_FOUND");

  // Undo and redo go through /changes as steps of their own.
  ASSERT_TRUE(a.step(false).ok());
  // The newest edit was the rename, so undoing brings back "customer" and leaves the move in
  // place.
  EXPECT_EQ(kestrova::text(*a.session.model().elements.find(customer), "name"), "customer");
  ASSERT_TRUE(a.step(true).ok());
  EXPECT_TRUE(modelOf(get(owner, "/projects/" + id + "/vpp").body) == a.session.model());
}

TEST_F(ProjectFixture, EditsThatCannotRunAndRepeatedRequests) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  Editor a(*this, owner, id, "ma");
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  const std::string ops = "/projects/" + id + "/ops";
  // Text that does not parse, JSON that is no object and well-formed arrays nested 100 deep count
  // as BAD_JSON. An unknown op or an element that does not exist is refused as an edit, while
  // $rows is a bad request here because it belongs to /changes.
  struct Case {
    std::string body;
    std::string code;
  } cases[] = {
      {"not json", "BAD_JSON"},
      {"[1]", "BAD_JSON"},
      {std::string(100, '[') + std::string(100, ']'), "BAD_JSON"},
      {R"({"op":"noSuchOp","args":[]})", "EDIT_REFUSED"},
      {R"({"op":"renameNode","args":["nobody","x"],"ids":"z"})", "EDIT_REFUSED"},
      {R"({"op":"$rows","rows":[],"step":"undo"})", "BAD_REQUEST"},
  };
  for (const Case& c : cases) {
    const Reply r = send(owner, http_verb::post, ops, c.body);
    EXPECT_EQ(r.code, c.code) << c.body;
  }
  // The reverse of the last case: an ordinary op is not accepted by /changes.
  EXPECT_EQ(send(owner, http_verb::post, "/projects/" + id + "/changes", R"({"op":"move","args":[]})").code, "BAD_REQUEST");
  // This body was already refused in the loop, and with the same ids it is refused again. The 422
  // carries a message as well as the code.
  const Reply refused = send(owner, http_verb::post, ops, R"({"op":"renameNode","args":["nobody","x"],"ids":"z"})");
  EXPECT_EQ(refused.status, 422);
  EXPECT_FALSE(Wire::readEnvelope(refused.body).message.empty());

  // The same body sent again (its answer was lost) gets the same answer, not a second revision.
  const std::string body = a.session.opBody("renameNode", {customer, "client"}, "ma");
  const Reply once = send(owner, http_verb::post, ops, body);
  // The body is built once and sent twice, so both requests carry the same ids. The history then
  // stands at 2: the upload and one edit.
  const Reply again = send(owner, http_verb::post, ops, body);
  EXPECT_EQ(once.data, again.data);
  EXPECT_EQ(get(owner, "/projects/" + id + "/history?limit=10").data["revision"], 2);
}

TEST_F(ProjectFixture, CatchUpHistoryPagesAndVersions) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  Editor a(*this, owner, id, "ma");
  const std::string diagram = erDiagram(sample);
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  const std::string orders = elementNamed(sample, "DBTable", "orders");
  // Five moves make revisions 2 to 6, which the counts further down rely on.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(a.edit("move", {diagram, {shapeOf(sample, customer)}, {1, 0}}).ok());
  ASSERT_TRUE(a.edit("renameNode", {orders, "purchase"}).ok()); // revision 7

  // since names the last revision the client has, so 5 gives 6 and 7, and 7 gives an empty list.
  const Reply changes = get(owner, "/projects/" + id + "/changes?since=5");
  EXPECT_EQ(changes.data["reload"], false);
  EXPECT_EQ(changes.data["revision"], 7);
  ASSERT_EQ(changes.data["items"].size(), 2u);
  const Json& last = changes.data["items"][1];
  EXPECT_EQ(last["revision"], 7);
  EXPECT_EQ(last["by"], owner.member.id);
  EXPECT_EQ(last["name"], "Owner");
  EXPECT_EQ(last["client"], "ma");
  EXPECT_TRUE(last["rows"].is_array());
  EXPECT_EQ(get(owner, "/projects/" + id + "/changes?since=7").data["items"].size(), 0u);
  // No list of changes leads on from these: 0 and -1 lie before the first revision and 8 after the
  // newest, so the client is told to load the whole project again.
  for (const char* since : {"0", "8", "-1"}) {
    EXPECT_EQ(get(owner, "/projects/" + id + "/changes?since=" + since).data["reload"], true) << since;
  }
  EXPECT_EQ(get(owner, "/projects/" + id + "/changes").code, "BAD_REQUEST");

  // Pages of three, newest first; `next` asks for the older page; the last page has none.
  Reply page = get(owner, "/projects/" + id + "/history?limit=3");
  EXPECT_EQ(page.data["projectId"], id);
  EXPECT_EQ(page.data["revision"], 7);
  EXPECT_EQ(page.data["floor"], 1);
  std::vector<std::int64_t> seen;
  // Seven revisions in pages of three come as 7 6 5, then 4 3 2, then 1. before is exclusive, as
  // before=2 further down gives revision 1, so no revision is seen twice.
  for (;;) {
    for (const Json& item : page.data["items"]) seen.push_back(item["revision"]);
    if (!page.data.contains("next")) break;
    page = get(owner, "/projects/" + id + "/history?limit=3&before=" + page.data["next"].dump());
  }
  EXPECT_EQ(seen, (std::vector<std::int64_t>{7, 6, 5, 4, 3, 2, 1}));
  const Json top = get(owner, "/projects/" + id + "/history?limit=1").data["items"][0];
  // The label is the server's Korean wording for the rename. Renaming a table changes one row, and
  // the diagram that shows the table is listed as touched.
  EXPECT_EQ(top["label"], "이름 바꾸기");
  EXPECT_EQ(top["byName"], "Owner");
  EXPECT_EQ(top["rows"], 1);
  EXPECT_EQ(top["diagrams"], Json::array({diagram}));
  // Revision 1 is the upload, which is no edit and so has no label.
  EXPECT_FALSE(get(owner, "/projects/" + id + "/history?limit=1&before=2").data["items"][0].contains("label"));
  EXPECT_EQ(get(owner, "/projects/" + id + "/history?limit=100&diagram=nothing").data["items"].size(), 0u);
  // The five moves and the rename touch this diagram; the upload is not counted among them.
  EXPECT_EQ(get(owner, "/projects/" + id + "/history?limit=100&diagram=" + diagram).data["items"].size(), 6u);

  // The name is stored without its outer spaces, and an empty note is dropped instead of stored.
  const Reply added = post(owner, "/projects/" + id + "/versions", {{"revision", 4}, {"name", " 첫 판 "}, {"note", ""}});
  ASSERT_TRUE(added.ok()) << added.code;
  ASSERT_EQ(added.data["versions"].size(), 1u);
  const Json version = added.data["versions"][0];
  EXPECT_EQ(version["name"], "첫 판");
  EXPECT_EQ(version["revision"], 4);
  EXPECT_FALSE(version.contains("note"));
  EXPECT_EQ(version["by"], owner.member.id);
  EXPECT_EQ(get(owner, "/projects/" + id + "/history?limit=1").data["versions"], added.data["versions"]);
  // Revision 9 does not exist, as the newest is 7. A name of spaces alone is empty after trimming
  // and gets a code of its own.
  EXPECT_EQ(post(owner, "/projects/" + id + "/versions", {{"revision", 9}, {"name", "x"}}).code, "BAD_REQUEST");
  EXPECT_EQ(post(owner, "/projects/" + id + "/versions", {{"revision", 2}, {"name", "  "}}).code, "NAME_INVALID");
  const std::string versionPath = "/projects/" + id + "/versions/" + version["versionId"].dump();
  EXPECT_EQ(send(owner, http_verb::delete_, versionPath).data["versions"], Json::array());
  // Deleting is not silently repeatable: the second time the version is gone.
  EXPECT_EQ(send(owner, http_verb::delete_, versionPath).code, "NOT_FOUND");
}

TEST_F(ProjectFixture, RightsComeFromTheServersRecords) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  const std::string p = "/projects/" + id;
  // Not shared: the project does not exist for the other member, whatever the route.
  const std::vector<std::pair<http_verb, std::string>> routes{
      {http_verb::get, p + "/vpp"},          {http_verb::get, p + "/kest"},
      {http_verb::get, p + "/history"},      {http_verb::get, p + "/history/1/vpp"},
      {http_verb::get, p + "/changes?since=1"}, {http_verb::post, p + "/ops"},
      {http_verb::post, p + "/changes"},     {http_verb::post, p + "/versions"},
      {http_verb::put, p + "/tags"},         {http_verb::post, p + "/trash"},
      {http_verb::post, p + "/restore"},     {http_verb::delete_, p},
      {http_verb::post, p + "/keep"},        {http_verb::post, "/recent/" + id},
      {http_verb::put, "/recent/" + id},
  };
  // Routes that take a body get "{}", which is no valid edit. The answer is still NOT_FOUND, so
  // the right to see the project is checked before the body is judged.
  for (const auto& [method, target] : routes) {
    const bool body = method != http_verb::get && method != http_verb::delete_;
    EXPECT_EQ(send(other, method, target, body ? std::optional<std::string>("{}") : std::nullopt).code, "NOT_FOUND")
        << target;
  }
  EXPECT_EQ(get(other, "/shared").data["items"], Json::array());

  // A view share: the file and history, no edits, no signed copy.
  app->projects().share(id, {other.member.id, "", true, false, false, false, true, now});
  const Reply file = get(other, p + "/vpp");
  EXPECT_EQ(file.status, 200);
  // The header lists just the rights of the share; the refusals below follow from the words it
  // lacks.
  EXPECT_EQ(file.header("x-kestrova-access"), "view print");
  EXPECT_TRUE(get(other, p + "/history").ok());
  // The op has no args, yet the answer is FORBIDDEN: rights come before the content. Someone who
  // can see the project is told so, where a stranger gets NOT_FOUND.
  EXPECT_EQ(send(other, http_verb::post, p + "/ops", R"({"op":"move"})").code, "FORBIDDEN");
  EXPECT_EQ(get(other, p + "/kest").code, "FORBIDDEN");
  EXPECT_EQ(post(other, p + "/trash", Json::object()).code, "FORBIDDEN");
  EXPECT_EQ(send(other, http_verb::delete_, p).code, "FORBIDDEN");
  const Json shared = get(other, "/shared").data["items"];
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0]["ownerEmail"], "owner@example.com");
  EXPECT_EQ(shared[0]["project"]["view"], true);
  EXPECT_EQ(shared[0]["project"]["edit"], false);
  EXPECT_EQ(get(owner, "/projects").data["items"][0]["sharedWith"][0]["loginId"], "other@example.com");

  // Edit with saving into the owner's project: edits go through.
  app->projects().share(id, {other.member.id, "", true, true, true, false, false, now});
  Editor b(*this, other, id, "mb");
  // The editor works as the other member, so this passes through that member's own session and
  // share.
  EXPECT_TRUE(b.edit("renameNode", {elementNamed(sample, "DBTable", "customer"), "client"}).ok());

  // In the trash the project is the owner's alone again.
  ASSERT_TRUE(post(owner, p + "/trash", Json::object()).ok());
  EXPECT_EQ(get(other, p + "/vpp").code, "NOT_FOUND");
  // Even the owner cannot download it from the trash; it has to be restored first.
  EXPECT_EQ(get(owner, p + "/vpp").code, "NOT_FOUND");
  EXPECT_EQ(get(other, "/shared").data["items"], Json::array());
}

TEST(Rights, WordsAndPowersOfEachKindOfMember) {
  // m1 owns the project and the helper asks for m2, so the rights in the table can come only from
  // shares.
  ProjectRow p;
  p.id = "p1";
  p.ownerId = "m1";
  const auto of = [&](const std::vector<ShareRow>& shares) { return rightsOf(p, "m2", shares); };
  // The fields are positional: member, diagram (empty for the whole project), then view, edit,
  // saveOwner, saveOwn and print, then the time.
  const ShareRow view{"m2", "", true, false, false, false, false, 0};
  const ShareRow editOwn{"m2", "", true, true, false, true, false, 0};
  const ShareRow editOwner{"m2", "", true, true, true, false, true, 0};
  const ShareRow diagram{"m2", "d1", true, true, true, false, false, 0};
  const ShareRow someoneElse{"m3", "", true, true, true, true, true, 0};
  // write needs edit and saveOwner on the whole project: editOwn lacks saveOwner, and the diagram
  // share covers only d1. For a diagram share with a view share the words are joined and "part"
  // goes, since the whole can be seen, but write stays false because the right to edit still
  // covers only d1.
  struct Case {
    std::vector<ShareRow> shares;
    std::string words;
    bool write;
  } cases[] = {
      {{}, "", false},
      {{someoneElse}, "", false},
      {{view}, "view", false},
      {{editOwn}, "view edit saveOwn", false},
      {{editOwner}, "view edit saveOwner print", true},
      {{diagram}, "part view edit saveOwner", false},
      {{diagram, view}, "view edit saveOwner", false},
  };
  for (const Case& c : cases) {
    const Rights r = of(c.shares);
    EXPECT_EQ(r.header(), c.words);
    // An empty header and not seeing the project go together, so one can stand for the other.
    EXPECT_EQ(r.see, !c.words.empty());
    EXPECT_EQ(r.write, c.write) << c.words;
  }
  EXPECT_TRUE(rightsOf(p, "m1", {}).owner);
  p.trashedAt = 1;
  // Trashing hides the project even from someone with full editing rights; only the owner still
  // sees it.
  EXPECT_FALSE(of({editOwner}).see);
  EXPECT_TRUE(rightsOf(p, "m1", {}).see);
  p.trashedAt.reset();
  // A working copy is hidden from others in the same way, whatever shares it has. The trash mark
  // is cleared first so that this alone decides.
  p.scratch = true;
  EXPECT_FALSE(of({editOwner}).see);
}

TEST_F(ProjectFixture, TrashRestorePurgeAndEmpty) {
  const std::string a = upload(owner, kestrova::sampleProject());
  const std::string b = upload(owner, kestrova::sampleProject());
  // Set before anything is trashed, so the days and the purge time below follow from 2 and not
  // from the default of 30.
  ASSERT_TRUE(send(owner, http_verb::put, "/settings", R"({"trashDays": 2})").ok());
  const Reply thrown = post(owner, "/projects/" + a + "/trash", Json::object());
  EXPECT_EQ(thrown.data["days"], 2);
  EXPECT_EQ(thrown.data["purgeOn"], isoTime(now + 2 * day));
  EXPECT_EQ(get(owner, "/projects").data["items"].size(), 1u);
  Reply trash = get(owner, "/trash");
  EXPECT_EQ(trash.data["days"], 2);
  ASSERT_EQ(trash.data["items"].size(), 1u);
  EXPECT_EQ(trash.data["items"][0]["trashedOn"], isoTime(now));
  // A project already in the trash cannot be trashed again, so its purge time is not pushed back
  // this way.
  EXPECT_EQ(post(owner, "/projects/" + a + "/trash", Json::object()).code, "NOT_FOUND");

  ASSERT_TRUE(post(owner, "/projects/" + a + "/restore", Json::object()).ok());
  EXPECT_EQ(get(owner, "/projects").data["items"].size(), 2u);
  EXPECT_EQ(get(owner, "/trash").data["items"].size(), 0u);

  // Two days on, a trashed project is purged for good.
  ASSERT_TRUE(post(owner, "/projects/" + a + "/trash", Json::object()).ok());
  // One millisecond past the two days, so the result does not depend on how the exact moment of
  // purging is treated.
  now += 2 * day + 1;
  // Called directly instead of waiting for background work; it answers how many projects went. The
  // snapshots have to go along with the project.
  EXPECT_EQ(app->purgeDue(), 1u);
  EXPECT_FALSE(app->projects().find(a));
  EXPECT_TRUE(app->projects().snapshotRevisions(a).empty());

  ASSERT_TRUE(post(owner, "/projects/" + b + "/trash", Json::object()).ok());
  // Emptying the trash does not wait for the purge time and answers the number deleted.
  EXPECT_EQ(send(owner, http_verb::delete_, "/trash").data["deleted"], 1);
  EXPECT_EQ(get(owner, "/projects").data["items"], Json::array());
}

TEST_F(ProjectFixture, WorkingCopiesNewProjectsAndKeep) {
  const std::string scratch = upload(owner, kestrova::sampleProject(), "scratch=1&fileName=shop.vpp");
  // A working copy stays out of the list but can be read by its id.
  EXPECT_EQ(get(owner, "/projects").data["items"], Json::array());
  EXPECT_TRUE(get(owner, "/projects/" + scratch + "/vpp").ok());

  // The name is trimmed, database 16 becomes "Oracle" in the file, and the empty model name falls
  // back to "Data Model".
  const Reply made = post(owner, "/projects/new", {{"name", " 주문 "}, {"database", 16}, {"model", ""}, {"diagram", "주문 ERD"}});
  ASSERT_TRUE(made.ok()) << made.code;
  EXPECT_EQ(made.data["name"], "주문");
  const std::string id = made.data["projectId"];
  const kestrova::Model model = modelOf(get(owner, "/projects/" + id + "/vpp").body);
  EXPECT_EQ(model.meta["database"], "Oracle");
  EXPECT_EQ(model.meta["name"], "주문");
  ASSERT_EQ(model.diagrams.size(), 1u);
  EXPECT_EQ(kestrova::text(model.diagrams.rows().begin()->second, "name"), "주문 ERD");
  EXPECT_EQ(kestrova::text(*model.elements.find("e1"), "name"), "Data Model");
  // In turn: a database number that is not accepted, a blank name, no name at all, and a number
  // given as text. The test asks only that each is refused, not with which code.
  for (const Json& bad : {Json{{"name", "x"}, {"database", 3}}, Json{{"name", " "}, {"database", 2}},
                          Json{{"database", 2}}, Json{{"name", "x"}, {"database", "256"}}}) {
    EXPECT_FALSE(post(owner, "/projects/new", bad).ok()) << bad.dump();
  }

  // keep takes a new name and leaves the id as it was, so links a client holds to the project go
  // on working.
  const Reply kept = post(owner, "/projects/" + id + "/keep", {{"name", "주문 관리"}});
  EXPECT_EQ(kept.data, Json({{"projectId", id}}));
  const Json items = get(owner, "/projects").data["items"];
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["name"], "주문 관리");

  // Working copies left alone for a week go.
  now += 8 * day;
  // Eight days pass the week for the working copy, and the count of 1 shows that the kept project
  // of the same age was left alone.
  EXPECT_EQ(app->purgeDue(), 1u);
  EXPECT_FALSE(app->projects().find(scratch));
  EXPECT_TRUE(app->projects().find(id));
}

TEST_F(ProjectFixture, UploadsThatAreNoProject) {
  const auto sendUpload = [&](const std::string& target, const std::string& bytes) {
    return send(owner, http_verb::post, target, bytes, "application/octet-stream");
  };
  // Neither arbitrary bytes nor an empty body can be read as a project database.
  EXPECT_EQ(sendUpload("/projects?fileName=a.vpp", "not a database").code, "BAD_PROJECT");
  EXPECT_EQ(sendUpload("/projects?fileName=a.vpp", "").code, "BAD_PROJECT");
  const std::vector<uint8_t> bytes = kestrova::projectBytes(kestrova::sampleProject());
  // The file itself is good in both cases: first the file name is missing, then its escape is not
  // hexadecimal. The request is at fault here, hence a different code from the uploads above.
  EXPECT_EQ(sendUpload("/projects", std::string(bytes.begin(), bytes.end())).code, "BAD_REQUEST");
  EXPECT_EQ(sendUpload("/projects?fileName=%zz", std::string(bytes.begin(), bytes.end())).code, "BAD_REQUEST");
  // Text in the file that is not UTF-8 could never be answered as JSON: refused, not stored.
  kestrova::NativeSqlDb broken(bytes);
  // SQLite does not check the bytes when casting a blob to text, so this puts FF FE, which is
  // never valid UTF-8, into the name of one element while the database stays readable.
  broken.exec("UPDATE elements SET name = CAST(X'FFFE' AS TEXT) WHERE rowid = (SELECT MIN(rowid) FROM elements)");
  const std::vector<uint8_t> brokenBytes = broken.bytes();
  const Reply notUtf8 = sendUpload("/projects?fileName=a.vpp", std::string(brokenBytes.begin(), brokenBytes.end()));
  EXPECT_EQ(notUtf8.status, 400);
  EXPECT_EQ(notUtf8.code, "BAD_PROJECT");
  // None of the refused uploads above left a project behind.
  EXPECT_TRUE(get(owner, "/projects").data["items"].empty());
  // A file name is a name, never a path.
  const Reply r = sendUpload("/projects?fileName=..%2F..%2Fetc%2Fshop.vpp", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(r.ok());
  // %2F decodes to a slash, so the name arrives as ../../etc/shop.vpp and only its last part is
  // kept.
  EXPECT_EQ(get(owner, "/projects").data["items"][0]["sourceFile"], "shop.vpp");
}

TEST_F(ProjectFixture, TextsThatAreNotUtf8AreRefusedAndNeverStored) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample, "fileName=shop.vpp&name=%EC%87%BC%ED%95%91%EB%AA%B0");
  const std::vector<uint8_t> bytes = kestrova::projectBytes(sample);
  const std::string file(bytes.begin(), bytes.end());
  // Exported first, so that the signed file in the cases is a good one and its name is the only
  // reason to refuse it.
  const std::string kest = get(owner, "/projects/" + id + "/kest").body;
  // FF and FE never occur in UTF-8, C0 AF is an overlong form of the slash, and ED A0 80 encodes a
  // surrogate. They are tried in query values and in the path, for both reading and writing.
  const struct {
    const char* name;
    http_verb method;
    std::string target;
    std::optional<std::string> body;
  } cases[] = {
      {"project name", http_verb::post, "/projects?fileName=shop.vpp&name=%FF%FE", file},
      {"file name", http_verb::post, "/projects?fileName=%C0%AF.vpp", file},
      {"signed file's name", http_verb::post, "/projects/kest?fileName=%ED%A0%80.kest", kest},
      {"history filter", http_verb::get, "/projects/" + id + "/history?diagram=%FF", std::nullopt},
      {"path segment", http_verb::post, "/recent/%FF%FE", std::nullopt},
  };
  for (const auto& c : cases) {
    const Reply r = send(owner, c.method, c.target, c.body, "application/octet-stream");
    EXPECT_EQ(r.status, 400) << c.name;
    EXPECT_EQ(r.code, "BAD_REQUEST") << c.name;
  }
  // Nothing of them was stored: the list still reads, and the one project still exports.
  const Reply list = get(owner, "/projects");
  ASSERT_TRUE(list.ok()) << list.code;
  ASSERT_EQ(list.data["items"].size(), 1u);
  EXPECT_EQ(list.data["items"][0]["name"], "쇼핑몰");
  // The export carries the project's name, so this would show a text that had slipped into storage
  // and could not be written out.
  EXPECT_EQ(get(owner, "/projects/" + id + "/kest").status, 200);
}

TEST_F(ProjectFixture, SignedFilesOpenOnlyForTheirMember) {
  const std::string id = upload(owner, kestrova::sampleProject(), "fileName=shop.vpp&name=%EA%B0%80%EA%B2%8C");
  const Reply kest = get(owner, "/projects/" + id + "/kest");
  ASSERT_EQ(kest.status, 200);
  EXPECT_EQ(kest.header("x-kestrova-revision"), "1");
  // Hides the fixture's upload inside this test: it sends signed files to their own route and
  // returns the whole reply, so refusals can be checked.
  const auto upload = [&](const Caller& who, const std::string& bytes) {
    return send(who, http_verb::post, "/projects/kest?fileName=shop.kest", bytes, "application/octet-stream");
  };
  const Reply opened = upload(owner, kest.body);
  ASSERT_TRUE(opened.ok()) << opened.code;
  // Opening a signed file makes a new project instead of writing over the one it came from; the
  // name travels inside the file.
  EXPECT_NE(opened.data["projectId"], id);
  EXPECT_EQ(opened.data["name"], "가게");
  std::string tampered = kest.body;
  // One flipped bit in the middle is enough to make the file invalid.
  tampered[tampered.size() / 2] ^= 1;
  EXPECT_EQ(upload(owner, tampered).code, "KEST_INVALID");
  // An untouched file in the hands of another member gets the same code as a tampered one, so the
  // answer does not tell the two apart.
  EXPECT_EQ(upload(other, kest.body).code, "KEST_INVALID");
  const std::vector<uint8_t> plain = kestrova::projectBytes(kestrova::sampleProject());
  EXPECT_EQ(upload(owner, std::string(plain.begin(), plain.end())).code, "KEST_INVALID");

  // Sent unsealed and without a token, straight into the App: the public key can be fetched
  // without signing in, and its answer is plain JSON.
  server::HttpRequest req{http_verb::get, "/api/v1/kest/public-key", 11};
  const Json key = Json::parse(app->handle(req).body())["data"];
  EXPECT_EQ(Wire::unbase64(key["publicKey"].get<std::string>())->size(), 65u);
  EXPECT_EQ(key["pem"].get<std::string>().rfind("-----BEGIN PUBLIC KEY-----", 0), 0u);
}

TEST_F(ProjectFixture, TagsRecentAndSettings) {
  const std::string a = upload(owner, kestrova::sampleProject());
  const std::string b = upload(owner, kestrova::sampleProject());
  // Tags are trimmed before they are compared, so " 주문 " and "주문" become one. The empty one is
  // dropped and the order of first appearance stays.
  EXPECT_EQ(send(owner, http_verb::put, "/projects/" + a + "/tags", R"({"tags":[" 주문 ","", "주문", "b"]})").data["tags"],
            Json::array({"주문", "b"}));
  EXPECT_EQ(send(owner, http_verb::put, "/projects/" + a + "/tags", R"({"tags":[1]})").code, "BAD_REQUEST");
  EXPECT_EQ(get(owner, "/projects").data["items"].size(), 2u);

  ASSERT_TRUE(post(owner, "/recent/" + a, Json::object()).ok());
  // Without this step both entries would carry the same time and their order would prove nothing.
  now += 1000;
  ASSERT_TRUE(post(owner, "/recent/" + b, Json::object()).ok());
  EXPECT_EQ(post(owner, "/recent/pNoSuchProject", Json::object()).code, "NOT_FOUND");
  Json items = get(owner, "/recent").data["items"];
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["projectId"], b);
  EXPECT_EQ(items[0]["kind"], "own");
  EXPECT_EQ(items[0]["sourceFile"], "shop.vpp");
  ASSERT_TRUE(send(owner, http_verb::put, "/recent/" + a, R"({"pinned":true})").ok());
  items = get(owner, "/recent").data["items"];
  // a was opened earlier than b, so only the pin can have brought it to the front.
  EXPECT_EQ(items[0]["projectId"], a);
  EXPECT_EQ(items[0]["pinned"], true);
  ASSERT_TRUE(send(owner, http_verb::delete_, "/recent/" + a).ok());
  EXPECT_EQ(get(owner, "/recent").data["items"].size(), 1u);
  // Entries of projects that went are no longer listed, and forgetting them still works.
  ASSERT_TRUE(send(owner, http_verb::delete_, "/projects/" + b).ok());
  // a was forgotten above and the project of b is deleted, so nothing is left to list.
  EXPECT_EQ(get(owner, "/recent").data["items"].size(), 0u);
  EXPECT_TRUE(send(owner, http_verb::delete_, "/recent/" + b).ok());
  // Clearing succeeds even when nothing is left to clear.
  EXPECT_TRUE(send(owner, http_verb::delete_, "/recent").ok());

  EXPECT_EQ(get(owner, "/settings").data, Json({{"trashDays", 30}, {"notifyMail", true}}));
  // An update changes only the fields it names: an empty object leaves the defaults, and the next
  // request keeps trashDays at 30.
  EXPECT_EQ(send(owner, http_verb::put, "/settings", "{}").data, Json({{"trashDays", 30}, {"notifyMail", true}}));
  EXPECT_EQ(send(owner, http_verb::put, "/settings", R"({"notifyMail":false,"lang":"en"})").data,
            Json({{"trashDays", 30}, {"notifyMail", false}, {"lang", "en"}}));
  // 0 and 366 are refused for trashDays. The number 1 does not pass for true, and a language that
  // is too short, holds a space or is no string is refused.
  for (const char* bad : {R"({"trashDays":0})", R"({"trashDays":366})", R"({"notifyMail":1})", R"({"lang":"e"})",
                          R"({"lang":"en us"})", R"({"lang":5})"}) {
    EXPECT_EQ(send(owner, http_verb::put, "/settings", bad).code, "BAD_REQUEST") << bad;
  }
  EXPECT_EQ(get(other, "/settings").data["trashDays"], 30);
}

TEST_F(ProjectFixture, SnapshotsEveryFewRevisionsAndOnIdleAndLoadsReplayTheRest) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  Editor a(*this, owner, id, "ma");
  const std::string diagram = erDiagram(sample);
  const std::string shape = shapeOf(sample, elementNamed(sample, "DBTable", "customer"));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(a.edit("move", {diagram, {shape}, {1, 1}}).ok()); // up to revision 7
  // Every fourth revision: 1 (upload), 5.
  EXPECT_EQ(app->projects().snapshotRevisions(id), (std::vector<std::int64_t>{1, 5}));
  // No time has passed since the last edit, so this makes no snapshot. Once the clock has moved by
  // exactly snapshotIdleMs, the next call stores revision 7 although the regular one would be due
  // at 9.
  app->workspace().maintain();
  EXPECT_EQ(app->projects().snapshotRevisions(id).back(), 5);
  now += options.snapshotIdleMs;
  app->workspace().maintain();
  EXPECT_EQ(app->projects().snapshotRevisions(id).back(), 7);

  ASSERT_TRUE(a.edit("move", {diagram, {shape}, {1, 1}}).ok()); // 8, after the newest snapshot
  start();
  // A start loads no project. Loading one takes snapshot 7 and replays the single change after it,
  // which gives 8.
  EXPECT_EQ(app->workspace().loaded(), 0u);
  EXPECT_EQ(app->workspace().load(id), 8);
  EXPECT_TRUE(modelOf(get(owner, "/projects/" + id + "/vpp").body) == a.session.model());
  // A past revision between snapshots is rebuilt from the one before it.
  Editor replay(*this, owner, id, "mr");
  const kestrova::Model at6 = modelOf(get(owner, "/projects/" + id + "/history/6/vpp").body);
  // Revision 6 is snapshot 5 plus one change. Revisions 2 to 6 are five moves of 1, so x is 5 more
  // than in the sample.
  EXPECT_EQ(kestrova::number(*at6.shapes.find(shape), "x"), kestrova::number(*sample.shapes.find(shape), "x") + 5);

  // Long idle: out of memory; the next edit loads it again.
  now += 11 * 60'000;
  app->workspace().maintain();
  EXPECT_EQ(app->workspace().loaded(), 0u);
  // The editor was opened before the restart and still goes on: neither that nor unloading breaks
  // the sequence of revisions.
  EXPECT_EQ(a.edit("move", {diagram, {shape}, {1, 1}}).data["revision"], 9);
}

TEST(Snapshots, ThinningKeepsTheFirstTheNewestAndOnePerStretch) {
  // The newest 4 are kept whatever their distance, along with the first; of the rest, one stays
  // per stretch of 20. In the last row 80 to 110 are the newest four, 40 stays and 50 goes, 60
  // stays and 70 goes. In the row before it, 5 and 9 lie too close to 1.
  struct Case {
    std::vector<std::int64_t> all;
    std::vector<std::int64_t> kept;
  } cases[] = {
      {{}, {}},
      {{1}, {1}},
      {{1, 5, 9, 13, 17, 21, 25}, {1, 13, 17, 21, 25}},
      {{1, 40, 50, 60, 70, 80, 90, 100, 110}, {1, 40, 60, 80, 90, 100, 110}},
  };
  for (const Case& c : cases) EXPECT_EQ(snapshotsToKeep(c.all, 4, 20), c.kept);
}

TEST_F(ProjectFixture, EditsOfOneProjectLineUpAndProjectsRunSideBySide) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string first = upload(owner, sample);
  const std::string second = upload(owner, sample);
  const std::string diagram = erDiagram(sample);
  const std::string shape = shapeOf(sample, elementNamed(sample, "DBTable", "customer"));
  // Bodies built up front; the server runs each against its model as it then stands.
  constexpr int perThread = 15;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  // Odd threads edit the first project and even ones the second, so each project gets two threads
  // competing and both projects are busy at once.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own session and never applies the answers, so its bodies are built
      // from the original model. Moves are relative, so the order in which the server runs them
      // does not change the sum.
      kestrova::Session s;
      kestrova::NativeSqlDb db(kestrova::projectBytes(sample));
      s.open(db, "shop.vpp");
      const std::string project = t % 2 ? first : second;
      for (int i = 0; i < perThread; ++i) {
        const Reply r = send(owner, http_verb::post, "/projects/" + project + "/ops",
                             s.opBody("move", {diagram, {shape}, {1, 0}}, "t" + std::to_string(t)));
        // Failures are counted in an atomic and checked after the join, so the threads share no
        // other result.
        if (!r.ok()) ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, 0);
  for (const std::string& id : {first, second}) {
    const Reply changes = get(owner, "/projects/" + id + "/changes?since=1");
    // Two threads of 15 edits make 30 changes, revisions 2 to 31. Checking each against i + 2
    // shows that no number is skipped or given twice.
    ASSERT_EQ(changes.data["items"].size(), std::size_t(2 * perThread));
    for (std::size_t i = 0; i < changes.data["items"].size(); ++i) EXPECT_EQ(changes.data["items"][i]["revision"], i + 2);
    const kestrova::Model current = modelOf(get(owner, "/projects/" + id + "/vpp").body);
    // Each move adds 1 to x, so an edit that ran on an outdated model and overwrote another would
    // leave the sum short of 30.
    EXPECT_EQ(kestrova::number(*current.shapes.find(shape), "x"), kestrova::number(*sample.shapes.find(shape), "x") + 2 * perThread);
  }
}

TEST(ChangeFacts, DiagramsThatAChangeTouches) {
  const kestrova::Model m = kestrova::sampleProject();
  const std::string diagram = erDiagram(m);
  const std::string customer = elementNamed(m, "DBTable", "customer");
  const std::string email = elementNamed(m, "DBColumn", "email");
  // An element is traced to the diagrams that show it, and a column goes by its table. An inserted
  // row names its own parent or diagram, so dX need not exist in the model. A deleted shape
  // carries only its id, so its diagram has to be looked up in the model that still holds it.
  struct Case {
    Json rows;
    std::vector<std::string> diagrams;
  } cases[] = {
      {Json::array(), {}},
      {{{{"t", "meta"}, {"k", "upd"}, {"id", ""}, {"set", {{"x", 1}}}}}, {}},
      {{{{"t", "elements"}, {"k", "upd"}, {"id", customer}, {"set", {{"name", "c"}}}}}, {diagram}},
      {{{{"t", "elements"}, {"k", "upd"}, {"id", email}, {"set", {{"name", "e"}}}}}, {diagram}},
      {{{{"t", "elements"}, {"k", "ins"}, {"id", "n1"}, {"row", {{"id", "n1"}, {"parent", customer}}}}}, {diagram}},
      {{{{"t", "shapes"}, {"k", "ins"}, {"id", "s9"}, {"row", {{"id", "s9"}, {"diagram", "dX"}}}}}, {"dX"}},
      {{{{"t", "shapes"}, {"k", "del"}, {"id", shapeOf(m, customer)}}}, {diagram}},
      {{{{"t", "diagrams"}, {"k", "upd"}, {"id", "dY"}, {"set", {{"name", "n"}}}}}, {"dY"}},
  };
  for (const Case& c : cases) EXPECT_EQ(diagramsTouched(m, c.rows), c.diagrams) << c.rows.dump();
  // Only these three tables count as records; the project's meta data does not.
  EXPECT_EQ(recordCount(m), std::int64_t(m.elements.size() + m.diagrams.size() + m.shapes.size()));
}

TEST_F(ProjectFixture, SnapshotsInTheBackgroundWhileEditsGoOn) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  const std::string diagram = erDiagram(sample);
  const std::string shape = shapeOf(sample, elementNamed(sample, "DBTable", "customer"));
  // From here on upkeep runs beside the requests, so snapshots may be taken while the threads
  // below are editing.
  app->startUpkeep();
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      kestrova::Session s;
      kestrova::NativeSqlDb db(kestrova::projectBytes(sample));
      s.open(db, "shop.vpp");
      for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(send(owner, http_verb::post, "/projects/" + id + "/ops",
                         s.opBody("move", {diagram, {shape}, {1, 0}}, "b" + std::to_string(t)))
                        .ok());
        // Reading history at i = 0, 4 and 8 mixes rebuilding an old revision with the edits.
        // Revision 2 is sure to exist, as this thread's own edit has gone through before it asks.
        if (i % 4 == 0) EXPECT_TRUE(get(owner, "/projects/" + id + "/history/2/vpp").ok());
      }
    });
  }
  for (auto& th : threads) th.join();
  // Called once the threads are joined, so no edit can follow. The regular snapshots would end at
  // 29, so 31, the upload plus 30 edits, shows that the newest state is stored by the time upkeep
  // has finished.
  app->finishUpkeep();
  EXPECT_EQ(app->projects().latestSnapshot(id), 31);
  start();
  // Read by a new App, so the sum of all 30 moves has to come from storage and not from memory.
  EXPECT_EQ(kestrova::number(*modelOf(get(owner, "/projects/" + id + "/vpp").body).shapes.find(shape), "x"),
            kestrova::number(*sample.shapes.find(shape), "x") + 30);
}
