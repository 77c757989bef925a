/*
 * Seeds a database, serves it from a thread of its own process and times sealed requests as a
 * client sees them. The requests go through call(), which connects anew for each one, so
 * connecting, sealing and opening are part of the list times. The App, the sealed requests and the
 * seeded rows share benchClock, which stands still, while the figures come from the steady Clock.
 * Rows and session are made before the server runs, and stop() must come before join().
 */
#include "AiBench.h"

#include "App.h"
#include "BenchCaller.h"
#include "AuthRoutes.h"
#include "Database.h"
#include "HttpServer.h"
#include "../tests/ChatProviderDouble.h"
#include "../tests/SealedRequest.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/Wire.h"

#include <boost/asio/connect.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

using Caller = BenchCaller;

// Requests are sealed with the same time the App is given, so they do not age however long the
// bench runs.
std::int64_t benchClock = 1'700'000'000'000;

// One sealed request over a fresh loopback connection; answers the opened data.
nlohmann::json call(unsigned short port, const Caller& who, http::verb method, const std::string& path,
                    const std::optional<std::string>& body = std::nullopt) {
  const SealedRequest req = sealedRequest(who.token, who.key, method, path, benchClock, body);
  asio::io_context ioc;
  asio::ip::tcp::socket socket(ioc);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  http::write(socket, req.http);
  boost::beast::flat_buffer buffer;
  server::HttpReply res;
  http::read(socket, buffer, res);
  // The reply is bound to the request's nonce, the status and three headers: should one differ
  // from what the server sealed, open() yields nothing.
  const auto text = Wire::open(who.key, res.body(),
                               Wire::replyAad(req.nonce, res.result_int(), std::string(res["x-kestrova-type"]),
                                              std::string(res["x-kestrova-revision"]), std::string(res["x-kestrova-access"])));
  if (!text) throw std::runtime_error(path + ": the reply did not open");
  const auto env = Wire::readEnvelope(*text);
  if (env.kind != Wire::EnvelopeReading::Kind::data) throw std::runtime_error(path + " failed: " + *text);
  return env.data;
}

// Sorts its own copy and needs at least one value. An even count gives the upper of the two middle
// values: for 40 the index is 20, the 21st smallest.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

void printAiFigures(const std::filesystem::path& data) {
  ChatProviderDouble provider;
  server::Options options;
  options.data = data;
  options.aiUrl = provider.url();
  options.aiModel = "bench-model";
  server::App app(options, [] { return benchClock; });
  const server::Member member = app.members().create("ai@example.com", "AI", "MEMBER", "h");
  {
    // 10,000 chats, a thousand on each of ten diagrams of one project.
    auto lock = app.db().lock();
    // Declared after the lock, the transaction is destroyed first, while the lock is still held.
    server::Transaction t(app.db());
    for (int i = 0; i < 10'000; ++i) {
      auto s = app.db().prepare("INSERT INTO ai_chats (id, member_id, project_key, diagram_id, title, exchanges, created_at, "
                                "modified_at) VALUES (?, ?, 'bench', ?, ?, 3, ?, ?)");
      // The times climb by 997 a chat: i = 1 lies 997 after the start of the range and i = 9,999
      // lies 9,969,003 after it, so no two chats share a time and all lie before benchClock.
      const std::int64_t at = benchClock - 10'000'000 + std::int64_t(i) * 997 % 10'000'000;
      s.bind(1, "c" + std::to_string(i)).bind(2, member.id).bind(3, "d" + std::to_string(i % 10));
      s.bind(4, "대화 " + std::to_string(i)).bind(5, at).bind(6, at).run();
    }
    t.commit();
  }
  const Caller who = benchSession(app, member);
  server::HttpServer served(app, options);
  const unsigned short port = served.listen();
  std::thread serving([&] { served.run(); });

  std::vector<double> list;
  for (int i = 0; i < 40; ++i) {
    const auto start = Clock::now();
    const nlohmann::json page = call(port, who, http::verb::get, "/ai/chats?project=bench&diagram=d" + std::to_string(i % 10));
    list.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // A diagram holds 1,000 chats, so exactly 200 items show that the server cut the list.
    if (page.at("items").size() != 200) throw std::runtime_error("the chat list is not cut at 200");
  }
  std::printf("server.ai_chats_list_ms %.2f\n", median(list));

  // The double holds each reply until let go, then sends one piece and the end.
  using Step = ChatProviderDouble::Step;
  using Dialect = ChatProviderDouble::Dialect;
  provider.script({200, {{Step::hold}, {Step::chunk, ChatProviderDouble::piece(Dialect::ollama, "첫")}, {Step::pause, {}, 20},
                         {Step::chunk, ChatProviderDouble::end(Dialect::ollama, "bench-model")}}});
  // The extra braces make "messages" an array of one object; with one pair fewer it would be the
  // object itself.
  const nlohmann::json ask = {{"providerId", "default"}, {"messages", {{{"role", "user"}, {"content", "q"}}}}, {"chat", nullptr}};
  std::vector<double> first;
  for (int i = 0; i < 20; ++i) {
    // The last round's release() let the provider go, so it must hold again before the job is
    // posted, or the piece could leave before the clock starts.
    provider.hold();
    const std::string job = call(port, who, http::verb::post, "/ai/chat/jobs", ask.dump()).at("jobId");
    auto waiting = std::async(std::launch::async, [&] {
      const nlohmann::json r = call(port, who, http::verb::get, "/ai/chat/jobs/" + job + "?have=0&wait=20000");
      // The arrival is noted on the polling thread, so the wake-up of the thread waiting in get()
      // is not counted.
      return std::make_pair(Clock::now(), r.value("reply", std::string()));
    });
    // Long enough for the poll to be parked and the provider to be holding.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Read before release(), since the piece may arrive before that call returns.
    const auto let = Clock::now();
    provider.release();
    const auto [arrived, text] = waiting.get();
    if (text != "첫") throw std::runtime_error("the waiting poll did not get the first piece");
    first.push_back(std::chrono::duration<double, std::milli>(arrived - let).count());
    // Let the job end before the next, so the member's job limit never refuses one.
    for (int k = 0; k < 100; ++k) {
      if (call(port, who, http::verb::get, "/ai/chat/jobs/" + job + "?have=1&wait=2000").value("status", "") == "done") break;
    }
  }
  std::printf("server.ai_first_piece_ms %.2f\n", median(first));
  served.stop();
  serving.join();
}
