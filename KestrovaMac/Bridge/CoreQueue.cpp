#include "CoreQueue.h"

#include <glib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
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

gboolean wakeOnly(gpointer) { return G_SOURCE_REMOVE; }

} // namespace

struct CoreQueue::State {
  std::mutex lock;
  // The worker's main context: it waits in it, and post() wakes it.
  GMainContext* const context = g_main_context_new();
  std::deque<Queued> jobs;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers;
  std::unordered_set<std::int64_t> live; // timers neither fired nor cancelled
  std::uint64_t order = 0;
  bool stopping = false;
  bool done = false; // the worker has left run()'s loop and run `last`
  std::condition_variable doneSignal;
  Job last;
  std::thread::id worker;

  ~State() { g_main_context_unref(context); }

  // Asks the worker to stop after its running job; the first caller's last job is the one run.
  void stop(Job lastJob) {
    {
      std::lock_guard hold(lock);
      if (!stopping) {
        stopping = true;
        last = std::move(lastJob);
      }
    }
    g_main_context_wakeup(context);
  }

  void waitDone() {
    std::unique_lock hold(lock);
    doneSignal.wait(hold, [this] { return done; });
  }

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

  // Blocks in the main context until one of its sources is ready, a post wakes it or `due` has
  // come. A wake-up that came before the wait makes the wait return at once.
  void wait(std::optional<Clock::time_point> due) {
    GSource* alarm = nullptr;
    if (due) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
      alarm = g_timeout_source_new(guint(std::clamp<std::int64_t>(left, 0, G_MAXUINT)));
      g_source_set_callback(alarm, &wakeOnly, nullptr, nullptr);
      g_source_attach(alarm, context);
    }
    g_main_context_iteration(context, TRUE);
    if (alarm) {
      g_source_destroy(alarm);
      g_source_unref(alarm);
    }
  }
};

namespace {
std::mutex livingLock;
std::unordered_set<CoreQueue*>& living() {
  static std::unordered_set<CoreQueue*> queues;
  return queues;
}
} // namespace

CoreQueue::CoreQueue() : state_(std::make_shared<State>()) {
  {
    std::unique_lock hold(state_->lock);
    thread_ = std::thread(&CoreQueue::run, state_);
    state_->worker = thread_.get_id();
  }
  std::lock_guard hold(livingLock);
  living().insert(this);
}

CoreQueue::~CoreQueue() {
  {
    std::lock_guard hold(livingLock);
    living().erase(this);
  }
  finish();
}

void CoreQueue::finishAll() {
  // Only the states are taken under the lock; the wait is outside it. A job still running may
  // drop the last hold on another engine, whose queue then leaves the living set: holding the
  // lock through the wait would deadlock that job. Joining stays with each queue's owner.
  std::vector<std::shared_ptr<State>> states;
  {
    std::lock_guard hold(livingLock);
    for (CoreQueue* queue : living()) states.push_back(queue->state_);
  }
  for (const auto& state : states) state->stop({});
  for (const auto& state : states) {
    if (std::this_thread::get_id() != state->worker) state->waitDone();
  }
}

void CoreQueue::post(Job job) {
  {
    std::lock_guard hold(state_->lock);
    if (state_->stopping) return;
    state_->jobs.push_back(Queued{Clock::now(), state_->order++, std::move(job)});
  }
  g_main_context_wakeup(state_->context);
}

void CoreQueue::postAfter(Clock::duration delay, std::int64_t id, Job job) {
  if (delay < Clock::duration::zero()) delay = Clock::duration::zero();
  {
    std::lock_guard hold(state_->lock);
    if (state_->stopping) return;
    state_->live.insert(id);
    state_->timers.push(Timer{Clock::now() + delay, state_->order++, id, std::make_shared<Job>(std::move(job))});
  }
  g_main_context_wakeup(state_->context);
}

void CoreQueue::cancel(std::int64_t id) {
  std::lock_guard hold(state_->lock);
  state_->live.erase(id);
}

bool CoreQueue::onWorker() const { return std::this_thread::get_id() == state_->worker; }

void CoreQueue::finish(Job last) {
  state_->stop(std::move(last));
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
  // Before anything on this thread asks for its run loop, so that the engine's loop is this one.
  g_main_context_push_thread_default(state->context);
  for (;;) {
    Job job;
    std::optional<Clock::time_point> due;
    {
      std::lock_guard hold(state->lock);
      if (state->stopping) break;
      state->promote(Clock::now());
      if (!state->jobs.empty()) {
        job = std::move(state->jobs.front().job);
        state->jobs.pop_front();
      } else if (!state->timers.empty()) {
        due = state->timers.top().due;
      }
    }
    if (job) {
      job();
      // What came due in the main context meanwhile runs now, between this job and the next.
      g_main_context_iteration(state->context, FALSE);
    } else {
      state->wait(due);
    }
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
  g_main_context_pop_thread_default(state->context);
  {
    std::lock_guard hold(state->lock);
    state->done = true;
  }
  state->doneSignal.notify_all();
}
