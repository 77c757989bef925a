// Members' database connections: one record per dbms, updated in place by a second save, owned
// by their member alone, with a password that is kept sealed and never answered.
#include "ProjectFixture.h"

#include <fstream>
#include <sstream>

using nlohmann::json;
using http_verb = boost::beast::http::verb;

namespace {

json connection(const std::string& dbms = "POSTGRESQL") {
  return {{"name", "PostgreSQL"}, {"dbms", dbms},     {"host", "db.example.com"}, {"port", 5432},
          {"database", "shop"},   {"user", "kestrova"}, {"options", {{"schema", "public"}}}};
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST_F(ProjectFixture, ConnectionsKeepOneRecordPerDbmsAndNoClearPassword) {
  const std::string secret = "s3cret-파스워드-for-the-db";
  json body = connection();
  body["password"] = secret;
  const Reply made = post(owner, "/connections", body);
  ASSERT_TRUE(made.ok()) << made.code;
  const std::string id = made.data.value("connectionId", "");
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(made.data["hasPassword"]);
  EXPECT_FALSE(made.data.contains("password"));

  // A retry of the same dbms updates that record; an absent password keeps the stored one.
  json again = connection("postgresql");
  again["database"] = "shop2";
  const Reply updated = post(owner, "/connections", again);
  ASSERT_TRUE(updated.ok()) << updated.code;
  EXPECT_EQ(updated.data["connectionId"], id);
  EXPECT_EQ(updated.data["dbms"], "POSTGRESQL");

  const Reply listed = get(owner, "/connections");
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed.data["items"].size(), 1u);
  const json item = listed.data["items"][0];
  EXPECT_EQ(item["database"], "shop2");
  EXPECT_EQ(item["port"], 5432);
  EXPECT_EQ(item["options"], (json{{"schema", "public"}}));
  EXPECT_TRUE(item["hasPassword"]);
  EXPECT_EQ(listed.body.find(secret), std::string::npos);
  EXPECT_EQ(app->connections().password(owner.member.id, id), secret);

  // Another member sees none of it and cannot change it.
  EXPECT_EQ(get(other, "/connections").data["items"], json::array());
  const Reply foreign = send(other, http_verb::put, "/connections/" + id, connection().dump());
  EXPECT_EQ(foreign.status, 404);
  EXPECT_EQ(app->connections().list(owner.member.id)[0]["database"], "shop2");
  // Its owner can.
  json renamed = connection();
  renamed["name"] = "운영 DB";
  const Reply put = send(owner, http_verb::put, "/connections/" + id, renamed.dump());
  ASSERT_TRUE(put.ok()) << put.code;
  EXPECT_EQ(put.data["name"], "운영 DB");
  EXPECT_TRUE(put.data["hasPassword"]);

  // The database file holds the password sealed only.
  app.reset();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) EXPECT_EQ(fileBytes(entry.path()).find(secret), std::string::npos) << entry.path();
  start();
}

TEST_F(ProjectFixture, ConnectionsRefuseBadInputClearly) {
  const struct {
    const char* name;
    const char* key;
    json value;
    const char* code;
  } cases[] = {
      {"dbms outside the three", "dbms", "SQLSERVER", "CONNECTION_DBMS"},
      {"port 0", "port", 0, "CONNECTION_PORT"},
      {"port 65536", "port", 65536, "CONNECTION_PORT"},
      {"port as text", "port", "5432", "CONNECTION_PORT"},
      {"host of 256", "host", std::string(256, 'h'), "CONNECTION_HOST"},
      {"name of 129", "name", std::string(129, 'n'), "CONNECTION_NAME"},
      {"control character", "user", "a\nb", "CONNECTION_CONTROL"},
      {"password of 1025 bytes", "password", std::string(1025, 'p'), "CONNECTION_PASSWORD"},
  };
  for (const auto& c : cases) {
    json body = connection();
    body[c.key] = c.value;
    const Reply r = post(owner, "/connections", body);
    EXPECT_EQ(r.status, 400) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
  }
  json edge = connection("MYSQL");
  edge["port"] = 65535;
  edge["host"] = std::string(255, 'h');
  edge["name"] = std::string(128, 'n');
  edge["password"] = std::string(1024, 'p');
  EXPECT_TRUE(post(owner, "/connections", edge).ok());
  EXPECT_EQ(get(owner, "/connections").data["items"].size(), 1u);
}

TEST_F(ProjectFixture, APasswordStaysWithTheServerItWasGivenFor) {
  const struct {
    const char* name;
    const char* key;
    json value;
    bool moved;
  } cases[] = {
      {"another host", "host", "db.attacker.example", true},
      {"another port", "port", 6543, true},
      {"another dbms", "dbms", "MYSQL", true},
      {"the host in capitals", "host", "DB.Example.com", false},
      {"another database", "database", "other", false},
      {"another name", "name", "운영", false},
  };
  const std::string stored = "pw-for-db.example.com";
  for (const char* how : {"PUT", "POST"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(how) + " " + c.name);
      // POST finds the record by its dbms, so it moves a record only within one dbms.
      if (std::string(how) == "POST" && std::string(c.key) == "dbms") continue;
      json body = connection();
      body["password"] = stored;
      const Reply made = post(owner, "/connections", body);
      ASSERT_TRUE(made.ok()) << made.code;
      const std::string id = made.data["connectionId"];
      // The sheet sends no password when none was typed.
      json change = connection();
      change[c.key] = c.value;
      const auto save = [&] {
        return std::string(how) == "PUT" ? send(owner, http_verb::put, "/connections/" + id, change.dump())
                                         : post(owner, "/connections", change);
      };
      const Reply changed = save();
      if (c.moved) {
        // Refused in words the sheet shows, and nothing changed: the password never goes to the
        // new server.
        EXPECT_EQ(changed.status, 400);
        EXPECT_EQ(changed.code, "CONNECTION_PASSWORD_AGAIN");
        const json reply = json::parse(changed.body, nullptr, false);
        EXPECT_EQ(reply["error"]["message"],
                  "다른 DB 서버로 바꾸면 저장된 비밀번호는 그곳에 보내지 않습니다. 비밀번호를 다시 넣어 주세요.");
        EXPECT_EQ(get(owner, "/connections").data["items"][0], made.data);
      } else {
        ASSERT_TRUE(changed.ok()) << changed.code;
        EXPECT_EQ(changed.data["hasPassword"], true);
      }
      EXPECT_EQ(app->connections().password(owner.member.id, id), stored);
      // Given again with the change, the new password goes with it.
      change["password"] = "pw-for-the-new-place";
      const Reply again = save();
      ASSERT_TRUE(again.ok()) << again.code;
      EXPECT_EQ(app->connections().password(owner.member.id, id), "pw-for-the-new-place");
      // Back to a clean slate for the next case.
      app->db().exec("DELETE FROM db_connections");
    }
  }
  // A record without a stored password has nothing to keep from a new server.
  const Reply bare = post(owner, "/connections", connection());
  ASSERT_TRUE(bare.ok()) << bare.code;
  json moved = connection();
  moved["host"] = "db2.example.com";
  EXPECT_TRUE(send(owner, http_verb::put, "/connections/" + bare.data["connectionId"].get<std::string>(), moved.dump()).ok());
}
