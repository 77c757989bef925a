#include "CoreQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <queue>
#include <unordered_set>
#include <vector>

namespace {

struct Queued {
  CoreQueue::Clock::time_point at; // when it was posted, or when the timer came due
  std::uint64_t order;             // ties on the clock keep the order of posting and scheduling
  CoreQueue::Job job;
};

struct Timer {
  CoreQueue::Clock::time_point due;
  std::uint64_t order;
  std::int64_t id;
  std::shared_ptr<CoreQueue::Job> job;
  bool operator>(const Timer& other) const {
    return due != other.due ? due > other.due : order > other.order;
  }
};

} // namespace

struct CoreQueue::State {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Queued> jobs;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers;
  std::unordered_set<std::int64_t> live; // timers neither fired nor cancelled
  std::uint64_t order = 0;
  bool stopping = false;
  Job last;
  std::thread::id worker;

  // Moves every timer that is due into the job queue, in front of jobs posted after it came due.
  void promote(Clock::time_point now) {
    while (!timers.empty() && timers.top().due <= now) {
      Timer t = timers.top();
      timers.pop();
      if (live.erase(t.id) == 0) continue; // cancelled
      auto at = jobs.end();
      while (at != jobs.begin()) {
        const Queued& before = *std::prev(at);
        if (before.at < t.due || (before.at == t.due && before.order < t.order)) break;
        --at;
      }
      jobs.insert(at, Queued{t.due, t.order, std::move(*t.job)});
    }
  }
};

CoreQueue::CoreQueue() : state_(std::make_shared<State>()) {
  std::unique_lock hold(state_->lock);
  thread_ = std::thread(&CoreQueue::run, state_);
  state_->worker = thread_.get_id();
}

CoreQueue::~CoreQueue() { finish(); }

void CoreQueue::post(Job job) {
  {
    std::lock_guard hold(state_->lock);
    if (state_->stopping) return;
    state_->jobs.push_back(Queued{Clock::now(), state_->order++, std::move(job)});
  }
  state_->wake.notify_one();
}

void CoreQueue::postAfter(Clock::duration delay, std::int64_t id, Job job) {
  if (delay < Clock::duration::zero()) delay = Clock::duration::zero();
  {
    std::lock_guard hold(state_->lock);
    if (state_->stopping) return;
    state_->live.insert(id);
    state_->timers.push(Timer{Clock::now() + delay, state_->order++, id, std::make_shared<Job>(std::move(job))});
  }
  state_->wake.notify_one();
}

void CoreQueue::cancel(std::int64_t id) {
  std::lock_guard hold(state_->lock);
  state_->live.erase(id);
}

bool CoreQueue::onWorker() const { return std::this_thread::get_id() == state_->worker; }

void CoreQueue::finish(Job last) {
  {
    std::lock_guard hold(state_->lock);
    if (!state_->stopping) {
      state_->stopping = true;
      state_->last = std::move(last);
    }
  }
  state_->wake.notify_one();
  if (!thread_.joinable()) return;
  if (onWorker()) {
    thread_.detach(); // the running job returns into run(), which owns the state
  } else {
    thread_.join();
  }
}

void CoreQueue::run(const std::shared_ptr<State>& shared) {
  const std::shared_ptr<State> state = shared; // outlives a queue destroyed from within a job
  {
    std::lock_guard sync(state->lock); // the constructor has set `worker`
  }
  for (;;) {
    Job job;
    {
      std::unique_lock hold(state->lock);
      for (;;) {
        if (state->stopping) break;
        state->promote(Clock::now());
        if (!state->jobs.empty()) break;
        if (state->timers.empty()) {
          state->wake.wait(hold);
        } else {
          state->wake.wait_until(hold, state->timers.top().due);
        }
      }
      if (state->stopping) break;
      job = std::move(state->jobs.front().job);
      state->jobs.pop_front();
    }
    job();
  }
  // Drop what is pending outside the lock: a job's captures may take time to destroy.
  std::deque<Queued> dropped;
  decltype(state->timers) droppedTimers;
  Job last;
  {
    std::lock_guard hold(state->lock);
    dropped.swap(state->jobs);
    droppedTimers.swap(state->timers);
    state->live.clear();
    last = std::move(state->last);
  }
  dropped.clear();
  droppedTimers = {};
  if (last) last();
}
