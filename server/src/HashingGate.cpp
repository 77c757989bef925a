#include "HashingGate.h"

#include <utility>

namespace server {
namespace {

// Sources kept while idle, so that an address that floods one request after another is still
// known as lately served when its next request comes. Past this many, the idle ones served longest
// ago are forgotten (and go first again, as they would anyway).
constexpr std::size_t idleSourcesKept = 4096;

} // namespace

struct HashingGate::Waiter {
  std::string source;
  std::uint64_t order = 0; // arrival, for sources never served
  bool running = false;
  std::function<void()> turn;
};

HashingGate::HashingGate(std::size_t running, std::size_t perSource, std::size_t waitingMost)
    : runningMost_(running), perSource_(perSource), waitingMost_(waitingMost) {}

HashingGate::Place::Place(Place&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), waiter_(std::move(other.waiter_)) {}

HashingGate::Place::~Place() {
  if (gate_) gate_->leave(waiter_);
}

bool HashingGate::Place::running() const {
  std::lock_guard lock(gate_->mutex_);
  return waiter_->running;
}

std::unique_ptr<HashingGate::Place> HashingGate::enter(const std::string& source, std::function<void()> turn) {
  std::lock_guard lock(mutex_);
  Source& s = sources_[source];
  if (s.running + s.queue.size() >= perSource_ || waiting_ >= waitingMost_) return nullptr;
  auto waiter = std::make_shared<Waiter>(Waiter{source, ++tick_, false, std::move(turn)});
  if (running_ < runningMost_) {
    // A thread is free, so nobody waits (dispatch keeps the threads busy while anyone does): it
    // runs at once, and is not told so.
    waiter->running = true;
    waiter->turn = nullptr;
    ++s.running;
    ++running_;
    s.servedAt = ++tick_;
  } else {
    s.queue.push_back(waiter);
    ++waiting_;
  }
  return std::unique_ptr<Place>(new Place(this, std::move(waiter)));
}

std::vector<std::function<void()>> HashingGate::dispatch() {
  std::vector<std::function<void()>> turns;
  while (running_ < runningMost_ && waiting_ > 0) {
    Source* next = nullptr;
    for (auto& [name, s] : sources_) {
      if (s.queue.empty()) continue;
      if (!next || s.servedAt < next->servedAt ||
          (s.servedAt == next->servedAt && s.queue.front()->order < next->queue.front()->order)) {
        next = &s;
      }
    }
    const std::shared_ptr<Waiter> waiter = std::move(next->queue.front());
    next->queue.pop_front();
    --waiting_;
    ++next->running;
    ++running_;
    next->servedAt = ++tick_;
    waiter->running = true;
    turns.push_back(std::move(waiter->turn));
    waiter->turn = nullptr;
  }
  if (sources_.size() > idleSourcesKept) {
    const std::uint64_t recent = tick_ > idleSourcesKept ? tick_ - idleSourcesKept : 0;
    std::erase_if(sources_, [&](const auto& entry) {
      const Source& s = entry.second;
      return s.queue.empty() && s.running == 0 && s.servedAt < recent;
    });
  }
  return turns;
}

void HashingGate::leave(const std::shared_ptr<Waiter>& waiter) {
  std::vector<std::function<void()>> turns;
  {
    std::lock_guard lock(mutex_);
    const auto it = sources_.find(waiter->source);
    if (it == sources_.end()) return;
    Source& s = it->second;
    if (waiter->running) {
      --s.running;
      --running_;
      turns = dispatch();
    } else {
      std::erase(s.queue, waiter);
      --waiting_;
    }
  }
  for (auto& t : turns) {
    if (t) t();
  }
}

std::size_t HashingGate::running() {
  std::lock_guard lock(mutex_);
  return running_;
}

std::size_t HashingGate::waiting() {
  std::lock_guard lock(mutex_);
  return waiting_;
}

} // namespace server
