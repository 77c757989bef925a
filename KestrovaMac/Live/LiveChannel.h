#pragma once
// The live channel of one window's open server project: keeps it in step with the server's
// sequence of revisions. Every revision is handed over exactly once and strictly in the order of
// its number, interleaved with the answers to this window's own edits; a missing revision is
// fetched from the server rather than skipped; when the socket cannot be kept open the channel
// polls. It also carries the presence of the members in the project. It owns no model data: the
// window model applies what onChange hands over.
//
// Everything runs on the main thread; the socket's handlers move there and hold the channel
// weakly. Made through make() because they need a weak reference. The owner calls stop() before
// dropping it.
#include "Live/LiveMessages.h"
#include "Window/WindowHooks.h"

#include <qcoro/qcorotask.h>

#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>

class KestrovaClient;
class LiveSocket;

class LiveChannel final : public WindowLive, public std::enable_shared_from_this<LiveChannel> {
public:
  enum class State { connecting, live, polling, closed };
  static QString stateName(State state);

  // Delays of the channel's timers.
  static constexpr std::chrono::milliseconds pingEvery{25000};
  static constexpr std::chrono::milliseconds gapWait{1500};
  static constexpr std::chrono::milliseconds pollEvery{3000};
  static constexpr std::chrono::milliseconds pollRetry{60000};
  static constexpr std::chrono::milliseconds presenceEvery{80};
  static constexpr int failuresBeforePolling = 3;
  // Close codes that end the channel.
  static constexpr int policyClose = 1008;
  static constexpr int accessClose = 4001;

  // An unconnected channel; client may be empty only where nothing is fetched (tests of ordering).
  static std::shared_ptr<LiveChannel> make(std::shared_ptr<KestrovaClient> client, QString projectId,
                                           std::int64_t applied, QString clientId);
  ~LiveChannel() override;

  std::function<void(const LiveChange&)> onChange = [](const LiveChange&) {};
  std::function<void(std::int64_t)> onReload = [](std::int64_t) {};
  std::function<void(const std::vector<LivePeer>&)> onPeers = [](const std::vector<LivePeer>&) {};
  std::function<void()> onAccessChanged = [] {};
  std::function<void(State)> onState = [](State) {};

  void connect();
  void stop() override;
  void setPresence(const std::optional<QString>& diagram, const QStringList& selection,
                   const std::optional<QPointF>& cursor) override;

  // An own edit's answer with revision R, waiting for its turn: false when R is already applied
  // (the edit then does not apply its answer again). Else `due` is called once: with false when
  // R is due (apply it now), with true at stop() (do not apply it).
  bool registerOwn(std::int64_t revision, std::function<void(bool)> due) override;
  // An undo or redo step already applied to the core: stepped over when due, its echo ignored.
  void registerStep(std::int64_t revision);
  void drain();

  // One decoded message of the live socket.
  void receive(const nlohmann::json& message);

  std::int64_t applied() const { return applied_; }
  const QString& projectId() const { return projectId_; }
  std::optional<QString> orderedProject() const override { return projectId_; }
  const QString& clientId() const { return clientId_; }
  bool stopped() const { return stopped_; }

private:
  LiveChannel(std::shared_ptr<KestrovaClient> client, QString projectId, std::int64_t applied, QString clientId);

  void take(LiveChange change);
  QCoro::Task<void> catchUp();
  void closed(const LiveSocket* socket, int code);
  void fallBack();
  void welcome(const nlohmann::json& message);
  void reportPeers();
  void sendPresence();
  void setState(State state) { onState(state); }
  static void once(QTimer& timer, std::chrono::milliseconds after, std::function<void()> fire);

  std::shared_ptr<KestrovaClient> client_;
  QString projectId_;
  QString clientId_;
  std::int64_t applied_;
  std::unique_ptr<LiveSocket> socket_;
  bool stopped_ = false;
  bool opened_ = false;
  int failures_ = 0;
  bool catching_ = false;
  std::map<std::int64_t, LiveChange> early_;
  std::set<std::int64_t> own_;
  std::map<std::int64_t, std::function<void(bool)>> ownApply_;
  std::map<std::int64_t, LiveChange> held_;
  std::map<QString, LivePeer> peerList_;
  std::optional<nlohmann::json> presence_;
  std::optional<std::chrono::steady_clock::time_point> presenceSent_; // none: never sent
  // Timers die with the channel, so none fires into a dropped one.
  QTimer polling_, ping_, retry_, gap_, heldTimer_, presenceTimer_;
};
