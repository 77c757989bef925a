#pragma once
// The real server on a loopback port with the provider double as the shared provider of the
// command line, and a client that starts assistant jobs and follows them as the app does.
#include "ChatProviderDouble.h"
#include "HttpServer.h"
#include "ProjectFixture.h"
#include "SearchText.h"

#include <boost/asio/connect.hpp>

#include <chrono>
#include <fstream>
#include <thread>

namespace ai_fixture {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

constexpr const char* providerKey = "sk-test-secret-42";

inline std::u16string utf16(const std::string& utf8) {
  std::u16string out;
  for (const char32_t cp : kestrova::browse::decodeUtf8(utf8)) {
    if (cp >= 0x10000) {
      out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

inline nlohmann::json ask(const std::string& question) {
  return {{"providerId", "default"},
          {"messages", {{{"role", "user"}, {"content", question}}}},
          {"context", {{"diagram", "d1"}, {"tables", nlohmann::json::array()}}},
          {"chat", {{"chatId", nullptr}, {"projectKey", "shop"}, {"diagramId", "d1"}}}};
}


// What a client following one job saw, merged by the client's rule (and the last poll's tail).
struct Followed {
  std::u16string reply;
  std::vector<std::u16string> reports; // the reply after each poll that was not the last
  std::vector<std::string> phases;
  nlohmann::json answer;
  Reply failure;
};

} // namespace ai_fixture

using namespace ai_fixture;

class AiFixture : public ProjectFixture {
public:
  AiFixture() {
    const auto keyFile = dir / "provider.key";
    std::ofstream(keyFile) << providerKey << "\n";
    options.aiUrl = provider.url();
    options.aiKeyFile = keyFile;
    options.aiModel = "configured-model";
    options.threads = 2;
    restart();
  }
  // The server stops before the provider it may still be reading from.
  ~AiFixture() override { halt(); }

  // A fresh App and server on the options as they are now.
  void restart() {
    halt();
    start();
    serve();
  }

  server::HttpReply deliver(const server::HttpRequest& req) override {
    asio::io_context ioc;
    asio::ip::tcp::socket socket(ioc);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    http::write(socket, req);
    beast::flat_buffer buffer;
    server::HttpReply res;
    http::read(socket, buffer, res);
    return res;
  }

  std::string startJob(const Caller& who, const std::string& question) {
    const Reply r = post(who, "/ai/chat/jobs", ask(question));
    EXPECT_TRUE(r.ok()) << r.code;
    return r.data.value("jobId", "");
  }

  Reply poll(const Caller& who, const std::string& job, std::size_t have, int waitMs) {
    return get(who, "/ai/chat/jobs/" + job + "?have=" + std::to_string(have) + "&wait=" + std::to_string(waitMs));
  }

  // Polls as the client does until the job is done or fails.
  Followed follow(const Caller& who, const std::string& job) {
    Followed f;
    for (;;) {
      const std::size_t have = f.reply.size();
      const Reply r = poll(who, job, have, 1500);
      if (!r.ok()) {
        f.failure = r;
        return f;
      }
      const std::size_t keep = std::min<std::size_t>(std::max<std::int64_t>(r.data["replyFrom"].get<std::int64_t>(), 0), have);
      f.reply = f.reply.substr(0, keep) + utf16(r.data["reply"].get<std::string>());
      // The client reads no text from the last poll, but the server sends the tail there too.
      if (r.data["status"] == "done") {
        f.answer = r.data["answer"];
        return f;
      }
      f.reports.push_back(f.reply);
      f.phases.push_back(r.data["phase"]);
    }
  }

  // The job that streamed `pieces` came whole to the follower, and its answer holds it.
  static void expectWhole(const Followed& f, const std::vector<std::string>& pieces) {
    ASSERT_TRUE(f.failure.ok()) << f.failure.code;
    std::string whole;
    for (const auto& p : pieces) whole += p;
    EXPECT_EQ(f.reply, utf16(whole));
    EXPECT_EQ(f.answer["reply"], whole);
    EXPECT_EQ(f.answer["model"], "double-1");
  }

  ChatProviderDouble provider;
};
