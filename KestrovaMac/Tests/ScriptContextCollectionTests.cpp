// The engine's idle full collection on a core worker: it runs between jobs off the engine's own
// timer, and the first one in a process used to end the process (the engine's memory pressure
// handler, made then, puts a timer of its own on the engine's main run loop, which nothing had
// made). Only a long enough run let that timer come due, so the road tests crashed now and then
// under load.
#include "Bridge/CoreQueue.h"
#include "Bridge/ScriptContext.h"

#include <JavaScriptCore/JSBase.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// In the child: an engine on a worker, garbage left behind and reported (which sets the full
// collection's timer, as a context let go does), and the worker waiting between jobs.
[[noreturn]] void collectOnWorker() {
  std::mutex lock;
  std::condition_variable signal;
  bool done = false;
  std::unique_ptr<ScriptContext> context;
  {
    CoreQueue queue;
    queue.post([&] {
      context = std::make_unique<ScriptContext>(QStringLiteral("collection"), nullptr);
    });
    // Garbage made and let go in rounds, with the worker waiting in its main context in between,
    // where the engine's timers run.
    for (int i = 1; i <= 20; ++i)
      queue.postAfter(std::chrono::milliseconds(100 * i), i, [&] {
        context->evaluate(QStringLiteral("var kept = []; for (let i = 0; i < 100000; i++) kept.push({i, s: 'x' + i}); kept = null;"));
        JSGarbageCollect(context->ref());
      });
    queue.postAfter(std::chrono::milliseconds(2200), 100, [&] {
      context.reset();
      std::lock_guard hold(lock);
      done = true;
      signal.notify_all();
    });
    std::unique_lock hold(lock);
    signal.wait(hold, [&] { return done; });
  }
  std::fprintf(stderr, "collected\n");
  std::exit(0);
}

} // namespace

TEST(ScriptContextCollection, TheFirstIdleFullCollectionOnAWorkerRuns) {
  // A fresh process: the first collection of a process is the one that went wrong.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(collectOnWorker(), ::testing::ExitedWithCode(0), "collected\n");
}
