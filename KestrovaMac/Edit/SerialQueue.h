#pragma once
// Main-thread jobs run one after another in the order they were handed over, each waiting while
// its predecessor waits for the core or the server. The window holds two: its edit queue (whole
// edits and undo steps) and its apply chain (answers and others' changes entering the core).
// Jobs hold the queue while they run, so a queue outlives the window that dropped it.
#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
public:
  static std::shared_ptr<SerialQueue> make() { return std::shared_ptr<SerialQueue>(new SerialQueue); }

  // Runs the job after every job handed over before it has finished; answers its result.
  template <class R>
  QCoro::Task<R> run(std::function<QCoro::Task<R>()> job) {
    const auto self = shared_from_this();
    co_await Turn{*self};
    Release release{self};
    // Named: g++ 12 may destroy temporaries of a co_await expression twice.
    auto running = job();
    if constexpr (std::is_void_v<R>) {
      co_await running;
    } else {
      co_return co_await running;
    }
  }
  // The same without waiting for the job.
  void post(std::function<QCoro::Task<void>()> job);

  bool idle() const { return !busy_; }

private:
  SerialQueue() = default;
  struct Turn {
    SerialQueue& queue;
    bool await_ready() {
      if (queue.busy_) return false;
      queue.busy_ = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) { queue.waiting_.push_back(waiter); }
    void await_resume() {}
  };
  struct Release {
    std::shared_ptr<SerialQueue> queue;
    ~Release() { queue->next(); }
  };
  // The next waiting job's turn, resumed from the event loop rather than inside the ending one.
  void next();

  bool busy_ = false;
  std::deque<std::coroutine_handle<>> waiting_;
};
