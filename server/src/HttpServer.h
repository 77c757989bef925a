#pragma once
// The network side: accepts HTTP/1.1 (optionally over TLS) on one address, reads each request,
// hands it to App and writes the reply. An upgrade request for a socket path turns its connection
// into a live or notice socket (SocketSession). Each connection is one coroutine on its own strand;
// requests that hash passwords, and those that load, edit or write projects, run on pools of their
// own so they never hold a network thread.
//
// Stopping (SIGTERM, SIGINT or stop()) closes the listener and idle connections at once, lets
// requests in flight finish and send their replies, closes sockets with 1001, and gives up on
// stragglers after a grace period.
//
// Open connections are capped (Options::maxConnections, by default what the file-descriptor limit
// leaves room for), so that the process keeps descriptors for its database and its own work. A
// connection past the cap gets a plain 503 and is closed; a few of them at a time are read first,
// so that a health probe is still answered while the others are refused. When accepting fails
// anyway (no descriptors left), the listener pauses for a moment instead of spinning.
#include "App.h"
#include "Options.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace server {

class HttpServer {
public:
  HttpServer(App& app, const Options& options);
  ~HttpServer();

  // Binds and listens; returns the bound port (useful with port 0).
  unsigned short listen();
  // Serves on the options' thread count until stopped; returns once everything has wound down.
  void run();
  // Thread-safe and idempotent.
  void stop();

  struct Connection;

private:
  void accept();
  // Waits a little longer after each failed accept in a row, then accepts again.
  void pauseAccepting(const boost::system::error_code& error);
  void begin(boost::asio::ip::tcp::socket socket);
  // A connection past the cap: health answered, anything else refused.
  void refuse(boost::asio::ip::tcp::socket socket);
  // Ends run() once the last connection has finished.
  void waitForConnections();

  App& app_;
  Options options_;
  boost::asio::io_context ioc_;
  // Made with the server, before it says it is listening, so that a stop signal sent as soon as
  // it listens is caught (asio keeps signals that arrive before anyone waits for them).
  boost::asio::signal_set signals_{ioc_, SIGINT, SIGTERM};
  boost::asio::thread_pool blocking_; // password hashing
  boost::asio::thread_pool projects_; // loading, editing and writing projects
  // The acceptor and its pause run on one strand, as does closing it.
  boost::asio::strand<boost::asio::io_context::executor_type> acceptStrand_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer grace_;
  boost::asio::steady_timer poll_;
  boost::asio::steady_timer acceptPause_;
  std::chrono::milliseconds pauseFor_{0};
  std::size_t cap_;
  std::atomic<int> refusing_{0}; // connections past the cap being read
  std::unique_ptr<boost::asio::ssl::context> tls_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::set<std::shared_ptr<Connection>> connections_;
};

} // namespace server
