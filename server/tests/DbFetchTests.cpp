// POST /db/ddl end to end through the App: refused without the operator's allow-list and for
// guarded hosts before any process starts; a tool that hangs is killed with its children; the
// password reaches the tool only through its 0600 file, never its command line, environment or
// the log; and against the real PostgreSQL and MariaDB of tests/sql/start-databases.sh (skipped
// when they are not running) schemas with serial and identity columns, composite keys, foreign
// key actions, comments, Korean names, a view, a trigger and rows holding ";" come back as DDL
// the core reads with exact counts, and a wrong password is told as such.
#include "DbTool.h"
#include "ProjectFixture.h"
#include "TestStore.h"

#include "DdlRead.h"

#include <fstream>
#include <sstream>

#include <sys/stat.h>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, which running() takes to mean that the process
// no longer exists.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Alive and not a zombie waiting for its parent.
bool running(const std::string& pid) {
  const std::string stat = fileText("/proc/" + pid + "/stat");
  if (stat.empty()) return false;
  // The line looks like "42 (sleep) S 1 ...". The command name may itself hold parentheses or
  // spaces, so the search goes from the end; the state letter stands two places after the last
  // closing parenthesis.
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool gone(const std::string& pid) {
  // A killed process leaves /proc only once it has been reaped, which may come a little after the
  // reply. The wait is at most 200 x 10 ms = 2 seconds, and the state is read once more at the
  // end.
  for (int i = 0; i < 200 && running(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !running(pid);
}

std::optional<int> envPort(const char* name) {
  const char* v = std::getenv(name);
  // Unset and empty are alike: the live tests skip themselves on nullopt.
  if (!v || !*v) return std::nullopt;
  return std::atoi(v);
}

// A client tool run for the test's own set-up; its error output when it fails.
std::string runClient(std::vector<std::string> argv) {
  server::ToolRun run;
  run.argv = std::move(argv);
  // The C locale keeps the client's own messages in English, whatever the machine is set to.
  run.env = {"LC_ALL=C", "HOME=/tmp"};
  const server::ToolResult r = server::runTool(run);
  if (r.end == server::ToolResult::End::exited && r.status == 0) return {};
  // An empty string means success to the callers, so a failure that printed nothing still has to
  // return some text.
  return r.err.empty() ? "failed" : r.err;
}

// Three tables with two foreign keys, customer_id to customer and order_no to the Korean-named
// table: the counts the live test expects. Semicolons stand in defaults, comments, a row and the
// $$ body of the function, where splitting the text at each semicolon would break a statement in
// two.
const char* const pgSchema = R"sql(
CREATE TABLE customer (id serial PRIMARY KEY, name varchar(80) NOT NULL, note text DEFAULT 'a; b');
COMMENT ON TABLE customer IS 'People; who buy';
COMMENT ON COLUMN customer.name IS 'Full name';
CREATE TABLE "주문" ("번호" integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  customer_id integer NOT NULL REFERENCES customer (id) ON DELETE CASCADE ON UPDATE RESTRICT, "메모" text);
CREATE TABLE line (order_no integer NOT NULL REFERENCES "주문" ("번호") ON DELETE CASCADE, pos integer NOT NULL,
  qty integer DEFAULT 1, PRIMARY KEY (order_no, pos));
CREATE VIEW big_customer AS SELECT * FROM customer WHERE id > 10;
CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.note := 'x; y'; RETURN NEW; END $$;
CREATE TRIGGER customer_touch BEFORE INSERT ON customer FOR EACH ROW EXECUTE FUNCTION touch();
INSERT INTO customer (name, note) VALUES ('a;b', 'c; d');
)sql";

// The same three tables and two foreign keys in MariaDB's terms. The trigger body is a single
// statement, so the client can run the whole text without a changed delimiter; the semicolon
// inside its string does not end it.
const char* const mariaSchema = R"sql(
CREATE TABLE customer (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, name varchar(80) NOT NULL COMMENT 'a; b')
  ENGINE=InnoDB COMMENT='People; who buy';
CREATE TABLE `주문` (`번호` int NOT NULL AUTO_INCREMENT, customer_id int NOT NULL, PRIMARY KEY (`번호`),
  CONSTRAINT fk_customer FOREIGN KEY (customer_id) REFERENCES customer (id) ON DELETE CASCADE) ENGINE=InnoDB;
CREATE TABLE line (order_no int NOT NULL, pos int NOT NULL, PRIMARY KEY (order_no, pos),
  CONSTRAINT fk_order FOREIGN KEY (order_no) REFERENCES `주문` (`번호`) ON DELETE CASCADE) ENGINE=InnoDB;
CREATE VIEW big_customer AS SELECT * FROM customer WHERE id > 10;
CREATE TRIGGER customer_touch BEFORE INSERT ON customer FOR EACH ROW SET NEW.name = CONCAT(NEW.name, ';');
INSERT INTO customer (name) VALUES ('a;b');
)sql";

// Tests that need a tool's behaviour under control write a shell script with stub(), hand its path
// to the server's options and then ask for a read over the API; the script leaves files in the
// tools folder that show what it was given. The live tests use the installed tools instead.
class DbFetch : public ProjectFixture {
protected:
  DbFetch() : tools(dir / "tools") { fs::create_directories(tools); }

  // The server restarted with these options (the members stay signed in).
  void restart(std::vector<std::string> allow, std::optional<fs::path> pgDump = std::nullopt,
               std::int64_t timeoutMs = 60'000) {
    // The options are set before start(), which brings the server up with them. The allow-list and
    // the time limit are replaced on every call, but the pg_dump path is kept when none is given,
    // and mariadbDump is left to the caller.
    options.dbFetchAllow = std::move(allow);
    if (pgDump) options.pgDump = *pgDump;
    options.dbFetchTimeoutMs = timeoutMs;
    start();
  }
  // An executable script standing in for a dump tool.
  fs::path stub(const std::string& name, const std::string& body) {
    const fs::path path = tools / name;
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before it is run; Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  static json typed(const std::string& dbms, const std::string& host, int port, const std::string& database,
                    const std::string& user, std::optional<std::string> password = std::nullopt) {
    json body = {{"name", dbms}, {"dbms", dbms}, {"host", host}, {"port", port}, {"database", database}, {"user", user},
                 {"options", json::object()}};
    // Without a password the field is left out altogether, which is a different request from one
    // with an empty password.
    if (password) body["password"] = *password;
    return body;
  }
  Reply fetch(const json& body) { return post(owner, "/db/ddl", body); }

  fs::path tools;
};

} // namespace

TEST_F(DbFetch, RefusedWithoutTheAllowListAndForGuardedHostsBeforeAnyProcess) {
  const fs::path marker = tools / "ran";
  // The stub leaves its mark on any start, even one that merely asks for --version, so the check
  // at the end catches every way of running it.
  const fs::path tool = stub("pg_dump", "touch '" + marker.string() + "'\n");
  options.pgDump = tool;
  start();
  // No allow-list has been set yet, so even loopback on the usual port is refused.
  EXPECT_EQ(fetch(typed("POSTGRESQL", "127.0.0.1", 5432, "shop", "ann")).code, "DB_NOT_ALLOWED");
  // The top-level domain .invalid is reserved and does not resolve, which gives a listed name that
  // reliably leads nowhere.
  restart({"127.0.0.1", "listed.invalid"}, tool);
  const struct {
    json body;
    const char* code;
  } cases[] = {
      {typed("POSTGRESQL", "169.254.169.254", 5432, "shop", "ann"), "DB_NOT_ALLOWED"},
      // A name that is not listed is refused alike whether it resolves or not, so nobody learns
      // which names resolve inside; a listed one that does not resolve is told as such.
      {typed("POSTGRESQL", "localhost6.invalid", 5432, "shop", "ann"), "DB_NOT_ALLOWED"},
      {typed("POSTGRESQL", "listed.invalid", 5432, "shop", "ann"), "DB_UNREACHABLE"},
      {typed("POSTGRESQL", "/var/run/postgresql", 5432, "shop", "ann"), "DB_NOT_ALLOWED"},
      {typed("POSTGRESQL", "127.0.0.1", 5432, "shop", "-W"), "DB_NAME_INVALID"},
      {typed("POSTGRESQL", "127.0.0.1", 5432, "--help", "ann"), "DB_NAME_INVALID"},
      {typed("POSTGRESQL", "127.0.0.1", 5432, std::string(129, 'd'), "ann"), "DB_NAME_INVALID"},
      {typed("ORACLE", "127.0.0.1", 1521, "ORCLPDB1", "ann"), "NOT_SUPPORTED"},
      {typed("POSTGRESQL", "127.0.0.1", 5432, "shop", "ann", "two\nlines"), "CONNECTION_CONTROL"},
      {json{{"connectionId", "nope"}}, "NOT_FOUND"},
  };
  for (const auto& c : cases) EXPECT_EQ(fetch(c.body).code, c.code) << c.body.dump();
  // Checked once after the whole table, so it covers the request made without an allow-list as
  // well.
  EXPECT_FALSE(fs::exists(marker)) << "no tool may run for a refused read";
}

TEST_F(DbFetch, AToolThatHangsIsKilledWithWhatItStarted) {
  const fs::path out = tools / "pids";
  // The script answers --version at once, so the time limit strikes the dump itself. It then notes
  // its own pid and that of a background sleep, and waits. Killing the shell alone would leave the
  // sleep running for 300 seconds, far beyond the 2 seconds gone() allows.
  const fs::path tool = stub("pg_dump", "[ \"$1\" = --version ] && exit 0\necho $$ > '" + out.string() +
                                            "'\nsleep 300 &\necho $! >> '" + out.string() + "'\nwait\n");
  // A limit of 1000 ms leaves the script time to write both pids and still keeps the test short.
  restart({"127.0.0.1"}, tool, 1000);
  EXPECT_EQ(fetch(typed("POSTGRESQL", "127.0.0.1", 5432, "shop", "ann")).code, "DB_TIMEOUT");
  std::istringstream pids(fileText(out));
  std::string pid;
  int seen = 0;
  while (pids >> pid) {
    ++seen;
    EXPECT_TRUE(gone(pid)) << pid;
  }
  // An empty pid file would let the loop pass without checking anything; the shell and its sleep
  // make two.
  EXPECT_EQ(seen, 2);
}

TEST_F(DbFetch, ThePasswordReachesTheToolOnlyThroughItsFile) {
  // The colon and the backslash are special in a pgpass file, and the Korean letters show that
  // other bytes go through unchanged.
  const std::string secret = "hunter2-비밀:\\x";
  const fs::path seen = tools / "seen";
  // The stand-in writes down what it was given, then answers one table.
  const std::string record = "[ \"$1\" = --version ] && { echo 'pg_dump (PostgreSQL) 15.99'; exit 0; }\n"
                             "for a in \"$@\"; do echo \"ARG $a\"; done > '" + seen.string() + "'\n"
                             "env | sed 's/^/ENV /' >> '" + seen.string() + "'\n"
                             "echo \"HOME $HOME\" >> '" + seen.string() + "'\n"
                             "stat -c 'MODE %a' \"$HOME\" \"$PGPASSFILE\" >> '" + seen.string() + "'\n"
                             "sed 's/^/PASS /' \"$PGPASSFILE\" >> '" + seen.string() + "'\n"
                             "echo 'CREATE TABLE a (id integer PRIMARY KEY);'\n";
  restart({"127.0.0.1"}, stub("pg_dump", record));
  // The server runs inside the test process, so its log can be captured here. The capture ends
  // before the first ASSERT: a failing one returns from the test and would otherwise leave stderr
  // redirected.
  testing::internal::CaptureStderr();
  const Reply r = fetch(typed("POSTGRESQL", "127.0.0.1", 5432, "x host=10.9.9.9", "ann", secret));
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r.ok()) << r.code << " " << r.body;
  EXPECT_EQ(r.data["tables"], 1);
  // The number comes from the line the stub prints for --version, not from an installed pg_dump.
  EXPECT_EQ(r.data["via"], "pg_dump 15.99");
  const std::string text = fileText(seen);
  std::string home;
  std::istringstream lines(text);
  std::vector<std::string> args, env, modes, pass;
  // Each kind of line the stub wrote has its own prefix, and the offset in substr is the length of
  // that prefix with its space. The variable HOME inside the environment list reads "ENV
  // HOME=...", so it does not match the separate HOME line.
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("ARG ", 0) == 0) args.push_back(line.substr(4));
    if (line.rfind("ENV ", 0) == 0) env.push_back(line.substr(4));
    if (line.rfind("MODE ", 0) == 0) modes.push_back(line.substr(5));
    if (line.rfind("PASS ", 0) == 0) pass.push_back(line.substr(5));
    if (line.rfind("HOME ", 0) == 0) home = line.substr(5);
  }
  // The search is for the plain beginning of the password, so a copy whose colon or backslash had
  // been escaped would be found too.
  for (const auto& a : args) EXPECT_EQ(a.find("hunter2"), std::string::npos) << a;
  for (const auto& e : env) EXPECT_EQ(e.find("hunter2"), std::string::npos) << e;
  EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
  // Shows that the log was really captured; on empty text the check before it would pass for
  // nothing.
  EXPECT_NE(log.find("db fetch"), std::string::npos) << log;
  // The database name stays one value of the connection string: it names no other host.
  EXPECT_NE(std::find(args.begin(), args.end(),
                      "--dbname=hostaddr='127.0.0.1' port='5432' dbname='x host=10.9.9.9' user='ann' connect_timeout='10'"),
            args.end());
  // In the order the stub names them to stat: the folder is 700, the password file in it 600.
  EXPECT_EQ(modes, (std::vector<std::string>{"700", "600"}));
  // Traced: the colon becomes \: and the single backslash becomes two, so pg_dump reads back
  // exactly the password that was sent.
  EXPECT_EQ(pass, (std::vector<std::string>{"*:*:*:*:hunter2-비밀\\:\\\\x"}));
  // Only what the tool needs is in its environment.
  for (const auto& e : env) {
    const std::string name = e.substr(0, e.find('='));
    // PWD, SHLVL and _ can be set by the shell that runs the stub; the other names are those the
    // server may pass on. A new variable for the tool has to be added here as well.
    EXPECT_TRUE(name == "HOME" || name == "LC_ALL" || name == "LANG" || name == "PGPASSFILE" || name == "PGSYSCONFDIR" ||
                name == "PGCLIENTENCODING" || name == "PWD" || name == "SHLVL" || name == "_")
        << e;
  }
  // An empty path does not exist either, so without this the next check could pass with no folder
  // recorded.
  ASSERT_FALSE(home.empty());
  EXPECT_FALSE(fs::exists(home)) << "the tool's folder is removed after the read";
}

TEST_F(DbFetch, MariaDbGetsThePasswordFromItsOptionFileNamedFirst) {
  const fs::path seen = tools / "seen";
  // The stub strips --defaults-file= from its first argument and prints the file it names.
  // MariaDB's programs accept that option in first place alone, so any other order leaves no
  // password text in the record.
  const std::string record = "[ \"$1\" = --version ] && exit 0\n"
                             "for a in \"$@\"; do echo \"$a\"; done > '" + seen.string() + "'\n"
                             "cat \"${1#--defaults-file=}\" >> '" + seen.string() + "'\n"
                             "echo 'CREATE TABLE a (id int);'\n";
  // Set before restart(), which takes a pg_dump path but none for MariaDB and then starts the
  // server with the options as they stand.
  options.mariadbDump = stub("mariadb-dump", record);
  restart({"127.0.0.1"});
  const Reply r = fetch(typed("MYSQL", "127.0.0.1", 3306, "shop", "ann", "pw\"x"));
  ASSERT_TRUE(r.ok()) << r.code;
  const std::string text = fileText(seen);
  EXPECT_EQ(text.rfind("--defaults-file=", 0), 0u) << text;
  // The line breaks on both sides make this match one whole argument, not a part of a longer one.
  EXPECT_NE(text.find("\n--host=127.0.0.1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n--protocol=TCP\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[client]\npassword=\"pw\\\"x\"\n"), std::string::npos) << text;
  // The record also holds the option file, but its key is written without dashes, so a match here
  // could come from the command line.
  EXPECT_EQ(text.find("--password"), std::string::npos) << text;
}

TEST_F(DbFetch, ALivePostgresSchemaComesBackAsDdlTheCoreReads) {
  const auto port = envPort("KESTROVA_TEST_PG_PORT");
  if (!port) GTEST_SKIP() << "start the test databases with tests/sql/start-databases.sh";
  // Four random bytes give eight hexadecimal digits, so repeated runs against the same server do
  // not meet a database of the same name.
  const std::string db = "fetch_" + Wire::hex(Wire::randomBytes(4));
  const std::vector<std::string> psql = {"/usr/bin/psql", "-h", "127.0.0.1", "-p", std::to_string(*port), "-U", "kestrova",
                                         "-v", "ON_ERROR_STOP=1", "-q"};
  auto admin = psql;
  // The database has to exist before a client can connect to it, so it is created from the
  // postgres database in a run of its own and filled in a second one.
  admin.insert(admin.end(), {"-d", "postgres", "-c", "CREATE DATABASE " + db});
  ASSERT_EQ(runClient(admin), "");
  auto fill = psql;
  fill.insert(fill.end(), {"-d", db, "-c", pgSchema});
  ASSERT_EQ(runClient(fill), "");
  restart({"127.0.0.1"}, fs::path("/usr/bin/pg_dump"));

  const Reply r = fetch(typed("POSTGRESQL", "127.0.0.1", *port, db, "kestrova"));
  ASSERT_TRUE(r.ok()) << r.code << " " << r.body;
  EXPECT_EQ(r.data["tables"], 3);
  EXPECT_EQ(r.data["via"].get<std::string>().rfind("pg_dump 15.", 0), 0u) << r.data["via"];
  const json read = kestrova::readDdl(r.data["ddl"].get<std::string>());
  EXPECT_FALSE(read.contains("error"));
  EXPECT_EQ(read["tables"], 3);
  EXPECT_EQ(read["foreignKeys"], 2);
  // The schema holds a view, a function and a trigger besides its tables; a zero would mean that
  // nothing left out was reported.
  EXPECT_GT(read["skipped"].get<int>(), 0);

  // A database name holding "host=" stays a name: the server's own database says it has none such.
  const Reply odd = fetch(typed("POSTGRESQL", "127.0.0.1", *port, "x host=10.9.9.9", "kestrova"));
  EXPECT_EQ(odd.code, "DB_FETCH_FAILED");

  // The role that needs a password: a wrong one is told as such, the saved right one reads.
  EXPECT_EQ(fetch(typed("POSTGRESQL", "127.0.0.1", *port, db, "kestrova_pw", "wrong")).code, "DB_AUTH_FAILED");
  // Saved with its password, then read by its id alone: the second request carries no password, so
  // the server must take it from the saved connection.
  json saved = typed("POSTGRESQL", "127.0.0.1", *port, db, "kestrova_pw", "kestrova-pw-secret");
  const Reply record = post(owner, "/connections", saved);
  ASSERT_TRUE(record.ok()) << record.code;
  const Reply again = fetch({{"connectionId", record.data["connectionId"]}});
  ASSERT_TRUE(again.ok()) << again.code << " " << again.body;
  EXPECT_EQ(again.data["tables"], 3);
  // Another member does not reach it.
  EXPECT_EQ(post(other, "/db/ddl", {{"connectionId", record.data["connectionId"]}}).code, "NOT_FOUND");
}

TEST_F(DbFetch, ALiveMariaDbSchemaComesBackAsDdlTheCoreReads) {
  const auto port = envPort("KESTROVA_TEST_MARIADB_PORT");
  if (!port) GTEST_SKIP() << "start the test databases with tests/sql/start-databases.sh";
  const std::string db = "fetch_" + Wire::hex(Wire::randomBytes(4));
  // --no-defaults must come first and keeps the machine's own option files out; utf8mb4 carries
  // the Korean names through the client unharmed.
  const std::vector<std::string> client = {"/usr/bin/mariadb", "--no-defaults", "--protocol=tcp", "-h", "127.0.0.1",
                                           "-P", std::to_string(*port), "-u", "root", "--default-character-set=utf8mb4"};
  auto admin = client;
  admin.insert(admin.end(), {"-e", "CREATE DATABASE " + db + " CHARACTER SET utf8mb4"});
  ASSERT_EQ(runClient(admin), "");
  auto fill = client;
  fill.insert(fill.end(), {db, "-e", mariaSchema});
  ASSERT_EQ(runClient(fill), "");
  // No tool path is given, so the read runs with the mariadb-dump already set in the options.
  restart({"127.0.0.1"});

  const Reply r = fetch(typed("MYSQL", "127.0.0.1", *port, db, "root"));
  ASSERT_TRUE(r.ok()) << r.code << " " << r.body;
  EXPECT_EQ(r.data["tables"], 3);
  EXPECT_EQ(r.data["via"].get<std::string>().rfind("mariadb-dump 10.11", 0), 0u) << r.data["via"];
  const json read = kestrova::readDdl(r.data["ddl"].get<std::string>());
  EXPECT_FALSE(read.contains("error"));
  EXPECT_EQ(read["foreignKeys"], 2);
  EXPECT_GT(read["skipped"].get<int>(), 0);
}

TEST_F(DbFetch, OneReadAtATimePerMember) {
  const fs::path started = tools / "started";
  const fs::path tool = stub("pg_dump", "[ \"$1\" = --version ] && exit 0\ntouch '" + started.string() + "'\nsleep 300\n");
  // The 3000 ms serve two ends: the first read is still running when the second request arrives,
  // and it ends by itself afterwards with DB_TIMEOUT.
  restart({"127.0.0.1"}, tool, 3000);
  std::string first;
  std::thread slow([&] { first = fetch(typed("POSTGRESQL", "127.0.0.1", 5432, "shop", "ann")).code; });
  // The second request waits, for up to 300 x 10 ms = 3 seconds, until the tool has left its mark;
  // sent earlier, it might overtake the first.
  for (int i = 0; i < 300 && !fs::exists(started); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(started));
  EXPECT_EQ(fetch(typed("POSTGRESQL", "127.0.0.1", 5432, "shop", "ann")).code, "DB_FETCH_BUSY");
  // The thread writes to first, so it is read only after the join.
  slow.join();
  EXPECT_EQ(first, "DB_TIMEOUT");
}

TEST_F(DbFetch, OnASharedStoreTheReadIsQueuedWithItsPasswordSealed) {
  if (!server::testOnPostgres()) GTEST_SKIP() << "reads are queued only on a shared store";
  const fs::path started = tools / "started", seen = tools / "seen";
  // The stub copies its password file before it leaves the mark, then sleeps one second: that is
  // the time in which the test can look at the job while it is still queued.
  const fs::path tool = stub("pg_dump", "[ \"$1\" = --version ] && exit 0\n"
                                        "cat \"$PGPASSFILE\" > '" + seen.string() + "'\n"
                                        "touch '" + started.string() + "'\nsleep 1\n"
                                        "echo 'CREATE TABLE t (id integer PRIMARY KEY);'\n");
  restart({"127.0.0.1"}, tool);
  Reply r;
  std::thread reading([&] { r = fetch(typed("POSTGRESQL", "127.0.0.1", 5432, "shop", "ann", "s3cret-pass")); });
  for (int i = 0; i < 300 && !fs::exists(started); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(started));
  {
    // While it runs, the job in the store holds the password only sealed.
    auto lock = app->db().lock();
    // The store's lock and this statement live only in this block. They are let go before the join
    // below, since the read needs the store to finish its job.
    auto s = app->db().prepare("SELECT payload, claimed_by FROM queued_jobs WHERE kind = 'db'");
    ASSERT_TRUE(s.step());
    const json payload = json::parse(s.text(0));
    EXPECT_EQ(payload.value("host", ""), "127.0.0.1");
    EXPECT_TRUE(payload.contains("password"));
    // The whole payload text is searched, not just the password field, so a plain copy under
    // another key would show as well.
    EXPECT_EQ(s.text(0).find("s3cret"), std::string::npos);
    // The job is claimed under this server's own origin, the mark by which servers on one store
    // tell their work apart.
    EXPECT_EQ(s.text(1), app->db().origin());
  }
  reading.join();
  ASSERT_TRUE(r.ok()) << r.code << " " << r.body;
  EXPECT_EQ(r.data["tables"], 1);
  // The tool got the plain password, so what was sealed in the store had been opened again by the
  // time its file was written.
  EXPECT_NE(fileText(seen).find("s3cret-pass"), std::string::npos);
  // The answered job is gone from the store.
  auto lock = app->db().lock();
  // Counted without a filter on the kind: the queue has to be empty, not merely free of reads.
  auto left = app->db().prepare("SELECT COUNT(*) FROM queued_jobs");
  ASSERT_TRUE(left.step());
  EXPECT_EQ(left.integer(0), 0);
}
