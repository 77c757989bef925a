#pragma once
// A member's window on a server project with its live channel: the project member of the edit
// road plus a real LiveSocket. Changes that arrive over the socket are put in revision order and
// applied to the core by their rows, as the window does; the answers to this member's own edits
// wait until every earlier revision has arrived live, so nothing is caught up over REST unless a
// test asks for it.
#include "ProjectMember.h"

#include "KestrovaServer/LiveSocket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Runs the event loop until `done` holds or the time is up; answers whether it held.
inline bool waitUntil(const std::function<bool()>& done, int ms = 15000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

struct LiveMember : ProjectMember {
  using Json = kestrova::Json;

  std::unique_ptr<LiveSocket> socket;
  // What the socket's own thread writes. Its callbacks share it rather than point into the
  // member: close() returns at once, and a callback already under way may outlive the member.
  struct Inbox {
    std::mutex mutex;
    std::deque<Json> messages;
    std::vector<int> closes;
    int opens = 0;
  };
  std::shared_ptr<Inbox> box = std::make_shared<Inbox>();

  // What the member has read, in arrival order.
  std::vector<Json> welcomes;
  std::vector<long long> changeRevisions;
  std::vector<Json> presences;
  std::map<long long, Json> waiting; // others' changes that came before their turn

  LiveMember(std::shared_ptr<KestrovaClient> c, QString id, std::string cid)
      : ProjectMember(std::move(c), std::move(id), std::move(cid)) {}
  // The socket goes first: its destruction waits for a callback under way, which uses the rest.
  ~LiveMember() { socket.reset(); }

  void connect() {
    if (socket) socket->close();
    socket = LiveSocket::live(*client, projectId, QString::fromStdString(clientId));
    socket->setOnMessage([box = box](const Json& m) {
      std::lock_guard lock(box->mutex);
      box->messages.push_back(m);
    });
    socket->setOnOpen([box = box] {
      std::lock_guard lock(box->mutex);
      ++box->opens;
    });
    socket->setOnClose([box = box](int code) {
      std::lock_guard lock(box->mutex);
      box->closes.push_back(code);
    });
    socket->connect();
  }

  void disconnect() {
    socket->close();
    socket.reset();
  }

  std::vector<int> closeCodes() {
    std::lock_guard lock(box->mutex);
    return box->closes;
  }

  // Reads what arrived and applies whatever is due.
  void pump() {
    std::deque<Json> taken;
    {
      std::lock_guard lock(box->mutex);
      taken.swap(box->messages);
    }
    for (Json& m : taken) {
      const std::string t = m.value("t", "");
      if (t == "welcome") welcomes.push_back(m);
      if (t == "presence") presences.push_back(m);
      if (t != "change") continue;
      const long long revision = m.at("revision");
      changeRevisions.push_back(revision);
      // Own echoes are applied from the edit's answer.
      if (revision > applied && m.value("client", "") != clientId) waiting[revision] = m.at("rows");
    }
    while (!waiting.empty() && waiting.begin()->first <= applied + 1) {
      const auto next = waiting.begin();
      if (next->first == applied + 1) {
        session.applyRemote(next->second);
        applied = next->first;
      }
      waiting.erase(next);
    }
  }

  // Own edits: the answer is applied once every revision before it has come in live.
  Json editLive(const std::string& op, const Json& args) {
    return takeLive(parsed(await(send(body(op, args)))), false);
  }
  bool stepLive(bool forward) {
    const Json stepped = session.stepBack(forward, applied, clientId);
    if (stepped.is_null()) return false;
    const QByteArray answer =
        await(client->changes(projectId, QByteArray::fromStdString(stepped.at("body").get<std::string>())));
    takeLive(parsed(answer), true);
    return true;
  }

private:
  Json takeLive(const Json& answer, bool step) {
    const long long revision = answer.at("revision");
    const bool inTurn = waitUntil([&] {
      pump();
      return applied + 1 >= revision;
    });
    if (!inTurn) ADD_FAILURE() << clientId << ": revisions before " << revision << " never came in live";
    const Json out = step ? session.adopt(answer) : session.applyAnswer(answer);
    applied = std::max(applied, revision);
    return out;
  }
};

// Waits until the member's socket has been welcomed `count` times.
inline bool welcomedLive(LiveMember& m, std::size_t count = 1) {
  return waitUntil([&] {
    m.pump();
    return m.welcomes.size() >= count;
  });
}

// Waits until each member has applied `revision`.
inline bool allLiveAt(const std::vector<LiveMember*>& members, long long revision) {
  return waitUntil([&] {
    for (LiveMember* m : members) m->pump();
    return std::all_of(members.begin(), members.end(), [&](LiveMember* m) { return m->applied >= revision; });
  });
}
