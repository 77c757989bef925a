#include "SocketSession.h"

#include "Log.h"
#include "ProjectRoutes.h"
#include "SocketGate.h"

#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/Frame.h"
#include "KestrovaWire/Wire.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>

namespace server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

constexpr auto handshakeTime = std::chrono::seconds(10);
// How long a closing socket may take to get its last frame out before the connection is cut.
constexpr auto closeGrace = std::chrono::seconds(5);
// Presence with 200 ids is the largest message a client sends.
constexpr std::size_t incomingMost = 256 * 1024;
// How long a socket of a member who holds the most waits for one of them to end: a client that
// lets a socket go and opens another at once reaches the server before the first is seen to end.
constexpr auto placeGrace = std::chrono::seconds(3);

template <class Stream>
class SocketSession final : public Outlet, public std::enable_shared_from_this<SocketSession<Stream>> {
public:
  SocketSession(Stream&& stream, const Options& options)
      : ws_(std::move(stream)), queueMost_(options.socketQueueBytes), idle_(options.socketIdleMs),
        deadline_(ws_.get_executor()) {}

  void send(std::shared_ptr<const OutMessage> message) override {
    std::lock_guard lock(mutex_);
    if (closeCode_) return;
    if (!queue_.empty() && queued_ + message->bytes > queueMost_) {
      beginClose(CloseCode::tryLater);
      return;
    }
    queued_ += message->bytes;
    queue_.push_back(std::move(message));
    startWriter();
  }

  void close(int code) override {
    std::lock_guard lock(mutex_);
    if (!closeCode_) beginClose(code);
  }

  asio::awaitable<void> run(App& app, HttpRequest request, const SocketAdmission& admission,
                            const std::atomic<bool>& stopping) {
    channel_ = admission.path.channel;
    key_ = admission.key;
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = handshakeTime;
    timeouts.idle_timeout = idle_;
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
      res.set(http::field::server, "kestrova");
    }));
    ws_.read_message_max(incomingMost);

    const bool open = admission.verdict == SocketAdmission::Verdict::open;
    beast::error_code ec;
    co_await ws_.async_accept(request, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      if (open) app.hub().release(admission.who.memberId);
      co_return;
    }
    SocketId id = 0;
    if (!open) {
      close(CloseCode::refused);
    } else if (channel_ == liveChannel) {
      id = app.hub().joinLive(admission.who, admission.path.projectId, admission.revision, this->shared_from_this());
      // Rights withdrawn between the admission and the join found no socket to close.
      if (!mayFollow(app, admission.who.memberId, admission.path.projectId)) close(CloseCode::rightsChanged);
    } else {
      id = app.notices().attach(admission.who, this->shared_from_this());
    }
    // A stop that began while this socket was being accepted did not see it.
    if (stopping) close(CloseCode::goingAway);

    beast::flat_buffer buffer;
    std::int64_t inSeq = 0;
    for (;;) {
      co_await ws_.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;
      const std::string text = beast::buffers_to_string(buffer.data());
      buffer.consume(buffer.size());
      const std::int64_t seq = inSeq++;
      // After the close began, frames are read only to reach the client's answer to it.
      if (closing()) continue;
      const auto message = Wire::openFrame(key_, channel_, Wire::toServer, seq, text);
      if (!message) {
        close(CloseCode::unreadable);
        continue;
      }
      if (id) app.hub().received(id, *message);
    }
    if (id) app.hub().leave(id);
    {
      std::lock_guard lock(mutex_);
      if (!closeCode_) closeCode_ = 0; // ended by the client: nothing more goes out
      queue_.clear();
      queued_ = 0;
    }
    deadline_.cancel();
  }

private:
  bool closing() {
    std::lock_guard lock(mutex_);
    return closeCode_.has_value();
  }

  // Under mutex_.
  void beginClose(int code) {
    closeCode_ = code;
    queue_.clear();
    queued_ = 0;
    startWriter();
    // A reader that takes nothing keeps the frame in hand from being written, and with it the
    // close; after the grace the connection is cut.
    asio::post(ws_.get_executor(), [self = this->shared_from_this()] {
      self->deadline_.expires_after(closeGrace);
      self->deadline_.async_wait([self](beast::error_code ec) {
        if (ec) return;
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws_).socket().close(ignored);
      });
    });
  }

  // Under mutex_.
  void startWriter() {
    if (writing_) return;
    writing_ = true;
    asio::co_spawn(ws_.get_executor(), [self = this->shared_from_this()] { return self->write(); }, asio::detached);
  }

  asio::awaitable<void> write() {
    beast::error_code ec;
    for (;;) {
      std::shared_ptr<const OutMessage> next;
      int code = 0;
      {
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) {
          next = std::move(queue_.front());
          queue_.pop_front();
          queued_ -= next->bytes;
        } else if (closeCode_ && *closeCode_ != 0 && !closeSent_) {
          closeSent_ = true;
          code = *closeCode_;
        } else {
          writing_ = false;
          co_return;
        }
      }
      if (code) {
        co_await ws_.async_close(websocket::close_reason(static_cast<std::uint16_t>(code)),
                                 asio::redirect_error(asio::use_awaitable, ec));
        continue;
      }
      std::string frame;
      try {
        frame = Wire::sealFrame(key_, channel_, Wire::fromServer, outSeq_++, next->message);
      } catch (const std::exception& e) {
        logLine("socket frame: %s", e.what());
        ec = asio::error::operation_aborted;
      }
      if (!ec) co_await ws_.async_write(asio::buffer(frame), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) {
        // The connection is broken; the reader sees it end.
        std::lock_guard lock(mutex_);
        closeCode_ = 0;
        queue_.clear();
        queued_ = 0;
        writing_ = false;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        co_return;
      }
    }
  }

  websocket::stream<Stream> ws_;
  const std::size_t queueMost_;
  const std::chrono::milliseconds idle_;
  std::string channel_;
  std::string key_;
  std::int64_t outSeq_ = 0; // touched by the writer only, one at a time

  std::mutex mutex_;
  std::deque<std::shared_ptr<const OutMessage>> queue_;
  std::size_t queued_ = 0;
  bool writing_ = false;
  std::optional<int> closeCode_; // set once closing; 0 when there is no close frame to send
  bool closeSent_ = false;
  asio::steady_timer deadline_; // on the strand only
};

// A place for the member's socket, waiting up to placeGrace for one of the others to end; holds no
// thread while it waits. The wake-up is posted to the strand, so one that comes at once runs only
// after the wait has begun.
asio::awaitable<bool> reservePlace(App& app, const std::string& memberId) {
  if (app.hub().reserve(memberId)) co_return true;
  const auto strand = co_await asio::this_coro::executor;
  const auto timer = std::make_shared<asio::steady_timer>(strand, placeGrace);
  const auto freed = std::make_shared<std::function<void()>>([strand, weak = std::weak_ptr(timer)] {
    asio::post(strand, [weak] {
      if (const auto t = weak.lock()) t->cancel();
    });
  });
  for (;;) {
    if (app.hub().reserve(memberId, freed)) co_return true;
    beast::error_code ec;
    co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (!ec) co_return app.hub().reserve(memberId); // the grace is over
  }
}

template <class Stream>
asio::awaitable<void> refuseBusy(Stream& stream, const HttpRequest& request) {
  HttpReply res{http::status::too_many_requests, request.version()};
  res.set(http::field::server, "kestrova");
  res.set(http::field::content_type, "application/json");
  res.set(http::field::retry_after, "60");
  res.body() = Wire::errorEnvelope("TOO_MANY", message("TOO_MANY", langOf("")));
  res.keep_alive(false);
  res.prepare_payload();
  beast::error_code ec;
  beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(10));
  co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
}

} // namespace

template <class Stream>
asio::awaitable<void> runSocket(App& app, Stream stream, HttpRequest request, const std::atomic<bool>& stopping) {
  const auto path = socketPath({request.target().data(), request.target().size()});
  if (!path) co_return;
  const SocketAdmission admission = admitSocket(app, request, *path);
  if (admission.verdict == SocketAdmission::Verdict::open && !co_await reservePlace(app, admission.who.memberId)) {
    co_await refuseBusy(stream, request);
    co_return;
  }
  auto session = std::make_shared<SocketSession<Stream>>(std::move(stream), app.options());
  co_await session->run(app, std::move(request), admission, stopping);
}

template asio::awaitable<void> runSocket(App&, beast::tcp_stream, HttpRequest, const std::atomic<bool>&);
template asio::awaitable<void> runSocket(App&, beast::ssl_stream<beast::tcp_stream>, HttpRequest,
                                         const std::atomic<bool>&);

} // namespace server
