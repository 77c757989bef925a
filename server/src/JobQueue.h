#pragma once
// Background jobs (assistant replies, database reads) handed between the server processes of a
// shared store. The process that takes a request writes the job into the store; whichever process
// has room claims it (FOR UPDATE SKIP LOCKED, so each job is claimed once) and runs it. A job that
// no process takes at once is withdrawn and refused as busy, so the limits mean what they mean on
// one process. The jobs of a process that is gone go back to the queue, or end, as their kind says.
#include "Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace server {

class Database;

inline constexpr const char* jobAnnouncements = "kestrova_jobs";
// How long a queued job may wait for a process with room before it is refused as busy.
inline constexpr int claimWaitMs = 1000;

struct ClaimedJob {
  std::string id;
  std::string kind;
  std::string memberId;
  std::string payload;
};

class JobQueue {
public:
  // What a process does with one kind of job. `reserve` takes a place to run one if there is
  // room (false: none); `release` gives back a place taken for nothing; `run` starts a claimed
  // job in the place taken (it must not wait for the job to end). `gone` says what becomes of a
  // job whose process went: true, it waits in the queue again; false, it ends as it is.
  struct Kind {
    std::function<bool()> reserve;
    std::function<void()> release;
    std::function<void(ClaimedJob)> run;
    std::function<bool(const std::string& jobId)> again;
  };

  JobQueue(Database& db, NowMs now);
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  void handle(const std::string& kind, Kind what);
  // Starts the thread that claims waiting jobs when told of them, and each second.
  void start();
  void stop();

  // Writes a job; false when the member has `memberMost` of this kind not ended yet (in any
  // process). `extra` runs in the same transaction (the job's own rows).
  bool enqueue(const std::string& kind, const std::string& id, const std::string& memberId, const std::string& payload,
               int memberMost, const std::function<void()>& extra = {});
  // Waits up to `ms` for the job to be claimed, here or elsewhere; when it was not, withdraws it
  // and answers false. `withdrawn` runs in the withdrawing transaction.
  bool awaitClaim(const std::string& id, int ms, const std::function<void()>& withdrawn = {});
  // Ends a job claimed here: its outcome is kept for the process that waits for it, its payload
  // (which may hold a sealed secret) goes.
  void end(const std::string& id, const std::string& outcome);
  // The outcome of an ended job; none while it waits or runs.
  std::optional<std::string> outcome(const std::string& id);
  // Forgets a job whose outcome is no longer awaited.
  void forget(const std::string& id);

  // Claims what waits while this process has room (also run by the thread).
  void claimWaiting();
  // Jobs claimed by processes that are gone: each waits again or ends (Kind::again); answers how
  // many. The upkeep runs it.
  std::size_t dropGone();

  // An announcement of another process on the jobs' channel.
  void heard(const std::string& payload);
  // Looks for waiting jobs soon (the listener was away, a place came free).
  void wake();
  // Called when a job ended elsewhere (its id); set before start.
  std::function<void(const std::string& jobId)> onEnded;

private:
  std::optional<ClaimedJob> claimOne(const std::string& kind);
  void announce(const std::string& what, const std::string& id);
  void loop();

  Database& db_;
  const NowMs now_;
  std::map<std::string, Kind> kinds_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool poked_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

} // namespace server
