#include "KestrovaServer/LiveSocket.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/SealedRequest.h"
#include "KestrovaServer/Session.h"
#include "KestrovaServer/Words.h"

#include "KestrovaWire/Frame.h"
#include "KestrovaWire/Wire.h"

#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <string>
#include <utility>

namespace {

// How long a connection that we end may take to answer our close frame before it is cut off.
constexpr int closeGraceMs = 5000;

} // namespace

struct LiveSocket::Core {
  Core(std::string key, QString channel, std::optional<QNetworkRequest> request);
  ~Core();

  // Fixed at creation; read from any thread.
  const std::string key;
  const QString channel;
  const std::string channelName;
  const std::optional<QNetworkRequest> request;
  QThread* const thread;
  // Lives on `thread`: work items and the sockets' reports are delivered through it.
  QObject* const queue;

  // Everything below is touched on the queue only.
  std::function<void(const nlohmann::json&)> onMessage;
  std::function<void()> onOpen;
  std::function<void(int)> onClose;
  // The current connection; none before connect() and after its end.
  QWebSocket* task = nullptr;
  // The current connection's peer has sent a close frame, so its close code is the peer's.
  bool peerClosed = false;
  // Frames sealed before the connection opened, in order.
  QStringList pending;
  std::int64_t inSeq = 0;
  std::int64_t outSeq = 0;
  bool closed = false;

  void connectNow(const std::shared_ptr<Core>& self);
  void sendNow(const nlohmann::json& message);
  void closeNow();
  void opened(QWebSocket* ws);
  void received(QWebSocket* ws, const QByteArray& frame);
  void dropped(QWebSocket* ws);
  // Ends the current connection ws with code: it is let go and the code reported unless closed.
  void end(QWebSocket* ws, int code);
  // Silences ws and lets it go, closing it with code when it is open.
  void retire(QWebSocket* ws, int code);

  // Runs fn(core) on the core's queue unless the core is gone by then.
  template <typename F>
  static void post(const std::shared_ptr<Core>& core, F fn) {
    QMetaObject::invokeMethod(
        core->queue,
        [weak = std::weak_ptr(core), fn = std::move(fn)]() mutable {
          if (const auto c = weak.lock()) fn(c);
        },
        Qt::QueuedConnection);
  }
};

LiveSocket::Core::Core(std::string key, QString channel, std::optional<QNetworkRequest> request)
    : key(std::move(key)), channel(std::move(channel)), channelName(this->channel.toStdString()),
      request(std::move(request)), thread(new QThread), queue(new QObject) {
  thread->setObjectName(QStringLiteral("kestrova.live"));
  queue->moveToThread(thread);
  thread->start();
}

LiveSocket::Core::~Core() {
  QObject* q = queue;
  QThread* t = thread;
  auto teardown = [q] {
    for (QWebSocket* ws : q->findChildren<QWebSocket*>(Qt::FindDirectChildrenOnly)) {
      QObject::disconnect(ws, nullptr, q, nullptr);
      if (ws->state() == QAbstractSocket::ConnectedState) {
        ws->close(QWebSocketProtocol::CloseCodeNormal);
        ws->flush();
      }
      ws->abort();
    }
    // Possibly inside a report of one of its sockets: deleted when the thread ends.
    q->deleteLater();
  };
  if (QThread::currentThread() == t) {
    // Dropped from one of its own callbacks: the thread cannot wait for itself.
    teardown();
    t->quit();
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
  } else {
    // The thread is told to end from here, once the teardown has run, and not by the teardown: Qt
    // wakes a thread's event dispatcher after it let go of the posted event, so a thread that ended
    // on that event could delete its dispatcher before the wake-up reached it (a crash now and then
    // under load, right after the blocking call of ~LiveSocket had left the thread awake).
    QMetaObject::invokeMethod(q, teardown, Qt::BlockingQueuedConnection);
    t->quit();
    t->wait();
    delete t;
  }
}

void LiveSocket::Core::connectNow(const std::shared_ptr<Core>& self) {
  if (closed) return;
  if (task) {
    QWebSocket* old = task;
    task = nullptr;
    retire(old, normalClose);
  }
  inSeq = 0;
  outSeq = 0;
  peerClosed = false;
  pending.clear();
  if (!request) {
    if (onClose) onClose(droppedClose);
    return;
  }

  auto* ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, queue);
  task = ws;
  const std::weak_ptr<Core> weak = self;
  QObject::connect(ws, &QWebSocket::connected, queue, [weak, ws] {
    if (const auto c = weak.lock()) c->opened(ws);
  });
  QObject::connect(ws, &QWebSocket::aboutToClose, queue, [weak, ws] {
    if (const auto c = weak.lock(); c && c->task == ws) c->peerClosed = true;
  });
  QObject::connect(ws, &QWebSocket::disconnected, queue, [weak, ws] {
    if (const auto c = weak.lock()) c->dropped(ws);
  });
  QObject::connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), queue,
                   [weak, ws](QAbstractSocket::SocketError) {
                     if (const auto c = weak.lock(); c && ws->state() == QAbstractSocket::UnconnectedState) {
                       c->dropped(ws);
                     }
                   });
  QObject::connect(ws, &QWebSocket::textMessageReceived, queue, [weak, ws](const QString& text) {
    if (const auto c = weak.lock()) c->received(ws, text.toUtf8());
  });
  QObject::connect(ws, &QWebSocket::binaryMessageReceived, queue, [weak, ws](const QByteArray& bytes) {
    // Read as UTF-8 text, invalid sequences replaced, then as a text frame.
    if (const auto c = weak.lock()) c->received(ws, QString::fromUtf8(bytes).toUtf8());
  });
  QTimer::singleShot(openTimeoutMs, ws, [weak, ws] {
    if (const auto c = weak.lock(); c && ws->state() != QAbstractSocket::ConnectedState) c->end(ws, droppedClose);
  });
  ws->open(*request);
}

void LiveSocket::Core::sendNow(const nlohmann::json& message) {
  if (!task || closed || !message.is_object()) return;
  std::string frame;
  try {
    frame = Wire::sealFrame(key, channelName, Wire::toServer, outSeq, message);
    ++outSeq;
  } catch (const nlohmann::json::exception&) {
    return; // not writable as JSON: nothing was counted
  } catch (const Wire::CryptoError&) {
    ++outSeq;
    return;
  }
  const QString text = QString::fromUtf8(frame.data(), qsizetype(frame.size()));
  if (task->state() == QAbstractSocket::ConnectedState) {
    task->sendTextMessage(text);
  } else {
    pending.append(text);
  }
}

void LiveSocket::Core::closeNow() {
  closed = true;
  pending.clear();
  if (QWebSocket* ws = task) {
    task = nullptr;
    retire(ws, normalClose);
  }
}

void LiveSocket::Core::opened(QWebSocket* ws) {
  if (ws != task) return;
  for (const QString& frame : std::exchange(pending, {})) ws->sendTextMessage(frame);
  if (onOpen) onOpen();
}

void LiveSocket::Core::received(QWebSocket* ws, const QByteArray& frame) {
  if (ws != task) return;
  // The count moves for every frame, before any check.
  const std::int64_t n = inSeq++;
  const auto message = Wire::openFrame(key, channelName, Wire::fromServer, n,
                                       std::string_view(frame.constData(), std::size_t(frame.size())));
  if (!message) {
    end(ws, unreadableClose);
    return;
  }
  if (onMessage) onMessage(*message);
}

void LiveSocket::Core::dropped(QWebSocket* ws) {
  if (ws != task) return;
  end(ws, peerClosed ? int(ws->closeCode()) : droppedClose);
}

void LiveSocket::Core::end(QWebSocket* ws, int code) {
  if (ws != task) return;
  task = nullptr;
  pending.clear();
  retire(ws, code);
  if (!closed && onClose) onClose(code);
}

void LiveSocket::Core::retire(QWebSocket* ws, int code) {
  QObject::disconnect(ws, nullptr, queue, nullptr);
  QObject::connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
  if (ws->state() == QAbstractSocket::ConnectedState) {
    ws->close(QWebSocketProtocol::CloseCode(code));
    QTimer::singleShot(closeGraceMs, ws, [ws] {
      ws->abort();
      ws->deleteLater();
    });
  } else {
    ws->abort();
    ws->deleteLater();
  }
}

std::optional<QNetworkRequest> LiveSocket::requestFor(const Session& session, const QString& path) {
  QString text = session.server;
  if (text.startsWith(QLatin1String("http"))) text.replace(0, 4, QStringLiteral("ws"));
  text += path;
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme();
  if (scheme != QLatin1String("ws") && scheme != QLatin1String("wss")) return std::nullopt;
  // The REST client's rule: cleartext only to this computer.
  QUrl asHttp = url;
  asHttp.setScheme(scheme == QLatin1String("wss") ? QStringLiteral("https") : QStringLiteral("http"));
  if (!transportAllowed(asHttp)) return std::nullopt;
  QNetworkRequest request(url);
  request.setRawHeader("Cookie", "kv_session=" + session.token.toUtf8());
  return request;
}

std::unique_ptr<LiveSocket> LiveSocket::live(const KestrovaClient& client, const QString& projectId,
                                             const QString& clientId) {
  return std::unique_ptr<LiveSocket>(new LiveSocket(
      client, QStringLiteral("/api/live/") + KestrovaClient::segment(projectId) + QStringLiteral("?client=") + clientId,
      QStringLiteral("live")));
}

std::unique_ptr<LiveSocket> LiveSocket::notices(const KestrovaClient& client) {
  return std::unique_ptr<LiveSocket>(
      new LiveSocket(client, QStringLiteral("/api/notices?lang=") + Words::spoken(), QStringLiteral("notice")));
}

LiveSocket::LiveSocket(const KestrovaClient& client, const QString& path, QString channel)
    : core_(std::make_shared<Core>(client.key().toStdString(), std::move(channel), requestFor(client.session(), path))) {}

LiveSocket::~LiveSocket() {
  // A callback may be running on the socket's thread right now, holding the core alive past this
  // point: wait for it and drop the callbacks on that thread, so that none runs once the owner is
  // gone. From one of its own callbacks, nothing else runs before that callback returns and the
  // core goes.
  if (QThread::currentThread() == core_->thread) return;
  QMetaObject::invokeMethod(
      core_->queue,
      [c = core_.get()] {
        c->onMessage = nullptr;
        c->onOpen = nullptr;
        c->onClose = nullptr;
      },
      Qt::BlockingQueuedConnection);
}

void LiveSocket::setOnMessage(std::function<void(const nlohmann::json&)> handler) {
  Core::post(core_, [handler = std::move(handler)](const std::shared_ptr<Core>& c) mutable { c->onMessage = std::move(handler); });
}

void LiveSocket::setOnOpen(std::function<void()> handler) {
  Core::post(core_, [handler = std::move(handler)](const std::shared_ptr<Core>& c) mutable { c->onOpen = std::move(handler); });
}

void LiveSocket::setOnClose(std::function<void(int)> handler) {
  Core::post(core_, [handler = std::move(handler)](const std::shared_ptr<Core>& c) mutable { c->onClose = std::move(handler); });
}

void LiveSocket::connect() {
  Core::post(core_, [](const std::shared_ptr<Core>& c) { c->connectNow(c); });
}

void LiveSocket::send(nlohmann::json message) {
  Core::post(core_, [message = std::move(message)](const std::shared_ptr<Core>& c) { c->sendNow(message); });
}

void LiveSocket::close() {
  Core::post(core_, [](const std::shared_ptr<Core>& c) { c->closeNow(); });
}

const QString& LiveSocket::channel() const { return core_->channel; }

const std::optional<QNetworkRequest>& LiveSocket::request() const { return core_->request; }
