/*
 * Measures server processes that share one PostgreSQL database. run() builds a Farm, whose port(i)
 * deals clients and sockets out to the processes in turn, and passes it to the measuring
 * functions. Client threads add to atomic counters and record failures in a flag that is checked
 * after joining, so a failed run gives no figure. Rates are divided by the time that really
 * passed, because requests under way at the deadline are still finished and counted.
 */
#include "FarmBench.h"

#include "BenchServer.h"

#include "Database.h"

#include "KestrovaWire/Random.h"

#include "NativeSql.h"
#include "ModelBuilder.h"
#include "ProjectFile.h"
#include "SampleProject.h"
#include "Session.h"

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace benchfarm {
namespace {

using namespace benchserver;

// The load is the same for all farm sizes: with one process it takes all 16 clients, with four
// each takes 4.
constexpr int clients = 16;

// A database of its own in the throwaway PostgreSQL.
std::string freshDatabase() {
  const char* port = std::getenv("KESTROVA_TEST_PG_PORT");
  if (!port || !*port) die("--store pg needs the test databases: KESTROVA_TEST_PG_PORT is not set");
  const std::string base = std::string("postgresql://kestrova@127.0.0.1:") + port;
  // Six random bytes give 12 hex digits, so farms do not meet each other's databases.
  const std::string name = "bench_" + Wire::hex(Wire::randomBytes(6));
  // The new database cannot be connected to yet, so the command goes through the "postgres" one.
  server::Database(base + "/postgres").exec("CREATE DATABASE " + name);
  return base + "/" + name;
}

// Server processes on one fresh database and one data folder (the same keys), the first member
// signed up through the first of them.
struct Farm {
  // Named after this process and the number of servers, so two farms of the same size must not be
  // alive at once.
  fs::path data;
  std::vector<Server> servers;
  SessionKeys keys;

  Farm(const std::string& binary, int processes)
      : data(fs::temp_directory_path() / ("kestrova-farm-" + std::to_string(getpid()) + "-" + std::to_string(processes))) {
    fs::remove_all(data);
    const std::string store = freshDatabase();
    // startServer() returns once the process listens, so they start one after another, and all of
    // them are up before the sign-up.
    for (int i = 0; i < processes; ++i) servers.push_back(startServer(binary, data, {"--store", store}));
    // One session serves the whole farm, since the processes share the database and the data
    // folder.
    keys = signUp(servers.front().port, data);
  }
  // All are signalled before the first wait, so they shut down side by side; the folder goes once
  // no server is left to use it.
  ~Farm() {
    for (const Server& s : servers) kill(s.pid, SIGTERM);
    for (const Server& s : servers) waitpid(s.pid, nullptr, 0);
    fs::remove_all(data);
  }
  int port(std::size_t i) const { return servers[i % servers.size()].port; }
};

// Makes a new project from the sample and returns its id. The name goes into the URL as it is, so
// it must need no escaping.
std::string uploadSample(Connection& c, const SessionKeys& keys, const std::string& name) {
  const std::vector<uint8_t> bytes = kestrova::projectBytes(kestrova::sampleProject());
  return dataOf(sealedCall(c, keys, http::verb::post, "/projects?fileName=" + name + ".vpp",
                           std::string(bytes.begin(), bytes.end()), "application/octet-stream"),
                "upload")
      .at("projectId");
}

// Sealed GET /auth/me from 16 keep-alive clients spread over the processes, for five seconds.
double sealedRps(const Farm& farm) {
  std::atomic<long long> done{0};
  std::atomic<bool> failed{false};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      try {
        Connection c(farm.port(std::size_t(i)));
        while (std::chrono::steady_clock::now() < end) {
          // Thrown to the catch below, because an exception that leaves a thread's function would
          // end the whole process.
          if (sealedCall(c, farm.keys, http::verb::get, "/auth/me").status != 200) throw std::runtime_error("refused");
          ++done;
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrova-server-bench: farm client %d: %s\n", i, e.what());
        failed = true;
      }
    });
  }
  for (auto& t : threads) t.join();
  if (failed) die("sealed requests to the farm failed");
  // With 50,000 requests in 5.02 seconds this gives about 9,960 a second, not 10,000.
  return double(done) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 16 clients, each editing a project of its own through one of the processes, for five seconds.
double opsPerSecond(const Farm& farm) {
  std::atomic<long long> done{0};
  std::atomic<bool> failed{false};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  // Plain variables shared with the threads: they are written before go is set and read after go
  // is seen, which keeps the accesses in order.
  std::chrono::steady_clock::time_point start, end;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      try {
        Connection c(farm.port(std::size_t(i)));
        const std::string id = uploadSample(c, farm.keys, "farm" + std::to_string(i));
        // The project is fetched back, so the local session starts from the file the server gives
        // out.
        const Sealed file = sealedCall(c, farm.keys, http::verb::get, "/projects/" + id + "/vpp");
        BenchProject opened({file.body.begin(), file.body.end()}, "farm.vpp");
        kestrova::Session& session = opened.session;
        const std::string& diagram = opened.diagram;
        const std::vector<std::string>& boxes = opened.boxes;
        ++ready;
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (long long n = 0; std::chrono::steady_clock::now() < end; ++n) {
          const std::string body =
              session.opBody("move", {diagram, {boxes[std::size_t(n) % boxes.size()]}, {1, 0}}, "farm" + std::to_string(i));
          // The answer goes into the session before the next edit is built, so a client has one
          // edit under way at a time.
          session.applyAnswer(dataOf(sealedCall(c, farm.keys, http::verb::post, "/projects/" + id + "/ops", body), "edit"));
          ++done;
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrova-server-bench: farm editor %d: %s\n", i, e.what());
        failed = true;
        // A client that fails while preparing must count as ready too, or the wait below would not
        // end.
        ++ready;
      }
    });
  }
  while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  start = std::chrono::steady_clock::now();
  end = start + std::chrono::seconds(5);
  go = true;
  for (auto& t : threads) t.join();
  if (failed) die("edits on the farm failed");
  return double(done) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 40 live sockets on one project, half on each of two processes; each edit goes to one process
// after the last one reached every socket. The delays from the sending of each edit to the
// arrival of its change at the sockets on the other process, in milliseconds.
std::vector<double> fanout(const Farm& farm) {
  constexpr int readers = 40;
  constexpr int edits = 200;
  std::vector<std::unique_ptr<Connection>> editors;
  for (std::size_t i = 0; i < farm.servers.size(); ++i) editors.push_back(std::make_unique<Connection>(farm.port(i)));
  const std::string id = uploadSample(*editors.front(), farm.keys, "fanout");
  const std::vector<uint8_t> bytes = kestrova::projectBytes(kestrova::sampleProject());
  // The edits name the diagram and boxes by the ids in this local copy, so these must be the ids
  // of the uploaded project.
  BenchProject opened({bytes.begin(), bytes.end()}, "fanout.vpp");
  kestrova::Session& session = opened.session;
  const std::string& diagram = opened.diagram;
  const std::vector<std::string>& boxes = opened.boxes;

  std::vector<std::unique_ptr<LiveReader>> sockets;
  // All sockets are connected before the first edit. Even ones sit on the first process and odd
  // ones on the second.
  for (int i = 0; i < readers; ++i) sockets.push_back(std::make_unique<LiveReader>(farm.port(std::size_t(i)), farm.keys, id));
  Arrivals arrived;
  // Counts on the upload being revision 1 and each edit adding one: 200 edits end at 201, where
  // the readers stop.
  for (auto& s : sockets) s->start(farm.keys, 1 + edits, arrived);

  // From revision to the process edited and the time of sending. A change can reach a socket
  // before the edit's own answer is back, so the two are matched after all edits are done.
  std::map<std::int64_t, std::pair<std::size_t, std::chrono::steady_clock::time_point>> sent;
  for (int i = 0; i < edits; ++i) {
    const std::size_t to = std::size_t(i) % editors.size();
    const std::string body = session.opBody("move", {diagram, {boxes[std::size_t(i) % boxes.size()]}, {1, 0}}, "bench");
    const auto sentAt = std::chrono::steady_clock::now();
    const nlohmann::json answer = dataOf(sealedCall(*editors[to], farm.keys, http::verb::post, "/projects/" + id + "/ops", body), "edit");
    sent[answer.at("revision").get<std::int64_t>()] = {to, sentAt};
    // The total is cumulative: after the third edit it must reach 3 * 40 = 120.
    if (!arrived.reach((long long)(i + 1) * readers, std::chrono::steady_clock::now() + std::chrono::seconds(30))) {
      die("a change did not reach every live socket of the farm");
    }
  }
  std::vector<double> delays;
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    // Joining first makes the arrivals, which have no lock, readable here.
    sockets[i]->thread.join();
    for (const auto& [revision, at] : sockets[i]->arrivals) {
      const auto it = sent.find(revision);
      if (it == sent.end()) die("a change arrived on the farm that was never answered");
      // Socket i sits on process i % 2, as port(i) placed it. Socket 3 thus skips edit 5, sent to
      // process 1, and counts edit 4, sent to process 0; in all, 200 edits at 20 sockets give
      // 4,000 delays.
      if (it->second.first == i % farm.servers.size()) continue; // same process: not across
      delays.push_back(std::chrono::duration<double, std::milli>(at - it->second.second).count());
    }
  }
  return delays;
}

} // namespace

int run(const std::string& serverBinary) {
  {
    // The block ends this farm before the loop starts: the loop's farm of two uses the same folder
    // and empties it first.
    Farm farm(serverBinary, 2);
    std::printf("server.pg_sealed_rps %.0f\n", sealedRps(farm));
    const std::vector<double> delays = fanout(farm);
    std::printf("server.pg_fanout_ms_p50 %.2f\n", percentile(delays, 0.50));
    std::printf("server.pg_fanout_ms_p99 %.2f\n", percentile(delays, 0.99));
  }
  for (int processes : {1, 2, 4}) {
    Farm farm(serverBinary, processes);
    std::printf("server.pg_ops_per_s_%d %.0f\n", processes, opsPerSecond(farm));
    // Shows a figure as soon as its farm is measured, even when the output is a pipe or a file.
    std::fflush(stdout);
  }
  return 0;
}

} // namespace benchfarm
