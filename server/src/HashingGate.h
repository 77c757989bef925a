#pragma once
// Admission to the pool that hashes passwords. Hashing is slow on purpose, so only as many
// requests run as the pool has threads; the others wait their turn, and the turns go round the
// source addresses: when a thread frees, the address served least lately goes next, so an address
// that floods waits behind every other and one that has not been served for a while (a member
// signing in) goes first. Each address may have only a few requests running or waiting, and the
// gate only so many waiting in all; a request beyond either is refused at once.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class HashingGate {
public:
  // running: requests hashing at once; perSource: requests of one source running or waiting;
  // waitingMost: requests waiting in all.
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

  private:
    friend class HashingGate;
    Place(HashingGate* gate, std::shared_ptr<Waiter> waiter) : gate_(gate), waiter_(std::move(waiter)) {}
    HashingGate* gate_;
    std::shared_ptr<Waiter> waiter_;
  };

  // A place for a request from `source`; none when the source holds its most already or the
  // queue is full. `turn` runs once, on the thread that frees a place, when a waiting place
  // starts running; it does not run for a place that runs at once.
  std::unique_ptr<Place> enter(const std::string& source, std::function<void()> turn);
  std::size_t running();
  std::size_t waiting();

private:
  // Under mutex_: starts waiting requests while threads are free; answers the turns to run.
  std::vector<std::function<void()>> dispatch();
  void leave(const std::shared_ptr<Waiter>& waiter);

  struct Source {
    std::deque<std::shared_ptr<Waiter>> queue;
    std::size_t running = 0;
    std::uint64_t servedAt = 0; // the tick of its last start; 0: never, or forgotten
  };

  const std::size_t runningMost_;
  const std::size_t perSource_;
  const std::size_t waitingMost_;
  std::mutex mutex_;
  std::size_t running_ = 0;
  std::size_t waiting_ = 0;
  std::uint64_t tick_ = 0;
  std::unordered_map<std::string, Source> sources_;
};

} // namespace server
