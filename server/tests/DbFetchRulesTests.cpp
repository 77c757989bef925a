// The rules of live database reads alone: the operator's allow-list against resolved addresses,
// the names a tool may see, libpq and MariaDB quoting of names and passwords, the meaning of a
// tool's error output and the scrubbing of its first line.
#include "DbFetchRules.h"

#include <gtest/gtest.h>

using namespace server;
namespace ip = boost::asio::ip;

namespace {

// make_address throws on text that is no address, so a mistyped literal in a table fails the test
// at once instead of shortening the list.
std::vector<ip::address> addresses(std::initializer_list<const char*> texts) {
  std::vector<ip::address> out;
  for (const char* t : texts) out.push_back(ip::make_address(t));
  return out;
}

} // namespace

TEST(DbFetchRules, TheAllowListLetsThroughOnlyWhatItNames) {
  // Networks of IPv4 inside IPv6 list the IPv4 networks they stand for; one wider than that part
  // lists no IPv4 address.
  const DbAllowList list = DbAllowList::parse(
      {"db.example.com, 10.1.0.0/16", "127.0.0.1", "::ffff:0:10.3.0.0/112", "64:ff9b::10.4.0.0/112", "64:ff9b::/64"});
  const struct {
    const char* host;
    std::vector<ip::address> resolved;
    const char* picked; // nullptr: refused
  } cases[] = {
      {"db.example.com", addresses({"192.0.2.7"}), "192.0.2.7"},
      {"DB.example.com", addresses({"192.0.2.7", "192.0.2.8"}), "192.0.2.7"},
      // A listed name still may not lead to guarded addresses it does not list.
      {"db.example.com", addresses({"192.0.2.7", "169.254.169.254"}), nullptr},
      {"db.example.com", addresses({"::1"}), nullptr},
      {"10.1.2.3", addresses({"10.1.2.3"}), "10.1.2.3"},
      {"10.2.0.1", addresses({"10.2.0.1"}), nullptr},
      {"127.0.0.1", addresses({"127.0.0.1"}), "127.0.0.1"},
      {"::ffff:127.0.0.1", addresses({"::ffff:127.0.0.1"}), "127.0.0.1"},
      {"169.254.169.254", addresses({"169.254.169.254"}), nullptr},
      {"other.example.com", addresses({"192.0.2.7"}), nullptr},
      {"db.example.com", {}, nullptr},
      // IPv4 behind NAT64 is judged as that IPv4: the metadata service and loopback stay out, a
      // listed network is reached through the translator; local-use NAT64 only when listed.
      {"db.example.com", addresses({"64:ff9b::a9fe:a9fe"}), nullptr},
      {"db.example.com", addresses({"64:ff9b::7f00:2"}), nullptr},
      {"db.example.com", addresses({"64:ff9b:1::a00:1"}), nullptr},
      {"db.example.com", addresses({"::ffff:0:7f00:2"}), nullptr},
      {"nat64.example.com", addresses({"64:ff9b::a01:203"}), "64:ff9b::a01:203"},
      {"10.3.4.5", addresses({"10.3.4.5"}), "10.3.4.5"},
      {"10.3.4.5", addresses({"::ffff:0:a03:405"}), "10.3.4.5"},
      {"10.4.0.9", addresses({"10.4.0.9"}), "10.4.0.9"},
      {"10.5.0.1", addresses({"10.5.0.1"}), nullptr},
  };
  for (const auto& c : cases) {
    const auto picked = list.pick(c.host, c.resolved);
    if (c.picked) {
      // ASSERT, as the next line dereferences the result and an empty one must not get that far.
      ASSERT_TRUE(picked) << c.host;
      EXPECT_EQ(picked->to_string(), c.picked) << c.host;
    } else {
      EXPECT_FALSE(picked) << c.host;
    }
  }
  EXPECT_TRUE(DbAllowList::parse({}).empty());
  // Blank entries between commas are dropped, so a setting of spaces and commas counts as no list.
  EXPECT_TRUE(DbAllowList::parse({" , "}).empty());
  // Malformed entries throw instead of being skipped: a prefix beyond 32 or 128 bits, a slash with
  // no length, a network length on a name.
  for (const char* bad : {"10.0.0.0/33", "10.0.0.0/", "db/8", "::1/129"})
    EXPECT_THROW(DbAllowList::parse({bad}), std::invalid_argument) << bad;
}

TEST(DbFetchRules, GuardedAddressesAreLoopbackLinkLocalUnspecifiedAndMulticast) {
  for (const char* a : {"127.0.0.1", "127.8.8.8", "::1", "169.254.169.254", "fe80::1", "0.0.0.0", "::", "224.0.0.1",
                        "ff02::1", "::ffff:169.254.169.254", "::ffff:0:169.254.169.254", "::ffff:0:127.0.0.1",
                        "64:ff9b::169.254.169.254", "64:ff9b::127.0.0.1", "64:ff9b:1::a00:1", "64:ff9b:1:ffff::808:808"})
    EXPECT_TRUE(guardedAddress(ip::make_address(a))) << a;
  for (const char* a : {"10.0.0.1", "192.0.2.1", "2001:db8::1", "64:ff9b::a00:1"}) EXPECT_FALSE(guardedAddress(ip::make_address(a))) << a;
}

TEST(DbFetchRules, NamesThatCouldBeReadAsOptionsOrBreakLinesAreRefused) {
  EXPECT_TRUE(fetchableName("shop"));
  EXPECT_TRUE(fetchableName("x host=10.9.9.9"));
  EXPECT_TRUE(fetchableName(std::string(128, 'a')));
  // The limit of 128 counts characters: two Korean ones and 126 letters make 128, though they take
  // 6 + 126 = 132 bytes in UTF-8.
  EXPECT_TRUE(fetchableName("고객" + std::string(126, 'b')));
  for (const std::string bad : {std::string(), std::string("-oops"), std::string("a\nb"), std::string(129, 'a'),
                                std::string("tab\there")})
    EXPECT_FALSE(fetchableName(bad)) << bad;
  // The password ends up in files read line by line, where a line break would end the value early;
  // quotes, colons and backslashes can be escaped and so pass.
  EXPECT_FALSE(acceptablePassword("line\nbreak"));
  EXPECT_TRUE(acceptablePassword("pa:ss\\wo'rd \"x\""));
}

TEST(DbFetchRules, QuotingKeepsEveryValueOneValue) {
  // Without the quotes, the space in the database name would start a second keyword, host, and
  // send the connection elsewhere.
  EXPECT_EQ(conninfo("10.0.0.5", 5432, "x host=10.9.9.9", "o'neil"),
            "hostaddr='10.0.0.5' port='5432' dbname='x host=10.9.9.9' user='o\\'neil' connect_timeout='10'");
  EXPECT_EQ(conninfoValue("a\\b"), "'a\\\\b'");
  // pg_dump takes a schema as a pattern: inside double quotes the dot and the star lose their
  // special meaning, and a quote in the name is doubled.
  EXPECT_EQ(schemaPattern("my\"schema.*"), "\"my\"\"schema.*\"");
  // Colons separate the fields of a pgpass line, so a colon or backslash in the password gets a
  // backslash before it; the four stars match any host, port, database and user.
  EXPECT_EQ(pgpassLine("pa:ss\\w"), "*:*:*:*:pa\\:ss\\\\w\n");
  EXPECT_EQ(clientOptionFile("a\"b\\c"), "[client]\npassword=\"a\\\"b\\\\c\"\n");
}

TEST(DbFetchRules, ErrorOutputGivesItsCode) {
  // A missing role counts as a failed sign-in and a missing database as a failed read, so the two
  // kinds of absence have to be told apart by their wording.
  const struct {
    const char* err;
    const char* code;
  } cases[] = {
      {"pg_dump: error: connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed for user \"a\"",
       "DB_AUTH_FAILED"},
      {"pg_dump: error: connection to server at \"127.0.0.1\", port 1 failed: Connection refused", "DB_UNREACHABLE"},
      {"pg_dump: error: aborting because of server version mismatch\npg_dump: detail: server version: 16.1; pg_dump version: 15.18",
       "DB_VERSION_UNSUPPORTED"},
      {"mariadb-dump: Got error: 1045: \"Access denied for user 'a'@'localhost' (using password: YES)\" when trying to connect",
       "DB_AUTH_FAILED"},
      {"mariadb-dump: Got error: 2002: \"Can't connect to server on '10.0.0.1' (115)\" when trying to connect", "DB_UNREACHABLE"},
      {"pg_dump: error: connection to server failed: FATAL:  database \"nope\" does not exist", "DB_FETCH_FAILED"},
      // A server that speaks another language refuses in it (the texts of its message catalogues).
      {"pg_dump: error: connection to server at \"127.0.0.1\", port 5432 failed: 치명적오류:  사용자 \"a\"의 password 인증을 실패했습니다",
       "DB_AUTH_FAILED"},
      {"pg_dump: error: connection to server failed: 치명적오류:  \"a\" 롤(role) 없음", "DB_AUTH_FAILED"},
      {"pg_dump: error: connection to server failed: 치명적오류:  \"nope\" 데이터베이스 없음", "DB_FETCH_FAILED"},
      {"pg_dump: error: connection to server failed: FATAL:  ユーザー\"a\"のパスワード認証に失敗しました", "DB_AUTH_FAILED"},
      {"pg_dump: error: connection to server failed: FATAL:  Passwort-Authentifizierung für Benutzer »a« fehlgeschlagen",
       "DB_AUTH_FAILED"},
      {"pg_dump: error: connection to server failed: FATAL:  la autentificación password falló para el usuario «a»",
       "DB_AUTH_FAILED"},
      {"pg_dump: error: connection to server failed: FATAL:  authentification par mot de passe échouée pour l'utilisateur  « a »",
       "DB_AUTH_FAILED"},
      {"pg_dump: error: connection to server failed: FATAL:  用户 \"a\" Password 认证失败", "DB_AUTH_FAILED"},
      {"pg_dump: error: connection to server failed: FATAL:  la base de données « nope » n'existe pas", "DB_FETCH_FAILED"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureCode(c.err), c.code) << c.err;
}

TEST(DbFetchRules, TheFirstErrorLineIsShownWithoutSecrets) {
  // The blank first line is passed over, the control character and outer spaces go, and each
  // secret found becomes one ellipsis; the file name after the folder stays.
  EXPECT_EQ(scrubbedLine("\n  pg_dump: bad hunter2 in /tmp/kestrova-db-ab/pgpass\x01 \nsecond", {"hunter2", "/tmp/kestrova-db-ab"}),
            "pg_dump: bad … in …/pgpass");
  EXPECT_EQ(scrubbedLine("", {"x"}), "");
  // The first Korean character takes bytes 300 to 302. A cut that falls inside it drops the whole
  // character, so 299 bytes remain and the text stays valid UTF-8.
  const std::string longLine = std::string(299, 'a') + "가나";
  const std::string cut = scrubbedLine(longLine, {});
  EXPECT_EQ(cut, std::string(299, 'a'));
}

TEST(DbFetchRules, TheToolsVersionLineNamesTheRead) {
  EXPECT_EQ(toolVersion("pg_dump", "pg_dump (PostgreSQL) 15.18 (Debian 15.18-0+deb12u1)"), "pg_dump 15.18");
  // The release is the number after Distrib, not the one after Ver, and its -MariaDB suffix is
  // dropped.
  EXPECT_EQ(toolVersion("mariadb-dump", "mariadb-dump  Ver 10.19 Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)"),
            "mariadb-dump 10.11.19");
  EXPECT_EQ(toolVersion("pg_dump", ""), "pg_dump");
}
