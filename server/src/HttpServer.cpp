#include "HttpServer.h"

#include "AuthRoutes.h"
#include "Downloads.h"

#include "Log.h"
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

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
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
// Connections past the cap read at once for a health probe, and how long each may take.
constexpr int pastCapReadAtOnce = 8;
constexpr auto pastCapTime = std::chrono::seconds(2);
// The pause after a failed accept doubles from the first to the longest.
constexpr auto firstAcceptPause = std::chrono::milliseconds(10);
constexpr auto longestAcceptPause = std::chrono::milliseconds(1000);

// As many connections as the descriptor limit leaves room for after the database, the provider's
// connections, the connections past the cap and the process's own descriptors.
std::size_t connectionCap(const Options& options) {
  if (options.maxConnections > 0) return std::size_t(options.maxConnections);
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 100'000;
  const rlim_t reserve = 48 + rlim_t(options.aiJobs) + pastCapReadAtOnce;
  return limit.rlim_cur > reserve ? std::size_t(limit.rlim_cur - reserve) : 1;
}
// How long a refused request to the hashing pool waits for its answer: a flood of them slows
// itself down, holding no thread.
constexpr auto refusedPause = std::chrono::seconds(1);
// How long a request may wait for its turn at the hashing pool before it is refused.
constexpr auto longestHashingWait = std::chrono::seconds(30);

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

// A running place at the hashing pool for a request from source, after waiting its turn on the
// connection's strand, holding no thread; none when the gate refuses it, gives its place to a
// known login, or the turn does not come in time. The turn is posted to the strand, so one that
// comes at once runs only after the wait has begun.
asio::awaitable<std::unique_ptr<HashingGate::Place>> hashingTurn(HashingGate& gate, const std::string& source, bool known) {
  const auto strand = co_await asio::this_coro::executor;
  const auto timer = std::make_shared<asio::steady_timer>(strand, longestHashingWait);
  auto place = gate.enter(
      source,
      [strand, weak = std::weak_ptr(timer)] {
        asio::post(strand, [weak] {
          if (const auto t = weak.lock()) t->cancel();
        });
      },
      known);
  while (place && !place->running()) {
    // Its place went to a known login.
    if (place->shed()) {
      place.reset();
      break;
    }
    beast::error_code ec;
    co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (!ec) place.reset(); // waited too long: the place leaves the queue
  }
  co_return place;
}

// Answers GET or HEAD /download/…: the file streamed from disk, else 404. Whether the connection
// stays open.
template <class Stream>
asio::awaitable<bool> serveDownload(const std::optional<std::filesystem::path>& folder, const HttpRequest& req, Stream& stream) {
  beast::error_code ec;
  const std::string_view target{req.target().data(), req.target().size()};
  const int fd = folder ? Downloads::open(*folder, target) : -1;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    http::response<http::string_body> missing{http::status::not_found, req.version()};
    missing.set(http::field::content_type, "text/plain");
    missing.body() = "not found";
    missing.keep_alive(req.keep_alive());
    missing.prepare_payload();
    beast::get_lowest_layer(stream).expires_after(writeTimeout);
    co_await http::async_write(stream, missing, asio::redirect_error(asio::use_awaitable, ec));
    co_return !ec && missing.keep_alive();
  }
  http::response<http::file_body> res{http::status::ok, req.version()};
  beast::file file;
  file.native_handle(fd);
  res.body().reset(std::move(file), ec);
  const bool json = target.size() >= 5 && target.substr(target.size() - 5) == ".json";
  res.set(http::field::content_type, json ? "application/json" : "application/octet-stream");
  res.set(http::field::cache_control, "no-cache");
  res.keep_alive(req.keep_alive());
  res.content_length(std::uint64_t(st.st_size));
  // Long files take their time, within reason.
  beast::get_lowest_layer(stream).expires_after(std::chrono::minutes(30));
  if (req.method() == http::verb::head) {
    http::response_serializer<http::file_body> head(res);
    co_await http::async_write_header(stream, head, asio::redirect_error(asio::use_awaitable, ec));
  } else {
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
  }
  co_return !ec && res.keep_alive();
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
        if ((req.method() == http::verb::get || req.method() == http::verb::head) &&
            Downloads::isDownload({req.target().data(), req.target().size()})) {
          const bool keep = co_await serveDownload(app.options().downloads, req, stream);
          if (!keep || stopping) co_return std::nullopt;
          continue;
        }
        const Work work = app.work(req);
        // A login that must still wait after failures is refused before it queues; a request that
        // finds its source's share of the hashing queue, or the queue, full is refused rather
        // than left waiting.
        std::unique_ptr<HashingGate::Place> place;
        std::optional<ApiError> refusal;
        if (work == Work::hashing) {
          const HashingAdmission admission = admitHashing(app, req, source);
          refusal = admission.refusal;
          if (!refusal) place = co_await hashingTurn(app.hashingGate(), source, admission.known);
          if (!refusal && !place) refusal = ApiError(429, "TOO_MANY");
        }
        if (refusal) {
          res = app.refuse(req, *refusal);
        } else if (work != Work::network) {
          auto& pool = work == Work::hashing ? hashing : projects;
          res = co_await asio::co_spawn(
              pool, [&]() -> asio::awaitable<HttpReply> { co_return app.handle(req, nullptr, source); }, asio::use_awaitable);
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

// Reads one request's header on a connection past the cap, answers it as App::pastCap does and
// closes; a connection that sends nothing in time gets the refusal too.
template <class Stream>
asio::awaitable<void> answerPastCap(App& app, const std::shared_ptr<Stream>& held) {
  Stream& stream = *held;
  beast::error_code ec;
  beast::flat_buffer buffer;
  http::request_parser<http::string_body> parser;
  parser.header_limit(8 * 1024);
  // Not the stream's own time limit, which would close the connection before the refusal.
  beast::get_lowest_layer(stream).expires_never();
  asio::steady_timer limit(co_await asio::this_coro::executor, pastCapTime);
  limit.async_wait([weak = std::weak_ptr(held)](beast::error_code expired) {
    const auto stream = weak.lock();
    if (!expired && stream) beast::get_lowest_layer(*stream).socket().cancel();
  });
  co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
  limit.cancel();
  HttpReply res = app.pastCap(ec ? HttpRequest{} : parser.get());
  beast::get_lowest_layer(stream).expires_after(pastCapTime);
  co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
}

} // namespace

HttpServer::HttpServer(App& app, const Options& options)
    : app_(app), options_(options), ioc_(options.threads), blocking_(App::hashingThreads), projects_(std::size_t(options.threads) + 2),
      acceptStrand_(asio::make_strand(ioc_)), acceptor_(acceptStrand_), grace_(ioc_), poll_(ioc_),
      acceptPause_(acceptStrand_), cap_(connectionCap(options)) {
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
    if (stopping_ || !acceptor_.is_open()) return;
    if (ec) {
      pauseAccepting(ec);
      return;
    }
    pauseFor_ = {};
    bool full;
    {
      std::lock_guard lock(mutex_);
      full = connections_.size() >= cap_;
    }
    if (full) refuse(std::move(socket));
    else begin(std::move(socket));
    accept();
  });
}

void HttpServer::pauseAccepting(const boost::system::error_code& error) {
  // Mostly no descriptor is left: the waiting connection stays ready, so trying again at once
  // would only spin.
  if (pauseFor_.count() == 0) logLine("accepting failed, pausing: %s", error.message().c_str());
  pauseFor_ = std::clamp<std::chrono::milliseconds>(pauseFor_ * 2, firstAcceptPause, longestAcceptPause);
  acceptPause_.expires_after(pauseFor_);
  acceptPause_.async_wait([this](beast::error_code ec) {
    if (!ec && !stopping_) accept();
  });
}

void HttpServer::refuse(tcp::socket socket) {
  if (refusing_.fetch_add(1) >= pastCapReadAtOnce) {
    --refusing_;
    // Enough are being read already: this one is refused unread (a TLS client could not read a
    // plain reply, so it is only closed).
    if (!tls_) {
      beast::error_code ec;
      socket.non_blocking(true, ec);
      HttpReply res = app_.pastCap({});
      http::write(socket, res, ec);
      socket.shutdown(tcp::socket::shutdown_send, ec);
    }
    return;
  }
  auto executor = socket.get_executor();
  auto done = [this](std::exception_ptr) { --refusing_; };
  if (tls_) {
    auto stream = std::make_shared<beast::ssl_stream<beast::tcp_stream>>(std::move(socket), *tls_);
    asio::co_spawn(
        executor,
        [this, stream]() -> asio::awaitable<void> {
          beast::error_code ec;
          beast::get_lowest_layer(*stream).expires_after(pastCapTime);
          co_await stream->async_handshake(asio::ssl::stream_base::server, asio::redirect_error(asio::use_awaitable, ec));
          if (ec) co_return;
          co_await answerPastCap(app_, stream);
          beast::get_lowest_layer(*stream).expires_after(pastCapTime);
          co_await stream->async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
        },
        done);
  } else {
    auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
    asio::co_spawn(
        executor,
        [this, stream]() -> asio::awaitable<void> {
          co_await answerPastCap(app_, stream);
          beast::error_code ec;
          stream->socket().shutdown(tcp::socket::shutdown_send, ec);
        },
        done);
  }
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
  asio::post(acceptStrand_, [this] {
    beast::error_code ec;
    acceptor_.close(ec);
    acceptPause_.cancel();
  });
  asio::post(ioc_, [this] {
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
