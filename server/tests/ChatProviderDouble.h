#pragma once
// A language-model provider on loopback for the tests: it answers each POST with a script of
// steps written as chunks of a chunked reply, with pauses between them, in the stream format of
// one of the three dialects the server speaks (Messages events, OpenAI-compatible "data:" events,
// Ollama JSON lines). Other paths can be given whole answers (a token endpoint). It records what
// it was sent.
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

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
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
    nlohmann::json body; // null when the body is not JSON
    std::map<std::string, std::string> headers; // lower-case names
    std::string text;    // the body as sent
  };

  enum class Dialect { messages, openAi, ollama };

  static std::string line(const nlohmann::json& value) { return value.dump() + "\n"; }
  static std::string event(const std::string& name, const nlohmann::json& data) {
    return "event: " + name + "\ndata: " + data.dump() + "\n\n";
  }
  static std::string data(const nlohmann::json& value) { return "data: " + value.dump() + "\n\n"; }

  // The dialect's stream: the start (Messages names the model there), one piece of text, the end.
  static std::string start(Dialect d, const std::string& model) {
    // Keep-alives come first: a comment line in both event dialects, and a ping in Messages.
    if (d == Dialect::openAi) return ": keep-alive\n\n";
    if (d != Dialect::messages) return {};
    return ": keep-alive\n\n" + event("ping", {{"type", "ping"}}) + event("message_start", {{"type", "message_start"},
                                   {"message", {{"id", "msg_1"}, {"role", "assistant"}, {"model", model}, {"content", nlohmann::json::array()}}}}) +
           event("content_block_start", {{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "text"}, {"text", ""}}}});
  }
  static std::string piece(Dialect d, const std::string& text, const std::string& model = "double-1") {
    switch (d) {
    case Dialect::messages:
      return event("content_block_delta", {{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", text}}}});
    case Dialect::openAi:
      return data({{"id", "c1"}, {"model", model}, {"choices", {{{"index", 0}, {"delta", {{"content", text}}}, {"finish_reason", nullptr}}}}});
    case Dialect::ollama: break;
    }
    return line({{"model", model}, {"message", {{"role", "assistant"}, {"content", text}}}, {"done", false}});
  }
  static std::string end(Dialect d, const std::string& model) {
    switch (d) {
    case Dialect::messages:
      return event("content_block_stop", {{"type", "content_block_stop"}, {"index", 0}}) +
             event("message_delta", {{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}}}}) +
             event("message_stop", {{"type", "message_stop"}});
    case Dialect::openAi:
      return data({{"id", "c1"}, {"model", model}, {"choices", {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "stop"}}}}}) +
             "data: [DONE]\n\n";
    case Dialect::ollama: break;
    }
    return line({{"model", model}, {"message", {{"role", "assistant"}, {"content", ""}}}, {"done", true}});
  }
  // The dialect's way of giving up in the middle of a stream.
  static std::string error(Dialect d, const std::string& message) {
    switch (d) {
    case Dialect::messages:
      return event("error", {{"type", "error"}, {"error", {{"type", "overloaded_error"}, {"message", message}}}});
    case Dialect::openAi: return data({{"error", {{"message", message}, {"type", "server_error"}}}});
    case Dialect::ollama: break;
    }
    return line({{"error", message}});
  }

  // One chunk per piece with a pause before each, then the end, in the dialect's format.
  static Script streaming(const std::vector<std::string>& pieces, int pauseMs, const std::string& model = "double-1",
                          Dialect d = Dialect::ollama) {
    Script s;
    if (d != Dialect::ollama) s.steps.push_back({Step::chunk, start(d, model)});
    for (const std::string& text : pieces) {
      s.steps.push_back({Step::pause, {}, pauseMs});
      s.steps.push_back({Step::chunk, piece(d, text, model)});
    }
    s.steps.push_back({Step::chunk, end(d, model)});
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

  // The base address; an Ollama-style provider.
  std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }

  // A path answered whole with what `answer` makes of the request's body: a status and a JSON body.
  void route(const std::string& path, std::function<std::pair<int, std::string>(const Seen&)> answer) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(answer);
  }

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
      std::function<std::pair<int, std::string>(const Seen&)> whole;
      Seen seen;
      {
        std::lock_guard lock(mutex_);
        nlohmann::json body = nlohmann::json::parse(req.body(), nullptr, false);
        if (body.is_discarded()) body = nullptr;
        seen = {std::string(req.target()), std::string(req[http::field::host]),
                std::string(req[http::field::authorization]), body, {}, req.body()};
        for (const auto& field : req) {
          std::string name(field.name_string());
          for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
          seen.headers[name] = std::string(field.value());
        }
        seen_.push_back(seen);
        const auto route = routes_.find(seen.target);
        if (route != routes_.end()) whole = route->second;
        else script = choose_(body);
      }
      if (whole) {
        const auto [status, text] = whole(seen);
        http::response<http::string_body> res{static_cast<http::status>(status), 11};
        res.set(http::field::content_type, "application/json");
        res.body() = text;
        res.prepare_payload();
        co_await http::async_write(socket, res, use_awaitable);
        co_return;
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
  std::map<std::string, std::function<std::pair<int, std::string>(const Seen&)>> routes_;
  bool released_ = false;                                      // on the io thread only
  std::set<std::shared_ptr<boost::asio::steady_timer>> gates_; // on the io thread only
};
