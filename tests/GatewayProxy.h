#pragma once
// A gateway in front of the real server on loopback, as a reverse proxy stands: it passes each
// request on and its reply back, but answers the requests a test picks with a plain 502 of its
// own, which carries no seal. A test may also look at each request before it is passed on, and
// hold it there (the proxy's thread waits) while the server behind it restarts.
#include <utility> // before asio, whose awaitable.hpp uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class GatewayProxy {
public:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;

  // fail: called with each request on the proxy's thread; true answers it with the 502. passing:
  // called on the proxy's thread with each request it passes on, before it connects to the server.
  GatewayProxy(int serverPort, std::function<bool(const Request&)> fail,
               std::function<void(const Request&)> passing = nullptr)
      : serverPort_(static_cast<unsigned short>(serverPort)), fail_(std::move(fail)), passing_(std::move(passing)),
        acceptor_(ioc_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    boost::asio::co_spawn(ioc_, accept(), boost::asio::detached);
    thread_ = std::thread([this] { ioc_.run(); });
  }
  ~GatewayProxy() {
    ioc_.stop();
    thread_.join();
  }

  int port() const { return acceptor_.local_endpoint().port(); }
  int failed() const { return failed_; }

private:
  using Socket = boost::asio::ip::tcp::socket;

  boost::asio::awaitable<void> accept() {
    for (;;) {
      Socket socket = co_await acceptor_.async_accept(boost::asio::use_awaitable);
      boost::asio::co_spawn(ioc_, pass(std::move(socket)), boost::asio::detached);
    }
  }

  boost::asio::awaitable<void> pass(Socket client) {
    namespace http = boost::beast::http;
    using boost::asio::use_awaitable;
    try {
      boost::beast::flat_buffer buffer;
      for (;;) {
        Request req;
        co_await http::async_read(client, buffer, req, use_awaitable);
        http::response<http::string_body> res;
        if (fail_(req)) {
          ++failed_;
          res = {http::status::bad_gateway, req.version()};
          res.set(http::field::content_type, "text/html");
          res.body() = "<html><body>502 Bad Gateway</body></html>";
          res.prepare_payload();
        } else {
          if (passing_) passing_(req);
          Socket server(ioc_);
          co_await server.async_connect({boost::asio::ip::make_address("127.0.0.1"), serverPort_}, use_awaitable);
          co_await http::async_write(server, req, use_awaitable);
          boost::beast::flat_buffer replyBuffer;
          co_await http::async_read(server, replyBuffer, res, use_awaitable);
        }
        res.keep_alive(req.keep_alive());
        co_await http::async_write(client, res, use_awaitable);
        if (!req.keep_alive()) co_return;
      }
    } catch (const std::exception&) {
      // Either end went away.
    }
  }

  unsigned short serverPort_;
  std::function<bool(const Request&)> fail_;
  std::function<void(const Request&)> passing_;
  boost::asio::io_context ioc_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
  std::atomic<int> failed_{0};
};
