// A NUL (U+0000) never makes a project unreadable: edits that carry one are refused with the
// reason and store nothing, and what an older server stored with one is mended when it is read.
#include "ProjectFixture.h"

#include "CraftedFiles.h"
#include "Rows.h"
#include "TextRules.h"

using namespace server;
using kestrova::Json;
using http_verb = boost::beast::http::verb;

namespace {

const std::string nul("a\0b", 3);

bool holdsNoNul(const kestrova::Model& model) {
  if (!kestrova::textsAllowed(model.meta)) return false;
  for (const kestrova::TableId t : kestrova::kAllTables)
    for (const auto& [id, record] : model.table(t).rows())
      if (!kestrova::textsAllowed(record)) return false;
  return true;
}

} // namespace

TEST_F(ProjectFixture, EditsCarryingANulAreRefusedAndTheProjectStillDownloads) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  Editor a(*this, owner, id, "ma");
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  const std::string diagram = erDiagram(sample);
  // A body as the client builds it, with the NUL put in afterwards, as a client without the core's
  // own check would send it.
  const auto opWith = [&](const std::string& op, const Json& args, const std::function<void(Json&)>& put) {
    Json body = Json::parse(a.session.opBody(op, args, "ma"));
    put(body["args"]);
    return body.dump();
  };
  const auto undoRow = [&](const Json& set) {
    return Json{{"op", "$rows"},  {"rows", Json::array({kestrova::row::update("elements", customer, set)})},
                {"label", "x"},   {"step", "undo"},
                {"client", "ma"}, {"seq", 90},
                {"ids", "ma-90"}}
        .dump();
  };
  Json nulField = Json::object();
  nulField[nul] = "x";
  const struct {
    const char* name;
    std::string path;
    std::string body;
  } cases[] = {
      {"renameNode", "/ops", opWith("renameNode", {customer, "x"}, [](Json& args) { args[1] = nul; })},
      {"renameDiagram", "/ops", opWith("renameDiagram", {diagram, "x"}, [](Json& args) { args[1] = nul; })},
      {"addNote", "/ops", opWith("addNote", {diagram, {100, 1000}, "x"}, [](Json& args) { args[2] = nul; })},
      {"addColumn", "/ops", opWith("addColumn", {customer, {{"name", "x"}}}, [](Json& args) { args[1]["name"] = nul; })},
      {"$rows value", "/changes", undoRow({{"name", nul}})},
      {"$rows field name", "/changes", undoRow(nulField)},
  };
  for (const auto& c : cases) {
    const Reply r = send(owner, http_verb::post, "/projects/" + id + c.path, c.body);
    EXPECT_EQ(r.status, 422) << c.name;
    EXPECT_EQ(r.code, "EDIT_REFUSED") << c.name;
    EXPECT_NE(Wire::readEnvelope(r.body).message.find("NUL"), std::string::npos) << c.name;
  }
  // Nothing was stored: the project is at its first revision and downloads as it was uploaded,
  // also after a restart.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(get(owner, "/projects/" + id + "/history?limit=10").data["revision"], 1);
    const Reply file = get(owner, "/projects/" + id + "/vpp");
    ASSERT_EQ(file.status, 200) << file.code;
    EXPECT_TRUE(modelOf(file.body) == sample);
    EXPECT_EQ(get(owner, "/projects/" + id + "/kest").status, 200);
    start();
  }
}

TEST_F(ProjectFixture, AChangeStoredWithANulIsMendedWhenTheProjectLoads) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  {
    Editor a(*this, owner, id, "ma");
    ASSERT_TRUE(a.edit("renameNode", {customer, "ab"}).ok());
  }
  // As a server that did not refuse NUL stored it: in the log only, after the last snapshot.
  app->db().exec("UPDATE revisions SET change = replace(change, '\"ab\"', '\"a\\u0000b\"') WHERE revision = 2");
  start();

  const Reply file = get(owner, "/projects/" + id + "/vpp");
  ASSERT_EQ(file.status, 200) << file.code;
  const kestrova::Model model = modelOf(file.body);
  EXPECT_TRUE(holdsNoNul(model));
  EXPECT_EQ(kestrova::text(*model.elements.find(customer), "name"), "ab");
  // Members catching up get the mended change, and editing goes on from it.
  const Reply changes = get(owner, "/projects/" + id + "/changes?since=1");
  ASSERT_TRUE(changes.ok()) << changes.code;
  EXPECT_TRUE(kestrova::textsAllowed(changes.data));
  Editor b(*this, owner, id, "mb");
  EXPECT_EQ(b.edit("renameNode", {customer, "abc"}).data["revision"], 3);
  EXPECT_EQ(get(owner, "/projects/" + id + "/vpp").status, 200);
}

TEST_F(ProjectFixture, AFileHoldingANulIsTakenWithTheNulOut) {
  for (const kestrova::NulFile& file : kestrova::nulFiles()) {
    SCOPED_TRACE(file.what);
    const Reply up = send(owner, http_verb::post, "/projects?fileName=old.vpp",
                          std::string(file.bytes.begin(), file.bytes.end()), "application/octet-stream");
    ASSERT_TRUE(up.ok()) << up.code;
    const Reply down = get(owner, "/projects/" + up.data["projectId"].get<std::string>() + "/vpp");
    ASSERT_EQ(down.status, 200) << down.code;
    EXPECT_TRUE(holdsNoNul(modelOf(down.body)));
  }
}
