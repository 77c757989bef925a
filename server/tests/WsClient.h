#pragma once
// A small WebSocket client for the live and notice sockets, as the application speaks them:
// the session cookie on the upgrade, every frame sealed with the session's key at its position.
// It reads on a thread of its own and hands over each frame in order.
#include "KestrovaWire/Frame.h"
#include "KestrovaWire/Wire.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

struct WsOptions {
  std::string cookie;                 // the whole Cookie header; none when empty
  int receiveBuffer = 0;              // SO_RCVBUF of the client's socket, when set
  bool paused = false;                // reads nothing until resume()
  boost::asio::ssl::context* tls = nullptr; // for the TLS stream
};

template <class Next>
class BasicWsClient {
public:
  static constexpr auto wait = std::chrono::seconds(15);

  BasicWsClient(unsigned short port, const std::string& target, std::string key, std::string channel,
                const WsOptions& options)
      : ws_(makeStream(options)), key_(std::move(key)), channel_(std::move(channel)), paused_(options.paused) {
    namespace beast = boost::beast;
    namespace websocket = beast::websocket;
    using boost::asio::ip::tcp;
    auto& socket = beast::get_lowest_layer(ws_).socket();
    socket.open(tcp::v4());
    if (options.receiveBuffer) socket.set_option(boost::asio::socket_base::receive_buffer_size(options.receiveBuffer));
    socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    if constexpr (!std::is_same_v<Next, beast::tcp_stream>) ws_.next_layer().handshake(boost::asio::ssl::stream_base::client);
    const std::string cookie = options.cookie;
    ws_.set_option(websocket::stream_base::decorator([cookie](websocket::request_type& req) {
      if (!cookie.empty()) req.set(beast::http::field::cookie, cookie);
    }));
    // The asynchronous handshake keeps the reply of a refused upgrade; the blocking one drops it.
    websocket::response_type res;
    beast::error_code ec;
    bool done = false;
    ws_.async_handshake(res, "127.0.0.1", target, [&](beast::error_code e) {
      ec = e;
      done = true;
    });
    while (!done) ioc_.run_one();
    status = res.result_int();
    if (ec) return;
    upgraded = true;
    if (!paused_) read();
    thread_ = std::thread([this] { ioc_.run(); });
  }

  ~BasicWsClient() {
    boost::asio::post(ioc_, [this] {
      boost::beast::error_code ignored;
      boost::beast::get_lowest_layer(ws_).socket().close(ignored);
    });
    guard_.reset();
    if (thread_.joinable()) thread_.join();
  }

  // Seals the message at the next outgoing position and sends it.
  void send(const nlohmann::json& message) { sendText(seal(message, outSeq++)); }
  std::string seal(const nlohmann::json& message, std::int64_t seq, const std::string& key = {}) const {
    return Wire::sealFrame(key.empty() ? key_ : key, channel_, Wire::toServer, seq, message);
  }
  // Sends a frame text as it is.
  void sendText(std::string frame) {
    boost::asio::post(ioc_, [this, frame = std::move(frame)]() mutable {
      outbox_.push_back(std::move(frame));
      if (outbox_.size() == 1) write();
    });
  }

  // The next message, opened at its position; none when the socket ended or nothing came in time.
  std::optional<nlohmann::json> next() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, wait, [this] { return !frames_.empty() || closeCode_; })) return std::nullopt;
    if (frames_.empty()) return std::nullopt;
    const std::string text = std::move(frames_.front());
    frames_.pop_front();
    auto message = Wire::openFrame(key_, channel_, Wire::fromServer, inSeq_++, text);
    if (!message) ADD_FAILURE() << "a frame from the server did not open";
    return message;
  }
  // The next message of the kind, skipping others.
  std::optional<nlohmann::json> next(const std::string& kind) {
    for (;;) {
      auto message = next();
      if (!message || message->value("t", "") == kind) return message;
    }
  }
  // The code the socket closed with once every frame before it has been taken (1006 without a
  // close frame); 0 when it did not close in time.
  int closed() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [this] { return closeCode_.has_value(); });
    return closeCode_.value_or(0);
  }
  // Frames received and not yet taken.
  std::size_t waiting() {
    std::lock_guard lock(mutex_);
    return frames_.size();
  }
  void resume() {
    boost::asio::post(ioc_, [this] {
      paused_ = false;
      read();
    });
  }

  int status = 0; // of the upgrade reply: 101 when upgraded
  bool upgraded = false;
  std::int64_t outSeq = 0;

private:
  using Stream = boost::beast::websocket::stream<Next>;

  Stream makeStream(const WsOptions& options) {
    if constexpr (std::is_same_v<Next, boost::beast::tcp_stream>) return Stream(ioc_);
    else return Stream(ioc_, *options.tls);
  }

  void read() {
    ws_.async_read(buffer_, [this](boost::beast::error_code ec, std::size_t) {
      std::lock_guard lock(mutex_);
      if (ec) {
        closeCode_ = ec == boost::beast::websocket::error::closed ? int(ws_.reason().code) : 1006;
      } else {
        frames_.push_back(boost::beast::buffers_to_string(buffer_.data()));
        buffer_.consume(buffer_.size());
      }
      changed_.notify_all();
      if (!ec && !paused_) read();
    });
  }

  void write() {
    ws_.async_write(boost::asio::buffer(outbox_.front()), [this](boost::beast::error_code ec, std::size_t) {
      outbox_.pop_front();
      if (!ec && !outbox_.empty()) write();
    });
  }

  boost::asio::io_context ioc_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_{ioc_.get_executor()};
  Stream ws_;
  std::string key_;
  std::string channel_;
  bool paused_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> frames_;
  std::optional<int> closeCode_;
  std::int64_t inSeq_ = 0;
};

using WsClient = BasicWsClient<boost::beast::tcp_stream>;
using TlsWsClient = BasicWsClient<boost::beast::ssl_stream<boost::beast::tcp_stream>>;
