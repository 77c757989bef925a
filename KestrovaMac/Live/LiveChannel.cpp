/*
 * Delivers one project's changes in revision order over a live socket, and by polling while the
 * socket keeps failing. Socket events are posted to the main thread, where receive() sorts them by
 * kind. Changes pass through take() into waiting maps, and drain() hands them on one revision at a
 * time after applied_. The client's own edits are announced by registerOwn() or registerStep(), to
 * be matched with their echoes. A lasting gap starts catchUp(), whose results take the same path.
 * After stop() the channel does not connect again.
 */
#include "Live/LiveChannel.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/LiveSocket.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Runs fn on the main thread while the channel still exists.
void onMain(const std::weak_ptr<LiveChannel>& weak, std::function<void(LiveChannel&)> fn) {
  // The call is queued even from the main thread, so a handler never runs inside the socket's
  // callback. The lock keeps the channel alive until fn returns.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [weak, fn = std::move(fn)] {
        if (const auto channel = weak.lock()) fn(*channel);
      },
      Qt::QueuedConnection);
}

} // namespace

QString LiveChannel::stateName(State state) {
  switch (state) {
  case State::connecting: return QStringLiteral("connecting");
  case State::live: return QStringLiteral("live");
  case State::polling: return QStringLiteral("polling");
  case State::closed: return QStringLiteral("closed");
  }
  return {};
}

std::shared_ptr<LiveChannel> LiveChannel::make(std::shared_ptr<KestrovaClient> client, QString projectId,
                                               std::int64_t applied, QString clientId) {
  // The channel must be owned by a shared_ptr, as connect() and catchUp() rely on weak_from_this()
  // and shared_from_this().
  return std::shared_ptr<LiveChannel>(
      new LiveChannel(std::move(client), std::move(projectId), applied, std::move(clientId)));
}

LiveChannel::LiveChannel(std::shared_ptr<KestrovaClient> client, QString projectId, std::int64_t applied,
                         QString clientId)
    : client_(std::move(client)), projectId_(std::move(projectId)), clientId_(std::move(clientId)),
      applied_(applied) {
  // ping_ and polling_ are left out because they repeat.
  for (QTimer* timer : {&retry_, &gap_, &heldTimer_, &presenceTimer_}) timer->setSingleShot(true);
}

// The socket goes first: its destruction waits for a handler under way.
LiveChannel::~LiveChannel() { socket_.reset(); }

// Arming a timer again drops its former callback and restarts the wait, so at most one callback is
// attached.
void LiveChannel::once(QTimer& timer, std::chrono::milliseconds after, std::function<void()> fire) {
  timer.disconnect();
  QObject::connect(&timer, &QTimer::timeout, std::move(fire));
  timer.start(after);
}

void LiveChannel::connect() {
  if (stopped_) return;
  setState(State::connecting);
  opened_ = false;
  if (socket_) socket_->close();
  socket_ = LiveSocket::live(*client_, projectId_, clientId_);
  // Kept only to compare with socket_, never to be dereferenced: queued events of a socket
  // replaced in the meantime no longer match and are ignored.
  const LiveSocket* socket = socket_.get();
  const std::weak_ptr<LiveChannel> weak = weak_from_this();
  socket_->setOnOpen([weak, socket] {
    onMain(weak, [socket](LiveChannel& c) {
      if (c.socket_.get() == socket) c.opened_ = true;
    });
  });
  socket_->setOnMessage([weak, socket](const nlohmann::json& message) {
    onMain(weak, [socket, message](LiveChannel& c) {
      if (c.socket_.get() == socket) c.receive(message);
    });
  });
  socket_->setOnClose([weak, socket](int code) {
    onMain(weak, [socket, code](LiveChannel& c) { c.closed(socket, code); });
  });
  socket_->connect();
}

void LiveChannel::receive(const nlohmann::json& message) {
  if (stopped_) return;
  const auto t = liveString(message, "t");
  if (!t) return;
  if (*t == u"welcome") {
    welcome(message);
  } else if (*t == u"change") {
    if (auto change = LiveChange::parse(message)) take(std::move(*change));
  } else if (*t == u"revision") {
    // This notice carries no change to apply, so a revision above applied_ asks for a reload and
    // does not go through take().
    if (const auto revision = liveInteger(message, "revision"); revision && *revision > applied_) onReload(*revision);
  } else if (*t == u"join") {
    const auto it = message.find("peer");
    if (it == message.end()) return;
    if (auto peer = LivePeer::parse(*it)) {
      peerList_[peer->id] = std::move(*peer);
      reportPeers();
    }
  } else if (*t == u"leave") {
    if (const auto id = liveString(message, "id")) {
      peerList_.erase(*id);
      reportPeers();
    }
  } else if (*t == u"presence") {
    const auto id = liveString(message, "id");
    if (!id) return;
    const auto it = peerList_.find(*id);
    // Presence of a peer that has not joined is dropped, since there is no entry to update.
    if (it == peerList_.end()) return;
    it->second.takePresence(message);
    reportPeers();
  }
}

void LiveChannel::welcome(const nlohmann::json& message) {
  setState(State::live);
  // Old connections are removed first, or each reconnect would add one more ping per tick.
  ping_.disconnect();
  QObject::connect(&ping_, &QTimer::timeout, [this] {
    if (socket_) socket_->send({{"t", "ping"}});
  });
  ping_.start(pingEvery);
  peerList_.clear();
  if (const auto it = message.find("peers"); it != message.end() && it->is_array())
    for (const auto& item : *it)
      if (auto peer = LivePeer::parse(item)) peerList_.try_emplace(peer->id, std::move(*peer)); // the first wins
  reportPeers();
  // A new connection starts without this client's presence, so the last known one is sent again at
  // once.
  if (presence_ && socket_) socket_->send(*presence_);
  if (const auto revision = liveInteger(message, "revision"); revision && *revision > applied_) catchUp();
}

void LiveChannel::reportPeers() {
  std::vector<LivePeer> list;
  list.reserve(peerList_.size());
  for (const auto& [id, peer] : peerList_) list.push_back(peer);
  onPeers(list);
}

// Drops what is already applied and sorts the rest. Changes of others wait in early_; an own echo
// waits in held_ unless its edit has registered the revision, in which case the echo is not
// needed.
void LiveChannel::take(LiveChange change) {
  if (change.revision <= applied_) return;
  const std::int64_t revision = change.revision;
  if (!change.client || *change.client != clientId_) {
    early_.insert_or_assign(revision, std::move(change));
  } else if (!own_.count(revision)) {
    held_.insert_or_assign(revision, std::move(change)); // the edit's answer is not known yet
  }
  drain();
}

// False means the revision was applied already, and due is neither kept nor called. Otherwise due
// gets false when its turn comes, possibly before this returns, or true from stop().
bool LiveChannel::registerOwn(std::int64_t revision, std::function<void(bool)> due) {
  if (revision <= applied_) return false;
  own_.insert(revision);
  ownApply_[revision] = std::move(due);
  drain();
  return true;
}

// Like registerOwn() but without a callback: the revision is merely counted as applied when its
// turn comes.
void LiveChannel::registerStep(std::int64_t revision) {
  if (revision <= applied_) return;
  own_.insert(revision);
  drain();
}

// With applied_ at 7, own_ holding 8 and early_ holding 9 and 11, this calls the due of 8, applies
// 9 and stops at 10. Revision 11 stays and arms the gap timer.
void LiveChannel::drain() {
  for (;;) {
    const std::int64_t next = applied_ + 1;
    if (own_.erase(next)) {
      held_.erase(next);
      // applied_ and the maps are updated before the callback runs, so a callback that registers
      // another revision finds them consistent.
      applied_ = next;
      if (const auto it = ownApply_.find(next); it != ownApply_.end()) {
        auto due = std::move(it->second);
        ownApply_.erase(it);
        due(false);
      }
      continue;
    }
    if (held_.count(next)) {
      // An own echo is due but its edit has not answered yet: give it a while, then apply it.
      if (!heldTimer_.isActive()) {
        once(heldTimer_, heldWait, [this] {
          // Looked up anew, because the edit may have answered during the wait and moved applied_
          // on.
          const auto it = held_.find(applied_ + 1);
          if (it == held_.end()) return;
          LiveChange change = std::move(it->second);
          held_.erase(it);
          applied_ = change.revision;
          onChange(change);
          drain();
        });
      }
      break;
    }
    const auto it = early_.find(next);
    if (it == early_.end()) break;
    LiveChange change = std::move(it->second);
    early_.erase(it);
    applied_ = next;
    onChange(change);
  }
  // A later revision waits for a missing one: fetch it rather than wait for ever.
  if ((!early_.empty() || !own_.empty()) && !gap_.isActive() && !stopped_) {
    // Tested again when the timer fires: the missing revision may have come by itself.
    once(gap_, gapWait, [this] {
      if (!early_.empty() || !own_.empty()) catchUp();
    });
  }
}

// Only one request runs at a time. Asking from applied_ can bring changes that are already waiting
// or applied meanwhile; take() drops or replaces those.
QCoro::Task<void> LiveChannel::catchUp() {
  if (catching_ || stopped_ || !client_) co_return;
  const auto self = shared_from_this(); // held until the reply is read
  catching_ = true;
  QByteArray reply;
  try {
    reply = co_await client_->changes(projectId_, applied_);
  } catch (...) {
    if (!stopped_) catching_ = false;
    co_return;
  }
  if (stopped_) co_return;
  // With exceptions turned off, broken JSON gives a discarded value, which the object test below
  // catches.
  const nlohmann::json data = nlohmann::json::parse(reply.constData(), reply.constData() + reply.size(), nullptr, false);
  if (!data.is_object()) {
    catching_ = false;
    co_return;
  }
  if (const auto it = data.find("reload"); it != data.end() && it->is_boolean() && it->get<bool>()) {
    catching_ = false;
    onReload(liveInteger(data, "revision").value_or(applied_));
    co_return;
  }
  if (const auto items = data.find("items"); items != data.end() && items->is_array())
    for (const auto& item : *items)
      if (auto change = LiveChange::parse(item); change && !stopped_) take(std::move(*change));
  catching_ = false;
}

void LiveChannel::closed(const LiveSocket* socket, int code) {
  // Also ends here after stop(), which has already reset socket_.
  if (!socket_ || socket_.get() != socket) return;
  const bool wasOpen = opened_;
  socket_.reset();
  ping_.stop();
  if (stopped_) return;
  // Both codes end the channel for good, without a retry; only accessClose also reports that
  // access changed.
  if (code == policyClose || code == accessClose) {
    stopped_ = true;
    setState(State::closed);
    if (code == accessClose) onAccessChanged();
    return;
  }
  failures_ = wasOpen ? 0 : failures_ + 1;
  peerList_.clear();
  onPeers({});
  if (failures_ < failuresBeforePolling) {
    // The wait doubles with the failures: 500 ms after losing an open connection, then 1000 and
    // 2000, never above 10 seconds.
    const auto delay = std::min(std::chrono::milliseconds(500 << failures_), std::chrono::milliseconds(10000));
    once(retry_, delay, [this] { connect(); });
  } else {
    fallBack();
  }
}

void LiveChannel::fallBack() {
  if (polling_.isActive() || stopped_) return;
  setState(State::polling);
  polling_.disconnect();
  QObject::connect(&polling_, &QTimer::timeout, [this] { catchUp(); });
  polling_.start(pollEvery);
  // After pollRetry the polling ends and the failure count starts from 0, so the socket gets its
  // full series of quick attempts before polling returns.
  once(retry_, pollRetry, [this] {
    polling_.stop();
    failures_ = 0;
    connect();
  });
}

// Limits the sending rate without losing the last state. While the timer runs only presence_ is
// replaced, so the newest one goes out; if the last was sent 30 ms ago, the wait is presenceEvery
// less 30 ms.
void LiveChannel::setPresence(const std::optional<QString>& diagram, const QStringList& selection,
                              const std::optional<QPointF>& cursor) {
  presence_ = presenceMessage(diagram, selection, cursor);
  if (presenceTimer_.isActive() || stopped_) return;
  auto wait = std::chrono::milliseconds(0);
  if (presenceSent_) {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *presenceSent_);
    wait = std::max(std::chrono::milliseconds(0), presenceEvery - since);
  }
  once(presenceTimer_, wait, [this] { sendPresence(); });
}

void LiveChannel::sendPresence() {
  presenceSent_ = std::chrono::steady_clock::now();
  if (presence_ && socket_) socket_->send(*presence_);
}

void LiveChannel::stop() {
  stopped_ = true;
  // Moved out before the calls, so that a callback reaching back into the channel does not change
  // the map being walked.
  auto waiting = std::move(ownApply_);
  ownApply_.clear();
  // No edit is left waiting, and none applies its answer: the window is leaving this project, and
  // its core may already hold another one.
  for (auto& [revision, due] : waiting) due(true);
  for (QTimer* timer : {&heldTimer_, &retry_, &gap_, &presenceTimer_, &polling_, &ping_}) timer->stop();
  if (socket_) socket_->close();
  socket_.reset();
  setState(State::closed);
}
