#include "HttpServer.h"

#include "SocketGate.h"
#include "SocketSession.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

namespace server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

constexpr auto readTimeout = std::chrono::seconds(60);
constexpr auto writeTimeout = std::chrono::seconds(60);
constexpr auto graceTime = std::chrono::seconds(10);
// How long a refused request to the hashing pool waits for its answer: a flood of them slows
// itself down, holding no thread.
constexpr auto refusedPause = std::chrono::seconds(1);

HttpReply badRequest(unsigned version) {
  HttpReply res{http::status::bad_request, version};
  res.set(http::field::content_type, "application/json");
  res.body() = R"({"ok":false,"error":{"code":"BAD_REQUEST","message":"Malformed HTTP request."}})";
  res.keep_alive(false);
  res.prepare_payload();
  return res;
}

} // namespace

struct HttpServer::Connection {
  std::atomic<bool> idle{true};
  asio::any_io_executor executor; // the connection's strand
  std::function<void()> close;    // runs on that strand
};

namespace {

// Waits, on the connection's strand and holding no thread, for a parked request's news or its
// time limit, then makes its reply. The wake-up is posted to the strand, so even one that comes
// at once runs only after the wait has begun.
asio::awaitable<HttpReply> afterNews(Parked& parked) {
  const auto strand = co_await asio::this_coro::executor;
  const auto timer = std::make_shared<asio::steady_timer>(strand, parked.until);
  const auto wake = std::make_shared<Wake>([strand, weak = std::weak_ptr(timer)] {
    asio::post(strand, [weak] {
      if (const auto t = weak.lock()) t->cancel();
    });
  });
  parked.watch(wake);
  beast::error_code ec;
  co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
  co_return parked.reply();
}

// Serves requests until the connection ends; answers the upgrade request when the connection
// turns into a socket.
template <class Stream>
asio::awaitable<std::optional<HttpRequest>> serve(App& app, asio::thread_pool& hashing, asio::thread_pool& projects, std::size_t bodyLimit, Stream& stream,
                            HttpServer::Connection& conn, const std::atomic<bool>& stopping) {
  beast::flat_buffer buffer;
  beast::error_code peerError;
  const std::string source = beast::get_lowest_layer(stream).socket().remote_endpoint(peerError).address().to_string();
  for (;;) {
    beast::error_code ec;
    http::request_parser<http::string_body> parser;
    parser.header_limit(16 * 1024);
    // The declared length is judged after the header, so the refusal can be sealed.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    conn.idle = true;
    if (stopping) co_return std::nullopt;
    beast::get_lowest_layer(stream).expires_after(readTimeout);
    co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      if (ec == http::error::end_of_stream || ec == asio::error::operation_aborted || ec == beast::error::timeout ||
          ec == asio::error::eof || ec == asio::error::connection_reset) {
        co_return std::nullopt;
      }
      HttpReply res = badRequest(11);
      co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
      co_return std::nullopt;
    }
    conn.idle = false;
    HttpReply res;
    const auto declared = parser.content_length();
    if (declared && *declared > bodyLimit) {
      res = app.tooLarge(parser.get());
    } else {
      parser.body_limit(bodyLimit);
      co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
      if (ec == http::error::body_limit) {
        res = app.tooLarge(parser.get());
      } else if (ec) {
        co_return std::nullopt;
      } else {
        beast::get_lowest_layer(stream).expires_never();
        HttpRequest req = parser.release();
        if (beast::websocket::is_upgrade(req) && socketPath({req.target().data(), req.target().size()})) {
          co_return std::move(req);
        }
        const Work work = app.work(req);
        // A request that finds the hashing queue full is refused rather than left waiting.
        std::optional<HashingGate::Pass> place;
        if (work == Work::hashing) place = app.hashingGate().enter(source);
        if (work == Work::hashing && !place) {
          res = app.refuse(req, ApiError(429, "TOO_MANY"));
        } else if (work != Work::network) {
          res = co_await asio::co_spawn(
              work == Work::hashing ? hashing : projects,
              [&]() -> asio::awaitable<HttpReply> { co_return app.handle(req, nullptr, source); }, asio::use_awaitable);
        } else {
          Parked parked;
          res = app.handle(req, &parked, source);
          if (parked.reply) res = co_await afterNews(parked);
        }
        if (work == Work::hashing && res.result() == http::status::too_many_requests) {
          place.reset();
          asio::steady_timer pause(co_await asio::this_coro::executor, refusedPause);
          co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        }
      }
    }
    if (stopping) res.keep_alive(false);
    const bool keep = res.keep_alive();
    beast::get_lowest_layer(stream).expires_after(writeTimeout);
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !keep) co_return std::nullopt;
  }
}

} // namespace

HttpServer::HttpServer(App& app, const Options& options)
    : app_(app), options_(options), ioc_(options.threads), blocking_(2), projects_(std::size_t(options.threads) + 2),
      acceptor_(ioc_), grace_(ioc_), poll_(ioc_) {
  if (options_.tlsCert) {
    tls_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    tls_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                      asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    tls_->use_certificate_chain_file(options_.tlsCert->string());
    tls_->use_private_key_file(options_.tlsKey->string(), asio::ssl::context::pem);
  }
}

HttpServer::~HttpServer() {
  blocking_.join();
  projects_.join();
}

unsigned short HttpServer::listen() {
  const tcp::endpoint endpoint(asio::ip::make_address(options_.host), options_.port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  return acceptor_.local_endpoint().port();
}

void HttpServer::accept() {
  acceptor_.async_accept(asio::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (!stopping_ && acceptor_.is_open()) accept();
      return;
    }
    begin(std::move(socket));
    accept();
  });
}

void HttpServer::begin(tcp::socket socket) {
  if (stopping_) return;
  socket.set_option(tcp::no_delay(true));
  auto conn = std::make_shared<Connection>();
  {
    std::lock_guard lock(mutex_);
    connections_.insert(conn);
  }
  auto executor = socket.get_executor();
  conn->executor = executor;
  auto finished = [this, conn](std::exception_ptr) {
    std::lock_guard lock(mutex_);
    connections_.erase(conn);
  };
  if (tls_) {
    auto stream = std::make_shared<beast::ssl_stream<beast::tcp_stream>>(std::move(socket), *tls_);
    conn->close = [stream] { beast::get_lowest_layer(*stream).socket().close(); };
    asio::co_spawn(
        executor,
        [this, stream, conn]() -> asio::awaitable<void> {
          beast::error_code ec;
          beast::get_lowest_layer(*stream).expires_after(readTimeout);
          co_await stream->async_handshake(asio::ssl::stream_base::server, asio::redirect_error(asio::use_awaitable, ec));
          if (ec) co_return;
          auto upgrade = co_await serve(app_, blocking_, projects_, options_.bodyLimit, *stream, *conn, stopping_);
          if (upgrade) {
            co_await runSocket(app_, std::move(*stream), std::move(*upgrade), stopping_);
            co_return;
          }
          beast::get_lowest_layer(*stream).expires_after(std::chrono::seconds(5));
          co_await stream->async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
        },
        finished);
  } else {
    auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
    conn->close = [stream] { stream->socket().close(); };
    asio::co_spawn(
        executor,
        [this, stream, conn]() -> asio::awaitable<void> {
          auto upgrade = co_await serve(app_, blocking_, projects_, options_.bodyLimit, *stream, *conn, stopping_);
          if (upgrade) {
            co_await runSocket(app_, std::move(*stream), std::move(*upgrade), stopping_);
            co_return;
          }
          beast::error_code ec;
          stream->socket().shutdown(tcp::socket::shutdown_send, ec);
        },
        finished);
  }
}

void HttpServer::run() {
  signals_.async_wait([this](beast::error_code ec, int) {
    if (!ec) stop();
  });
  accept();
  std::vector<std::thread> threads;
  for (int i = 1; i < options_.threads; ++i) threads.emplace_back([this] { ioc_.run(); });
  ioc_.run();
  for (auto& t : threads) t.join();
}

void HttpServer::waitForConnections() {
  bool empty;
  {
    std::lock_guard lock(mutex_);
    empty = connections_.empty();
  }
  if (empty) {
    ioc_.stop();
    return;
  }
  poll_.expires_after(std::chrono::milliseconds(20));
  poll_.async_wait([this](beast::error_code ec) {
    if (!ec) waitForConnections();
  });
}

void HttpServer::stop() {
  if (stopping_.exchange(true)) return;
  // Long polls answer now rather than hold the stop up.
  app_.aiJobs().wakeAll();
  asio::post(ioc_, [this] {
    beast::error_code ec;
    acceptor_.close(ec);
    std::vector<std::shared_ptr<Connection>> idle;
    {
      std::lock_guard lock(mutex_);
      for (const auto& conn : connections_) {
        if (conn->idle) idle.push_back(conn);
      }
    }
    // A connection waiting for its next request has nothing to finish.
    for (const auto& conn : idle) asio::post(conn->executor, [conn] { conn->close(); });
    // Sockets say goodbye, so that clients know to come back later.
    app_.hub().closeAll(CloseCode::goingAway);
    // The last resort for connections that never finish.
    grace_.expires_after(graceTime);
    grace_.async_wait([this](beast::error_code ec) {
      if (!ec) ioc_.stop();
    });
    waitForConnections();
  });
}

} // namespace server
