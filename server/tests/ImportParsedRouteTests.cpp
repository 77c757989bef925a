// A read DDL placed through the edit route: one revision, undone in one step; a payload a client
// built outside the bounds (too many tables, a foreign key to nowhere) refused with nothing stored.
#include "DdlRead.h"
#include "ProjectFixture.h"

using namespace server;
using kestrova::Json;

namespace {

const char* const kDdl = R"sql(
CREATE TABLE shelf (id serial PRIMARY KEY, label varchar(40) NOT NULL);
CREATE TABLE slot (shelf_id int NOT NULL REFERENCES shelf(id) ON DELETE CASCADE, pos int, PRIMARY KEY (shelf_id, pos));
COMMENT ON TABLE shelf IS 'Where things stand; by label';
)sql";

} // namespace

TEST_F(ProjectFixture, ImportingDdlIsOneRevisionAndOneUndoStep) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  Editor a(*this, owner, id, "ma");
  const Json read = kestrova::readDdl(kDdl);
  ASSERT_EQ(read["tables"], 2);

  const Reply placed = a.edit("importParsed", {erDiagram(sample), read["parsed"]});
  ASSERT_TRUE(placed.ok()) << placed.code << " " << placed.body;
  EXPECT_EQ(placed.data["revision"], 2);
  EXPECT_EQ(placed.data["change"]["rest"]["report"]["created"], Json::parse(R"(["shelf","slot"])"));
  EXPECT_EQ(placed.data["change"]["rest"]["report"]["foreignKeys"], 1);
  EXPECT_TRUE(modelOf(get(owner, "/projects/" + id + "/vpp").body) == a.session.model());

  ASSERT_TRUE(a.step(false).ok());
  EXPECT_TRUE(a.session.model() == sample);
  EXPECT_TRUE(modelOf(get(owner, "/projects/" + id + "/vpp").body) == sample);
}

TEST_F(ProjectFixture, AClientBuiltImportOutsideItsBoundsIsRefused) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  Editor a(*this, owner, id, "ma");
  Json many = Json::array();
  for (int i = 0; i < 6000; ++i) many.push_back({{"name", "t" + std::to_string(i)}, {"columns", Json::array()}});
  const Json nowhere = {{"tables", {{{"name", "a"}, {"columns", {{{"name", "x"}}}}}}},
                        {"foreignKeys", {{{"name", "f"}, {"table", "a"}, {"columns", {"x"}}, {"refTable", "nowhere"},
                                          {"refColumns", {"id"}}}}}};
  for (const Json& parsed : {Json{{"tables", many}}, nowhere}) {
    // Built as a client would send it, past the client's own check.
    Json body = Json::parse(a.session.opBody("importParsed", {erDiagram(sample), kestrova::readDdl(kDdl)["parsed"]}, "ma"));
    body["args"][1] = parsed;
    const Reply r = send(owner, boost::beast::http::verb::post, "/projects/" + id + "/ops", body.dump());
    EXPECT_EQ(r.code, "EDIT_REFUSED");
  }
  EXPECT_EQ(get(owner, "/projects/" + id + "/history?limit=10").data["revision"], 1);
}
