#pragma once
// Admission to the pool that hashes passwords. Hashing is slow on purpose, so only as many
// requests run as the pool has threads; the others wait their turn, and the turns go round the
// source addresses: when a thread frees, the address served least lately goes next, so an address
// that floods waits behind every other and one that has not been served for a while (a member
// signing in) goes first. Known requests (a login from an address its account signed in from
// before) go before all others, and when the queue is full a known request takes the place of the
// latest other one, which is shed: a flood from however many addresses never keeps a member at a
// known address out. Each address may have only a few requests running or waiting, and the gate
// only so many waiting in all; a request beyond either is refused at once.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

class HashingGate {
public:
  // running: requests hashing at once; perSource: requests of one source running or waiting (of
  // each kind); waitingMost: requests waiting in all.
  HashingGate(std::size_t running, std::size_t perSource, std::size_t waitingMost);

  struct Waiter;
  // A request's place: waiting, then running. Dropping it leaves the queue, or gives the running
  // place to the next in turn.
  class Place {
  public:
    Place(Place&& other) noexcept;
    Place& operator=(Place&&) = delete;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();
    // True once the request may hash.
    bool running() const;
    // True once the request lost its waiting place to a known one: it will not run.
    bool shed() const;

  private:
    friend class HashingGate;
    Place(HashingGate* gate, std::shared_ptr<Waiter> waiter) : gate_(gate), waiter_(std::move(waiter)) {}
    HashingGate* gate_;
    std::shared_ptr<Waiter> waiter_;
  };

  // A place for a request from `source`; none when the source holds its most already or the
  // queue is full (of known requests, for a known one). `turn` runs once, on the thread that frees
  // a place, when a waiting place starts running or is shed; it does not run for a place that runs
  // at once.
  std::unique_ptr<Place> enter(const std::string& source, std::function<void()> turn, bool known = false);
  std::size_t running();
  std::size_t waiting();

private:
  // Under mutex_: starts waiting requests while threads are free; answers the turns to run.
  std::vector<std::function<void()>> dispatch();
  // Under mutex_: sheds the latest waiting request that is not known; answers its turn, or none
  // when every waiting request is known.
  std::function<void()> shedOne();
  void leave(const std::shared_ptr<Waiter>& waiter);

  struct Source {
    std::deque<std::shared_ptr<Waiter>> known;
    std::deque<std::shared_ptr<Waiter>> others;
    std::size_t running = 0;
    std::size_t runningKnown = 0;
    std::uint64_t servedAt = 0; // the tick of its last start; 0: never, or forgotten
  };

  const std::size_t runningMost_;
  const std::size_t perSource_;
  const std::size_t waitingMost_;
  mutable std::mutex mutex_;
  std::size_t running_ = 0;
  std::size_t waiting_ = 0;
  std::uint64_t tick_ = 0;
  std::unordered_map<std::string, Source> sources_;
};

} // namespace server
