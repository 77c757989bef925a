#pragma once
// One worker thread with a FIFO job queue and a timer heap. A core engine runs every job that
// touches its script context here, so the context never leaves this thread. Timers become jobs
// at their due time (monotonic clock): they never run inside another job, and a job posted after
// a timer came due runs after it.
//
// The worker also runs a GLib main context of its own, the thread's default, between jobs. The
// script engine schedules its own timers (idle garbage collection, sweeping) and hand-offs from
// its compiler threads on the run loop of the thread that made the context; with this loop they
// run on the worker, between jobs, instead of never.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class CoreQueue {
public:
  using Job = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  CoreQueue();
  // Stops the worker (see finish()); pending jobs and timers are dropped.
  ~CoreQueue();
  CoreQueue(const CoreQueue&) = delete;
  CoreQueue& operator=(const CoreQueue&) = delete;

  // Appends a job. Jobs run one at a time, in the order they were posted.
  void post(Job job);
  // Schedules a timer job under id (unique per queue) after the delay; negative counts as 0.
  void postAfter(Clock::duration delay, std::int64_t id, Job job);
  // Cancels a timer that has not come due yet; unknown or fired ids are ignored.
  void cancel(std::int64_t id);

  // True on the worker thread.
  bool onWorker() const;

  // Stops the worker once the running job (if any) has returned, drops what is still pending
  // and then runs last on the worker thread. Called from the worker itself it does not wait.
  // Idempotent; the destructor calls it without a last job.
  void finish(Job last = {});
  // Stops every queue still alive and waits until each worker has returned from its running job.
  // Called before the application object goes: a job that prepares a scene uses fonts, which go
  // with it. Joining the threads stays with each queue's destructor.
  static void finishAll();

private:
  struct State;
  static void run(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::thread thread_;
};
