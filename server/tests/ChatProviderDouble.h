#pragma once
// A language-model provider on loopback for the tests: it answers each POST with a script of
// steps written as chunks of a chunked reply, with pauses between them, in the line format that
// HttpChatProvider reads. It records what it was sent.
#include <utility> // before asio, whose awaitable.hpp uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class ChatProviderDouble {
public:
  struct Step {
    enum Kind { chunk, pause, hold, cut } kind;
    std::string bytes; // chunk
    int ms = 0;        // pause
  };
  struct Script {
    int status = 200;
    std::vector<Step> steps;
  };
  struct Seen {
    std::string target;
    std::string host;
    std::string authorization;
    nlohmann::json body;
  };

  static std::string line(const nlohmann::json& value) { return value.dump() + "\n"; }

  // One chunk per piece with a pause before each, then the model's name and the end.
  static Script streaming(const std::vector<std::string>& pieces, int pauseMs, const std::string& model = "double-1") {
    Script s;
    for (const std::string& piece : pieces) {
      s.steps.push_back({Step::pause, {}, pauseMs});
      s.steps.push_back({Step::chunk, line({{"text", piece}})});
    }
    s.steps.push_back({Step::chunk, line({{"model", model}}) + line({{"done", true}})});
    return s;
  }

  ChatProviderDouble() : acceptor_(ioc_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    boost::asio::co_spawn(ioc_, accept(), boost::asio::detached);
    thread_ = std::thread([this] { ioc_.run(); });
  }
  ~ChatProviderDouble() {
    ioc_.stop();
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/v1/chat"; }

  // Picks the script for each request by its body.
  void script(std::function<Script(const nlohmann::json& body)> choose) {
    std::lock_guard lock(mutex_);
    choose_ = std::move(choose);
  }
  void script(Script fixed) {
    script([fixed](const nlohmann::json&) { return fixed; });
  }

  // Makes replies stop at their hold steps again.
  void hold() {
    boost::asio::post(ioc_, [this] { released_ = false; });
  }

  // Lets every held reply, and every later one, go on.
  void release() {
    boost::asio::post(ioc_, [this] {
      released_ = true;
      for (const auto& gate : gates_) gate->cancel();
    });
  }

  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

private:
  using Socket = boost::asio::ip::tcp::socket;

  boost::asio::awaitable<void> accept() {
    for (;;) {
      Socket socket = co_await acceptor_.async_accept(boost::asio::use_awaitable);
      boost::asio::co_spawn(ioc_, answer(std::move(socket)), boost::asio::detached);
    }
  }

  boost::asio::awaitable<void> answer(Socket socket) {
    namespace http = boost::beast::http;
    using boost::asio::use_awaitable;
    try {
      boost::beast::flat_buffer buffer;
      http::request<http::string_body> req;
      co_await http::async_read(socket, buffer, req, use_awaitable);
      Script script;
      {
        std::lock_guard lock(mutex_);
        const nlohmann::json body = nlohmann::json::parse(req.body(), nullptr, false);
        seen_.push_back({std::string(req.target()), std::string(req[http::field::host]),
                         std::string(req[http::field::authorization]), body});
        script = choose_(body);
      }
      std::string head = "HTTP/1.1 " + std::to_string(script.status) +
                         " X\r\nContent-Type: application/x-ndjson\r\nTransfer-Encoding: chunked\r\n"
                         "Connection: close\r\n\r\n";
      co_await boost::asio::async_write(socket, boost::asio::buffer(head), use_awaitable);
      for (const Step& step : script.steps) {
        if (step.kind == Step::chunk) {
          char size[16];
          std::snprintf(size, sizeof size, "%zx\r\n", step.bytes.size());
          const std::string chunk = size + step.bytes + "\r\n";
          co_await boost::asio::async_write(socket, boost::asio::buffer(chunk), use_awaitable);
        } else if (step.kind == Step::pause) {
          boost::asio::steady_timer timer(ioc_, std::chrono::milliseconds(step.ms));
          co_await timer.async_wait(use_awaitable);
        } else if (step.kind == Step::hold && !released_) {
          auto gate = std::make_shared<boost::asio::steady_timer>(ioc_, std::chrono::hours(1));
          gates_.insert(gate);
          boost::system::error_code ec;
          co_await gate->async_wait(boost::asio::redirect_error(use_awaitable, ec));
          gates_.erase(gate);
        } else if (step.kind == Step::cut) {
          socket.close();
          co_return;
        }
      }
      co_await boost::asio::async_write(socket, boost::asio::buffer(std::string("0\r\n\r\n")), use_awaitable);
      boost::system::error_code ec;
      socket.shutdown(Socket::shutdown_send, ec);
    } catch (const std::exception&) {
      // The server went away mid-reply; nothing to do.
    }
  }

  boost::asio::io_context ioc_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::function<Script(const nlohmann::json&)> choose_ = [](const nlohmann::json&) { return Script{}; };
  std::vector<Seen> seen_;
  bool released_ = false;                                      // on the io thread only
  std::set<std::shared_ptr<boost::asio::steady_timer>> gates_; // on the io thread only
};
