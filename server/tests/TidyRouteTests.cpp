// Automatic arrangement through the edit route: one revision when it changes the diagram, none when
// there is nothing left to change, and undo through the history as any edit.
#include "ProjectFixture.h"

using namespace server;
using kestrova::Json;

TEST_F(ProjectFixture, ArrangingMakesOneRevisionAndArrangingAgainNone) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  Editor a(*this, owner, id, "ma");
  const std::string diagram = erDiagram(sample);
  const auto revision = [&] { return get(owner, "/projects/" + id + "/history?limit=10").data["revision"]; };

  const Reply first = a.edit("tidy", {diagram, "tables"});
  ASSERT_TRUE(first.ok()) << first.code;
  EXPECT_EQ(first.data["revision"], 2);
  EXPECT_EQ(first.data["change"]["label"], "자동 정리");
  EXPECT_GT(first.data["change"]["rest"]["routed"].get<int>(), 0);
  EXPECT_TRUE(modelOf(get(owner, "/projects/" + id + "/vpp").body) == a.session.model());

  const Reply second = a.edit("tidy", {diagram, "tables"});
  ASSERT_TRUE(second.ok()) << second.code;
  EXPECT_FALSE(second.data.contains("revision"));
  EXPECT_EQ(second.data["change"]["rows"], Json::array());
  EXPECT_EQ(second.data["change"]["rest"], first.data["change"]["rest"]);
  EXPECT_EQ(revision(), 2);

  // Any edit that changes nothing stores nothing either.
  const std::string customer = shapeOf(sample, elementNamed(sample, "DBTable", "customer"));
  const Reply still = a.edit("move", {diagram, {customer}, {0, 0}});
  ASSERT_TRUE(still.ok()) << still.code;
  EXPECT_FALSE(still.data.contains("revision"));
  EXPECT_EQ(revision(), 2);

  // Undo puts the tables back where they stood.
  ASSERT_TRUE(a.step(false).ok());
  EXPECT_TRUE(a.session.model() == sample);
  EXPECT_TRUE(modelOf(get(owner, "/projects/" + id + "/vpp").body) == sample);
}

TEST_F(ProjectFixture, ArrangingIsRefusedWithTheCoresReason) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string id = upload(owner, sample);
  Editor a(*this, owner, id, "ma");
  std::string body = a.session.opBody("tidy", {erDiagram(sample), "tables"}, "ma");
  Json parsed = Json::parse(body);
  parsed["prepared"]["sizes"] = {{"nobody", {10, 10}}};
  const Reply r = send(owner, boost::beast::http::verb::post, "/projects/" + id + "/ops", parsed.dump());
  EXPECT_EQ(r.code, "EDIT_REFUSED");
  EXPECT_EQ(get(owner, "/projects/" + id + "/history?limit=10").data["revision"], 1);
}
