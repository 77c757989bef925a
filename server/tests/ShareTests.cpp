// Sharing against the real server on loopback with three members: the owner, B and C. Requests
// travel over TCP, sockets are real, the mail goes to the outbox.
#include "LiveFixture.h"
#include "TestStore.h"

#include "MemberSearch.h"
#include "ModelCheck.h"
#include "Database.h"
#include "Migrations.h"

#include <boost/asio/connect.hpp>

#include <fstream>

using namespace server;
using kestrova::Json;
using http_verb = boost::beast::http::verb;

namespace {

// Adds a third member to the live fixture and starts the server for every test, so a test can open
// sockets at once. The third member has no share until a test gives one.
class ShareTest : public LiveFixture {
public:
  ShareTest() {
    third = signIn("third@example.com", "Third");
    serve();
  }

  // Sends the fixture's requests through the running server, so the statuses and headers checked
  // here have crossed a real connection.
  server::HttpReply deliver(const server::HttpRequest& req) override { return overLoopback(req); }

  Reply put(const Caller& who, const std::string& target, const Json& body) {
    return send(who, http_verb::put, target, body.dump());
  }
  Reply del(const Caller& who, const std::string& target) { return send(who, http_verb::delete_, target); }

  // Builds the request for a share; a null diagram means the whole project. View is fixed to true,
  // so a test that wants it false or left out writes its JSON by hand.
  static Json body(const std::string& email, const Json& diagram, bool edit, bool saveOwner, bool saveOwn = false,
                   bool print = false) {
    return {{"email", email}, {"diagramId", diagram}, {"view", true}, {"edit", edit},
            {"saveOwner", saveOwner}, {"saveOwn", saveOwn}, {"print", print}};
  }
  // Shares as the owner. The reply lists all the project's shares, not just the one that was put.
  Reply shareTo(const std::string& project, const Json& b) { return put(owner, "/projects/" + project + "/shares", b); }

  // Each mail is one file in the outbox. The folder may not exist before the first mail, and
  // iterating a missing folder would throw, so that case counts as none.
  std::size_t mails() {
    const auto folder = dir / "outbox";
    if (!std::filesystem::exists(folder)) return 0;
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
  }
  // Joins the mails in no particular order, so callers can only search the text. Unlike mails() it
  // does not check for the folder, so at least one mail must have been sent.
  std::string allMail() {
    std::string out;
    for (const auto& f : std::filesystem::directory_iterator(dir / "outbox")) {
      std::ifstream in(f.path());
      out += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
  }

  Caller third;
};

// Finds a share by recipient and diagram together, since one member can hold a share of the whole
// project and one of a diagram. The default finds the whole-project share. The pointer leads into
// the given items, so they must outlive it; null means no match.
const Json* itemOf(const Json& items, const std::string& email, const Json& diagram = nullptr) {
  for (const Json& i : items)
    if (i["granteeEmail"] == email && i["diagramId"] == diagram) return &i;
  return nullptr;
}

} // namespace

TEST_F(ShareTest, WholeShareReachesTheGranteeWhoThenEditsLive) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  // The notice socket is open and welcomed before the share is made, so the notice arrives on it
  // live.
  auto bell = notices(other);
  ASSERT_TRUE(bell->next("welcome"));

  // The address is given with spaces, a tab and capitals on purpose: it must be trimmed and
  // lowercased before the member is looked up, and the item below shows the cleaned form.
  const Reply r = shareTo(id, body("  Other@Example.com\t", nullptr, true, true));
  ASSERT_TRUE(r.ok()) << r.code;
  ASSERT_EQ(r.data["items"].size(), 1u);
  const Json item = r.data["items"][0];
  EXPECT_EQ(item["granteeEmail"], "other@example.com");
  EXPECT_EQ(item["granteeName"], "Other");
  EXPECT_TRUE(item["diagramId"].is_null());
  // The fixture's clock stands still unless a test moves it, so the time can be compared exactly.
  EXPECT_EQ(item["registeredOn"], isoTime(now));
  EXPECT_TRUE(item["shareId"].is_string() && !item["shareId"].get<std::string>().empty());
  for (const char* key : {"view", "edit", "saveOwner"}) EXPECT_EQ(item[key], true) << key;
  for (const char* key : {"saveOwn", "print"}) EXPECT_EQ(item[key], false) << key;
  // The list fetched on its own must equal the reply to the share, so a client may use either.
  EXPECT_EQ(get(owner, "/projects/" + id + "/shares").data, r.data);

  const Reply shared = get(other, "/shared");
  ASSERT_EQ(shared.data["items"].size(), 1u);
  EXPECT_EQ(shared.data["items"][0]["project"], (Json{{"view", true}, {"edit", true}, {"saveOwner", true},
                                                       {"saveOwn", false}, {"print", false}}));

  const auto notice = bell->next("notice");
  ASSERT_TRUE(notice);
  EXPECT_EQ((*notice)["notice"]["projectId"], id);
  EXPECT_EQ((*notice)["notice"]["body"]["projectName"], app->projects().find(id)->name);
  // Only the granted rights are named, so the two false flags leave no entry.
  EXPECT_EQ((*notice)["notice"]["body"]["permissions"], (Json{"VIEW", "EDIT", "SAVE_OWNER"}));
  EXPECT_NE((*notice)["notice"]["title"].get<std::string>().find("Owner"), std::string::npos);
  ASSERT_EQ(mails(), 1u);
  EXPECT_NE(allMail().find("other@example.com"), std::string::npos);
  // The mail reads as the notice does: rights in words, the project by its name, never its id.
  EXPECT_NE(allMail().find("권한: 보기 · 편집 · 공유자 저장소에 저장"), std::string::npos) << allMail();
  EXPECT_NE(allMail().find("프로젝트: 「" + app->projects().find(id)->name + "」"), std::string::npos) << allMail();
  EXPECT_EQ(allMail().find(id), std::string::npos) << allMail();

  // B opens the whole project and both edit it live.
  auto mine = live(owner, id);
  auto theirs = live(other, id);
  ASSERT_TRUE(mine->next("welcome"));
  ASSERT_TRUE(theirs->next("welcome"));
  Editor b(*this, other, id, "cb");
  // The header tells the client its rights; a member with the whole project gets them without the
  // word "part".
  EXPECT_EQ(get(other, "/projects/" + id + "/vpp").header("x-kestrova-access"), "view edit saveOwner");
  ASSERT_TRUE(b.edit("renameNode", {kestrova::elementNamed(sample, "DBTable", "customer"), "client"}).ok());
  Editor a(*this, owner, id, "ca");
  ASSERT_TRUE(a.edit("renameNode", {kestrova::elementNamed(sample, "DBTable", "orders"), "purchase"}).ok());
  // Both sockets get both changes, each including the one made by its own member, and in the order
  // of their revisions.
  for (WsClient* s : {mine.get(), theirs.get()}) {
    const auto first = s->next("change");
    const auto second = s->next("change");
    ASSERT_TRUE(first && second);
    EXPECT_EQ((*first)["revision"], 2);
    EXPECT_EQ((*second)["revision"], 3);
  }
}

TEST_F(ShareTest, TheServerKeepsTheRulesWhateverTheClientSends) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  const std::string diagram = kestrova::erDiagram(sample);
  // Each case puts what was asked beside what must be stored. The server narrows or widens the
  // flags and answers with success; it does not refuse the request.
  struct Case {
    const char* what;
    Json asked;
    Json stored; // view, edit, saveOwner, saveOwn, print
  } cases[] = {
      {"one diagram cannot edit the project", body("other@example.com", diagram, true, true, true), {true, false, false, true, false}},
      {"save to owner needs edit", body("third@example.com", nullptr, false, true), {true, false, false, false, false}},
      {"view is always granted",
       {{"email", "third@example.com"}, {"diagramId", diagram}, {"view", false}, {"print", true}},
       {true, false, false, false, true}},
  };
  // A diagram share loses edit and saveOwner but keeps saveOwn. A whole share without edit loses
  // saveOwner. In the last case view turns true although false was sent, and the flags left out
  // count as false.
  for (const Case& c : cases) {
    const Reply r = shareTo(id, c.asked);
    ASSERT_TRUE(r.ok()) << c.what << " " << r.code;
    // Looked up by address and diagram, because the reply also holds the shares of the earlier
    // cases.
    const Json* item = itemOf(r.data["items"], c.asked["email"], c.asked["diagramId"]);
    ASSERT_TRUE(item) << c.what;
    const char* keys[] = {"view", "edit", "saveOwner", "saveOwn", "print"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ((*item)[keys[k]], c.stored[k]) << c.what << " " << keys[k];
  }
  // The third member's two shares stand side by side: the diagram share did not replace the one of
  // the whole project.
  EXPECT_EQ(app->projects().shares(id).size(), 3u);
}

TEST_F(ShareTest, GranteesStrangersAndBadInputAreRefusedAndNothingIsStored) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  const std::string elsewhere = upload(owner, sample);
  ASSERT_TRUE(shareTo(id, body("other@example.com", nullptr, true, true)).ok());
  const std::string shareId = get(owner, "/projects/" + id + "/shares").data["items"][0]["shareId"];
  ASSERT_TRUE(shareTo(elsewhere, body("third@example.com", nullptr, false, false)).ok());
  // A real id, but of a share in another project. Revoking it through this project has to fail
  // just like an id that does not exist.
  const std::string foreignShare = get(owner, "/projects/" + elsewhere + "/shares").data["items"][0]["shareId"];
  const std::string list = "/projects/" + id + "/shares";
  // Counted after the two valid shares, whose mails are already out, so that any later mail must
  // come from a refused request.
  const std::size_t mailsBefore = mails();
  const std::string scratch = upload(owner, sample, "fileName=shop.vpp&scratch=1");

  // Flags have to be JSON booleans: neither "yes" nor 1 is taken as true.
  Json notBool = body("third@example.com", nullptr, false, false);
  notBool["edit"] = "yes";
  Json numberFlag = body("third@example.com", nullptr, false, false);
  numberFlag["print"] = 1;
  // A grantee, who already sees the project, gets 403. A stranger gets 404, the same answer as for
  // a project that does not exist.
  struct Case {
    const char* what;
    const Caller& who;
    http_verb method;
    std::string target;
    std::optional<Json> sent;
    int status;
    std::string code;
  } cases[] = {
      {"grantee lists", other, http_verb::get, list, std::nullopt, 403, "RESHARE_FORBIDDEN"},
      {"grantee shares", other, http_verb::put, list, body("third@example.com", nullptr, false, false), 403, "RESHARE_FORBIDDEN"},
      {"grantee revokes", other, http_verb::delete_, list + "/" + shareId, std::nullopt, 403, "RESHARE_FORBIDDEN"},
      {"stranger lists", third, http_verb::get, list, std::nullopt, 404, "NOT_FOUND"},
      {"stranger shares", third, http_verb::put, list, body("other@example.com", nullptr, false, false), 404, "NOT_FOUND"},
      {"stranger revokes", third, http_verb::delete_, list + "/" + shareId, std::nullopt, 404, "NOT_FOUND"},
      {"to oneself", owner, http_verb::put, list, body("OWNER@example.com", nullptr, false, false), 400, "SHARE_SELF"},
      {"blank recipient", owner, http_verb::put, list, body(" \t ", nullptr, false, false), 400, "EMAIL_INVALID"},
      {"long recipient", owner, http_verb::put, list, body(std::string(250, 'a') + "@x.io", nullptr, false, false), 400, "EMAIL_INVALID"},
      {"unknown recipient", owner, http_verb::put, list, body("nobody@example.com", nullptr, false, false), 404, "MEMBER_UNKNOWN"},
      {"text flag", owner, http_verb::put, list, notBool, 400, "BAD_REQUEST"},
      {"number flag", owner, http_verb::put, list, numberFlag, 400, "BAD_REQUEST"},
      {"diagram id a number", owner, http_verb::put, list, body("third@example.com", 7, false, false), 400, "BAD_REQUEST"},
      {"unknown diagram", owner, http_verb::put, list, body("third@example.com", "d-none", false, false), 400, "DIAGRAM_UNKNOWN"},
      {"share of another project", owner, http_verb::delete_, list + "/" + foreignShare, std::nullopt, 404, "SHARE_NOT_FOUND"},
      {"no such share", owner, http_verb::delete_, list + "/s0", std::nullopt, 404, "SHARE_NOT_FOUND"},
      {"a working copy", owner, http_verb::put, "/projects/" + scratch + "/shares", body("other@example.com", nullptr, false, false), 400, "SHARE_SCRATCH"},
  };
  // The owner's address is sent in capitals and must still count as sharing with oneself. The long
  // address has 250 + 5 = 255 characters.
  for (const Case& c : cases) {
    const Reply r = send(c.who, c.method, c.target, c.sent ? std::optional(c.sent->dump()) : std::nullopt);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.code, c.code) << c.what;
    // The message must be a sentence for the user, not the bare code handed back.
    EXPECT_NE(Wire::readEnvelope(r.body).message, c.code) << c.what << ": a message of its own";
  }
  // Just the two shares made at the start remain, one in each project, and the working copy has
  // none.
  EXPECT_EQ(app->projects().shares(id).size(), 1u);
  EXPECT_EQ(app->projects().shares(elsewhere).size(), 1u);
  EXPECT_TRUE(app->projects().shares(scratch).empty());
  EXPECT_EQ(mails(), mailsBefore);
}

TEST_F(ShareTest, SharingAgainKeepsTheIdAndTellsOnlyOfChanges) {
  const std::string id = upload(owner, kestrova::sampleProject());
  auto bell = notices(other);
  ASSERT_TRUE(bell->next("welcome"));
  const Reply first = shareTo(id, body("other@example.com", nullptr, false, false));
  ASSERT_TRUE(bell->next("notice"));
  // Past the quiet period, so that the change is told on its own.
  now += server::Notices::quietMs;
  // The same rights again: the whole reply has to be equal, including the id and the date of the
  // first share.
  const Reply same = shareTo(id, body("other@example.com", nullptr, false, false));
  EXPECT_EQ(same.data, first.data) << "nothing changed, nothing moved";
  const Reply wider = shareTo(id, body("other@example.com", nullptr, true, false, false, true));
  ASSERT_EQ(wider.data["items"].size(), 1u);
  // A change of rights updates the share in place, so an id the client already holds still works
  // for revoking.
  EXPECT_EQ(wider.data["items"][0]["shareId"], first.data["items"][0]["shareId"]);
  EXPECT_EQ(wider.data["items"][0]["registeredOn"], first.data["items"][0]["registeredOn"]);
  EXPECT_EQ(wider.data["items"][0]["edit"], true);
  // The next notice on the socket is already the one about the wider rights, so the repeated share
  // sent nothing in between.
  const auto changed = bell->next("notice");
  ASSERT_TRUE(changed);
  EXPECT_EQ((*changed)["notice"]["body"]["permissions"], (Json{"VIEW", "EDIT", "PRINT"}));
  EXPECT_EQ(app->notices().list(other.member.id).size(), 2u) << "the repeated share posted nothing";
  EXPECT_EQ(mails(), 2u);

  // With the notice mail off the notice still comes, the mail does not.
  ASSERT_TRUE(put(other, "/notices/settings", {{"mail", false}}).ok());
  // Moves past the quiet period again. Otherwise the change could be merged into the previous
  // notice, and the unchanged mail count would prove nothing about the setting.
  now += server::Notices::quietMs;
  ASSERT_TRUE(shareTo(id, body("other@example.com", nullptr, false, false)).ok());
  ASSERT_TRUE(bell->next("notice"));
  EXPECT_EQ(mails(), 2u);
}

TEST_F(ShareTest, AOneDiagramRecipientGetsThatDiagramOnly) {
  kestrova::Model sample = kestrova::sampleProject();
  const std::string diagram = kestrova::erDiagram(sample);
  // Any second diagram will do; the first one that is not the shared diagram is taken.
  std::string otherDiagram;
  for (const auto& [did, d] : sample.diagrams.rows())
    if (did != diagram && otherDiagram.empty()) otherDiagram = did;
  // A document is stored under its diagram's id, so each of the two diagrams gets one, and only
  // the first may reach the recipient.
  sample.documents.put({{"id", diagram}, {"text", "mine"}});
  sample.documents.put({{"id", otherDiagram}, {"text", "not yours"}});
  sample.pictures.put({{"id", "elsewhere"}, {"data", "iVBORw0KGgo="}});
  // Copies a shape of the other diagram, gives it the picture and puts it back under the same id.
  // The picture is then used outside the shared diagram only, so it has to be left out of the
  // part.
  Json shape = *sample.shapes.find(*sample.shapes.with("diagram", otherDiagram).begin());
  shape["picture"] = "elsewhere";
  sample.shapes.put(shape);
  const std::string id = upload(owner, sample);
  ASSERT_TRUE(shareTo(id, body("third@example.com", diagram, true, true)).ok());

  const Reply file = get(third, "/projects/" + id + "/vpp");
  ASSERT_TRUE(file.ok()) << file.code;
  // Edit and saveOwner were asked for, but a diagram share cannot hold them, so only view is left,
  // marked as a part.
  EXPECT_EQ(file.header("x-kestrova-access"), "part view");
  const kestrova::Model part = modelOf(file.body);
  // Cutting a project down must still leave a model that passes the ordinary check.
  EXPECT_TRUE(kestrova::checkModel(part)["ok"].get<bool>());
  ASSERT_EQ(part.diagrams.size(), 1u);
  EXPECT_TRUE(part.diagrams.has(diagram));
  EXPECT_TRUE(part.documents.has(diagram));
  EXPECT_EQ(part.documents.size(), 1u);
  EXPECT_EQ(part.pictures.size(), 0u);
  // Collects the elements that have a shape on the shared diagram. A table in the part must be one
  // of them, or the recipient would learn of tables drawn only elsewhere.
  std::set<std::string> shownHere;
  for (const auto& [sid, s] : sample.shapes.rows())
    if (kestrova::text(s, "diagram") == diagram) shownHere.insert(kestrova::text(s, "element"));
  for (const auto& [eid, e] : part.elements.rows())
    if (kestrova::text(e, "type") == "DBTable") EXPECT_TRUE(shownHere.count(eid)) << eid;
  // Nothing of the shared diagram itself may be lost either: all its shapes are there.
  EXPECT_EQ(part.shapes.size(), sample.shapes.with("diagram", diagram).size());

  // The notice names the diagram, not the whole project.
  const Json told = app->notices().list(third.member.id);
  ASSERT_FALSE(told.empty());
  const std::string title = told.front()["title"];
  EXPECT_NE(title.find("다이어그램 「" + kestrova::text(*sample.diagrams.find(diagram), "name") + "」"), std::string::npos) << title;

  // History, past revisions and the signed file stay whole-project only; the changes since a
  // revision come as the part sees them.
  EXPECT_EQ(get(third, "/projects/" + id + "/history").status, 403);
  // Unlike the history, this request is answered: the part is at revision 1 and no change has
  // followed it.
  EXPECT_EQ(get(third, "/projects/" + id + "/changes?since=1").data,
            (Json{{"reload", false}, {"revision", 1}, {"items", Json::array()}}));
  EXPECT_EQ(get(third, "/projects/" + id + "/history/1/vpp").status, 403);
  EXPECT_EQ(get(third, "/projects/" + id + "/kest").status, 403);
  // The signed file was refused above because the share lacked saveOwn. With that right granted,
  // the same request succeeds.
  ASSERT_TRUE(shareTo(id, body("third@example.com", diagram, false, false, true)).ok());
  const Reply kest = get(third, "/projects/" + id + "/kest");
  ASSERT_TRUE(kest.ok()) << kest.code;
  // The recipient uploads the signed file as a project of their own, and the copy must hold the
  // one diagram, so the signed file carries the part and not the whole.
  const Reply kept = send(third, http_verb::post, "/projects/kest?fileName=part.kest", kest.body, "application/octet-stream");
  ASSERT_TRUE(kept.ok()) << kept.code;
  const Reply copy = get(third, "/projects/" + kept.data["projectId"].get<std::string>() + "/vpp");
  EXPECT_EQ(modelOf(copy.body).diagrams.size(), 1u);
}

TEST_F(ShareTest, AnyChangeOfAShareReopensTheGranteeWith4001) {
  const std::string id = upload(owner, kestrova::sampleProject());
  ASSERT_TRUE(shareTo(id, body("other@example.com", nullptr, true, true)).ok());
  // Read before the third member is added, so the first item is certainly B's share.
  const std::string shareId = get(owner, "/projects/" + id + "/shares").data["items"][0]["shareId"];
  ASSERT_TRUE(shareTo(id, body("third@example.com", nullptr, true, true)).ok());

  // Narrowed to view: B's socket closes, C's and the owner's stay, and B reads the project only.
  auto mine = live(owner, id);
  auto b = live(other, id);
  auto c = live(third, id);
  // All three sockets must be welcomed before the share changes, so that the close is seen on a
  // connection already in use.
  for (WsClient* s : {mine.get(), b.get(), c.get()}) ASSERT_TRUE(s->next("welcome"));
  ASSERT_TRUE(shareTo(id, body("other@example.com", nullptr, false, false)).ok());
  // Closing the socket makes the client open the project again and so learn its new rights, which
  // the header below shows as view only.
  EXPECT_EQ(b->closed(), 4001);
  EXPECT_EQ(get(other, "/projects/" + id + "/vpp").header("x-kestrova-access"), "view");
  // An unchanged share closes nothing.
  auto again = live(other, id);
  ASSERT_TRUE(again->next("welcome"));
  ASSERT_TRUE(shareTo(id, body("other@example.com", nullptr, false, false)).ok());

  // Revoked: closed again, and the project is gone for B.
  ASSERT_TRUE(del(owner, "/projects/" + id + "/shares/" + shareId).ok());
  EXPECT_EQ(again->closed(), 4001);
  // With the share gone B is a stranger again and gets 404, not 403.
  EXPECT_EQ(get(other, "/projects/" + id + "/vpp").status, 404);
  EXPECT_EQ(get(owner, "/projects/" + id + "/shares").data["items"].size(), 1u);
  // The owner's and C's sockets stayed open throughout.
  const kestrova::Model sample = kestrova::sampleProject();
  Editor a(*this, owner, id, "ca");
  ASSERT_TRUE(a.edit("renameNode", {kestrova::elementNamed(sample, "DBTable", "customer"), "client"}).ok());
  // An open socket is proved by use: the owner's edit has to arrive on both.
  for (WsClient* s : {mine.get(), c.get()}) EXPECT_TRUE(s->next("change"));
}

TEST_F(ShareTest, MemberSearchGivesFewAndNeverTheDirectory) {
  {
    // The members are made directly in the database, under its lock and in one transaction, so the
    // search sees them all or none.
    auto lock = app->db().lock();
    Transaction t(app->db());
    for (int i = 0; i < 14; ++i) app->members().create("ab" + std::to_string(i) + "@example.com", "Member " + std::to_string(i), "MEMBER", "h");
    app->members().create("percent@example.com", "100% sure", "MEMBER", "h");
    app->members().create("under@example.com", "a_b", "MEMBER", "h");
    // Its login starts with "abc", which no other member's does, so a search for "abc" would show
    // it if locked members were not left out.
    const Member locked = app->members().create("abc-locked@example.com", "Locked", "MEMBER", "h");
    app->db().prepare("UPDATE members SET status = 'LOCKED' WHERE id = ?").bind(1, locked.id).run();
    t.commit();
  }
  auto names = [](const Reply& r) {
    std::vector<std::string> out;
    for (const Json& i : r.data["items"]) out.push_back(i["loginId"]);
    return out;
  };
  // The text goes into the address as it stands, so callers have to percent-encode it themselves.
  auto search = [&](const Caller& who, const std::string& q) { return get(who, "/members?q=" + q); };

  EXPECT_TRUE(names(search(owner, "a")).empty()) << "one letter names no one";
  EXPECT_TRUE(names(search(owner, "%20a%20%20")).empty()) << "trimmed to one letter";
  const auto ab = names(search(owner, "ab"));
  // Fourteen open members match, but a search gives ten at most.
  EXPECT_EQ(ab.size(), 10u);
  for (const std::string& m : ab) EXPECT_EQ(m.rfind("ab", 0), 0u) << m;
  EXPECT_EQ(names(search(owner, "abc")), std::vector<std::string>{}) << "locked members are not found";
  EXPECT_EQ(names(search(owner, "OWNER")), std::vector<std::string>{}) << "never the caller";
  // The same word finds the owner when someone else asks, so the empty result above comes from
  // leaving out the caller.
  EXPECT_EQ(names(search(other, "owner")), std::vector<std::string>{"owner@example.com"});
  EXPECT_EQ(names(search(owner, "hird")), std::vector<std::string>{"third@example.com"}) << "part of the name";
  // Decodes to "0%". Taken as a wildcard it would also match logins such as ab0; taken literally
  // it matches only the name "100% sure".
  EXPECT_EQ(names(search(owner, "0%25")), std::vector<std::string>{"percent@example.com"}) << "% is itself";
  // As a wildcard the underscore would stand for any letter and match the ab members too.
  EXPECT_EQ(names(search(owner, "a_")), std::vector<std::string>{"under@example.com"}) << "_ is itself";
  // Two backslashes, which no one has in their name: they must not disturb the pattern or match
  // anyone.
  EXPECT_EQ(names(search(owner, "%5C%5C")), std::vector<std::string>{});
  EXPECT_EQ(search(owner, std::string(101, 'x')).code, "QUERY_TOO_LONG");

  // The caller has made 10 searches this minute; the 61st is refused, then the minute passes.
  for (int i = 10; i < 60; ++i) ASSERT_TRUE(search(owner, "ab").ok()) << i;
  // The ten counted so far include the one-letter searches and the one that was too long, so
  // refused and empty searches use up the allowance as well. Fifty more bring it to 60.
  const Reply refused = search(owner, "ab");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.code, "SEARCH_TOO_MANY");
  EXPECT_NE(Wire::readEnvelope(refused.body).message, "SEARCH_TOO_MANY");
  EXPECT_TRUE(search(other, "ab").ok()) << "counted per member";
  now += 61'000;
  EXPECT_TRUE(search(owner, "ab").ok());
}

TEST_F(ShareTest, NulAndControlCharactersAreRefusedInEveryQueryParameter) {
  const std::string id = upload(owner, kestrova::sampleProject());
  // The control characters stand alone, at the end and in the middle. %C2%85 is a control
  // character of two bytes, U+0085, and the trailing tab must be refused, not trimmed away.
  const char* targets[] = {
      "/members?q=%00%00",  "/members?q=e%00",        "/members?q=ot%00her", "/members?q=oth%1Fer",
      "/members?q=oth%7F",  "/members?q=oth%C2%85er", "/members?q=ab%09",
      "/ai/chats?project=p%00&diagram=d1",
  };
  for (const char* target : targets) {
    const Reply r = get(owner, target);
    EXPECT_EQ(r.status, 400) << target;
    EXPECT_EQ(r.code, "BAD_REQUEST") << target;
  }
  // Apart from the list because its path needs the project's id. The limit is valid, so the
  // diagram parameter alone is at fault.
  const Reply history = get(owner, "/projects/" + id + "/history?limit=10&diagram=d%00");
  EXPECT_EQ(history.code, "BAD_REQUEST");
  // Letters of every script still search.
  EXPECT_TRUE(get(owner, "/members?q=%EC%98%A4%EB%84%88").ok());
}

TEST_F(ShareTest, AProjectHoldsAtMost200Shares) {
  const std::string id = upload(owner, kestrova::sampleProject());
  {
    // Written straight to the store: the share route allows an owner only 30 changes a minute, so
    // 199 requests would be refused long before the limit on shares is reached.
    auto lock = app->db().lock();
    Transaction t(app->db());
    for (int i = 0; i < 199; ++i) {
      const Member m = app->members().create("many" + std::to_string(i) + "@example.com", "Many", "MEMBER", "h");
      app->projects().share(id, {m.id, "", true, false, false, false, false, now});
    }
    t.commit();
  }
  ASSERT_TRUE(shareTo(id, body("other@example.com", nullptr, false, false)).ok());
  // The 200th share went through just before; this one would be the 201st.
  const Reply past = shareTo(id, body("third@example.com", nullptr, false, false));
  EXPECT_EQ(past.code, "SHARES_TOO_MANY");
  // The limit applies to new shares, so a full project can still have its rights changed.
  EXPECT_TRUE(shareTo(id, body("other@example.com", nullptr, true, false)).ok()) << "changing one still works";
  // The list comes whole, without paging.
  EXPECT_EQ(get(owner, "/projects/" + id + "/shares").data["items"].size(), 200u);
}

TEST_F(ShareTest, AFloodOfShareChangesReachesTheGranteeAsOneAndIsPaced) {
  const std::string id = upload(owner, kestrova::sampleProject());
  auto bell = notices(other);
  ASSERT_TRUE(bell->next("welcome"));
  int answered = 0;
  // The rights alternate, so every accepted request is a real change. Repeating the same rights
  // would post nothing anyway and would not test the merging.
  for (int i = 0; i < 100; ++i) {
    const Reply r = shareTo(id, body("other@example.com", nullptr, i % 2 == 0, i % 2 == 0));
    if (r.ok()) {
      ++answered;
      continue;
    }
    EXPECT_EQ(r.status, 429) << i;
    EXPECT_EQ(r.code, "SHARE_TOO_OFTEN") << i;
    EXPECT_EQ(Wire::readEnvelope(r.body).message, "공유를 너무 자주 바꾸었습니다. 1분 뒤 다시 해 주세요.") << i;
    // The header gives the wait in seconds, matching the one minute named in the message.
    EXPECT_EQ(r.header("Retry-After"), "60") << i;
  }
  // The accepted ones are i = 0 to 29. The last is odd and asks for view only, which is why the
  // merged notice must end with VIEW alone.
  EXPECT_EQ(answered, 30);
  // One notice and one mail; the notice holds the rights as they ended.
  const Json told = app->notices().list(other.member.id);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0]["projectId"], id);
  EXPECT_EQ(told[0]["body"]["permissions"], (Json{"VIEW"}));
  EXPECT_EQ(mails(), 1u);
  // Revoking is paced alike; another owner is not held back.
  const std::string shareId = get(owner, "/projects/" + id + "/shares").data["items"][0]["shareId"];
  // Revoking draws on the same allowance, which the flood has used up, so the share stays.
  EXPECT_EQ(del(owner, "/projects/" + id + "/shares/" + shareId).status, 429);
  // The allowance belongs to the member who shares, so the third member can still share with the
  // same recipient. This makes the recipient's second notice and mail.
  const std::string theirs = upload(third, kestrova::sampleProject());
  ASSERT_TRUE(put(third, "/projects/" + theirs + "/shares", body("other@example.com", nullptr, false, false)).ok());
  // Past the minute the owner may change shares again; within the quiet period it still merges.
  now += 61'000;
  ASSERT_TRUE(shareTo(id, body("other@example.com", nullptr, true, true)).ok());
  // Still two: the first project's notice was updated in place, because 61 seconds clear the
  // pacing but not the longer quiet period.
  EXPECT_EQ(app->notices().list(other.member.id).size(), 2u);
  EXPECT_EQ(mails(), 2u);
  // Once the quiet period is over, the next change gets a notice and a mail of its own.
  now += server::Notices::quietMs;
  ASSERT_TRUE(shareTo(id, body("other@example.com", nullptr, false, false)).ok());
  EXPECT_EQ(app->notices().list(other.member.id).size(), 3u);
  EXPECT_EQ(mails(), 3u);
  // The grantee's socket heard each of the three once, in order.
  for (const std::string& project : {id, theirs, id}) {
    const auto notice = bell->next("notice");
    ASSERT_TRUE(notice);
    EXPECT_EQ((*notice)["notice"]["projectId"], project);
  }
}

TEST_F(ShareTest, ALockedMemberIsNoRecipient) {
  const std::string id = upload(owner, kestrova::sampleProject());
  // Locked after signing in, directly in the database.
  app->db().prepare("UPDATE members SET status = 'LOCKED' WHERE id = ?").bind(1, third.member.id).run();
  // The answer is the same as for an address that no member has, so the owner does not learn that
  // the account exists but is locked.
  const Reply r = shareTo(id, body("third@example.com", nullptr, false, false));
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.code, "MEMBER_UNKNOWN");
  EXPECT_TRUE(app->projects().shares(id).empty());
}

TEST(ShareMigration, SharesMadeBeforeGetIdsOfTheirOwn) {
  // A random name keeps test runs from meeting in the same file.
  const auto file = std::filesystem::temp_directory_path() / ("kestrova-shares-" + Wire::hex(Wire::randomBytes(6)) + ".db");
  {
    Database db(freshTestStoreOr(file.string()));
    // Builds the schema as it was after its first three steps. The version set next makes
    // migrate() go on from the fourth step and not repeat these.
    for (int step = 0; step < 3; ++step) db.execSchema(migrations()[std::size_t(step)]);
    db.setUserVersion(3);
    db.exec("INSERT INTO members (id, login_id, email, name, role, password_hash, created_at, password_changed_at) "
            "VALUES ('m1', 'a@x.io', 'a@x.io', 'A', 'MEMBER', 'h', 0, 0), ('m2', 'b@x.io', 'b@x.io', 'B', 'MEMBER', 'h', 0, 0)");
    db.exec("INSERT INTO projects (id, owner_id, name, revision, created_at, modified_at) VALUES ('p1', 'm1', 'P', 1, 0, 0)");
    // One member with two shares in one project, the whole (an empty diagram id) and one diagram.
    // Neither row has a share id yet, and an id derived from project and member alone would come
    // out the same for both.
    db.exec("INSERT INTO shares (project_id, member_id, diagram_id, shared_at) VALUES ('p1', 'm2', '', 0), ('p1', 'm2', 'd1', 0)");
    migrate(db);
    // The store needs a clock, but nothing here depends on the time, so it is fixed at zero.
    ProjectStore store(db, [] { return std::int64_t(0); });
    const auto shares = store.shares("p1");
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_FALSE(shares[0].shareId.empty());
    EXPECT_FALSE(shares[1].shareId.empty());
    EXPECT_NE(shares[0].shareId, shares[1].shareId);
  }
  // Removed after the block, when the database has been closed.
  std::filesystem::remove(file);
}

// The grantee reads the share's notice and mail in the language of their own settings.
TEST_F(ShareTest, TheGranteeReadsTheNoticeInTheirLanguage) {
  const std::string id = upload(owner, kestrova::sampleProject());
  // Set before the share is made, because the notice is expected in this language on its first
  // arrival.
  ASSERT_TRUE(send(other, http_verb::put, "/settings", R"({"lang":"de"})").ok());
  auto bell = notices(other);
  ASSERT_TRUE(bell->next("welcome"));
  ASSERT_TRUE(shareTo(id, body("other@example.com", nullptr, false, false)).ok());
  const auto notice = bell->next("notice");
  ASSERT_TRUE(notice);
  const std::string name = app->projects().find(id)->name;
  // The sentence is German, but the names of the owner and the project stay as they were given.
  EXPECT_EQ((*notice)["notice"]["title"], "Owner hat das Projekt „" + name + "“ für Sie freigegeben");
  ASSERT_EQ(mails(), 1u);
  // The mail follows the same setting, down to the words for the rights.
  EXPECT_NE(allMail().find("Rechte: Ansicht"), std::string::npos) << allMail();
}
