/*
 * Runs assistant jobs on a thread pool and keeps them for polls. A job enters through start, or
 * through the shared queue with enqueue, reserve and runClaimed. Either way it ends by being
 * counted out, then written to the shared store if there is one, then ended in memory. Lookups try
 * the jobs held here before the shared table. mutex_ guards the job map and the running counts,
 * while the shared database has its own lock.
 */
#include "AiJobs.h"

#include "ApiError.h"
#include "Database.h"
#include "JobQueue.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"
#include "Log.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace server {
namespace {

// Finished jobs kept per member at most, whatever their age.
constexpr std::size_t keptPerMember = 32;

// Thrown from the piece callback to break off provider.ask once the reply is over its limit. It is
// no std::exception, so only its own handler below catches it.
struct ReplyTooLong {};

const char* codeOf(ProviderError::Kind kind) {
  switch (kind) {
  case ProviderError::Kind::timeout: return "AI_TIMEOUT";
  case ProviderError::Kind::stopped: return "AI_STOPPED";
  case ProviderError::Kind::failed: break;
  }
  return "AI_PROVIDER_FAILED";
}

} // namespace

AiJobs::AiJobs(const Options& options, NowMs now, Database* shared)
    : options_(options), now_(std::move(now)), shared_(shared), pool_(std::size_t(options.aiJobs)) {}

AiJobs::~AiJobs() {
  // join waits for the running jobs, so the stop goes out first; without it, shutdown could last
  // until their deadlines.
  stop_.request_stop();
  pool_.join();
}

std::string AiJobs::start(const std::string& memberId, nlohmann::json ask, std::unique_ptr<ChatProvider> provider,
                          Finish finish) {
  std::shared_ptr<AiJob> job;
  {
    std::lock_guard lock(mutex_);
    dropOld(memberId);
    // This limit covers all members in this process, the next one a single member. Both are
    // checked before either count goes up.
    if (running_ >= options_.aiJobs) throw ApiError(429, "AI_BUSY");
    int& mine = runningOf_[memberId];
    if (mine >= options_.aiJobsPerMember) throw ApiError(429, "AI_TOO_MANY_JOBS");
    // Made before the counts go up: a failing random source must not keep a place taken.
    job = std::make_shared<AiJob>(Wire::hex(Wire::randomBytes(16)), memberId, now_());
    jobs_.emplace(job->id(), job);
    ++mine;
    ++running_;
  }
  // The pool has a thread for every job that may run, so a job never waits for another.
  std::shared_ptr<ChatProvider> asked(std::move(provider));
  boost::asio::post(pool_, [this, job, ask = std::move(ask), asked, finish = std::move(finish)] {
    // The empty `ended` marks a job that came from no queue; run tests for it before calling.
    run(job, ask, *asked, finish, {});
  });
  return job->id();
}

// Returns an id only once some process has claimed the job, so a caller never polls for one that
// nobody took.
std::string AiJobs::enqueue(JobQueue& queue, const std::string& memberId, const std::string& payload) {
  const std::string id = Wire::hex(Wire::randomBytes(16));
  const bool queued = queue.enqueue("ai", id, memberId, payload, options_.aiJobsPerMember, [&] {
    // Polls on any process read the job from here until its runner writes it.
    shared_->prepare("INSERT INTO ai_jobs (id, member_id, started_at) VALUES (?, ?, ?)")
        .bind(1, id)
        .bind(2, memberId)
        .bind(3, now_())
        .run();
  });
  if (!queued) throw ApiError(429, "AI_TOO_MANY_JOBS");
  queue.claimWaiting();
  // The callback removes the row inserted above when the job goes unclaimed, so that polls do not
  // find a job that will not run.
  if (!queue.awaitClaim(id, claimWaitMs, [&] { shared_->prepare("DELETE FROM ai_jobs WHERE id = ?").bind(1, id).run(); })) {
    throw ApiError(429, "AI_BUSY");
  }
  return id;
}

// Takes a place before the job's member is known. It must be followed by runClaimed, whose job
// gives the place back in countOut, or by release; otherwise the place stays taken.
bool AiJobs::reserve() {
  std::lock_guard lock(mutex_);
  if (running_ >= options_.aiJobs) return false;
  ++running_;
  return true;
}

void AiJobs::release() {
  std::lock_guard lock(mutex_);
  --running_;
}

// Needs a place taken by reserve: only the member's count goes up here, while countOut lowers
// both. `ended` must be callable, since failNow calls it without a test.
void AiJobs::runClaimed(const std::string& jobId, const std::string& memberId, nlohmann::json ask,
                        std::unique_ptr<ChatProvider> provider, Finish finish, std::function<void()> ended) {
  auto job = std::make_shared<AiJob>(jobId, memberId, now_());
  {
    std::lock_guard lock(mutex_);
    dropOld(memberId);
    jobs_.emplace(jobId, job);
    ++runningOf_[memberId];
  }
  if (!provider) {
    // The job is already in the map, so polls see this failure instead of finding no job.
    failNow(job, JobFailure{"AI_UNAVAILABLE", {}}, ended);
    return;
  }
  std::shared_ptr<ChatProvider> asked(std::move(provider));
  boost::asio::post(pool_, [this, job, ask = std::move(ask), asked, finish = std::move(finish), ended = std::move(ended)] {
    run(job, ask, *asked, finish, ended);
  });
}

// Decides whether a job left without its runner may be asked again. True only when the row is
// there, has not ended and holds no reply text. With some text already stored, the job is marked
// as stopped so that polls see an end; a missing or ended row is left alone.
bool AiJobs::againAfterGone(const std::string& jobId) {
  auto lock = shared_->lock();
  {
    // The inner block finishes this statement before the update below is prepared.
    auto s = shared_->prepare("SELECT reply, ended_at FROM ai_jobs WHERE id = ?");
    s.bind(1, jobId);
    if (!s.step() || s.maybeInteger(1)) return false;
    // Nothing of the reply was shown: asking again anew shows no seam.
    if (s.text(0).empty()) return true;
  }
  shared_->prepare("UPDATE ai_jobs SET ended_at = ?, failure_code = 'AI_STOPPED', failure_message = '' WHERE id = ?")
      .bind(1, now_())
      .bind(2, jobId)
      .run();
  return false;
}

void AiJobs::countOut(const std::string& memberId) {
  std::lock_guard lock(mutex_);
  --running_;
  // Removed at zero, so the map does not grow with every member who ever asked.
  if (--runningOf_[memberId] == 0) runningOf_.erase(memberId);
}

void AiJobs::failNow(const std::shared_ptr<AiJob>& job, JobFailure failure, const std::function<void()>& ended) {
  countOut(job->memberId());
  ended();
  if (shared_) {
    try {
      write(*job, std::nullopt, failure);
    } catch (const std::exception& e) {
      logLine("assistant job %s: %s", job->id().c_str(), e.what());
    }
  }
  job->fail(std::move(failure), now_());
}

void AiJobs::run(const std::shared_ptr<AiJob>& job, const nlohmann::json& ask, ChatProvider& provider, const Finish& finish,
                 const std::function<void()>& ended) {
  // Counted from when the job gets its thread, on the steady clock, so a change of the system time
  // does not move it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.aiTimeoutMs);
  std::optional<JobFailure> failure;
  nlohmann::json answer = nlohmann::json::object();
  // The reply so far reaches the shared store a few times a second, not with every piece.
  auto written = std::chrono::steady_clock::now();
  try {
    const ProviderReply reply = provider.ask(
        ask,
        [&](std::string_view piece) {
          if (!job->append(piece, options_.aiReplyLimit)) throw ReplyTooLong{};
          // With pieces at 40, 90 and 130 ms after the start, only the third is followed by a
          // write, and the next write comes no sooner than 230 ms. Text left over is stored by the
          // final write.
          if (shared_ && std::chrono::steady_clock::now() - written >= std::chrono::milliseconds(100)) {
            // Set before the write, so a failing store is also tried at most every 100 ms.
            written = std::chrono::steady_clock::now();
            try {
              write(*job, std::nullopt, std::nullopt);
            } catch (const DatabaseError& e) {
              // The end is written all the same; only the remote view of the middle is late.
              logLine("assistant job %s: %s", job->id().c_str(), e.what());
            }
          }
        },
        deadline, stop_.get_token());
    // Inside the try on purpose: an exception while the answer is made or saved ends the job as
    // failed instead of leaving it running.
    answer = finish(job->reply(), reply.model);
  } catch (const ReplyTooLong&) {
    failure = JobFailure{"AI_REPLY_TOO_LARGE", {}};
  } catch (const ProviderError& e) {
    // Only a provider's own failure passes its message on; a timeout or a stop is told by its code
    // alone.
    failure = JobFailure{codeOf(e.kind), e.kind == ProviderError::Kind::failed ? e.what() : ""};
  } catch (const std::exception& e) {
    // The text of an unexpected exception goes to the log, not to the member.
    logLine("assistant job %s: %s", job->id().c_str(), e.what());
    failure = JobFailure{"AI_PROVIDER_FAILED", {}};
  }
  // Counted out before the job shows as ended, so that a member who sees it end may start the
  // next one at once.
  countOut(job->memberId());
  if (ended) {
    try {
      ended();
    } catch (const std::exception& e) {
      logLine("assistant job %s: %s", job->id().c_str(), e.what());
    }
  }
  // Stored before it shows here, so that no poll anywhere sees an end the store does not hold.
  if (shared_) {
    try {
      if (failure) write(*job, std::nullopt, failure);
      else write(*job, answer, std::nullopt);
    } catch (const std::exception& e) {
      // Only logged, because the job must still end in memory for the polls here.
      logLine("assistant job %s: %s", job->id().c_str(), e.what());
    }
  }
  if (failure) job->fail(std::move(*failure), now_());
  else job->finish(std::move(answer), now_());
}

// With neither answer nor failure the row stays marked as running. Each call writes the whole
// reply, so a write that was skipped or failed is made good by the next.
void AiJobs::write(const AiJob& job, const std::optional<nlohmann::json>& answer, const std::optional<JobFailure>& failure) {
  auto lock = shared_->lock();
  auto s = shared_->prepare("UPDATE ai_jobs SET reply = ?, ended_at = ?, answer = ?, failure_code = ?, failure_message = ? "
                            "WHERE id = ?");
  s.bind(1, job.reply());
  if (answer || failure) s.bind(2, now_());
  else s.bindNull(2);
  s.bind(3, answer ? std::optional<std::string>(answer->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
                   : std::nullopt);
  s.bind(4, failure ? std::optional<std::string>(failure->code) : std::nullopt);
  s.bind(5, failure ? std::optional<std::string>(failure->message) : std::nullopt);
  s.bind(6, job.id()).run();
}

// Builds a fresh copy of the job from its row. The copy is not put into jobs_, so it gets no later
// pieces; each find reads the row anew.
std::shared_ptr<AiJob> AiJobs::stored(const std::string& memberId, const std::string& jobId) {
  auto lock = shared_->lock();
  const std::int64_t now = now_();
  // Sweeps at most once a minute. A running job has a null ended_at, which no comparison matches,
  // so it is not deleted.
  if (now >= nextSweep_) {
    shared_->prepare("DELETE FROM ai_jobs WHERE ended_at <= ?").bind(1, now - options_.aiKeepMs).run();
    nextSweep_ = now + 60'000;
  }
  auto s = shared_->prepare("SELECT started_at, reply, ended_at, answer, failure_code, failure_message FROM ai_jobs "
                            "WHERE id = ? AND member_id = ?");
  s.bind(1, jobId).bind(2, memberId);
  if (!s.step()) return nullptr;
  auto job = std::make_shared<AiJob>(jobId, memberId, s.integer(0));
  // The runner has already applied the reply limit, so the stored text is taken whole.
  job->append(s.text(1), SIZE_MAX);
  if (const auto ended = s.maybeInteger(2)) {
    if (const auto code = s.maybeText(4)) {
      job->fail(JobFailure{*code, s.maybeText(5).value_or("")}, *ended);
    } else {
      // Parsing without exceptions gives a discarded value for bad text, which is not an object
      // and becomes an empty one; finish then fills in the stored reply.
      auto answer = nlohmann::json::parse(s.maybeText(3).value_or("{}"), nullptr, false);
      job->finish(answer.is_object() ? std::move(answer) : nlohmann::json::object(), *ended);
    }
  }
  return job;
}

bool AiJobs::runsHere(const std::string& jobId) {
  std::lock_guard lock(mutex_);
  return jobs_.count(jobId) > 0;
}

std::shared_ptr<AiJob> AiJobs::find(const std::string& memberId, const std::string& jobId) {
  // Held during the store lookup too, so the order is mutex_ first, then the database lock. Taking
  // them the other way round could deadlock.
  std::lock_guard lock(mutex_);
  dropOld(memberId);
  const auto it = jobs_.find(jobId);
  // A job held here settles the matter: for another member the answer is null, without a look at
  // the store.
  if (it != jobs_.end()) return it->second->memberId() == memberId ? it->second : nullptr;
  // Started on another process of the shared store.
  return shared_ ? stored(memberId, jobId) : nullptr;
}

// The caller holds mutex_. Age removes ended jobs of all members, the count only those of
// `memberId`; a running job is not removed by either.
void AiJobs::dropOld(const std::string& memberId) {
  const std::int64_t now = now_();
  std::vector<std::pair<std::int64_t, std::string>> kept;
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    const auto ended = it->second->endedAt();
    // With a keep time of 5,000 ms, a job that ended at 1,000 goes at 6,000.
    if (ended && *ended + options_.aiKeepMs <= now) {
      it = jobs_.erase(it);
      continue;
    }
    if (ended && it->second->memberId() == memberId) kept.emplace_back(*ended, it->first);
    ++it;
  }
  if (kept.size() <= keptPerMember) return;
  // Pairs sort by end time first, so the oldest lead: of 35 ended jobs the first 3 go.
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 0; i < kept.size() - keptPerMember; ++i) jobs_.erase(kept[i].second);
}

void AiJobs::wakeAll() {
  // The jobs are copied out so that the wakes run without mutex_; one that calls find would
  // otherwise block on it.
  std::vector<std::shared_ptr<AiJob>> all;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, job] : jobs_) all.push_back(job);
  }
  for (const auto& job : all) job->wakeAll();
}

} // namespace server
