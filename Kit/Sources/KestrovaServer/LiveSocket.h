#pragma once
// A channel of JSON messages over one WebSocket to the server: the live channel of an open
// project or the member's notice channel. Every frame is sealed under the session's key and
// numbered per direction and connection (KestrovaWire/Frame.h), so a lost, repeated, reordered or
// forged frame does not open and ends the connection with 4002. The socket only frames, seals,
// opens and counts: it never reconnects and sends nothing of its own.
//
// Each socket has its own worker thread, its serial queue: every state change and every callback
// runs there, one at a time and in order. connect(), send(), close() and the setters may be
// called from any thread; each posts one work item and returns at once. Callbacks never run on
// the main thread; users that touch interface state move there themselves. A socket may be
// destroyed from any thread, its own callbacks included; no callback runs afterwards (so its owner
// waits for a callback under way: it must not hold anything that callback waits for). Like the
// rest of Qt's networking it needs the application object to exist.
#include <QNetworkRequest>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class KestrovaClient;
struct Session;

class LiveSocket final {
public:
  // Close codes that reach onClose or that the socket sends.
  static constexpr int normalClose = 1000;     // sent by close(); never reported
  static constexpr int droppedClose = 1006;    // the connection failed or dropped without a close frame
  static constexpr int unreadableClose = 4002; // a frame did not open; sent and reported
  // A connection that has not opened by then is given up as dropped.
  static constexpr int openTimeoutMs = 60000;

  // The live channel of a project: /api/live/<project id escaped>?client=<client id>.
  static std::unique_ptr<LiveSocket> live(const KestrovaClient& client, const QString& projectId,
                                          const QString& clientId);
  // The member's notices: /api/notices?lang=<interface language>.
  static std::unique_ptr<LiveSocket> notices(const KestrovaClient& client);

  // The connection request of path under the session's server: "http" at the start of the address
  // becomes "ws" (https gives wss), with the cookie "kv_session=<token>". None when the address does
  // not form a WebSocket URL, or is ws:// to a host other than this computer.
  static std::optional<QNetworkRequest> requestFor(const Session& session, const QString& path);

  ~LiveSocket();
  LiveSocket(const LiveSocket&) = delete;
  LiveSocket& operator=(const LiveSocket&) = delete;

  // Each opened message, a JSON object.
  void setOnMessage(std::function<void(const nlohmann::json&)> handler);
  void setOnOpen(std::function<void()> handler);
  // The close code, once per connection, unless close() ended it.
  void setOnClose(std::function<void(int)> handler);

  // Starts a new connection with both counts at 0, dropping any earlier one unheard. A socket
  // without a usable request reports droppedClose. Does nothing after close().
  void connect();
  // Seals and sends one message (a JSON object of JSON values). Messages sent before the
  // connection opens go out, in order, once it does. Dropped without a connection, after close(),
  // or when the message cannot be written as JSON.
  void send(nlohmann::json message);
  // Ends the connection for good with normalClose; no callback of any kind follows.
  void close();

  // "live" or "notice".
  const QString& channel() const;
  // None when the server address cannot be used (see requestFor).
  const std::optional<QNetworkRequest>& request() const;

private:
  struct Core;
  LiveSocket(const KestrovaClient& client, const QString& path, QString channel);
  std::shared_ptr<Core> core_;
};
