#pragma once
// The assistant jobs of the server: each runs in the background, on a pool of its own, against
// the ChatProvider it was started with, and stays readable by the member who started it. Bounded: at most
// `aiJobs` run at once (`aiJobsPerMember` for one member); a reply may not pass `aiReplyLimit`
// code units nor a job run past `aiTimeoutMs`; a finished job is kept `aiKeepMs` for its last
// polls (and at most a few dozen per member), then dropped.
#include "AiJob.h"
#include "ChatProvider.h"
#include "Clock.h"
#include "Options.h"

#include <boost/asio/thread_pool.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

namespace server {

class Database;
class JobQueue;

class AiJobs {
public:
  // shared: the store that several server processes share; each job is written there as it
  // grows, and a job that runs on another process is read from it.
  AiJobs(const Options& options, NowMs now, Database* shared = nullptr);
  // Stops the running jobs and waits for them.
  ~AiJobs();
  AiJobs(const AiJobs&) = delete;
  AiJobs& operator=(const AiJobs&) = delete;

  // What a finished job answers, made from the whole reply and the model that wrote it (on the
  // job's thread). An answer without "reply" gets the reply as it came.
  using Finish = std::function<nlohmann::json(const std::string& reply, const std::string& model)>;

  // Starts a job on the ask (a checked request body) with the provider and answers its id.
  // Throws ApiError: 429 AI_BUSY when the server runs all it may, 429 AI_TOO_MANY_JOBS when the
  // member does.
  std::string start(const std::string& memberId, nlohmann::json ask, std::unique_ptr<ChatProvider> provider, Finish finish);

  // The shared store's way: the job (`payload`: what its runner needs) goes into the queue, and
  // runs on whichever process has room, this one first. Throws as start; AI_TOO_MANY_JOBS counts
  // the member's jobs on every process, AI_BUSY means no process took it.
  std::string enqueue(JobQueue& queue, const std::string& memberId, const std::string& payload);
  // A place to run one claimed job here, if there is room; release gives back one not used.
  bool reserve();
  void release();
  // Runs a job claimed from the queue in a place reserved for it; `ended` runs once it has
  // stopped counting, before it shows as ended. Without a provider it fails at once
  // (AI_UNAVAILABLE).
  void runClaimed(const std::string& jobId, const std::string& memberId, nlohmann::json ask,
                  std::unique_ptr<ChatProvider> provider, Finish finish, std::function<void()> ended);
  // A job whose process went: true when it may run again elsewhere (none of its reply was
  // written yet), else it ends here as stopped.
  bool againAfterGone(const std::string& jobId);
  // The member's job; none for an unknown id, a job of another member, or one dropped.
  std::shared_ptr<AiJob> find(const std::string& memberId, const std::string& jobId);
  // Whether the job runs (or ran) in this process; a job found in the shared store does not
  // change in hand, so its polls wait only a moment before they read it again.
  bool runsHere(const std::string& jobId);
  // Wakes every waiting poll (the server is stopping).
  void wakeAll();

private:
  // `ended` (may be empty) runs once the job no longer counts, before it shows as ended.
  void run(const std::shared_ptr<AiJob>& job, const nlohmann::json& ask, ChatProvider& provider, const Finish& finish,
           const std::function<void()>& ended);
  // Counts a job out of the places taken, and its member's.
  void countOut(const std::string& memberId);
  // Ends a job at once with a failure, here and in the shared store.
  void failNow(const std::shared_ptr<AiJob>& job, JobFailure failure, const std::function<void()>& ended);
  // Forgets finished jobs past their time, and a member's oldest beyond the number kept.
  void dropOld(const std::string& memberId);
  // The job as the shared store holds it; none when it is not there.
  std::shared_ptr<AiJob> stored(const std::string& memberId, const std::string& jobId);
  // Writes the job's reply so far, or its end, to the shared store.
  void write(const AiJob& job, const std::optional<nlohmann::json>& answer, const std::optional<JobFailure>& failure);

  const Options options_;
  const NowMs now_;
  Database* shared_;
  std::int64_t nextSweep_ = 0;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<AiJob>> jobs_;
  std::map<std::string, int> runningOf_;
  int running_ = 0;
  std::stop_source stop_;
  boost::asio::thread_pool pool_;
};

} // namespace server
