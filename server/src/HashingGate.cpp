#include "HashingGate.h"

#include <algorithm>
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
  bool known = false;
  bool running = false;
  bool shed = false;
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

bool HashingGate::Place::shed() const {
  std::lock_guard lock(gate_->mutex_);
  return waiter_->shed;
}

std::unique_ptr<HashingGate::Place> HashingGate::enter(const std::string& source, std::function<void()> turn, bool known) {
  std::function<void()> shedTurn;
  std::unique_ptr<Place> place;
  {
    std::lock_guard lock(mutex_);
    Source& s = sources_[source];
    const std::size_t held = known ? s.runningKnown + s.known.size() : s.running + s.known.size() + s.others.size();
    if (held >= perSource_) return nullptr;
    auto waiter = std::make_shared<Waiter>(Waiter{source, ++tick_, known, false, false, std::move(turn)});
    if (running_ < runningMost_) {
      // A thread is free, so nobody waits (dispatch keeps the threads busy while anyone does): it
      // runs at once, and is not told so.
      waiter->running = true;
      waiter->turn = nullptr;
      ++s.running;
      s.runningKnown += known;
      ++running_;
      s.servedAt = ++tick_;
    } else {
      if (waiting_ >= waitingMost_) {
        if (!known) return nullptr;
        shedTurn = shedOne();
        if (!shedTurn) return nullptr;
      }
      (known ? s.known : s.others).push_back(waiter);
      ++waiting_;
    }
    place.reset(new Place(this, std::move(waiter)));
  }
  if (shedTurn) shedTurn();
  return place;
}

std::function<void()> HashingGate::shedOne() {
  Source* from = nullptr;
  for (auto& [name, s] : sources_) {
    if (!s.others.empty() && (!from || s.others.back()->order > from->others.back()->order)) from = &s;
  }
  if (!from) return nullptr;
  const std::shared_ptr<Waiter> waiter = std::move(from->others.back());
  from->others.pop_back();
  --waiting_;
  waiter->shed = true;
  auto turn = std::move(waiter->turn);
  waiter->turn = nullptr;
  // A turn of nothing still wakes nothing; callers treat an empty one as "none to shed".
  return turn ? std::move(turn) : std::function<void()>([] {});
}

std::vector<std::function<void()>> HashingGate::dispatch() {
  std::vector<std::function<void()>> turns;
  while (running_ < runningMost_ && waiting_ > 0) {
    // Known requests first; within each kind the source served least lately, then the earliest.
    Source* next = nullptr;
    bool nextKnown = false;
    for (auto& [name, s] : sources_) {
      for (const bool known : {true, false}) {
        const auto& queue = known ? s.known : s.others;
        if (queue.empty()) continue;
        const bool better = !next || (known && !nextKnown) ||
                            (known == nextKnown &&
                             (s.servedAt < next->servedAt ||
                              (s.servedAt == next->servedAt &&
                               queue.front()->order < (nextKnown ? next->known : next->others).front()->order)));
        if (better) {
          next = &s;
          nextKnown = known;
        }
        break; // a source's known requests stand for it
      }
    }
    auto& queue = nextKnown ? next->known : next->others;
    const std::shared_ptr<Waiter> waiter = std::move(queue.front());
    queue.pop_front();
    --waiting_;
    ++next->running;
    next->runningKnown += waiter->known;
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
      return s.known.empty() && s.others.empty() && s.running == 0 && s.servedAt < recent;
    });
  }
  return turns;
}

void HashingGate::leave(const std::shared_ptr<Waiter>& waiter) {
  std::vector<std::function<void()>> turns;
  {
    std::lock_guard lock(mutex_);
    // A shed place has left the queue already.
    if (waiter->shed) return;
    const auto it = sources_.find(waiter->source);
    if (it == sources_.end()) return;
    Source& s = it->second;
    if (waiter->running) {
      --s.running;
      s.runningKnown -= waiter->known;
      --running_;
      turns = dispatch();
    } else {
      std::erase(waiter->known ? s.known : s.others, waiter);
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
