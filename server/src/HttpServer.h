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
#include "App.h"
#include "Options.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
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
  void begin(boost::asio::ip::tcp::socket socket);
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
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer grace_;
  boost::asio::steady_timer poll_;
  std::unique_ptr<boost::asio::ssl::context> tls_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::set<std::shared_ptr<Connection>> connections_;
};

} // namespace server
