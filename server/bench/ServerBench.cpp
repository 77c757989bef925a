// kestrova-server-bench: starts a real kestrova-server on a free loopback port with a temporary
// data folder, signs up its first member, then drives sealed GET /api/v1/auth/me from 16
// keep-alive clients for 10 seconds, checking every reply's seal. Then one client uploads a
// project of 1,000 tables and sends edits one after another, each body built and each answer
// applied by the native core; and, inside this process, a project of 1,000 tables with 5,000
// revisions after its last snapshot is loaded the way the server loads it. Prints one
// "name value" line per figure: server.sealed_rps, server.p99_ms, server.rss_mb,
// server.ops_per_s, server.open_ms. Then 50 live sockets follow one project while one client
// edits it: server.live_fanout_ms p50 and p99 is the time from the moment an edit was sent to
// the arrival of its change at each socket. Then server.login_under_flood_ms: the slowest of five
// good logins while 64 clients from another loopback address post wrong passwords; and
// server.login_under_spread_flood_ms: the slowest of five good logins, each from an address the
// member signed in from before, while 1,024 clients flood from loopback addresses of their own;
// server.login_behind_guesser_ms: the slowest of three good logins with the device of the one
// before, while a guesser behind the member's own address tries passwords on the account.
// With the test databases of tests/sql/start-databases.sh: server.db_fetch_ms (dbFetchMs below).
// Last, inside this
// process: server.history_page_ms and server.history_page_diagram_ms, a page of 100 from a
// project of 100,000 revisions, without and with the diagram filter; server.restore_ms, a
// project of 1,000 tables taken back 500 revisions; then the sharing figures of ShareBench.h and
// the assistant's of AiBench.h.
#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/Frame.h"
#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/SealHeader.h"
#include "KestrovaWire/Wire.h"

#include "App.h"
#include "AiBench.h"
#include "BenchServer.h"
#include "FarmBench.h"
#include "LoginBench.h"
#include "LoopbackClient.h"
#include "DbTool.h"
#include "ShareBench.h"

#include "ModelBuilder.h"
#include "NativeSql.h"
#include "SampleProject.h"
#include "Session.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
namespace fs = std::filesystem;

namespace {

using benchloop::Connection;
using benchloop::die;
using benchloop::postOpen;
using namespace benchserver;

constexpr int clients = 16;
constexpr auto duration = std::chrono::seconds(10);


// Sequential edits of one client on the 1,000-table project for a few seconds.
double opsPerSecond(int port, const SessionKeys& keys) {
  Connection c(port);
  const std::vector<uint8_t> bytes = kestrova::projectBytes(kestrova::generatedProject(1000));
  const std::string id = dataOf(sealedCall(c, keys, http::verb::post, "/projects?fileName=bench.vpp",
                                           std::string(bytes.begin(), bytes.end()), "application/octet-stream"),
                                "upload")
                             .at("projectId");
  const Sealed file = sealedCall(c, keys, http::verb::get, "/projects/" + id + "/vpp");
  if (file.status != 200) die("download failed");
  BenchProject opened({file.body.begin(), file.body.end()}, "bench.vpp");
  kestrova::Session& session = opened.session;
  const std::string& diagram = opened.diagram;
  const std::vector<std::string>& boxes = opened.boxes;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(5);
  long long done = 0;
  while (std::chrono::steady_clock::now() < end) {
    const std::string body = session.opBody("move", {diagram, {boxes[std::size_t(done) % boxes.size()]}, {1, 0}}, "bench");
    session.applyAnswer(dataOf(sealedCall(c, keys, http::verb::post, "/projects/" + id + "/ops", body), "edit"));
    ++done;
  }
  return double(done) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The server's load of a project of 1,000 tables with 5,000 revisions after its last snapshot,
// best of three fresh starts.
double openMs(const fs::path& data) {
  server::Options options;
  options.data = data;
  options.snapshotEvery = 1'000'000;
  options.snapshotIdleMs = 86'400'000;
  std::string id;
  {
    server::App app(options);
    const server::Member member = app.members().create("open@example.com", "open", "MEMBER", "h");
    const kestrova::Model model = kestrova::generatedProject(1000);
    server::NewProject project;
    project.ownerId = member.id;
    project.name = "open";
    project.snapshot = server::projectFileBytes(model);
    id = app.projects().create(project);
    kestrova::Session session;
    kestrova::NativeSqlDb db(std::vector<uint8_t>(project.snapshot.begin(), project.snapshot.end()));
    session.open(db, "open.vpp");
    const std::string diagram = kestrova::erDiagram(model);
    const std::vector<std::string> boxes = shapesOf(model, diagram);
    // Moves do not depend on what came before, so the bodies need no answers applied here.
    for (int i = 0; i < 5000; ++i) {
      const std::string body = session.opBody("move", {diagram, {boxes[std::size_t(i) % boxes.size()]}, {1, 0}}, "open");
      app.workspace().edit(id, member.id, body, false);
    }
    if (app.projects().latestSnapshot(id) != 1) die("a snapshot was written during the open bench");
  }
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    server::App app(options);
    const auto start = std::chrono::steady_clock::now();
    if (app.workspace().load(id) != 5001) die("the loaded project is not at revision 5001");
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// A project of the model owned by a new member, as the server stores an upload.
std::string storedProject(server::App& app, const std::string& who, const kestrova::Model& model, std::string* file = nullptr) {
  const server::Member member = app.members().create(who + "@example.com", who, "MEMBER", "h");
  server::NewProject project;
  project.ownerId = member.id;
  project.name = who;
  project.snapshot = server::projectFileBytes(model);
  if (file) *file = project.snapshot;
  return app.projects().create(project);
}

// A page of 100 from a project of 100,000 revisions, as the history route reads it: newest
// first, and filtered by a diagram that every tenth revision touched. Best of five each.
std::pair<double, double> historyPageMs(const fs::path& data) {
  server::Options options;
  options.data = data;
  server::App app(options);
  const std::string id = storedProject(app, "history", kestrova::sampleProject());
  const std::string memberId = app.projects().find(id)->ownerId;
  const std::string change = nlohmann::json{{"rows", nlohmann::json::array()}, {"label", "이동"}}.dump();
  for (std::int64_t r = 2; r <= 100'001; ++r) {
    server::RevisionRecord record;
    record.projectId = id;
    record.revision = r;
    record.memberId = memberId;
    record.at = r * 1000;
    record.label = "이동";
    record.rowCount = 1;
    record.diagrams = {r % 10 == 0 ? "d1" : "d2"};
    record.change = change;
    record.bodyHash = "h";
    if (app.revisions().commit(record) != server::RevisionLog::Commit::done) die("a history revision was not stored");
  }
  const auto page = [&](const std::optional<std::string>& diagram) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
      const auto start = std::chrono::steady_clock::now();
      const nlohmann::json items = app.revisions().page(id, std::nullopt, 100, diagram);
      const nlohmann::json reply = {{"items", items["items"]},
                                    {"floor", app.projects().floor(id)},
                                    {"versions", app.revisions().versions(id)}};
      if (reply["items"].size() != 100) die("a history page is not 100 long");
      best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  };
  return {page(std::nullopt), page(std::string("d1"))};
}

// A project of 1,000 tables taken back 500 revisions: the rows, the check, the commit and the
// answer, best of three (back to r1, forward again to r501, back to r1).
double restoreMs(const fs::path& data) {
  server::Options options;
  options.data = data;
  options.snapshotEvery = 1'000'000;
  options.snapshotIdleMs = 86'400'000;
  server::App app(options);
  const kestrova::Model model = kestrova::generatedProject(1000);
  std::string file;
  const std::string id = storedProject(app, "restore", model, &file);
  const std::string memberId = app.projects().find(id)->ownerId;
  kestrova::Session session;
  kestrova::NativeSqlDb db(std::vector<uint8_t>(file.begin(), file.end()));
  session.open(db, "restore.vpp");
  const std::string diagram = kestrova::erDiagram(model);
  const std::vector<std::string> boxes = shapesOf(model, diagram);
  for (int i = 0; i < 500; ++i) {
    const std::string body = session.opBody("move", {diagram, {boxes[std::size_t(i) % boxes.size()]}, {1, 0}}, "restore");
    app.workspace().edit(id, memberId, body, false);
  }
  double best = 1e9;
  for (const int to : {1, 501, 1}) {
    const std::string body = session.opBody("restoreRevision", {to}, "restore");
    const auto start = std::chrono::steady_clock::now();
    const nlohmann::json answer = app.workspace().edit(id, memberId, body, false);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!answer.contains("revision") || answer["change"]["rows"].size() < 400) die("the restore changed too little");
  }
  return best;
}


// 50 live sockets on one project; one client edits it, each edit after the last one reached
// every socket. Answers the delays from each edit's sending to each arrival of its change, in
// milliseconds. (The server publishes a change before it answers the editor, so timing from the
// answer would miss most of the fan-out.)
std::vector<double> liveFanout(int port, const SessionKeys& keys) {
  constexpr int readers = 50;
  constexpr int edits = 200;
  Connection c(port);
  const std::vector<uint8_t> bytes = kestrova::projectBytes(kestrova::sampleProject());
  const std::string id = dataOf(sealedCall(c, keys, http::verb::post, "/projects?fileName=live.vpp",
                                           std::string(bytes.begin(), bytes.end()), "application/octet-stream"),
                                "upload")
                             .at("projectId");
  BenchProject opened({bytes.begin(), bytes.end()}, "live.vpp");
  kestrova::Session& session = opened.session;
  const std::string& diagram = opened.diagram;
  const std::vector<std::string>& boxes = opened.boxes;

  std::vector<std::unique_ptr<LiveReader>> sockets;
  for (int i = 0; i < readers; ++i) sockets.push_back(std::make_unique<LiveReader>(port, keys, id));
  Arrivals arrived;
  for (auto& s : sockets) s->start(keys, 1 + edits, arrived);

  std::map<std::int64_t, std::chrono::steady_clock::time_point> sent;
  for (int i = 0; i < edits; ++i) {
    // Moves do not depend on what came before, so the bodies need no answers applied here.
    const std::string body = session.opBody("move", {diagram, {boxes[std::size_t(i) % boxes.size()]}, {1, 0}}, "bench");
    const auto sentAt = std::chrono::steady_clock::now();
    const nlohmann::json answer = dataOf(sealedCall(c, keys, http::verb::post, "/projects/" + id + "/ops", body), "edit");
    sent[answer.at("revision").get<std::int64_t>()] = sentAt;
    if (!arrived.reach((long long)(i + 1) * readers, std::chrono::steady_clock::now() + std::chrono::seconds(30))) {
      die("a change did not reach every live socket");
    }
  }
  std::vector<double> delays;
  for (auto& s : sockets) {
    s->thread.join();
    for (const auto& [revision, at] : s->arrivals) {
      const auto it = sent.find(revision);
      if (it == sent.end()) die("a change arrived that was never answered");
      delays.push_back(std::chrono::duration<double, std::milli>(at - it->second).count());
    }
  }
  if (delays.size() != std::size_t(readers) * edits) die("live changes went missing");
  return delays;
}

// server.db_fetch_ms: the median of three reads of a 1,000-table PostgreSQL schema through
// POST /db/ddl on loopback (pg_dump and the core's count of its tables). None without the test
// databases of tests/sql/start-databases.sh.
std::optional<double> dbFetchMs(int port, const SessionKeys& keys) {
  const char* pg = std::getenv("KESTROVA_TEST_PG_PORT");
  if (!pg || !*pg) return std::nullopt;
  const std::string db = "bench_fetch_" + std::to_string(getpid());
  // In batches: one psql -c is one transaction, and a thousand tables at once pass its lock table.
  std::vector<std::string> batches(10);
  for (int i = 0; i < 1000; ++i) {
    const std::string t = "t" + std::to_string(i);
    batches[std::size_t(i / 100)] += "CREATE TABLE " + t +
                                     " (id serial PRIMARY KEY, name varchar(80) NOT NULL, note text, made timestamptz" +
                                     (i ? ", parent_id integer REFERENCES t" + std::to_string(i - 1) + " (id)" : std::string()) +
                                     ");\n";
  }
  const auto psql = [&](const std::string& database, const std::string& sql) {
    server::ToolRun run;
    run.argv = {"/usr/bin/psql", "-h", "127.0.0.1", "-p", pg, "-U", "kestrova", "-q", "-v", "ON_ERROR_STOP=1", "-d", database,
                "-c", sql};
    run.env = {"LC_ALL=C", "HOME=/tmp"};
    const auto r = server::runTool(run);
    return r.end == server::ToolResult::End::exited && r.status == 0;
  };
  if (!psql("postgres", "CREATE DATABASE " + db)) die("the bench database was not made");
  for (const std::string& batch : batches)
    if (!psql(db, batch)) die("the bench schema was not made");
  std::vector<double> times;
  Connection c(port);
  const nlohmann::json body = {{"name", "postgresql"}, {"dbms", "POSTGRESQL"}, {"host", "127.0.0.1"}, {"port", std::atoi(pg)},
                               {"database", db}, {"user", "kestrova"}, {"options", nlohmann::json::object()}};
  for (int i = 0; i < 3; ++i) {
    const double begin = nowMs();
    const nlohmann::json read = dataOf(sealedCall(c, keys, http::verb::post, "/db/ddl", body.dump()), "db fetch");
    times.push_back(nowMs() - begin);
    if (read.value("tables", 0) != 1000) die("the fetch read " + read.value("tables", nlohmann::json()).dump() + " tables");
  }
  psql("postgres", "DROP DATABASE " + db);
  return percentile(times, 0.5);
}

double rssMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  std::string binary;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--server") binary = argv[i + 1];
  }
  if (binary.empty()) die("usage: kestrova-server-bench --server PATH/kestrova-server [--store pg]");
  // Several processes on the throwaway PostgreSQL: only the farm's figures.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--store" && std::string(argv[i + 1]) == "pg") return benchfarm::run(binary);
  }
  const fs::path data = fs::temp_directory_path() / ("kestrova-bench-" + std::to_string(getpid()));
  fs::remove_all(data);
  const Server server = startServer(binary, data);
  const SessionKeys keys = signUp(server.port, data);
  benchlogin::signInFromMemberAddresses(server.port);

  std::atomic<bool> failed{false};
  std::vector<std::vector<double>> latencies(clients);
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + duration;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      try {
        Connection c(server.port);
        auto& mine = latencies[std::size_t(i)];
        mine.reserve(200000);
        while (std::chrono::steady_clock::now() < end) {
          const auto begin = std::chrono::steady_clock::now();
          Wire::SealFields f;
          f.t = Wire::timeValue(nowMs(), keys.offset);
          f.n = Wire::makeNonce();
          const std::string target = "/api/v1/auth/me";
          f.m = Wire::base64(Wire::seal(keys.key, {}, Wire::requestAad("GET", target, f.t, f.n, "")));
          http::request<http::string_body> req{http::verb::get, target, 11};
          req.set(http::field::authorization, "Bearer " + keys.token);
          req.set(Wire::sealHeader.data(), Wire::formatSeal(f));
          const auto res = c.send(req);
          const std::string type(res[Wire::typeHeader.data()]);
          const auto opened = Wire::open(keys.key, res.body(), Wire::replyAad(f.n, res.result_int(), type, "", ""));
          if (res.result_int() != 200 || !opened) throw std::runtime_error("a reply did not open");
          mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrova-server-bench: client %d: %s\n", i, e.what());
        failed = true;
      }
    });
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rss = rssMb(server.pid);
  const double ops = failed ? 0 : opsPerSecond(server.port, keys);
  const std::vector<double> fanout = failed ? std::vector<double>{0} : liveFanout(server.port, keys);
  const double loginFlood = failed ? 0 : benchlogin::loginUnderFloodMs(server.port);
  const double spreadFlood = failed ? 0 : benchlogin::loginUnderSpreadFloodMs(server.port);
  const double behindGuesser = failed ? 0 : benchlogin::loginBehindGuesserMs(server.port);
  const std::optional<double> dbFetch = failed ? std::nullopt : dbFetchMs(server.port, keys);
  kill(server.pid, SIGTERM);
  int status = 0;
  waitpid(server.pid, &status, 0);
  fs::remove_all(data);
  if (failed) return 1;

  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  if (all.empty()) die("no request completed");
  const double p99 = percentile(all, 0.99);
  std::printf("server.sealed_rps %.0f\n", double(all.size()) / seconds);
  std::printf("server.p99_ms %.2f\n", p99);
  std::printf("server.rss_mb %.1f\n", rss);
  std::printf("server.ops_per_s %.0f\n", ops);
  std::printf("server.live_fanout_ms_p50 %.2f\n", percentile(fanout, 0.50));
  std::printf("server.live_fanout_ms_p99 %.2f\n", percentile(fanout, 0.99));
  std::printf("server.login_under_flood_ms %.0f\n", loginFlood);
  std::printf("server.login_under_spread_flood_ms %.0f\n", spreadFlood);
  std::printf("server.login_behind_guesser_ms %.0f\n", behindGuesser);
  if (dbFetch) std::printf("server.db_fetch_ms %.0f\n", *dbFetch);
  const fs::path openData = fs::temp_directory_path() / ("kestrova-bench-open-" + std::to_string(getpid()));
  fs::remove_all(openData);
  std::printf("server.open_ms %.1f\n", openMs(openData));
  fs::remove_all(openData);
  const auto [page, pageOfDiagram] = historyPageMs(openData);
  fs::remove_all(openData);
  std::printf("server.history_page_ms %.2f\n", page);
  std::printf("server.history_page_diagram_ms %.2f\n", pageOfDiagram);
  std::printf("server.restore_ms %.1f\n", restoreMs(openData));
  fs::remove_all(openData);
  const fs::path shareData = fs::temp_directory_path() / ("kestrova-bench-share-" + std::to_string(getpid()));
  fs::remove_all(shareData);
  printShareFigures(shareData);
  fs::remove_all(shareData);
  const fs::path aiData = fs::temp_directory_path() / ("kestrova-bench-ai-" + std::to_string(getpid()));
  fs::remove_all(aiData);
  printAiFigures(aiData);
  fs::remove_all(aiData);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
